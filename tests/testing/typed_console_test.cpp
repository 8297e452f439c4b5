// The typed kit end to end: records built by path over the fixture modules' symbol files, written
// with the modules into a target image, and read back by the real console host in the local role
// through an extension's typed reads.
#include "typed_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// Load bases for the two fixture modules; kHeap is a target address outside both where records
// with no global behind them are placed.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kCmmBase = 0xFFFFF80002000000ull;
constexpr std::uint64_t kHeap = 0xFFFFF80000700000ull;
const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";
const std::string kCmm = FIXTURE_DIR "/x64/cmm.sys";

// Lowercase hex with no prefix and no leading zeros; 24 characters hold the 16 digits of any
// 64-bit value plus the terminator.
std::string hex(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIx64, v);
    return text;
}

// The probe's lines for one record: "<type> @ <address>: <size> bytes", then per field its offset
// and its value as a number (a bit field's own value).
std::string probeLines(const testkit::RecordBuilder& r, const std::string& type, std::uint32_t size,
                       const std::vector<std::pair<std::string, std::uint64_t>>& fields)
{
    // The field offsets come from the builder's own layout of each path, so the expected text
    // follows the fixture symbol files rather than hard-coded numbers.
    std::string s = type + " @ " + hex(r.address()) + ": " + std::to_string(size) + " bytes\n";
    for (const auto& [path, value] : fields)
        s += "  " + path + " +0x" + hex(r.place(path).offset) + ": 0x" + hex(value) + "\n";
    return s;
}

TEST(TypedConsole, ARecordBuiltByPathsReadsBackThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kVeridador, kVeridadorBase}, {kCmm, kCmmBase}}, memory);
    testkit::RecordBuilder scb = target.global("VERIDADOR!g_scb", "SCB");
    // set returns the builder, so calls chain; paths reach nested members, union members and array
    // elements.
    scb.set("id", 0x5CB)
        .set("dead_info.retry_limit", 7)
        .set("u.word", 0xA1B2C3D4)
        .set("halves[1]", 0xBEEF)
        .set("state", 5)
        .set("level", 0xABC)
        .set("ports[2].speed", 0x1234)
        .set("next", kHeap);
    testkit::RecordBuilder heap = target.record("SCB_TAG", kHeap);
    heap.set("sparing", 1);
    // Module and type names are given in different cases across the probes, so lookups are
    // expected to ignore case in the module part.
    testkit::RecordBuilder dead = target.global("veridador!g_dead_info", "SCB.DEAD_INFO_TAG");
    dead.set("retry_limit", 9);
    testkit::RecordBuilder pool = target.global("cmm!cmm_pool", "CMM_POOL");
    pool.set("pool_id", 0x77).set("chunks[0]", 0x11).set("chunks[1]", 0x22).set("chunks[3]", 0xC3);
    std::string error;
    std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // A second builder over the same memory at ports[2] gives the element's own address and
    // offsets for the expected line; it writes nothing itself.
    const std::uint64_t port2 = scb.at("ports[2]");
    testkit::RecordBuilder port(target.module("veridador"), "PORT_INFO", port2, memory);
    hosttest::Outcome r = hosttest::runLocalConsole(
        TRELVO_PROGRAM, dir, image,
        std::string("!load ") + TYPED_PROBE +
            "\n"
            "!typedprobe SCB VERIDADOR!g_scb id dead_info.retry_limit u.word raw level next\n"
            "!typedprobe PORT_INFO 0x" + hex(port2) + " speed\n"
            "!typedprobe SCB_TAG 0x" + hex(kHeap) + " sparing\n"
            "!typedprobe SCB.DEAD_INFO_TAG veridador!g_dead_info retry_limit\n"
            "!typedprobe CMM!CMM_POOL cmm!cmm_pool pool_id\n"
            "!typedprobe cmm!CMM_POOL Cmm!cmm_pool chunks\n"
            "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // raw is never set by path, so its expected 0xBEEF0000 comes from the 0xBEEF put in halves[1];
    // chunks reads 0x2200000011, so chunks[1] starts 4 bytes after chunks[0], and chunks[3] falls
    // outside the eight bytes read.
    const std::string want =
        "> " + probeLines(scb, "SCB", 160,
                          {{"id", 0x5CB},
                           {"dead_info.retry_limit", 7},
                           {"u.word", 0xA1B2C3D4},
                           {"raw", 0xBEEF0000},
                           {"level", 0xABC},
                           {"next", kHeap}}) +
        "> " + probeLines(port, "PORT_INFO", 40, {{"speed", 0x1234}}) +
        "> " + probeLines(heap, "SCB_TAG", 160, {{"sparing", 1}}) +
        "> " + probeLines(dead, "SCB.DEAD_INFO_TAG", 4, {{"retry_limit", 9}}) +
        "> " + probeLines(pool, "CMM!CMM_POOL", 32, {{"pool_id", 0x77}}) +
        // An array read as a number gives its first eight bytes.
        "> " + probeLines(pool, "cmm!CMM_POOL", 32, {{"chunks", 0x2200000011}}) + "> ";
    // The expected text is searched as a substring, so console lines before it, such as those from
    // !load, do not matter; the trailing "> " is the prompt before q.
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

// A reserved table goes into the image whole: the entries left empty read as zero, not as a
// failed read, beside the one placed in it.
TEST(TypedConsole, AReservedTableIsWrittenWhole)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kVeridador, kVeridadorBase}, {kCmm, kCmmBase}}, memory);
    const std::uint32_t size = target.module("veridador").typeSize("SCB");
    // Four SCB-sized slots are reserved; at the 160 bytes the probe reports, that is 640 bytes,
    // and the third record starts at kHeap + 320.
    target.reserve(kHeap, 4ull * size);
    testkit::RecordBuilder third = target.record("SCB_TAG", kHeap + 2ull * size);
    third.set("sparing", 1);
    // These builders are never set and only supply addresses and offsets for the expected text;
    // the slots they name hold only the reservation's zeros.
    const testkit::RecordBuilder first(target.module("veridador"), "SCB_TAG", kHeap, memory);
    const testkit::RecordBuilder last(target.module("veridador"), "SCB_TAG", kHeap + 3ull * size, memory);
    std::string error;
    std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + TYPED_PROBE + "\n"
                                                        "!typedprobe SCB_TAG 0x" + hex(kHeap) + " sparing\n"
                                                        "!typedprobe SCB_TAG 0x" + hex(third.address()) + " sparing\n"
                                                        "!typedprobe SCB_TAG 0x" + hex(last.address()) + " sparing\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = "> " + probeLines(first, "SCB_TAG", 160, {{"sparing", 0}}) + "> " +
                             probeLines(third, "SCB_TAG", 160, {{"sparing", 1}}) + "> " +
                             probeLines(last, "SCB_TAG", 160, {{"sparing", 0}}) + "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
