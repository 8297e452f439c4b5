// Whole kernel-trace rings through the older console host in each 32-bit flavour: a ring of more
// records than one command's walk limit (100,000) prints whole with -a, alone and merged with a
// second ring, since its slots are addressed by index and no link is followed.
#include "fake_host.h"
#include "target32_image.h"

#include "drvobj_trace/trace_layouts.h"
#include "framework/profile.h"
#include "framework/record_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using brendl::RecordImage;
namespace trace = brendl::trace;

constexpr std::uint64_t kJtraceBase = 0xF7E00000;
// Where the records lie, away from the globals (0xA0000000 on) and the module.
constexpr std::uint32_t kStdRing = 0x84000000, kIoRing = 0x88000000, kNames = 0x89000000, kText = 0x89001000;
constexpr std::uint32_t kStdSize = 100001, kIoSize = 8;
constexpr std::int64_t kFrequency = 10000000;  // 10 ticks per microsecond

const brendl::Profile* const kFlavours[] = {&brendl::flavours::n1, &brendl::flavours::o1, &brendl::flavours::n2,
                                            &brendl::flavours::o2};

// A wrapped ring whose oldest slot (the one after newest) holds "ev first", each later slot the
// next number, stamped first microseconds after the start.
void fillRing(RecordImage& info, std::uint32_t ring, std::uint32_t base, std::uint32_t size, std::uint32_t newest,
              std::uint32_t first, std::uint32_t name) {
    testkit::FakeHost& host = testkit::fakeHost();
    const trace::TraceRecordLayout& R = trace::kTraceRecord;
    host.memory.map(base, 32 * size);
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t n = first + i;
        RecordImage(R.size)
            .set(R.stamp, static_cast<std::uint64_t>(n) * (kFrequency / 1000000))
            .set(R.format, kText)
            .set(R.args[0], n)
            .place(host.memory, base + 32 * ((newest + 1 + i) % size));
    }
    info.element(trace::kJtraceInfo.rings, ring)
        .set(trace::kJtraceInfo.ring.cirbuf, base)
        .set(trace::kJtraceInfo.ring.size, size)
        .set(trace::kJtraceInfo.ring.slot, newest)
        .set(trace::kJtraceInfo.ring.name, name);
}

void layRings(testkit::Target32Image& image) {
    testkit::FakeHost& host = testkit::fakeHost();
    host.memory.map(kNames, 0x100);
    host.memory.putText(kNames, "std");
    host.memory.putText(kNames + 0x40, "io");
    host.memory.map(kText, 0x100);
    host.memory.putText(kText, "ev %d\n");
    RecordImage info(trace::kJtraceInfo.size);
    info.set(trace::kJtraceInfo.rtcFreq, static_cast<std::uint64_t>(kFrequency));
    for (std::uint32_t r = 0; r < trace::kJtraceInfo.rings.count; ++r)
        info.element(trace::kJtraceInfo.rings, r).set(trace::kJtraceInfo.ring.slot, 0xFFFFFFFF);
    fillRing(info, 0, kStdRing, kStdSize, 500, 1, kNames);
    // io's records come after every std record.
    fillRing(info, 2, kIoRing, kIoSize, 3, kStdSize + 1, kNames + 0x40);
    info.place(host.memory, image.global("Jtrace_info"));
}

std::string events(std::uint32_t first, std::uint32_t count) {
    std::string lines;
    for (std::uint32_t n = first; n < first + count; ++n)
        lines += "ev " + std::to_string(n) + "\n";
    return lines;
}

TEST(TraceRings32, ARingLargerThanTheWalkLimitPrintsWholeAloneAndMerged) {
    const testkit::Console32Fixture fixture{{TRELVO32_PROGRAM, BRENDL_DIR},
                                            MODULE_DIR,
                                            SOURCE_DIR "/globals.txt",
                                            {{"jtrace", kJtraceBase}}};
    const std::string ring = events(1, kStdSize);
    for (const brendl::Profile* flavour : kFlavours) {
        SCOPED_TRACE(flavour->name);
        testkit::ScratchDir dir;
        const testkit::Output r = testkit::runLaidConsole32(fixture, dir, *flavour, layRings,
                                                            "!jdefault -T off\n!jtrace -q -a\n!jtrace -q -a -r std -r io\n");
        EXPECT_EQ(r.status, 0) << r.err;
        // The ring header's three lines, then every record, oldest first.
        const std::string alone = testkit::commandOutput(r.out, "!jtrace -q -a");
        ASSERT_TRUE(alone.ends_with(ring)) << alone.substr(0, 400) << "\n...\n" << alone.substr(alone.size() - 400);
        const std::string header = alone.substr(0, alone.size() - ring.size());
        EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 3) << header;
        EXPECT_EQ(testkit::commandOutput(r.out, "!jtrace -q -a -r std -r io"), ring + events(kStdSize + 1, kIoSize));
    }
    brendl::useProfile(nullptr);
}

}  // namespace
