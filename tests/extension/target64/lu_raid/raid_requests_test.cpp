// The lines the 64-bit target's request printers share, over a module of the RAID-group driver's
// request records: a request's age from its time stamp, a SIOTS's state history (order, wrap, an
// index past the ring, an entry without a symbol, an unreadable entry) and the VRTS line (null
// form, the retry masks, the wide item that ends its own line, wrapping, the undecoded gap, an
// unreadable record).
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/load_init.h"
#include "framework/walk.h"
#include "target64/lu_raid/bm_views64.h"
#include "target64/lu_raid/dh_requests64.h"
#include "target64/lu_raid/lun_stats64.h"
#include "target64/lu_raid/lundb64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"
#include "request_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace raid_requests_test {
namespace {

TEST_F(RequestRecords, FixtureStateEntriesAreLargerThanTheirPointer)
{
    // The later cases lean on these two sizes: entries of the state ring are placed stateSize
    // bytes apart, 24 rather than a pointer's 8, and the module's RAID_VR_TS must have the size
    // t64::kVrtsBlockSize names.
    EXPECT_EQ(stateSize, 24u);
    EXPECT_EQ(target->module("veridador").typeSize("RAID_VR_TS"), t64::kVrtsBlockSize);
}

// The age of a stamp against the cached tick count: nothing for 0 or a stamp not older than the
// count; seconds from ticks times the 100-ns increment, both printed as their low 32 bits.
TEST_F(RequestRecords, TimestampDelta)
{
    // ticks is the stamp written into the record, now the cached tick count and increment the
    // cached tick length in 100-ns units: 640 ticks of 156250 make 100,000,000 units, so 10
    // seconds.
    struct Case {
        const char* what;
        std::uint64_t ticks, now, increment;
        std::string want;
    };
    // A stamp of 0, equal to the count or newer than it prints nothing at all, not even a zero
    // age. In the last case the difference is 0x100000005 ticks of one second each, whose low 32
    // bits print as 5 for both numbers.
    const Case cases[] = {
        {"stamp 0", 0, 1000, 156250, ""},
        {"stamp equal to the count", 1000, 1000, 156250, ""},
        {"stamp newer than the count", 1001, 1000, 156250, ""},
        {"640 ticks of 15.625 ms", 0x100000000ull, 0x100000000ull + 640, 156250, " DeltaSeconds: 10 DeltaTicks: 640"},
        {"low 32 bits of both", 7, 7 + 0x100000005ull, 10000000, " DeltaSeconds: 5 DeltaTicks: 5"},
    };
    for (const Case& c : cases) {
        // Only ticks feeds the age; the sequence word is filled with ones, and the expected text
        // must not change because of it.
        target->record("FL_TIMESTAMP", kRecords).set("ticks", c.ticks).set("sequence", 0xFFFFFFFF);
        // Both cached values are globals the printer reads, so each case sets both before it
        // prints.
        brendl::cachedTickCount = c.now;
        brendl::cachedMaxIncrement = c.increment;
        EXPECT_EQ(printed([] { t64::print_timestamp_delta(kRecords); }), c.want) << c.what;
    }
}

TEST_F(RequestRecords, UnreadableTimestampPrintsTheFieldFailure)
{
    // With the count set, only the unreadable record decides the text: the ticks read fails and
    // its error line is the whole output.
    brendl::cachedTickCount = 1000;
    EXPECT_EQ(printed([] { t64::print_timestamp_delta(kUnmapped); }),
              "Err reading FL_TIMESTAMP field:ticks at " + hex(kUnmapped) + "\n");
}

// The ring is placed entry by entry: entries not listed cannot be read. state -1 is an entry whose
// state function has no symbol.
TEST_F(RequestRecords, StateHistory)
{
    // state is the number of the state function the entry points at; a negative one leaves the
    // pointer null, an entry with no symbol.
    struct Entry {
        std::uint32_t index;
        int state;
    };
    // count is how many ring entries are in use, next the index of the next entry to be written,
    // and width the indent before "History: ".
    struct Case {
        const char* what;
        std::vector<Entry> ring;
        std::uint32_t count, next, width;
        std::string want;
    };
    // Six entries whose state number equals their index, so the expected order can be read off the
    // numbers.
    const std::vector<Entry> full = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // Builds the expected items in the printed order: three to a line, each later line indented by
    // 18 blanks, which with a width of 9 lines up under the first item after the 9 characters of
    // "History: ".
    auto names = [](std::vector<int> states) {
        std::string text;
        for (std::size_t j = 0; j < states.size(); ++j) {
            if (j != 0 && j % 3 == 0)
                text += "\n" + blanks(9 + 9);
            text += "[" + std::to_string(j) + "]:" + stateName(states[j]) + " ";
        }
        return text;
    };
    // With count 6 and next 2 the newest entry is index 1, then 0, then the walk wraps to 5, 4, 3,
    // 2. A next of 0, of 6 or of 9 (past the ring) all start at index 5. With count 4 and next 1
    // only entries 0..3 are used: 0, 3, 2, 1. A null newest entry leaves the history empty; a null
    // older one ends the line after the names before it.
    const Case cases[] = {
        {"newest just below the index, wrapping", full, 6, 2, 9,
         blanks(9) + "History: " + names({1, 0, 5, 4, 3, 2}) + "\n"},
        {"index 0 starts at the last entry", full, 6, 0, 9, blanks(9) + "History: " + names({5, 4, 3, 2, 1, 0}) + "\n"},
        {"index equal to the count", full, 6, 6, 9, blanks(9) + "History: " + names({5, 4, 3, 2, 1, 0}) + "\n"},
        {"index past the ring taken as 0", full, 6, 9, 9,
         blanks(9) + "History: " + names({5, 4, 3, 2, 1, 0}) + "\n"},
        {"four entries of a LUN_TS", full, 4, 1, 9, blanks(9) + "History: " + names({0, 3, 2, 1}) + "\n"},
        {"count 0", full, 0, 2, 7, blanks(7) + "History: \n"},
        {"newest without a symbol", {{0, 0}, {1, -1}, {2, 2}}, 6, 2, 7, blanks(7) + "History: \n"},
        {"an older entry without a symbol ends the line",
         {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, 4}, {5, 5}}, 6, 0, 9,
         blanks(9) + "History: [0]:" + stateName(5) + " [1]:" + stateName(4) + " \n"},
    };
    for (const Case& c : cases) {
        // Each case gets its own 0x10000 block, so entries placed by an earlier case cannot be
        // read by a later one; &c - cases is the case's index.
        const std::uint64_t ring = kRecords + 0x10000 * (&c - cases);
        for (const Entry& e : c.ring)
            target->record("RAID_COMMON_STATE", ring + e.index * stateSize)
                .set("state", e.state < 0 ? 0 : kStates + 0x100 * e.state)
                .set("entered_ticks", 0xFFFFFFFFFFFFFFFFull);
        EXPECT_EQ(printed([&] { t64::raid_print_state_history(ring, c.count, c.next, c.width); }), c.want) << c.what;
    }
}

// An unreadable entry reports its address and reads as no state at all, even after a named one.
TEST_F(RequestRecords, UnreadableHistoryEntryDoesNotRepeatTheNameBeforeIt)
{
    // Only entry 1 is placed. With next 2 it is the newest and prints as [0] with state 3; entry 0
    // at the ring's own address is unreadable, so its error line follows and the history stops
    // without naming state 3 again.
    const std::uint64_t ring = kRecords;
    target->record("RAID_COMMON_STATE", ring + 1 * stateSize).set("state", kStates + 0x300);
    EXPECT_EQ(printed([&] { t64::raid_print_state_history(ring, 6, 2, 9); }),
              blanks(9) + "History: [0]:" + stateName(3) + " Error:Failed to Read address from 0x" + hex(ring) +
                  " for RAID_COMMON_STATE\n\n");
}

// Each case sets words of one VRTS by member; the expected text lists the items in their order.
TEST_F(RequestRecords, VrtsLine)
{
    // words are set by member name on a zeroed record; level indents the line by two blanks per
    // level.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::uint64_t>> words;
        std::uint32_t level;
        std::string items;  // what follows "  VRTS: 0x<address> "
    };
    // A full line continues on a new line indented by 20 blanks.
    const std::string wrap = "\n" + blanks(20);
    // The gap words are never printed even when nonzero. current_crc_retry_bitmask appears twice,
    // the second time as zeroed_bitmap. hard_err_bitmap prints under the label c_poc_coh_bitmap
    // and ends its own line, counters[9] prints as crc_lba_stamp_bitmap and counters[0] as
    // u_coh_unk_bitmap. After four bitmap items the line wraps.
    const Case cases[] = {
        {"no nonzero word", {}, 0, "\n"},
        {"the undecoded gap", {{"gap[0]", 0xFFFF}, {"gap[6]", 0xFFFF}}, 0, "\n"},
        {"retry masks first; the current mask is also the last item",
         {{"retried_crc_bitmask", 3}, {"current_crc_retry_bitmask", 5}, {"u_crc_bitmap", 1}, {"c_crc_bitmap", 2}}, 1,
         " retried_crc_bitmask : 0x3 current_crc_retry_bitmask : 0x5 u_crc_bitmap: 0x1  c_crc_bitmap: 0x2 " + wrap +
             " zeroed_bitmap: 0x5 \n"},
        {"the wide item ends its own line",
         {{"hard_err_bitmap", 0x10000}, {"counters[9]", 7}}, 0,
         " c_poc_coh_bitmap: 0x10000\n crc_lba_stamp_bitmap: 0x7 \n"},
        {"four items to a line",
         {{"u_crc_bitmap", 1}, {"c_crc_bitmap", 1}, {"u_coh_bitmap", 1}, {"c_coh_bitmap", 1}, {"u_ts_bitmap", 1},
          {"u_poc_coh_bitmap", 0xFFFF}, {"counters[0]", 2}},
         0,
         " u_crc_bitmap: 0x1  c_crc_bitmap: 0x1  u_coh_bitmap: 0x1  c_coh_bitmap: 0x1 " + wrap +
             " u_ts_bitmap: 0x1  u_poc_coh_bitmap: 0xffff  u_coh_unk_bitmap: 0x2 \n"},
    };
    for (const Case& c : cases) {
        // Each case's record sits 0x1000 past the previous one, so no word set by an earlier case
        // carries over.
        const std::uint64_t vrts = kRecords + 0x1000 * (&c - cases);
        testkit::RecordBuilder r = target->record("RAID_VR_TS", vrts);
        for (const auto& [member, value] : c.words)
            r.set(member, value);
        EXPECT_EQ(printed([&] { t64::raid_print_vrts(vrts, c.level); }),
                  blanks(2 * c.level) + "  VRTS: 0x" + hex(vrts) + " " + c.items)
            << c.what;
    }
}

TEST_F(RequestRecords, VrtsNullFormAndUnreadableRecord)
{
    struct Case {
        std::uint64_t vrts;
        std::uint32_t level;
        std::string want;
    };
    // The null form ignores levels of 20 and above, as level 20 prints no indent at all; level 3
    // indents by 6 blanks. An unreadable record names its address in uppercase in the failure
    // text.
    const Case cases[] = {
        {0, 0, "  VRTS: 0x0 (NULL) \n"},
        {0, 3, blanks(6) + "  VRTS: 0x0 (NULL) \n"},
        {0, 20, "  VRTS: 0x0 (NULL) \n"},
        {kUnmapped, 1, "  VRTS: 0x" + hex(kUnmapped) + " Read RAID_VR_TS @ 0x" + hex(kUnmapped, true) + " failed.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { t64::raid_print_vrts(c.vrts, c.level); }),
                  (c.vrts == kUnmapped ? blanks(2) : "") + c.want);
}

TEST_F(LunRecords, UnitLundbFromTheGlobalBlock)
{
    // Only unit 3 gets a LUN_DB in the global block; units 4 and 0 have none.
    lundb(3);
    struct Case {
        std::uint32_t unit;
        std::uint64_t want;
    };
    const Case cases[] = {{3, lundbAt(3)}, {4, 0}, {0, 0}};
    for (const Case& c : cases) {
        // 0x5A5A is a marker: a lookup that finds no LUN_DB must leave the caller's place
        // untouched and return 0.
        std::uint64_t place = 0x5A5A;
        EXPECT_EQ(t64::raid_read_lundb(&place, c.unit), c.want) << c.unit;
        EXPECT_EQ(place, c.want ? c.want : 0x5A5A) << "a unit without a LUN_DB leaves the place as it was";
    }
    // Neither a found nor a missing LUN_DB prints anything.
    EXPECT_EQ(host.output, "");
}

TEST_F(LunRecords, UnreadableGlobalPointerGivesNoLundb)
{
    // The global block pointer itself cannot be followed, so the lookup fails before any unit row
    // is read, again leaving the marker in place.
    target->global("VERIDADOR!lungb_ptr", "LUN_GB_POINTER").set("gb", kUnmapped);
    std::uint64_t place = 0x5A5A;
    EXPECT_EQ(t64::raid_read_lundb(&place, 1), 0u);
    EXPECT_EQ(place, 0x5A5Au);
}

TEST_F(LunRecords, WholeLundb)
{
    const std::uint64_t active = 0xFFFFF80022000000ull;
    // state 5 decodes as CLOSING and flags 0xF as its four bit names, one per bit 1, 2, 4 and 8.
    lundb(5)
        .set("group", 2).set("writes_outstanding", 3).set("state", 5).set("flags", 0xF).set("stop_flags", 0x80)
        .set("stop_info_ptr", 0xFFFFF80023000040ull).set("stop_count", 1).set("freeze_count", 2)
        .set("clean_dirty_vid", 0x21).set("active.head", active).set("active.tail", active + 0x200)
        .set("active.count", 2).set("vid", 0x20);
    // The LUN_DB's vid 0x20 is looked up in the device table, giving the name and minor on the
    // clean_dirty_vid line.
    device(0x20, 0x40, "lun5");
    const std::uint64_t at = lundbAt(5);
    EXPECT_EQ(printed([&] { t64::raid_print_lundb(at); }),
              "LUN DB 0x" + hex(at) + "\n"
              "  unit: 0x5 group:0x2\n"
              "  writes_outstanding: 0x3 state: 0x5 CLOSING \n"
              "  flags: 0xf  RAID_DIRTY  RAID_IS_EXPANDING  RAID_STARTING_ZOD  RAID_MAX_LUNDB_FLAG \n"
              "  stop_flags: 0x80  stop_info_ptr: 0xfffff80023000040  stop_count: 0x1  freeze_count: 0x2"
              "  clean_dirty_vid: 0x21   vid: 0x20 name: lun5 minor: 0x40\n"
              "  Active queue: head:0x" + hex(active, true) + " tail:0x" + hex(active + 0x200, true) + " count:0x2\n"
              "  Waiting for dirty queue: head:0x0 tail:0x0 count:0x0\n"
              "\n");
}

// The state and flags lines of a LUN_DB: states past the table and flag bits past the names.
TEST_F(LunRecords, StateAndFlagNames)
{
    struct Case {
        std::uint32_t state, flags;
        std::string stateLine, flagsLine;
    };
    // States past 5 print as Unknown State. Of the flag bits only 1, 2, 4 and 8 are named: 0x10
    // prints no name, 0x5 names bits 1 and 4, and 0xFFFFFFF8 names only bit 8.
    const Case cases[] = {
        {0, 0, "state: 0x0 ENABLED \n", "flags: 0x0 \n"},
        {5, 0x10, "state: 0x5 CLOSING \n", "flags: 0x10 \n"},
        {6, 0x5, "state: 0x6 Unknown State \n", "flags: 0x5  RAID_DIRTY  RAID_STARTING_ZOD \n"},
        {0xFFFFFFFF, 0xFFFFFFF8, "state: 0xffffffff Unknown State \n", "flags: 0xfffffff8  RAID_MAX_LUNDB_FLAG \n"},
    };
    // One device at vid 0 is placed for all cases; the checks look only at the state and flags
    // lines.
    device(0, 0, "");
    for (const Case& c : cases) {
        lundb(1).set("state", c.state).set("flags", c.flags);
        const std::string text = printed([] { t64::raid_print_lundb(lundbAt(1)); });
        // The state line and the flags line must follow each other, so both the search text and
        // its order are checked.
        EXPECT_NE(text.find("  writes_outstanding: 0x0 " + c.stateLine + "  " + c.flagsLine), std::string::npos)
            << text;
    }
}

TEST_F(LunRecords, UnreadableLundbEndsAfterItsHeader)
{
    // The header is printed before anything is read; the first field read, unit, fails and the
    // print stops there.
    EXPECT_EQ(printed([] { t64::raid_print_lundb(kUnmapped); }),
              "LUN DB 0x" + hex(kUnmapped) + "\nErr reading LUN_DB field:unit at " + hex(kUnmapped) + "\n");
}

// A name of all 32 characters has no terminator in the target: the copy stops after 32.
TEST_F(LunRecords, DeviceNames)
{
    // Exactly 32 characters, filling the name with no terminator.
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    device(7, 0x4037, full);
    device(8, 0x12, "disk8");
    struct Case {
        std::uint32_t vid;
        std::string name;
    };
    const Case cases[] = {{7, full}, {8, "disk8"}, {9, ""}};
    for (const Case& c : cases) {
        // The buffer is prefilled with 'x', so a copy that failed to end the string after 32
        // characters would show them after the name. vid 9 has no device and gives an empty name.
        char text[t64::kDeviceNameChars + 1];
        std::fill(std::begin(text), std::end(text), 'x');
        t64::format_device_name(c.vid, text);
        EXPECT_EQ(std::string(text), c.name) << c.vid;
    }
    EXPECT_EQ(printed([] { t64::raid_print_device(7); }), "   vid: 0x7 name: " + full + " minor: 0x4037\n");
}

// Request blocks at kBlocks, entries of dd_dev_info by index.
constexpr std::uint64_t kBlocks = 0xFFFFF80024000000ull;

// A request block as the tests place it: its address, its next link, its FRU number and the
// request id its IORB carries.
struct Block {
    std::uint64_t at, next;
    std::uint32_t fru;
    std::uint64_t request;
};

// A block whose other fields are 0, as the block printer writes it at level.
std::string blockText(const Block& b, std::uint32_t level)
{
    // Levels below 20 indent by two blanks each; level 20 and above print with no indent.
    const std::string p = level < 20 ? blanks(2 * level) : "";
    // Every line after the first is indented six blanks past the block's own indent; the zero time
    // stamps leave both TIMING lines without an age.
    const std::string c = "\n" + p + blanks(6);
    return p + "DDRB: 0x" + hex(b.at) + " Fru: 0x" + hex(b.fru) + " iorb Opcode 0x0 Next 0x" + hex(b.next) + c +
           "Scb: 0x0  last dh code: 0x0" + c + "Sg ptr: 0x0  Timer_id: 0x0  Timer_id2: 0x0" + c + "IORB:  ReqId: 0x" +
           hex(b.request) + "  Buffer: 0x0  Lba: 0x0  Blocks: 0x0" + c +
           "IORB:  Flags: 0x0  Sender: 0x0  Priority: 0x0  Age: 0x0  ExtraReqInfo: 0x0" + c + "REQ TIMING: \n" + p +
           blanks(6) + "SCB TIMING: \n";
}

class DdrbRecords : public RequestRecords {
protected:
    void TearDown() override
    {
        // The walk budget is a global shared by all tests, so a case that lowers it must restore
        // it before the next test runs.
        brendl::walkStepLimit = 100000;
        RequestRecords::TearDown();
    }
    Block place(const Block& b)
    {
        // Each placed block gets an all-ones signature; the fields the tests look at are set on
        // top of it.
        target->record("DDRB", b.at).set("signature", 0xFFFFFFFF).set("fru_num", b.fru).set("next", b.next)
            .set("iorb.request_id", b.request);
        return b;
    }
    // Blocks base + 0x1000 i linked by links (-1: a null link), carrying requests.
    std::vector<Block> ring(std::uint64_t base, const std::vector<int>& links, std::vector<std::uint64_t> requests = {})
    {
        // Requests left unlisted are padded with 0, a block that carries no request.
        requests.resize(links.size());
        std::vector<Block> blocks;
        for (std::size_t i = 0; i < links.size(); ++i)
            blocks.push_back(place({base + 0x1000 * i, links[i] < 0 ? 0 : base + 0x1000 * std::uint64_t(links[i]),
                                    std::uint32_t(0x10 + i), requests[i]}));
        return blocks;
    }
    std::uint64_t entryAt(std::uint32_t i) const
    {
        // dd_dev_info is an array of DD_DEV_INFO entries indexed by FRU number.
        return target->symbol("VERIDADOR!dd_dev_info") + i * target->module("veridador").typeSize("DD_DEV_INFO");
    }
    testkit::RecordBuilder entry(std::uint32_t i)
    {
        testkit::RecordBuilder r = target->record("DD_DEV_INFO", entryAt(i));
        r.set("signature", 0xFFFFFFFF);
        return r;
    }
};

TEST_F(DdrbRecords, WholeBlock)
{
    const std::uint64_t at = kBlocks, next = kBlocks + 0x1000;
    // The first timing word is 640 ticks older than the count, giving the same 10-second age as
    // the timestamp cases.
    brendl::cachedTickCount = 0x200000000ull;
    brendl::cachedMaxIncrement = 156250;
    target->record("DDRB", at)
        .set("fru_num", 0x12).set("next", next).set("iorb.opcode", 0x28).set("scb_ptr", 0xFFFFF80025000000ull)
        .set("dh_code", 7).set("sg_ptr", 0xFFFFF80012345678ull).set("timer_id", 3).set("timer_id2", 4)
        .set("iorb.request_id", 0xFFFFF80026000000ull).set("iorb.buffer", 0xFFFFF80027000000ull)
        .set("iorb.lba", 0x123456789ull).set("iorb.blocks", 0x80).set("iorb.flags", 0x11).set("iorb.sender_id", 0x4040)
        .set("iorb.priority", 2).set("iorb.age_threshold", 9).set("iorb.extra_req_info", 0xFFFFF80028000000ull)
        .set("timing_info[0]", 0x200000000ull - 640).set("timing_info[1]", 0x1FFFFFFF0ull);
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb(at, 1); }),
              "  DDRB: 0x" + hex(at) + " Fru: 0x12 iorb Opcode 0x28 Next 0x" + hex(next) + "\n"
              "        Scb: 0xfffff80025000000  last dh code: 0x7\n"
              "        Sg ptr: 0xfffff80012345678  Timer_id: 0x3  Timer_id2: 0x4\n"
              "        IORB:  ReqId: 0xfffff80026000000  Buffer: 0xfffff80027000000  Lba: 0x123456789  Blocks: 0x80\n"
              "        IORB:  Flags: 0x11  Sender: 0x4040  Priority: 0x2  Age: 0x9  ExtraReqInfo: 0xfffff80028000000\n"
              "        REQ TIMING:  DeltaSeconds: 10 DeltaTicks: 640\n"
              "        SCB TIMING: \n");
    // Before the second block is placed its address is unreadable: the first field read, fru_num,
    // fails and nothing else prints. Level 20 gives no indent.
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb(next, 20); }), "Err reading DDRB field:fru_num at " + hex(next) + "\n");
    // Placed with FRU 3 and a null next link, the same address now prints as a full block.
    const Block plain = place({next, 0, 3, 0});
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb(next, 20); }), blockText(plain, 20));
}

TEST_F(DdrbRecords, RingWalks)
{
    constexpr std::uint64_t kRequest = 0xFFFFF80026000000ull;
    // request 0 prints every block; otherwise only the first block carrying that request id
    // prints. limit is the walk budget, end the text after the printed blocks.
    struct Case {
        const char* what;
        std::vector<int> links;
        std::vector<std::uint64_t> requests;
        std::uint64_t request;
        std::vector<int> printed;
        std::uint32_t limit;
        std::string end;
        int cameBack = -1;  // the block the walk met again, named by its stop line
    };
    // A null link ends the walk before block 2 is reached. In the loop cases 0 links to 1, 1 to 2,
    // and 2 back to 1: with the full budget the walk reaches block 1 again and reports it; with a
    // budget of 2 it stops after blocks 0 and 1 instead.
    const Case cases[] = {
        {"one block linked to itself", {0}, {}, 0, {0}, 100000, ""},
        {"ring of three", {1, 2, 0}, {}, 0, {0, 1, 2}, 100000, ""},
        {"list ending in a null link", {1, -1, 0}, {}, 0, {0, 1}, 100000, ""},
        {"first carrier from the head", {1, 2, 0}, {0, kRequest, kRequest}, kRequest, {1}, 100000, ""},
        {"no carrier", {1, 2, 0}, {0, 1, 2}, kRequest, {}, 100000, ""},
        {"loop past the head", {1, 2, 1}, {}, 0, {0, 1, 2}, 100000, "", 1},
        {"loop past the head on a small budget", {1, 2, 1}, {}, 0, {0, 1}, 2, "List walk stopped after 2 elements.\n"},
    };
    for (const Case& c : cases) {
        const std::vector<Block> blocks = ring(kBlocks + 0x100000 * (&c - cases), c.links, c.requests);
        brendl::walkStepLimit = c.limit;
        // found starts at 2 and becomes 1 once any block prints; when none prints it keeps the
        // caller's value.
        std::uint32_t found = 2;
        std::string want;
        for (int i : c.printed)
            want += blockText(blocks[i], 2);
        if (c.cameBack >= 0)
            want += "List walk stopped: 0x" + hex(blocks[c.cameBack].at) + " was already visited.\n";
        // Every ring starts at block 0, printed at level 2.
        EXPECT_EQ(printed([&] { t64::dh_print_ddrb_ring(blocks[0].at, c.request, &found, 2); }), want + c.end) << c.what;
        EXPECT_EQ(found, c.printed.empty() ? 2u : 1u) << c.what;
    }
}

// A break ends the ring and every ring after it in the same command.
TEST_F(DdrbRecords, BreakMidRingEndsTheQueues)
{
    // Two queues of one entry, so the test can show that the second is never reached.
    const std::vector<Block> running = ring(kBlocks, {1, 2, 0});
    const std::vector<Block> reserved = ring(kBlocks + 0x100000, {0});
    entry(0).set("running_q", running[0].at).set("reserved_q", reserved[0].at);
    EXPECT_EQ(printed([&] {
                  // The host reports a break after one poll: the first block of the running ring
                  // prints, then the walk and the reserved queue after it are skipped, and the
                  // abort request stays set for the command's caller.
                  host.breakAfterPolls(1);
                  t64::dh_print_ddrb_queues(entryAt(0), 0, 0, 0);
              }),
              "\n" + blockText(running[0], 0));
    EXPECT_TRUE(brendl::abortRequested());
}

TEST_F(DdrbRecords, QueuesWithCounts)
{
    const std::vector<Block> waiting = ring(kBlocks, {1, 0});
    const std::vector<Block> reserved = ring(kBlocks + 0x100000, {0});
    // running_count is 2 with no running ring set, so the count lines come from the count fields,
    // not from walking; the waiting ring sits in the fourth of the waiting heads.
    entry(1)
        .set("running_count", 2).set("running_queue_depth", 5).set("waiting_count", 2).set("waiting_q[3]", waiting[0].at)
        .set("reserved_count", 1).set("reserved_q", reserved[0].at);
    // The third argument 1 adds each queue's count line, printed whether or not its ring has
    // blocks.
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb_queues(entryAt(1), 0, 1, 0); }),
              "\nRunning queue has 0x2 (Queue depth = 0x5)\nWaiting queue has 0x2 \n" + blockText(waiting[0], 0) +
                  blockText(waiting[1], 0) + "Suspended queue has 0x0 \nReserved queue has 0x1 \n" +
                  blockText(reserved[0], 0));
}

TEST_F(DdrbRecords, QueuesForOneRequest)
{
    constexpr std::uint64_t kRequest = 0xFFFFF80026000000ull;
    // Both queues carry the request: block 1 of the running ring and the only waiting block.
    const std::vector<Block> running = ring(kBlocks, {1, 0}, {0, kRequest});
    const std::vector<Block> waiting = ring(kBlocks + 0x100000, {0}, {kRequest});
    entry(1).set("running_q", running[0].at).set("waiting_q[0]", waiting[0].at).set("running_count", 2)
        .set("waiting_count", 1);
    // Only running[1] prints; the search ends at the first carrier, so the waiting block is never
    // shown.
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb_queues(entryAt(1), kRequest, 0, 0); }), "\n" + blockText(running[1], 0));
    // No block carries kRequest + 8, so with counts on only the four count lines print.
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb_queues(entryAt(1), kRequest + 8, 1, 0); }),
              "\nRunning queue has 0x2 (Queue depth = 0x0)\nWaiting queue has 0x1 \nSuspended queue has 0x0 \n"
              "Reserved queue has 0x0 \n");
    // An unreadable entry prints its error and no queues.
    EXPECT_EQ(printed([&] { t64::dh_print_ddrb_queues(kUnmapped, 0, 1, 0); }),
              "\nError reading into DD_DEV_INFO at " + hex(kUnmapped) + "\n");
}

TEST_F(DdrbRecords, EntryHasBlocks)
{
    struct Case {
        const char* field;  // the one ring head set; null: none
        std::uint32_t want;
    };
    // Any one of the seven ring heads being nonzero is enough for the entry to report blocks.
    const Case cases[] = {{nullptr, 0}, {"running_q", 1}, {"waiting_q[3]", 1}, {"suspended_q", 1}, {"reserved_q", 1}};
    for (const Case& c : cases) {
        testkit::RecordBuilder r = target->record("DD_DEV_INFO", entryAt(2));
        // All seven heads are written in every case, so the head set by the previous case is
        // cleared.
        for (const char* f : {"running_q", "waiting_q[0]", "waiting_q[1]", "waiting_q[2]", "waiting_q[3]", "suspended_q",
                              "reserved_q"})
            r.set(f, c.field && std::string(f) == c.field ? kBlocks : 0);
        EXPECT_EQ(t64::dh_has_ddrbs(entryAt(2)), c.want) << (c.field ? c.field : "none");
    }
    // An unreadable entry reports no blocks and prints why.
    EXPECT_EQ(printed([] { EXPECT_EQ(t64::dh_has_ddrbs(kUnmapped), 0u); }),
              "Initing of DD_DEV_INFO at " + hex(kUnmapped) + " failed\n");
}

TEST_F(DdrbRecords, EntryOfOneFru)
{
    const std::vector<Block> running = ring(kBlocks, {0});
    entry(2).set("running_q", running[0].at);
    // FRU 3's entry is placed with every ring head zero.
    entry(3);
    std::uint32_t result = 9;
    // FRU 2's block prints at the level given and the call returns 1; FRU 3's prints nothing and
    // returns 0.
    EXPECT_EQ(printed([&] { result = t64::dh_print_fru_ddrbs(2, 0, 1); }), "\n" + blockText(running[0], 1));
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(printed([&] { result = t64::dh_print_fru_ddrbs(3, 0, 1); }), "");
    EXPECT_EQ(result, 0u);
}

// The buffer manager's groups are bm_groups[i], row i's global pointing at group i.
constexpr std::uint64_t kVectors = 0xFFFFF80029000000ull, kSgLists = 0xFFFFF8002A000000ull,
                        kSectorData = 0xFFFFF8002B000000ull;

class BmRecords : public RequestRecords {
protected:
    void TearDown() override
    {
        brendl::walkStepLimit = 100000;
        RequestRecords::TearDown();
    }
    std::uint64_t group(std::uint32_t i) const
    {
        // bm_groups is an array of BM_MEMORY_GROUP records; group i is the one row i's global
        // points at.
        return target->symbol("VERIDADOR!bm_groups") + i * target->module("veridador").typeSize("BM_MEMORY_GROUP");
    }
    void pointGlobals(std::uint32_t rows)
    {
        // The order of these names fixes the rows: the global at position i is pointed at
        // group(i).
        static const char* const globals[] = {
            "BM_FRUTS_ID",          "BM_SUBIOTS_ID",          "BM_SG_1_ID",         "BM_SG_9_ID",
            "BM_SG_33_ID",          "BM_SG_129_ID",           "bm_16kb_group_ptr",  "bm_data_16kb_group_ptr",
            "bm_small_group_ptr",   "bm_sector_group_ptr",    "BM_VCTS_ID"};
        for (std::uint32_t i = 0; i < rows; ++i)
            host.memory.put64(target->symbol(std::string("VERIDADOR!") + globals[i]), group(i));
    }
    std::uint64_t vector(std::uint32_t i, std::uint64_t memory)
    {
        // Vectors sit 0x100 apart and hold only the memory pointer the tests follow.
        const std::uint64_t at = kVectors + 0x100 * i;
        target->record("BM_MEMORY_VECTOR", at).set("signature", 0xFFFFFFFF).set("memory_ptr", memory);
        return at;
    }
    // Elements (count, address) at list, then the terminator.
    void sgList(std::uint64_t list, const std::vector<std::pair<std::uint32_t, std::uint64_t>>& elements)
    {
        // One element per pair, then one more with only its spare word set, whose count and
        // address are left zero to end the list.
        const std::uint32_t size = target->module("veridador").typeSize("BM_SG_ELEMENT");
        for (std::size_t i = 0; i <= elements.size(); ++i) {
            testkit::RecordBuilder r = target->record("BM_SG_ELEMENT", list + i * size);
            r.set("spare", 0xFFFFFFFF);
            if (i < elements.size())
                r.set("count", elements[i].first).set("address", elements[i].second);
        }
    }
    // A sector whose first data word is first, with its stored checksum and other metadata words.
    void sector(std::uint64_t at, std::uint32_t first, std::uint16_t stored, std::uint16_t m514 = 0,
                std::uint16_t m516 = 0, std::uint16_t m518 = 0)
    {
        // A sector is 520 bytes: 512 of data, then the stored checksum at 512 and three more
        // 16-bit metadata words.
        host.memory.map(at, 520);
        host.memory.put32(at, first);
        host.memory.put16(at + 512, stored);
        host.memory.put16(at + 514, m514);
        host.memory.put16(at + 516, m516);
        host.memory.put16(at + 518, m518);
    }
};

TEST_F(BmRecords, GroupNamesByRow)
{
    // Only ten rows are pointed, so the last global, BM_VCTS_ID, reads as 0.
    pointGlobals(10);  // BM_VCTS_ID stays 0
    struct Case {
        std::uint64_t group;
        const char* name;
        std::uint32_t kind, sgCount;  // the caller's words start as 7 and 5
    };
    // FRU_TS and SUB_IOTS set the kind to the flag words used by FRU and sub-request records and
    // leave the count alone. The scatter-gather rows leave the kind and set the count, one less
    // than the row's size except for size 1. Buffer rows and unknown groups set the kind to 0.
    const Case cases[] = {
        {group(0), "FRU_TS", 0x20000000, 5},  {group(1), "SUB_IOTS", 0x40000000, 5},
        {group(2), "BM_SG_1_ID", 7, 1},       {group(3), "BM_SG_9_ID", 7, 8},
        {group(4), "BM_SG_33_ID", 7, 32},     {group(5), "BM_SG_129_ID", 7, 128},
        {group(6), "CTL BUFF", 0, 5},         {group(7), "DAT BUFF", 0, 5},
        {group(8), "SMALL BUFF", 0, 5},       {group(9), "SECTOR BUFF", 0, 5},
        {group(10), "INVALID", 0, 5},         {0, "INVALID", 0, 5},
    };
    t64::BmGroupCache cache;
    std::uint32_t kind = 7, sg = 5;
    // The first call reads the globals, fills the cache and prints the rows it read; the tenth
    // global, still 0, prints last as DAT: 0x0.
    EXPECT_EQ(printed([&] { t64::bm_group_name(cache, 0, &kind, &sg); }),
              "1: 0x" + hex(group(2)) + "\n9: 0x" + hex(group(3)) + "\n33: 0x" + hex(group(4)) + "\n129: 0x" +
                  hex(group(5)) + "\nCTL: 0x" + hex(group(6)) + "\nDAT: 0x" + hex(group(7)) + "\nDAT: 0x" +
                  hex(group(8)) + "\nDAT: 0x" + hex(group(9)) + "\nDAT: 0x0\n");
    host.clearLogs();
    for (const Case& c : cases) {
        kind = 7;
        sg = 5;
        EXPECT_STREQ(t64::bm_group_name(cache, c.group, &kind, &sg), c.name) << hex(c.group);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(sg, c.sgCount) << c.name;
    }
    // Later calls use the cache and print nothing.
    EXPECT_EQ(host.output, "") << "the cache is filled once";
}

TEST_F(BmRecords, MemoryIds)
{
    const std::uint64_t v = vector(0, 0xFFFFF8002C000000ull);
    // A memory id of 0 prints only the id; an unreadable id fails on its memory_ptr field.
    EXPECT_EQ(printed([] { t64::bm_print_memory_id(0); }), "id: 0x0 \n");
    EXPECT_EQ(printed([&] { t64::bm_print_memory_id(v); }), "id: 0x" + hex(v) + " type:0x0 memory:0xfffff8002c000000\n");
    EXPECT_EQ(printed([] { t64::bm_print_memory_id(kUnmapped); }),
              "Err reading BM_MEMORY_VECTOR field:memory_ptr at " + hex(kUnmapped) + "\n");
}

// 520 bytes are one sector, 521 two; the metadata words print as 514, 512, 518, 516. An empty line
// follows each element's sectors, another the list.
TEST_F(BmRecords, TerseSgList)
{
    const std::uint64_t s0 = kSectorData, s1 = kSectorData + 0x1000;
    // 520 bytes make one sector; the metadata prints as the word at 514, the stored checksum at
    // 512, then 518, then 516 padded to four places, followed by the checksum computed from the
    // data.
    sector(s0, 0, 0x5EED, 0xA, 0xB, 0xC);  // 512 zero bytes check to 0x5EED
    sector(s1, 1, 0x1234);                 // a first word of 1 checks to 0x5EEF
    // The 521-byte element spans two sectors, so a second one is placed right after the first.
    sector(s1 + 520, 0, 0x5EED);
    sgList(kSgLists, {{520, s0}, {521, s1}});
    const std::uint64_t v = vector(1, kSgLists);
    const std::string terse = "   words 0..4  |  metadata: \n";
    // Each element's header shows its count in hex, 520 as 0x208, and its block count rounded up.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(v, 0); }),
              "bm memory id:0x" + hex(v) + " bm memory ptr:0x" + hex(kSgLists) + "\n"
              "(0x208 0x" + hex(s0) + ")\n"
              "sgs_count: 520, blocks: 1, sgs_address: " + hex(s0) + ", sector_p: " + hex(s0) + "\n" + terse +
              "   0x0 0x0 0x0 0x0 | 0xa 0x5eed 0xc 0x   b [0x5eed] crc ok\n"
              "\n"
              "(0x209 0x" + hex(s1) + ")\n"
              "sgs_count: 521, blocks: 2, sgs_address: " + hex(s1) + ", sector_p: " + hex(s1) + "\n" + terse +
              "   0x1 0x0 0x0 0x0 | 0x0 0x1234 0x0 0x   0 [0x5eef] CHECKSUM ERROR\n"
              "   0x0 0x0 0x0 0x0 | 0x0 0x5eed 0x0 0x   0 [0x5eed] crc ok\n"
              "\n"
              "\n");
}

TEST_F(BmRecords, VerboseSector)
{
    host.memory.map(kSectorData, 520);
    // 130 words of 4 bytes fill the 520-byte sector, numbered from 1 so each word's place shows.
    for (std::uint32_t i = 0; i < 130; ++i)
        host.memory.put32(kSectorData + 4 * i, i + 1);
    sgList(kSgLists, {{520, kSectorData}});
    const std::uint64_t v = vector(1, kSgLists);
    std::string words;
    for (std::uint32_t k = 0; k < 128; k += 4)
        words += "   0x" + hex(k + 1) + " 0x" + hex(k + 2) + " 0x" + hex(k + 3) + " 0x" + hex(k + 4) + "\n";
    // Mode 1 prints the 128 data words four to a line, then the last two words, 0x81 and 0x82, on
    // a line of their own.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(v, 1); }),
              "bm memory id:0x" + hex(v) + " bm memory ptr:0x" + hex(kSgLists) + "\n(0x208 0x" + hex(kSectorData) +
                  ")\nsgs_count: 520, blocks: 1, sgs_address: " + hex(kSectorData) + ", sector_p: " +
                  hex(kSectorData) + "\n" + words + "   0x81 0x82\n\n\n");
}

TEST_F(BmRecords, SgListEdges)
{
    sector(kSectorData, 0, 0x5EED);
    sgList(kSgLists, {{520, kSectorData}, {520, kSectorData}, {520, kSectorData}});
    // sound has a first word of 1 and a stored checksum of 0x5EEF, matching the sum its data
    // gives.
    const std::uint64_t sound = kSectorData + 0x2000;
    sector(sound, 1, 0x5EEF, 0xA, 0xB, 0xC);
    sgList(kSgLists + 0x1000, {{520, sound}, {1040, kUnmapped}});
    sgList(kSgLists + 0x2000, {{520, sound}, {520, sound}});
    const std::uint32_t elementSize = target->module("veridador").typeSize("BM_SG_ELEMENT");
    const std::uint64_t second = kSgLists + 0x2000 + elementSize;
    // Only the second element of the third list is made unreadable; the first element of that list
    // reads as usual.
    host.memory.failReads(second, elementSize);
    const std::uint64_t three = vector(1, kSgLists), unreadable = vector(2, kSgLists + 0x1000), empty = vector(3, 0),
                        brokenList = vector(4, kSgLists + 0x2000);
    const std::string one = "(0x208 0x" + hex(kSectorData) + ")\nsgs_count: 520, blocks: 1, sgs_address: " +
                            hex(kSectorData) + ", sector_p: " + hex(kSectorData) +
                            "\n   words 0..4  |  metadata: \n   0x0 0x0 0x0 0x0 | 0x0 0x5eed 0x0 0x   0 [0x5eed] crc ok\n\n";
    const std::string soundElement =
        "(0x208 0x" + hex(sound) + ")\nsgs_count: 520, blocks: 1, sgs_address: " + hex(sound) + ", sector_p: " +
        hex(sound) + "\n   words 0..4  |  metadata: \n   0x1 0x0 0x0 0x0 | 0xa 0x5eef 0xc 0x   b [0x5eef] crc ok\n\n";
    // Memory id 0: the vector's memory_ptr (at 0x10) cannot be read, and nothing follows.
    EXPECT_EQ(printed([] { t64::raid_print_sg_list(0, 0); }),
              "Error:Failed to Read address from 0x10 for BM_MEMORY_VECTOR\n");
    // A memory pointer of 0 prints nothing, not even the header.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(empty, 0); }), "");
    // Sectors that cannot be read, after a sound element: each failure line is followed by the
    // sector's line of zeros, and the element and the list close as usual.
    const std::string failedSector = "Read SECTOR @ 0x%s failed.\n   0x0 0x0 0x0 0x0 | 0x0 0x0 0x0 0x   0 [0x5eed] "
                                     "CHECKSUM ERROR\n";
    // Fills the failure text with the sector's address in uppercase hex.
    auto failed = [&](std::uint64_t at) {
        std::string line = failedSector;
        return line.replace(line.find("%s"), 2, hex(at, true));
    };
    // The 1040-byte element at an unmapped address counts two blocks; each failed sector prints as
    // zeros, stored checksum 0, computed 0x5EED, a checksum error.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(unreadable, 0); }),
              "bm memory id:0x" + hex(unreadable) + " bm memory ptr:0x" + hex(kSgLists + 0x1000) + "\n" + soundElement +
                  "(0x410 0x" + hex(kUnmapped) + ")\nsgs_count: 1040, blocks: 2, sgs_address: " + hex(kUnmapped) +
                  ", sector_p: " + hex(kUnmapped) + "\n   words 0..4  |  metadata: \n" + failed(kUnmapped) +
                  failed(kUnmapped + 520) + "\n\n");
    // The list's own second element cannot be read: the command ends there, without the list's
    // closing line.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(brokenList, 0); }),
              "bm memory id:0x" + hex(brokenList) + " bm memory ptr:0x" + hex(kSgLists + 0x2000) + "\n" +
                  soundElement + "Err reading BM_SG_ELEMENT field:count at " + hex(second) + "\n");
    // Elements and their sectors draw on one budget; the spent budget ends the listing at its line.
    brendl::walkStepLimit = 4;
    // Each element and each sector take one step: two elements of one sector each use up the
    // budget of 4, so the third never prints.
    EXPECT_EQ(printed([&] { t64::raid_print_sg_list(three, 0); }),
              "bm memory id:0x" + hex(three) + " bm memory ptr:0x" + hex(kSgLists) + "\n" + one + one +
                  "List walk stopped after 4 elements.\n");
}

// !raid_print_sgs: its usage line, the verbose mode 1, and a mode above 1 taken as the terse one.
TEST_F(BmRecords, PrintSgsCommand)
{
    host.memory.map(kSectorData, 520);
    host.memory.put32(kSectorData, 1);
    host.memory.put16(kSectorData + 512, 0x5EEF);
    sgList(kSgLists, {{520, kSectorData}});
    const std::uint64_t v = vector(1, kSgLists);
    // The header and element lines are shared by both modes; only the lines for the sector's words
    // differ.
    const std::string head = "bm memory id:0x" + hex(v) + " bm memory ptr:0x" + hex(kSgLists) + "\n(0x208 0x" +
                             hex(kSectorData) + ")\nsgs_count: 520, blocks: 1, sgs_address: " + hex(kSectorData) +
                             ", sector_p: " + hex(kSectorData) + "\n";
    const std::string terse = head + "   words 0..4  |  metadata: \n   0x1 0x0 0x0 0x0 | 0x0 0x5eef 0x0 0x   0 [0x5eef] crc ok\n\n\n";
    std::string verbose = head + "   0x1 0x0 0x0 0x0\n";
    for (int line = 1; line < 32; ++line)
        verbose += "   0x0 0x0 0x0 0x0\n";
    // In verbose mode the stored checksum 0x5EEF and the word after it close the sector.
    verbose += "   0x5eef 0x0\n\n\n";
    struct Case {
        std::string args, want;
    };
    // No argument prints the usage line; a mode of 2 falls back to the terse listing.
    const Case cases[] = {
        {"", "\n!raid_print_sgs <dravel bm_memory_id>\n"},
        {"0x" + hex(v), terse},
        {"0x" + hex(v) + " 1", verbose},
        {"0x" + hex(v) + " 2", terse},
    };
    for (const Case& c : cases) {
        // Output is cleared before each run, so each case is checked alone.
        host.clearLogs();
        testkit::run("raid_print_sgs", c.args);
        EXPECT_EQ(host.output, c.want) << c.args;
    }
}

// Requests counted by the class of their sender's name: the totals row, the unit's row and the
// group's row; a unit or group out of range counts in the totals only. A report discards the counts.
TEST_F(LunRecords, AccountingTally)
{
    // Names beginning pipe.sfe, cache, pipe.rebuild_proc and pipe.verify_proc go to classes 0..3;
    // pipe.sfe2 counts under class 4, Other.
    device(1, 0, "pipe.sfe");
    device(2, 0, "cache0");
    device(3, 0, "pipe.rebuild_proc");
    device(4, 0, "pipe.verify_proc");
    device(5, 0, "pipe.sfe2");
    struct Case {
        std::uint32_t unit, group, vid, counter;  // counter: the unit's or group's counter counted
    };
    // Counters 0..4 are the totals; unit u's counters start at 5 + 5u and group g's at 20675 + 5g.
    // Unit 7, class 1 is 5 + 35 + 1 = 41; group 966, class 4 is 20675 + 4830 + 4 = 25509.
    const Case cases[] = {
        {0, t64::kAcctNone, 1, 5 + 0},           {7, t64::kAcctNone, 2, 5 + 35 + 1},
        {4133, t64::kAcctNone, 3, 5 + 20665 + 2}, {t64::kAcctNone, 0, 4, 20675 + 3},
        {t64::kAcctNone, 966, 5, 20675 + 4830 + 4},
    };
    // Before the first tally the extension has no table, and every counter reads 0.
    EXPECT_EQ(t64::raid_acct_count(0), 0u) << "no table before the first count";
    for (const Case& c : cases) {
        t64::raid_acct_tally(c.unit, c.group, c.vid);
        EXPECT_EQ(t64::raid_acct_count(c.counter), 1u) << c.vid;
    }
    // Unit 4134 and group 967 are past the last rows, so this tally adds to total 4 only.
    t64::raid_acct_tally(4134, 967, 5);
    for (std::uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(t64::raid_acct_count(k), k == 4 ? 2u : 1u) << "totals of class " << k;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < t64::kAcctCounters; ++i)
        sum += t64::raid_acct_count(i);
    // Each case counts once in the totals and once in its row, 10 in all, and the last tally adds
    // one total.
    EXPECT_EQ(sum, 6u + 5u) << "unit 4134 and group 967 count in the totals only";
    EXPECT_EQ(printed([] { t64::raid_lun_stats_report(); }), "No accounting gathered\n");
    EXPECT_EQ(t64::raid_acct_count(0), 0u) << "the report discards the extension's table";
}

// The target's table as its type describes it: unit rows in UnitIos, group rows in TotalLunIos, the
// totals in TotalIos; rows of all zero counts are left out.
TEST_F(LunRecords, AccountingReport)
{
    constexpr std::uint64_t kTableAt = 0xFFFFF8002D000000ull;
    // The report reads the target's table through this pointer, not the extension's own counts.
    host.memory.put64(target->symbol("VERIDADOR!raid_accounting_table_ptr"), kTableAt);
    testkit::RecordBuilder t = target->record("RAID_ACCOUNTING_TABLE", kTableAt);
    const std::string rule = "|------|----------|----------|----------|----------|----------\n";
    const std::string unitHeading = "\n| unit | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule;
    const std::string groupHeading = "\n|group | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule;
    // Counts print as eight decimal digits, so 12345678 below prints as it stands.
    const std::string totals = "Totals across all units.\n|      | SFE      | Cache    | Rebuild  | Verify   | Other   \n" +
                               rule + "|      | 00000000 | 00000000 | 00000000 | 00000000 | 00000003 \n";

    // Only the totals: no unit or group row.
    t.set("signature", 0xFFFFFFFF).set("TotalIos[4].count", 3).set("TotalIos[0].spare", 0xFFFFFFFF);
    EXPECT_EQ(printed([] { t64::raid_lun_stats_report(); }), totals + unitHeading + groupHeading);

    // Unit rows 0 and 4133 each get one nonzero count, in the SFE and Cache columns.
    t.set("UnitIos[0][0].count", 1).set("UnitIos[4133][1].count", 2);
    // Group rows 0 and 966 print; group 966 has counts in two columns. Rows whose counts are all
    // zero do not print.
    t.set("TotalLunIos[0][3].count", 5).set("TotalLunIos[966][4].count", 7).set("TotalLunIos[966][0].count", 12345678);
    EXPECT_EQ(printed([] { t64::raid_lun_stats_report(); }),
              totals + unitHeading +
                  "|    0 | 00000001 | 00000000 | 00000000 | 00000000 | 00000000 \n"
                  "| 4133 | 00000000 | 00000002 | 00000000 | 00000000 | 00000000 \n" +
                  groupHeading +
                  "|    0 | 00000000 | 00000000 | 00000000 | 00000005 | 00000000 \n"
                  "|  966 | 12345678 | 00000000 | 00000000 | 00000000 | 00000007 \n");
}

TEST_F(LunRecords, AccountingRowFailures)
{
    // A row whose record cannot be read stops at its first count.
    EXPECT_EQ(printed([] { t64::raid_acct_print_row(3, kUnmapped); }),
              "Err reading RAID_ACCOUNTING_RECORD field:count at " + hex(kUnmapped) + "\n");
    // The tally makes an extension table; a report with a null target table pointer still prints
    // its message and discards that table.
    t64::raid_acct_tally(1, 1, 0);
    host.memory.put64(target->symbol("VERIDADOR!raid_accounting_table_ptr"), 0);
    EXPECT_EQ(printed([] { t64::raid_lun_stats_report(); }), "No accounting gathered\n");
    EXPECT_EQ(t64::raid_acct_count(0), 0u);
}

// The options are read from the start of each text: a bad switch in one row leaves no position
// behind for the next.
class RaidIoFilter : public testkit::ExtensionTest {};

TEST_F(RaidIoFilter, OptionForms)
{
    constexpr std::uint64_t kNoLba = t64::kNoLbaFilter;
    constexpr std::uint32_t kNone = t64::kNoFilter;
    struct Case {
        const char* text;
        int taken;
        std::uint64_t lba;
        std::uint32_t group, unit;
        std::string want;
    };
    const Case cases[] = {
        {"", 0, kNoLba, kNone, kNone, ""},
        {"1", 0, kNoLba, kNone, kNone, ""},
        {"2 -g 3", 0, kNoLba, kNone, kNone, ""},
        {"-l 0x100", 1, 0x100, kNone, kNone, "Filter on lba: 0x100\n"},
        {"-g 3 -u 7", 1, kNoLba, 3, 7, "Filter on group: 3\nFilter on unit: 7\n"},
        {"-u 2 -l 0x1a2b3c4d5e -g 1", 1, 0x1a2b3c4d5e, 1, 2,
         "Filter on lba: 0x1A2B3C4D5E\nFilter on group: 1\nFilter on unit: 2\n"},
        {"-g 3 -x", 1, kNoLba, 3, kNone, "Unknown switch: '-x' (0170)\n"},
        {"-x -g 3", 0, kNoLba, kNone, kNone, "Unknown switch: '-x' (0170)\n"},
        {"-g", 0, kNoLba, kNone, kNone, "Missing value for switch -g:\n"},
        {"-l 5 -u", 1, 5, kNone, kNone, "Missing value for switch -u:\n"},
        {"-u 4", 1, kNoLba, kNone, 4, "Filter on unit: 4\n"},
    };
    for (const Case& c : cases) {
        host.clearLogs();
        // Each case starts from unset filters, so a value left by an earlier case would fail the
        // checks.
        std::uint64_t lba = kNoLba;
        std::uint32_t group = kNone, unit = kNone;
        EXPECT_EQ(t64::raid_parse_io_filter(c.text, &lba, &group, &unit), c.taken) << c.text;
        EXPECT_EQ(lba, c.lba) << c.text;
        EXPECT_EQ(group, c.group) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
        EXPECT_EQ(host.output, c.want) << c.text;
    }
    // Parsing only prints; nothing is written to the target.
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(RaidIoFilter, EachSetFilterMustHold)
{
    constexpr std::uint64_t kNoLba = t64::kNoLbaFilter;
    constexpr std::uint32_t kNone = t64::kNoFilter;
    struct Case {
        const char* what;
        std::uint64_t lbaFilter;
        std::uint32_t groupFilter, unitFilter;
        std::uint64_t lba;
        std::uint32_t blocks, unit, group;
        bool passes;
    };
    // An lba filter holds when it falls inside the request's blocks: lba 0x80 with 0x80 blocks
    // covers 0x80..0xFF and misses 0x100, while 0x81 blocks reach it. A request of 0 blocks never
    // holds an lba filter. Unit and group filters must each equal the request's own value, and
    // each one that is set must hold.
    const Case cases[] = {
        {"no filter", kNoLba, kNone, kNone, 0, 0, 9, 9, true},
        {"first block", 0x100, kNone, kNone, 0x100, 1, 0, 0, true},
        {"before the first block", 0x100, kNone, kNone, 0x101, 8, 0, 0, false},
        {"just past the last block", 0x100, kNone, kNone, 0x80, 0x80, 0, 0, false},
        {"last block", 0x100, kNone, kNone, 0x80, 0x81, 0, 0, true},
        {"0 blocks at lba 0, filter 0", 0, kNone, kNone, 0, 0, 0, 0, false},
        {"0 blocks at lba 0, filter 5", 5, kNone, kNone, 0, 0, 0, 0, false},
        {"0 blocks at the filter's lba", 0x100, kNone, kNone, 0x100, 0, 0, 0, false},
        {"unit matches", kNoLba, kNone, 2, 0, 0, 2, 3, true},
        {"unit differs", kNoLba, kNone, 2, 0, 0, 3, 3, false},
        {"group matches, unit differs", kNoLba, 3, 2, 0, 0, 4, 3, false},
        {"group differs", kNoLba, 3, kNone, 0, 0, 4, 1, false},
        {"all three hold", 0x10, 3, 2, 0, 0x20, 2, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t64::raid_io_filter_passes(c.lbaFilter, c.groupFilter, c.unitFilter, c.lba, c.blocks, c.unit, c.group),
                  c.passes)
            << c.what;
}

}  // namespace
}  // namespace raid_requests_test
