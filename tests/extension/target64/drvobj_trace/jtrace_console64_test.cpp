// !jtrace -n 10 end to end: the trace driver's information, a ring and its format text written
// into a target image and read by the console host in the local role through the 64-bit-target
// library.
#include "jtrace64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace jtrace64;

// Builds a target image in which ring 0 holds 32 records in slots 0 to 31 with slot 20 newest,
// then checks that the console host, after loading the library, prints the last ten of them after
// a boot line made from the information record.
TEST(JtraceConsole64, JtraceThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/jtrace.sys", kJtraceBase}}, memory);
    const std::uint64_t info = target.symbol("JTRACE!Jtrace_info");
    // The frequency, reference stamp and system time set here are what the expected "Boot ...
    // stamp" line is built from.
    target.record("JTRC_info_T", info).set("rtc_freq", kFrequency).set("stamp", kReference).set("system_time",
                                                                                               referenceTime());
    target.record("TRACE_TEXT", kNames).text("text", "std");
    target.record("TRACE_TEXT", kNames + 0x80);
    target.record("TRACE_TEXT", kTexts).text("text", "disk %d ready\n");
    const std::uint64_t ring0 = target.record("JTRC_info_T", info).at("info[0]");
    // Records lie 56 bytes apart, so 32 slots take 32 * 56 bytes; ti_slot 20 marks the newest
    // slot.
    target.record("TRACE_INFO", ring0)
        .set("ti_name", kNames)
        .set("ti_cirbuf", kRings)
        .set("ti_size", 32)
        .set("ti_slot", 20)
        .set("ti_alloc_size", 32 * 56);
    // Rings 1 to 15 get kEmpty as their newest slot, so only ring 0 has records to show.
    for (std::uint32_t r = 1; r < 16; ++r)
        target.record("TRACE_INFO", target.record("JTRC_info_T", info).at("info[" + std::to_string(r) + "]"))
            .set("ti_slot", kEmpty);
    for (std::uint32_t s = 0; s < 32; ++s)
        target.record("TRACE_RECORD", kRings + 56 * s)
            .set("tr_stamp", static_cast<std::uint64_t>(at(s)))
            .set("tr_format", kTexts)
            .set("tr_args[0]", s);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(
        TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n!jdefault -T off -P on\n!jtrace -n 10\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string want = "\nBoot 2024/03/05 12:00:00.000 stamp 123456789a\n";
    // With -n 10 and newest slot 20, the shown slots are 11 to 20; the second column is 0 on the
    // first line and 1 after it, the gap between consecutive at(s) stamps.
    for (std::uint32_t s = 11; s <= 20; ++s)
        want += printfText("%05u: %10u disk %u ready\n", s, s == 11 ? 0u : 1u, s);
    // Searched for rather than compared, since the console prints its own text around the trace.
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
