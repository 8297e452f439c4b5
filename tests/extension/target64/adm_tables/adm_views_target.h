// A 64-bit target for the system configuration, drive, signature, probational and address views:
// the module of their records mapped at its load base, its symbol file answering the typed reads
// (a record whose first byte cannot be read does not open), ADM_DATA behind adm_data_ptr with its
// unit, drive and signature tables in mapped zero ranges, and the run-time FRU count.
#pragma once

#include "extension_kit.h"
#include "extapi/extapi.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace admviews {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull, kFrus = 0xFFFFF80012000000ull,
                        kSigs = 0xFFFFF80013000000ull;
constexpr std::uint32_t kTableEntries = 8;
inline const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// A value as the host prints "%p" and "%I64x".
inline std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Public, so that the failure tables' spoilers reach the target.
// text with its first from replaced by to.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class AdmViewsTest : public testkit::ExtensionTest {
public:
    using ExtensionTest::host;

protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        answers = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        host.typedReads = answers;
        target->answerExpressions(host);
        const auto& module = target->module("veridador");
        unitSize = module.typeSize("LOGICAL_UNIT");
        fruSize = module.typeSize("FRU");
        sigSize = module.typeSize("DBA_FRU_SIG_CACHE");
        host.memory.map(kUnits, 4136ull * unitSize);
        host.memory.map(kFrus, kTableEntries * fruSize);
        host.memory.map(kSigs, kTableEntries * sigSize);
        adm = target->symbol("VERIDADOR!adm_data");
        target->global("VERIDADOR!adm_data_ptr", "DRIVER_POINTER").set("value", adm);
        admData().set("glut_tabl", kUnits).set("fru_tabl", kFrus).set("fru_sig_cache", kSigs);
        setFruCount(kTableEntries);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "these views never write the target";
        brendl::t64::drt_forget_target();
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

public:
    testkit::RecordBuilder admData() { return target->global("VERIDADOR!adm_data", "ADM_DATA"); }
    testkit::RecordBuilder global(const std::string& name, const char* type)
    {
        return target->global("VERIDADOR!" + name, type);
    }
    void setWord(const std::string& name, std::uint64_t value) { global(name, "DRIVER_WORD").set("value", value); }
    void setFruCount(std::uint32_t count) { global("CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", count); }
    std::uint64_t symbol(const std::string& name) const { return target->symbol("VERIDADOR!" + name); }
    std::uint64_t fruAddress(std::uint32_t n) const { return kFrus + std::uint64_t(n) * fruSize; }
    std::uint64_t sigAddress(std::uint32_t n) const { return kSigs + std::uint64_t(n) * sigSize; }
    std::uint64_t unitAddress(std::uint32_t n) const { return kUnits + std::uint64_t(n) * unitSize; }
    // The offset of path inside type, from the symbol file.
    std::uint32_t offsetOf(const char* type, const char* path)
    {
        return static_cast<std::uint32_t>(target->module("veridador").place(type, path).offset);
    }

    // The typed requests of one kind (offset, data or record-field options) that name field of
    // type fail; the rest are answered as before.
    void failField(const std::string& type, const std::string& field, std::uint32_t options)
    {
        host.typedReads = testkit::failingField(answers, type, field, options);
    }

    std::unique_ptr<testkit::TypedTarget> target;
    testkit::TypedAnswers answers;
    std::uint64_t adm = 0;
    std::uint32_t unitSize = 0, fruSize = 0, sigSize = 0;
};

}  // namespace admviews
