// The kernel-trace views of the 64-bit-target flavour over the jtrace fixture module: the fake
// host over the trace driver's information, rings of 56-byte records and format texts, a sleep
// that never waits, and the write log checked empty.
#pragma once

#include "drvobj_trace/trace_settings.h"
#include "extension_kit.h"
#include "framework/time_fields.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jtrace64 {

constexpr std::uint64_t kJtraceBase = 0xFFFFF80005000000ULL;
constexpr std::uint64_t kNames = 0xFFFFF80050000000ULL;  // ring r's name at kNames + 0x100 r
constexpr std::uint64_t kRings = 0xFFFFF80060000000ULL;  // ring r's records at kRings + 0x100000 r
constexpr std::uint64_t kAltRings = 0xFFFFF80070000000ULL;
constexpr std::uint64_t kTexts = 0xFFFFF80080000000ULL;  // format texts and text arguments
constexpr std::int64_t kFrequency = 10000000;            // 10 ticks per microsecond
constexpr std::int64_t kReference = 0x123456789A;        // the reference stamp
constexpr std::uint64_t kThread = 0xFFFFFA8001234567ULL;  // thread ...4560 on CPU 7
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

inline const char* const kStoredNames[] = {"std",      "start", "io",      "user", "traffic",
                                           "hcfg",     "redir", "eventlog", "psm", "envpoll",
                                           "xors",     "xor",   "mlu"};

using testkit::printfText;
inline unsigned long long ull(std::uint64_t v) { return v; }

// 2024-03-05 12:00:00.000 UTC as a file time.
inline std::uint64_t referenceTime()
{
    return static_cast<std::uint64_t>(brendl::timeFieldsToTime({2024, 3, 5, 12, 0, 0, 0, 0}));
}
// A counter stamp us microseconds after the reference moment.
inline std::int64_t at(std::int64_t us) { return kReference + us * (kFrequency / 1000000); }
inline std::uint64_t ringAddress(std::uint32_t ring) { return kRings + 0x100000ULL * ring; }

struct Rec {
    std::int64_t stamp;
    std::uint64_t format;
    std::uint64_t args[4] = {};
    std::uint64_t thread = kThread;
};

class JtraceViews64 : public testkit::ExtensionTest {
public:
    // Called by each sleep with its number (1, 2, ...); null: nothing happens.
    std::function<void(int)> onSleep;
    int sleeps = 0;
    std::uint32_t sleptMs = 0;

    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/jtrace.sys";
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kJtraceBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        current = this;
        brendl::trace::traceSleepHook = [](std::uint32_t ms) {
            JtraceViews64* t = current;
            t->sleptMs += ms;
            ++t->sleeps;
            if (t->onSleep)
                t->onSleep(t->sleeps);
        };
        setClock(kFrequency);
        for (std::uint32_t r = 0; r < 16; ++r) {
            ring(r).set("ti_slot", kEmpty);
            if (r < 13)
                name(r, kStoredNames[r]);
        }
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no trace view writes the target";
        current = nullptr;
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::uint64_t info() const { return target->symbol("JTRACE!Jtrace_info"); }
    testkit::RecordBuilder infoRecord() { return target->record("JTRC_info_T", info()); }
    testkit::RecordBuilder ring(std::uint32_t r)
    {
        return target->record("TRACE_INFO", target->record("JTRC_info_T", info()).at("info[" + std::to_string(r) + "]"));
    }
    std::uint64_t descriptor(std::uint32_t r) { return ring(r).address(); }
    void setClock(std::int64_t frequency)
    {
        infoRecord()
            .set("rtc_freq", static_cast<std::uint64_t>(frequency))
            .set("stamp", kReference)
            .set("system_time", referenceTime());
    }
    void name(std::uint32_t r, const std::string& text)
    {
        // Two texts' room: the name is read 256 bytes at a time.
        target->record("TRACE_TEXT", kNames + 0x100 * r + 0x80);
        target->record("TRACE_TEXT", kNames + 0x100 * r).text("text", text);
        ring(r).set("ti_name", kNames + 0x100 * r);
    }
    // A ring of size slots with its newest slot, mapped (zero records) and described.
    void makeRing(std::uint32_t r, std::uint32_t size, std::uint32_t newest)
    {
        host.memory.map(ringAddress(r), 56ULL * (size ? size : 1));
        ring(r)
            .set("ti_cirbuf", ringAddress(r))
            .set("ti_altbuf", kAltRings + 0x100000ULL * r)
            .set("ti_size", size)
            .set("ti_slot", newest)
            .set("ti_flags", 0x0102)
            .set("ti_tflag", 0x0304)
            .set("ti_alloc_size", 56 * size);
    }
    void putRecord(std::uint32_t r, std::uint32_t slot, const Rec& rec, std::uint64_t base = 0)
    {
        std::uint64_t a = (base ? base : ringAddress(r)) + 56ULL * slot;
        target->record("TRACE_RECORD", a)
            .set("tr_stamp", static_cast<std::uint64_t>(rec.stamp))
            .set("tr_thread", rec.thread)
            .set("tr_format", rec.format)
            .set("tr_args[0]", rec.args[0])
            .set("tr_args[1]", rec.args[1])
            .set("tr_args[2]", rec.args[2])
            .set("tr_args[3]", rec.args[3]);
    }
    // A target text of at most 127 characters; returns its address.
    std::uint64_t text(const std::string& t)
    {
        std::uint64_t a = textAt;
        target->record("TRACE_TEXT", a).text("text", t);
        textAt += 0x100;
        return a;
    }
    // The header of a single-ring display, from its documented lines.
    std::string header(std::uint32_t r, std::uint32_t slot, std::uint32_t size, const std::string& mhz = "10.000000")
    {
        std::uint64_t d = descriptor(r);
        testkit::RecordBuilder b = ring(r);
        return printfText("0x%llX: &flags 0x%llX (0102); &tflag 0x%llX (0304)\n", ull(d), ull(b.at("ti_flags")),
                          ull(b.at("ti_tflag"))) +
               printfText("rtc_freq %s MHz ti_slot %d; ti_size %d; ti_cirbuf 0x%llX; ti_altbuf 0x%llX\n", mhz.c_str(),
                          static_cast<int>(slot), static_cast<int>(size), ull(ringAddress(r)),
                          ull(kAltRings + 0x100000ULL * r)) +
               "Boot 2024/03/05 12:00:00.000 stamp 123456789a\n";
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint64_t textAt = kTexts;
    static inline JtraceViews64* current = nullptr;
};

}  // namespace jtrace64
