// The front end's IRP, HIQE, IOPB and per-unit queue views of the 64-bit-target flavour over the
// frontend_io fixture module: the fake host over its records, builders of its records, and the
// write log checked empty.
#pragma once

#include "extension_kit.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace frontend64 {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ULL;
// Where the tests place records of their own.
constexpr std::uint64_t kRecords = 0xFFFFF80040000000ULL;
constexpr std::uint64_t kQueueTable = 0xFFFFF80050000000ULL;

constexpr std::uint32_t kSfeUnits = 4100;

using testkit::printfText;
inline unsigned long long ull(std::uint64_t v) { return v; }

inline std::string fixture(const char* variant) { return std::string(FIXTURE_DIR "/") + variant + "/veridador.sys"; }

// One HIQE as a test places it, with the names its printout is expected to show.
struct Hiqe {
    std::uint64_t iopb = 0;
    std::uint32_t opcode = 0;
    const char* opcodeName = "SFE_NULL_OPCODE";
    std::uint32_t lu = 0;
    std::uint32_t dstLu = 0;
    std::uint32_t sfeFlags = 0;
    const char* sfeFlagLines = "";
    std::uint64_t statusIopb = 0;
};

// The full printout of a HIQE whose other fields are 0.
inline std::string hiqeText(std::uint64_t at, const Hiqe& h)
{
    std::string lun = h.opcode == 0xD0000080
                          ? printfText("    SRC LUN:                   %d\n    DST LUN:                   %d\n", h.lu, h.dstLu)
                          : printfText("    LUN:                   %d\n", h.lu);
    return printfText("HIQE 0x%llx\n    IOPB Ptr:    0x%llx\n", ull(at), ull(h.iopb)) + lun +
           "    SCSI Error Info:       0x0\n"
           "    Auto Status Sent:      FALSE\n"
           "    SFE Specific Information:\n" +
           printfText("        Opcode:            %s\n        Flags:             0x%08x\n", h.opcodeName, h.sfeFlags) +
           h.sfeFlagLines +
           "        Starting LDA:      0x0\n"
           "        Current LDA:       0x0\n"
           "        Transfer Count:    0x0\n"
           "        Block Remaining:   0x0\n"
           "        MIN LDA:           0x0\n"
           "        MAX LDA:           0x0\n"
           "    AEP Specific Information:\n"
           "        State:             0x0 (Unknown AEP state)\n"
           "        Add'l CC Info:     0x0\n"
           "        CC Byte offset:    0x0\n"
           "        Flags:             0x00000000\n" +
           printfText("    Status IOPB Ptr:       0x%llx\n\n", ull(h.statusIopb));
}

class FrontEndViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        load("x64");
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no front-end view writes the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    // The module of variant ("x64", or "nocode" without the stack location's IOCTL code).
    void load(const char* variant)
    {
        host.memory.clear();
        const std::string path = fixture(variant);
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kVeridadorBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        host.clearLogs();
    }

    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    std::uint32_t offsetOf(const char* type, const char* path) const
    {
        return static_cast<std::uint32_t>(target->module("veridador").place(type, path).offset);
    }
    testkit::RecordBuilder rec(const char* type, std::uint64_t address) { return target->record(type, address); }

    testkit::RecordBuilder placeHiqe(std::uint64_t at, const Hiqe& h)
    {
        auto r = rec("HI_QUEUE_ELEMENT", at);
        r.set("iopb_ptr", h.iopb)
            .set("sfe_opcode", h.opcode)
            .set("lu_num", h.lu)
            .set("dst_lu_num", h.dstLu)
            .set("sfe_flags", h.sfeFlags)
            .set("statusIopbPtr", h.statusIopb);
        return r;
    }

    // The driver's clock and the host-accessible unit count.
    void setClock(std::uint32_t clock) { host.memory.put32(symbol("VERIDADOR!the_clock"), clock); }
    void setHostUnits(std::uint32_t count)
    {
        target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("values[7]", count);
    }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace frontend64
