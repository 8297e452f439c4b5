// The FRU signature-cache section of the 64-bit-target drt: a whole entry of 821 lines, the
// selection through the filter caches before any read, and the failed lookups and reads.
#include "drt_target.h"

#include "framework/record_image.h"
#include "target64/adm_tables/drt_fru_sigs64.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace drt_fru_sigs_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::RecordImage;
using brendl::u16;
using brendl::u32;
using brendl::u64;

// FRU_SIGNATURE offsets of the 64-bit target.
constexpr std::uint32_t kWwnSeed = 4, kFru = 8, kSlots = 12, kZeroedMark = 3280, kZeroedStamp = 3288;

// The helpers set the filter caches as the FRU section would, place a signature in host memory,
// run the dump capturing only its output, and list the entries printed.
class DrtFruSigs : public DrtTest {
protected:
    // FRU f as the FRU section would have left it: its first group, LUNs and selection.
    static void recorded(std::int32_t f, std::int32_t group, std::vector<std::int32_t> luns, bool selected)
    {
        std::array<std::int32_t, kDrtFruSlots> row;
        row.fill(-1);
        // The LUNs fill the leading slots and the rest stay -1, which drt_fru_holds_lun treats as
        // holding no unit.
        std::copy(luns.begin(), luns.end(), row.begin());
        drt_record_fru(f, group, row);
        // Unmarked FRUs are dropped without -A, and with -A they still need a group (the "selected
        // drives" and "-A" cases).
        if (selected)
            drt_mark_fru_printed(f);
    }
    void signature(std::int32_t f, std::uint32_t fruNumber)
    {
        RecordImage s(kFruSignatureImageSize);
        // Only the fru field is set, so the "fru:" line printed for an entry tells whose signature
        // was read.
        s.set(u32(kFru), fruNumber);
        s.place(host.memory, sigAddress(static_cast<std::uint32_t>(f)));
    }
    std::string dump(std::int32_t lun, std::int32_t rg, std::int32_t f, std::int32_t all)
    {
        // Clearing first makes the returned output and the recorded reads belong to this one dump.
        host.clearLogs();
        drt_dump_fru_sig_table(lun, rg, f, all);
        return host.output;
    }
    std::vector<std::int32_t> printed() const { return printedEntries(host.output, "cm_fru_sig_cache", ".fru_sig.fru: "); }
};

TEST_F(DrtFruSigs, AWholeEntry)
{
    recorded(5, 3, {}, false);
    RecordImage s(kFruSignatureImageSize);
    // zeroed_mark is written as the 64-bit 0x500000007 but expected as 0x7, so only its low 32
    // bits are shown.
    s.set(u32(0), 0x2).set(u32(kWwnSeed), 0xabcdef).set(u32(kFru), 5).set(u64(kZeroedMark), 0x500000007ull)
        .set(u32(kZeroedStamp), 0x1f);
    // A slot is 12 bytes: lun at +0, a 16-bit timestamp at +4 and group_id at +8. Untouched slots
    // print lun -1 with group_id and timestamp 0.
    for (std::uint32_t i = 0; i < kDrtFruSlots; ++i)
        s.set(u32(kSlots + 12 * i), 0xFFFFFFFF);
    s.set(u32(kSlots), 12).set(u16(kSlots + 4), 0x1234).set(u32(kSlots + 8), 3);
    // The last slot, 271, checks formatting at the extremes: lun 4099 as "4099 (0x1003)", group
    // 0xFFFFFFFF in unsigned hex, timestamp 0xFFFF.
    s.set(u32(kSlots + 12 * 271), 4099).set(u16(kSlots + 12 * 271 + 4), 0xffff).set(u32(kSlots + 12 * 271 + 8), 0xFFFFFFFF);
    s.place(host.memory, sigAddress(5));

    std::string expected = "cm_fru_sig_cache[5].fru_sig.fru: 5\n"
                           "cm_fru_sig_cache[5].fru_sig.zeroed_mark: 0x7\n"
                           "cm_fru_sig_cache[5].fru_sig.zeroed_stamp: 0x1F\n"
                           "cm_fru_sig_cache[5].fru_sig.rev_num: 0x2\n"
                           "cm_fru_sig_cache[5].fru_sig.wwn_seed: 0xABCDEF\n"
                           "cm_fru_sig_cache[5].fru_sig.partition_table[0].lun = 12 (0xC)\n"
                           "cm_fru_sig_cache[5].fru_sig.partition_table[0].group_id = 0x3\n"
                           "cm_fru_sig_cache[5].fru_sig.partition_table[0].timestamp = 0x1234\n";
    for (int i = 1; i < 271; ++i) {
        const std::string head = "cm_fru_sig_cache[5].fru_sig.partition_table[" + std::to_string(i) + "].";
        expected += head + "lun = -1 (0xFFFFFFFF)\n" + head + "group_id = 0x0\n" + head + "timestamp = 0x0\n";
    }
    expected += "cm_fru_sig_cache[5].fru_sig.partition_table[271].lun = 4099 (0x1003)\n"
                "cm_fru_sig_cache[5].fru_sig.partition_table[271].group_id = 0xFFFFFFFF\n"
                "cm_fru_sig_cache[5].fru_sig.partition_table[271].timestamp = 0xFFFF\n";
    // FRU 5 was recorded unselected, yet naming it with -f shows it with all set to 0.
    EXPECT_EQ(dump(-1, -1, 5, 0), expected) << "-f implies -A";
    // 821 = 5 header lines + 272 slots × 3 lines each.
    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), '\n'), 821);
}

TEST_F(DrtFruSigs, SelectionThroughTheFilterCaches)
{
    recorded(0, 3, {12}, true);
    recorded(1, 7, {12}, false);
    // FRU 2 is marked but has no group, so it never appears, even when named with -f.
    recorded(2, -1, {12}, true);  // group_id[0] -1
    recorded(3, 3, {8}, true);
    for (std::int32_t f = 0; f < 4; ++f)
        signature(f, static_cast<std::uint32_t>(f));
    const struct {
        const char* name;
        std::int32_t lun, rg, f, all;
        std::vector<std::int32_t> shown;
    } cases[] = {
        {"selected drives", -1, -1, -1, 0, {0, 3}},
        {"-A: every drive with a group", -1, -1, -1, 1, {0, 1, 3}},
        {"-g", -1, 3, -1, 1, {0, 3}},
        {"-l", 12, -1, -1, 1, {0, 1}},
        {"-l and -g", 12, 7, -1, 1, {1}},
        {"-f of an unselected drive", 8, 3, 1, 0, {1}},
        {"-f of a drive without a group", -1, -1, 2, 1, {}},
        {"-f 960", -1, -1, 960, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dump(c.lun, c.rg, c.f, c.all);
        EXPECT_EQ(printed(), c.shown);
    }
    host.clearLogs();
    // The FRU is rejected by the filter before any read, so the host records no target read.
    drt_print_fru_sig(2, -1, -1, 1);
    EXPECT_TRUE(host.reads.empty()) << "a rejected entry costs no target read";
}

// The sizes of 0 end the section. The cache address not found ends the entry that asked for it,
// before any filter; an offset not found ends each entry that passes the filters; the next entry
// asks again. A signature that cannot be read is left out. An ADM_DATA pointer that cannot be read
// is told once by each entry that reads it.
TEST_F(DrtFruSigs, FailuresOfTheSection)
{
    const std::string cache = "Err reading ADM_DATA field:fru_sig_cache at " + hex(kAdm) + "\n";
    const std::string fruSig = "Error in reading fru_sig offset of DBA_FRU_SIG_CACHE \n";
    const std::string partitions = "Error in reading partition_table offset of FRU_SIGNATURE \n";
    // Each case spoils the host or the type table, then gives the expected non-entry lines and the
    // entries still shown.
    const FailureCase cases[] = {
        {"cache address, by every entry",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("fru_sig_cache"); },
         repeated(cache, 8)},
        {"cache address, found by entry 1",
         [](testkit::FakeHost& h, testkit::TypedTable& t) { findFieldAfter(h, t, "ADM_DATA", "fru_sig_cache", 1); },
         cache, {1, 2}},
        {"cache entry size 0", [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["DBA_FRU_SIG_CACHE"].size = 0; },
         "Size of type DBA_FRU_SIG_CACHE is 0.\n"},
        {"fru_sig offset, by every entry shown",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["DBA_FRU_SIG_CACHE"].fields.clear(); },
         repeated(fruSig, 3)},
        {"fru_sig offset, found by entry 1",
         [](testkit::FakeHost& h, testkit::TypedTable& t) { findFieldAfter(h, t, "DBA_FRU_SIG_CACHE", "fru_sig", 1); },
         fruSig, {1, 2}},
        {"partition_table offset, by every entry shown",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["FRU_SIGNATURE"].fields.clear(); },
         repeated(partitions, 3)},
        {"signature size 0", [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["FRU_SIGNATURE"].size = 0; },
         "Size of type FRU_SIGNATURE is 0.\n"},
        {"one signature", [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(sigAddress(1) + 3000, 1); },
         "Read fru_sig @ 0x" + hex(sigAddress(1)) + " failed.\n", {0, 2}},
        {"ADM_DATA pointer, nothing read",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer + 4, 4); },
         repeated("Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n" +
                      "Err reading ADM_DATA field:fru_sig_cache at 0\n",
                  8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh host and type table, because the spoil from the previous case
        // must not carry over.
        TearDown();
        SetUp();
        for (std::int32_t f = 0; f < 3; ++f) {
            recorded(f, 3, {}, true);
            signature(f, static_cast<std::uint32_t>(10 + f));
        }
        c.spoil(host, table);
        const std::string output = dump(-1, -1, -1, 0);
        // Entry lines are removed, leaving only the error text to compare.
        EXPECT_EQ(linesWithout(output, "cm_fru_sig_cache["), c.expected);
        EXPECT_EQ(printed(), c.shown);
        for (std::int32_t f : c.shown) {
            const std::string line = "cm_fru_sig_cache[" + std::to_string(f) + "].fru_sig.fru: " + std::to_string(10 + f) + "\n";
            EXPECT_NE(output.find(line), std::string::npos) << "each entry shows its own signature";
        }
    }
}

TEST_F(DrtFruSigs, ASmallerSignatureLeavesNoEarlierEntryBehind)
{
    recorded(0, 3, {}, true);
    recorded(1, 3, {}, true);
    RecordImage s(kFruSignatureImageSize);
    s.set(u32(kZeroedStamp), 0x77);
    s.place(host.memory, sigAddress(0));
    // A size of 3000 ends before kZeroedStamp (3288), so the 0x77 placed there is never read.
    table.types["FRU_SIGNATURE"].size = 3000;
    dump(-1, -1, -1, 0);
    EXPECT_EQ(host.output.find("zeroed_stamp: 0x77"), std::string::npos) << "bytes past the type are not read";
    // Entry 1 shows 0x0 for the stamp, so the part of the layout past the type is not carried over
    // from entry 0.
    EXPECT_NE(host.output.find("cm_fru_sig_cache[1].fru_sig.zeroed_stamp: 0x0\n"), std::string::npos);
}

// A signature type smaller than the layout holds fewer partition slots: only the slots that lie
// whole within it are shown, not slots that were never read.
TEST_F(DrtFruSigs, ASmallerSignatureShowsTheSlotsItHolds)
{
    struct Case {
        std::uint32_t size;
        std::int32_t slots;
    };
    // Slots shown are (size − 12) / 12 rounded down: 256 gives 244 / 12 = 20, 1223 gives 100, 12
    // gives 0, and the full layout gives 272.
    for (const Case& c : {Case{256, 20}, Case{12 + 12 * 100 + 11, 100}, Case{12, 0}, Case{kSignatureSize, 272}}) {
        SCOPED_TRACE(c.size);
        drt_forget_target();
        recorded(0, 3, {}, true);
        table.types["FRU_SIGNATURE"].size = c.size;
        std::string shown = dump(-1, -1, 0, 0);
        // Five header lines plus three per slot, so 20 slots give 65 lines.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 5 + 3 * c.slots);
        const std::string last = "partition_table[" + std::to_string(c.slots - 1) + "].timestamp";
        const std::string past = "partition_table[" + std::to_string(c.slots) + "]";
        // With no slots the "last" name would be index -1, so it is checked only when a slot
        // exists.
        if (c.slots > 0) {
            EXPECT_NE(shown.find(last), std::string::npos);
        }
        EXPECT_EQ(shown.find(past), std::string::npos);
    }
}

}  // namespace
}  // namespace drt_fru_sigs_test
