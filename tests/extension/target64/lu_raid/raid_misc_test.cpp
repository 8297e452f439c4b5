// The small RAID views of the 64-bit-target flavour over the module of the RAID and XOR driver
// globals: the scheduler's slots and records (short and long forms, a looping queue, an unreadable
// record, an unreadable scheduler pointer), the ioctl ring from either end, the sector checksum and
// dump, the checksum-error history, the read-error simulation table, the EPU trace and the flag
// decoders of !raid_lookup.
#include "extension_kit.h"
#include "framework/walk.h"
#include "lu_raid/raid_lookup.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture module is placed at this base in SetUp, so the driver's symbols and globals resolve
// inside this range.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
// Start of the run of sectors that RaidSectors builds; sector k begins at kSectors + k *
// kSectorSize.
constexpr std::uint64_t kSectors = 0xFFFFF80020000000ull;
// No test here maps this address, so any read from it fails; the unreadable-sector and checksum
// cases rely on that.
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;
// Stride of one sector record: 512 data bytes, then eight metadata bytes whose first two (byte
// 512) hold the stored checksum.
constexpr std::uint32_t kSectorSize = 520;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// Line that opens and closes each titled block of the checksum-error history; block() wraps a
// title between two of these.
const char* const kBanner = "******************************************************\n";

// Formats value as lowercase hex with no prefix or padding, the way the views print numbers after
// their own "0x"; e.g. 0xFFFFF80020000000 gives "fffff80020000000".
std::string hexPlain(std::uint64_t value)
{
    // Sixteen hex digits at most for a 64-bit value, plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Fixture for every test in this file: a typed target over the driver fixture module, with the
// debug pointer record aimed at the scheduler and group tables, plus helpers that build scheduler
// records and the short lines they print as.
class RaidMiscViews : public testkit::ExtensionTest {
protected:
    // The order of steps matters. The target must exist before typed reads and expressions are
    // wired to the host, and the record size and debug pointers come from that target. Clearing
    // the logs last means run() and TearDown see only what a command does.
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        // The scheduler records sit back to back in rg_schedule_dbs, so db(i) steps by this size.
        dbSize = target->module("veridador").typeSize("RG_SCHEDULE_DB");
        // The views reach the scheduler and the group table through this pointer record, so both
        // links are aimed at the globals the tests fill in.
        target->global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS")
            .set("schedule_gb", target->symbol("VERIDADOR!rg_schedule"))
            .set("open_rgdb_ptr", target->symbol("VERIDADOR!rgdb_table"));
        host.clearLogs();
    }
    // Every view here only reads. Any write recorded during a test fails it, and the check runs
    // before the typed-read hook is dropped.
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the RAID views never write the target";
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    // Clears the logs before each command so the returned text is that command's output alone;
    // this lets one test run several commands and compare each in full.
    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    std::uint64_t gb() const { return target->symbol("VERIDADOR!rg_schedule"); }
    // Address of record i in the rg_schedule_dbs array; e.g. db(2) is the array start plus 2 *
    // dbSize.
    std::uint64_t db(std::uint32_t i) const { return target->symbol("VERIDADOR!rg_schedule_dbs") + i * dbSize; }
    testkit::RecordBuilder schedule() { return target->global("VERIDADOR!rg_schedule", "RG_SCHEDULE_GB"); }
    // Writes record i with its next link and group, plus the fixed counts 4, 8 and 50 that
    // shortDb's line expects. It returns the builder so callers can set more fields, such as
    // prev_ptr.
    testkit::RecordBuilder scheduleDb(std::uint32_t i, std::uint32_t group, std::uint64_t next)
    {
        testkit::RecordBuilder r = target->record("RG_SCHEDULE_DB", db(i));
        r.set("common.next_ptr", next).set("group", group).set("active_disk_ops", 4).set("disk_op_limit", 8)
            .set("load_percentage_available", 50);
        return r;
    }
    // The short line of record i, which holds group.
    std::string shortDb(std::uint32_t i, std::uint32_t group) const
    {
        return "\tSCHEDULE_DB: \t\tptr: 0x" + hexPlain(db(i)) + " \t\tgroup: " + std::to_string(group) +
               " \t\tactdo: 4 \t\tmaxdo: 8 \t\tavload: 50\n";
    }

    // Slot 0 empty, slot 5 with records 0 and 1, slot 9 with a count of 0 but record 2 at its head.
    void buildSchedule()
    {
        // Only slots 0 and 5 get slot lines in the expected output: slot 0 is shown even with 0
        // items, and slot 5 for its count of 2. Slot 9 counts 0, yet its record is still printed
        // after all the slot lines.
        schedule()
            .set("waiting_count", 7)
            .set("generating_count", 3)
            .set("max_generated_siots", 64)
            .set("schedule_queues[0].generating_count", 2)
            .set("schedule_queues[5].generating_count", 1)
            .set("schedule_queues[5].schedule_q.count", 2)
            .set("schedule_queues[5].schedule_q.head", db(0))
            .set("schedule_queues[9].schedule_q.head", db(2));
        // Slot 5's queue: record 0 links forward to record 1.
        scheduleDb(0, 3, db(1));
        // Record 1 ends the queue with a null next link, and it points back through prev_ptr,
        // which only the long form shows.
        scheduleDb(1, 4, 0).set("common.prev_ptr", db(0));
        // Record 2 is slot 9's only record; its null next link ends that walk.
        scheduleDb(2, 5, 0);
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint32_t dbSize = 0;
};

// In the short form the header shows only the wait count. Then come the slot lines, then the
// queued records in slot order: groups 3 and 4 from slot 5, then 5 from slot 9.
TEST_F(RaidMiscViews, ScheduleShowsSlotZeroTheSlotsWithItemsAndEveryQueuedRecord)
{
    buildSchedule();
    const std::string want = "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + " \twait: 7\n" +
                             "Schedule slot [  0] has 0 items generating_count: 2\n"
                             "Schedule slot [  5] has 2 items generating_count: 1\n" +
                             shortDb(0, 3) + shortDb(1, 4) + shortDb(2, 5);
    EXPECT_EQ(run("raid_schedule", ""), want);
}

// Mode "1" adds the generating and maximum counts to the header, with fields ending in semicolons,
// and adds each record's next and prev links.
TEST_F(RaidMiscViews, ScheduleLongFormShowsTheGlobalsCountsAndEveryRecordsLinks)
{
    buildSchedule();
    const std::string want =
        "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + "; \twait: 7; \tgenerating count: 3; \tmax generated siots: 64;\n" +
        "Schedule slot [  0] has 0 items generating_count: 2\n"
        "Schedule slot [  5] has 2 items generating_count: 1\n"
        "\tSCHEDULE_DB: \t\tptr: 0x" + hexPlain(db(0)) + " \t\tnext ptr: 0x" + hexPlain(db(1)) +
        " \t\tprev ptr: 0x0 \t\tgroup: 3 \t\tactdo: 4 \t\tmaxdo: 8 \t\tavload: 50\n"
        "\tSCHEDULE_DB: \t\tptr: 0x" + hexPlain(db(1)) + " \t\tnext ptr: 0x0 \t\tprev ptr: 0x" + hexPlain(db(0)) +
        " \t\tgroup: 4 \t\tactdo: 4 \t\tmaxdo: 8 \t\tavload: 50\n"
        "\tSCHEDULE_DB: \t\tptr: 0x" + hexPlain(db(2)) + " \t\tnext ptr: 0x0 \t\tprev ptr: 0x0 \t\tgroup: 5 "
        "\t\tactdo: 4 \t\tmaxdo: 8 \t\tavload: 50\n";
    EXPECT_EQ(run("raid_schedule", "1"), want);
}

// The single-record commands take an address and an optional mode; mode 2 gives the global's long
// header. With no arguments, each prints its usage line.
TEST_F(RaidMiscViews, OneRecordOrGlobalByAddressAndTheUsageLines)
{
    buildSchedule();
    struct Case {
        const char* command;
        std::string args;
        std::string want;
    } cases[] = {
        {"raid_print_schedule_db", "0x" + hexPlain(db(1)), shortDb(1, 4)},
        {"raid_print_schedule_gb", "0x" + hexPlain(gb()), "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + " \twait: 7\n"},
        {"raid_print_schedule_gb", "0x" + hexPlain(gb()) + " 2",
         "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + "; \twait: 7; \tgenerating count: 3; \tmax generated siots: 64;\n"},
        {"raid_print_schedule_gb", "", "!raid_print_schedule_gb <schedule gb pointer> <mode>\n"},
        {"raid_print_schedule_db", "", "!raid_print_schedule_db <schedule db pointer> <mode>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.command, c.args), c.want) << c.command << " " << c.args;
}

// A queue that comes back to a visited record stops only that queue. The step limit, by contrast,
// ends the output.
TEST_F(RaidMiscViews, AQueueThatLoopsBackStopsWithTheWalkMessage)
{
    buildSchedule();
    scheduleDb(1, 4, db(0));  // record 1 links back to record 0
    const std::string head = "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + " \twait: 7\n" +
                             "Schedule slot [  0] has 0 items generating_count: 2\n"
                             "Schedule slot [  5] has 2 items generating_count: 1\n";
    // The damaged slot's queue ends there; slot 9's record still follows.
    EXPECT_EQ(run("raid_schedule", ""), head + shortDb(0, 3) + shortDb(1, 4) + "List walk stopped: 0x" + hexPlain(db(0)) +
                                            " was already visited.\n" + shortDb(2, 5));
    // With one step allowed, the walk stops after slot 5's first record, and nothing follows the
    // message, not even slot 9's record.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("raid_schedule", ""), head + shortDb(0, 3) + "List walk stopped after 1 elements.\n");
}

// The break ends the whole command after the first queued record has printed, so slot 5's second
// record and slot 9's record never appear.
TEST_F(RaidMiscViews, ABreakInAQueueEndsTheCommand)
{
    buildSchedule();
    host.breakAfterPolls(1);
    const std::string got = run("raid_schedule", "");
    EXPECT_EQ(got, "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + " \twait: 7\n" +
                       "Schedule slot [  0] has 0 items generating_count: 2\n"
                       "Schedule slot [  5] has 2 items generating_count: 1\n" + shortDb(0, 3));
}

TEST_F(RaidMiscViews, ARecordWhoseGroupCannotBeReadEndsItsLineAndTheWalkGoesOn)
{
    buildSchedule();
    // Failing the four bytes of record 0's group field keeps the line's ptr, then prints an error
    // naming the record's base address rather than the field's. The walk still reaches record 1.
    host.memory.failReads(target->record("RG_SCHEDULE_DB", db(0)).at("group"), 4);
    const std::string want = "SCHEDULE_GB: \tptr: 0x" + hexPlain(gb()) + " \twait: 7\n" +
                             "Schedule slot [  0] has 0 items generating_count: 2\n"
                             "Schedule slot [  5] has 2 items generating_count: 1\n"
                             "\tSCHEDULE_DB: \t\tptr: 0x" + hexPlain(db(0)) +
                             " Err reading RG_SCHEDULE_DB field:group at " + hexPlain(db(0)) + "\n" + shortDb(1, 4) +
                             shortDb(2, 5);
    EXPECT_EQ(run("raid_schedule", ""), want);
}

TEST_F(RaidMiscViews, AnUnreadableSchedulerPointerIsTakenAsZero)
{
    buildSchedule();
    // Failing the eight-byte schedule_gb pointer makes the view use address 0. The header read
    // fails at 0, then slot 0's generating_count is read at 0 plus the slots' offset and fails
    // too, and nothing more prints.
    host.memory.failReads(target->global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").at("schedule_gb"), 8);
    // Offset of the slot array inside RG_SCHEDULE_GB, which is where slot 0's read lands when the
    // base is 0.
    const std::uint64_t slots = target->module("veridador").place("RG_SCHEDULE_GB", "schedule_queues").offset;
    const std::string want = "SCHEDULE_GB: \tptr: 0x0 Err reading RG_SCHEDULE_GB field:waiting_count at " + hexPlain(0) +
                             "\nErr reading RG_SCHEDULE_QUEUE field:generating_count at " + hexPlain(slots) + "\n";
    EXPECT_EQ(run("raid_schedule", ""), want);
}

// The ioctl column text: the name padded to 32 characters, then "|".
std::string ioctlColumn(const std::string& name)
{
    // For names up to 32 characters; e.g. "UNKNOWN IOCTL" (13 characters) gets 19 blanks before
    // the bar.
    return name + std::string(32 - name.size(), ' ') + "|";
}

// Builds group 3's RGDB with its ioctl ring, plus the heading and rows the ring view prints.
class RaidIoctlLog : public RaidMiscViews {
protected:
    // Points entry 3 of the group table at rgdb_group3 and fills two of the ring's slots, numbered
    // 0 to 14. The index is the ring's position, and the view starts from the slot before it.
    void buildGroup3(std::uint32_t index)
    {
        const std::uint64_t rgdb = target->symbol("VERIDADOR!rgdb_group3");
        target->global("VERIDADOR!rgdb_table", "RGDB_TABLE").set("entry[3]", rgdb);
        // Slot 14's extra_info shows its upper half 3 as Pos and its lower half 18 as Unit. Slot
        // 4's 0xFFFF0001 shows as Pos 15 and Unit 1.
        target->global("VERIDADOR!rgdb_group3", "RAID_GROUP_DB")
            .set("minor", 3)
            .set("ioctl_log.index", index)
            .set("ioctl_log.log[14].ioctl_type", 37)
            .set("ioctl_log.log[14].lba", 0x100000002ull)
            .set("ioctl_log.log[14].extra_info", (3u << 16) | 18)
            .set("ioctl_log.log[4].ioctl_type", 23)
            .set("ioctl_log.log[4].lba", 0x40)
            .set("ioctl_log.log[4].extra_info", 0xFFFF0001u);
    }
    // Expected row for each slot: slot 14's type 37 is named RAID_GROUP_STARTUP and its 64-bit LBA
    // prints in 16 digits; slot 4's type 23 has no name; every other slot is all zero.
    static std::string row(std::uint32_t slot)
    {
        char head[16];
        std::snprintf(head, sizeof head, "| 0x%x | ", slot);
        if (slot == 14)
            return head + ioctlColumn("RAID_GROUP_STARTUP") + " 0x0000000100000002 | 0x00030012 |   3 |   18 |\n";
        if (slot == 4)
            return head + ioctlColumn("UNKNOWN IOCTL") + " 0x0000000000000040 | 0xffff0001 |  15 |    1 |\n";
        return head + ioctlColumn("UNKNOWN IOCTL") + " 0x0000000000000000 | 0x00000000 |   0 |    0 |\n";
    }
    // The column heading between two rules, printed once before the rows.
    static std::string heading()
    {
        const std::string rule =
            "----------------------------------------------------------------------------------------\n";
        return rule + "|  #  |           Value                 |        LBA         |    Xtra    | Pos | Unit |\n" +
               rule;
    }
};

// Index i starts the listing at slot i - 1 and goes backwards round the ring. E.g. index 5 gives 4
// down to 0, then 14 down to 5, while index 0 and index 15 both start at 14.
TEST_F(RaidIoctlLog, NewestFirstFromTheSlotBeforeTheIndex)
{
    struct Case {
        std::uint32_t index;
        std::vector<std::uint32_t> slots;
    } cases[] = {
        {0, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {5, {4, 3, 2, 1, 0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5}},
        {15, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        // An index beyond the ring is taken as 0.
        {40, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        // Rebuilding for each case rewrites only the index; the slot contents stay the same.
        buildGroup3(c.index);
        std::string want = heading();
        for (std::uint32_t s : c.slots)
            want += row(s);
        EXPECT_EQ(run("raid_ioctl_log", "3"), want) << "index " << c.index;
    }
}

TEST_F(RaidIoctlLog, AGroupWithoutAnRgdbAndTheUsageLine)
{
    buildGroup3(0);
    // Offset of the ioctl ring within RAID_GROUP_DB. Group 7's table entry is empty, so its ring
    // index is read at 0 plus this offset, and that read fails.
    const std::uint64_t log = target->module("veridador").place("RAID_GROUP_DB", "ioctl_log").offset;
    EXPECT_EQ(run("raid_ioctl_log", "7"), "Err reading RAID_IOCTL_LOG field:index at " + hexPlain(log) + "\n");
    // With no group, the view prints a blank line and then its usage line.
    EXPECT_EQ(run("raid_ioctl_log", ""), "\n!raid_ioctl_log <group>\n");
}

TEST_F(RaidIoctlLog, AnEntryThatCannotBeBoundIsReportedAndShownAsZeros)
{
    buildGroup3(0);
    // Address of slot 14, the first row printed for index 0.
    const std::uint64_t entry = target->global("VERIDADOR!rgdb_group3", "RAID_GROUP_DB").at("ioctl_log.log[14]");
    // Failing 24 bytes from slot 14's start makes that record's read fail. Its failure is
    // reported, its row prints as zeros, and the listing goes on with slot 13.
    host.memory.failReads(entry, 24);
    const std::string got = run("raid_ioctl_log", "3");
    const std::string want = heading() + "Reading of RAID_IOCTL_REC at " + hexPlain(entry) + " failed\n" +
                             "| 0xe | " + ioctlColumn("UNKNOWN IOCTL") +
                             " 0x0000000000000000 | 0x00000000 |   0 |    0 |\n" + row(13);
    // Only the start is compared: the heading, the failure line, the zero row and slot 13's row.
    EXPECT_EQ(got.substr(0, want.size()), want);
}

// Writes raw sectors for the checksum and dump commands.
class RaidSectors : public RaidMiscViews {
protected:
    // Sector k of the run: first data word first, stored checksum at byte 512.
    void putSector(std::uint32_t k, std::uint32_t first, std::uint16_t stored)
    {
        // Each sector is mapped on its own, so every byte not set here reads as zero: only the
        // first word and the stored checksum are written.
        const std::uint64_t at = kSectors + std::uint64_t(k) * kSectorSize;
        host.memory.map(at, kSectorSize);
        host.memory.put32(at, first);
        host.memory.put16(at + 512, stored);
    }
};

// The second argument is the count. Lines are numbered counting down from it while addresses rise
// by 520, and a generated checksum that differs from the stored one gets the error suffix.
TEST_F(RaidSectors, GeneratedAgainstStoredChecksumsCountingDown)
{
    putSector(0, 0, 0x5EED);  // 512 zero bytes check to 0x5EED
    putSector(1, 1, 0x1234);  // a first word of 1 checks to 0x5EEF
    // A first word of 0xFFFFFFFF still checks to 0x5EED, the same as all zeros, so its line
    // matches.
    putSector(2, 0xFFFFFFFF, 0x5EED);
    const std::string want = "3) 0x" + hexPlain(kSectors) + " generated crc = 0x5EED, actual crc = 0x5EED\n" +
                             "2) 0x" + hexPlain(kSectors + 520) +
                             " generated crc = 0x5EEF, actual crc = 0x1234***** CHECKSUM ERROR *****\n" +
                             "1) 0x" + hexPlain(kSectors + 1040) + " generated crc = 0x5EED, actual crc = 0x5EED\n";
    EXPECT_EQ(run("raid_gen_checksum", "0x" + hexPlain(kSectors) + " 3"), want);
}

TEST_F(RaidSectors, ChecksumEdgeCases)
{
    putSector(0, 0, 0x5EED);
    struct Case {
        std::string args;
        std::string want;
    } cases[] = {
        {"", "!raid_gen_checksum <sg address>\n"},
        {"0x" + hexPlain(kSectors), ""},  // the count reads as 0
        // Words that cannot be read count as 0.
        {"0x" + hexPlain(kUnmapped) + " 1",
         "1) 0x" + hexPlain(kUnmapped) + " generated crc = 0x5EED, actual crc = 0x   0***** CHECKSUM ERROR *****\n"},
    };
    // No arguments prints the usage line. An address alone reads the count as 0 and prints
    // nothing. An unmapped sector computes 0x5EED over zero words, its stored checksum also fails
    // to read, and that value prints as 0 in a four-wide field.
    for (const Case& c : cases)
        EXPECT_EQ(run("raid_gen_checksum", c.args), c.want) << c.args;
}

// A sector that cannot be read, after a sound one: its failure line, then the dump of zeros and
// the metadata line with the checksum of 512 zero bytes against a stored 0.
TEST_F(RaidSectors, PrintSectorDumpsTheWordsAndChecksAlsoAfterAFailedRead)
{
    // Sector 0 with a known first word; bytes 514 to 519 get the other metadata values.
    putSector(0, 0x11223344, 0x5EED);
    // The metadata line reads bytes 512 to 519 as two 32-bit little-endian words, so 0x5EED at 512
    // and 0xABCD at 514 print as ABCD5EED, and 0x0102 and 0x0304 as 03040102.
    host.memory.put16(kSectors + 514, 0xABCD);
    host.memory.put16(kSectors + 516, 0x0102);
    host.memory.put16(kSectors + 518, 0x0304);
    // Four 32-bit words per row and 32 rows cover the 512 data bytes; the first word prints first.
    std::string want = "  11223344 00000000 00000000 00000000 \n";
    for (int row = 1; row < 32; ++row)
        want += "  00000000 00000000 00000000 00000000 \n";
    // 0x11223344 xor 0xAF76 = 0x11229C32, rotated 0x22453864, folded 0x1A21.
    want += "  ABCD5EED 03040102 (calculated crc: 0x1A21) CHECKSUM DOES NOT MATCH\n";
    EXPECT_EQ(run("raid_print_sector", "0x" + hexPlain(kSectors)), want);
    std::string zeros;
    for (int row = 0; row < 32; ++row)
        zeros += "  00000000 00000000 00000000 00000000 \n";
    EXPECT_EQ(run("raid_print_sector", "0x" + hexPlain(kUnmapped)),
              "Read SECTOR @ 0x" + hexPlain(kUnmapped) + " failed.\n" + zeros +
                  "  00000000 00000000 (calculated crc: 0x5EED) CHECKSUM DOES NOT MATCH\n");
    // Without an address, only the prompt line prints.
    EXPECT_EQ(run("raid_print_sector", ""), "Sector pointer expected\n");
}

// Raw layout of the checksum-error history, written word by word: the first-error count at +4, the
// total at +12, and 568-byte entries from +16.
class RaidErrorHistory : public RaidMiscViews {
protected:
    std::uint64_t history() const { return target->symbol("VERIDADOR!xor_sector_history_gb"); }
    // Sets the two counts the view reads: firstCount goes into the "First" title, and total into
    // the saved-sectors line.
    void counts(std::uint32_t firstCount, std::uint32_t total)
    {
        host.memory.put32(history() + 4, firstCount);
        host.memory.put32(history() + 12, total);
    }
    // Each entry of the first (k < 6) and last tables carries its own unit number 100 + k.
    void numberEntries()
    {
        // Ten entries, six for the first table and four for the last; the unit sits at byte 8 of
        // each entry.
        for (std::uint32_t k = 0; k < 10; ++k)
            host.memory.put32(history() + 16 + k * 568 + 8, 100 + k);
    }
    // The entries' numbers and units in the order printed.
    static std::string numbering(const std::string& text)
    {
        // Collects "NN/UUU " for each entry. The two characters before ")  First Time: " are its
        // right-aligned number, and the three after "     Unit: " (11 characters) are its unit;
        // e.g. " 0/100 ".
        std::string seen;
        for (std::size_t at = text.find(")  First Time: "); at != std::string::npos;
             at = text.find(")  First Time: ", at + 1)) {
            std::size_t unit = text.find("     Unit: ", at);
            seen += text.substr(at - 2, 2) + "/" + text.substr(unit + 11, 3) + " ";
        }
        return seen;
    }
    static std::string block(const std::string& title) { return std::string(kBanner) + title + kBanner + "\n"; }
};

// The last block shows total minus the first errors, at most four: a total of 10 gives four, 20
// still four, 8 gives two, and 6 none. A total of 0 prints only the totals block.
TEST_F(RaidErrorHistory, TotalsZeroTenAndTwenty)
{
    numberEntries();
    struct Case {
        std::uint32_t firstCount, total;
        std::string numbers;
        const char* lastTitle;
    } cases[] = {
        {0, 0, "", nullptr},
        {6, 10, " 0/100  1/101  2/102  3/103  4/104  5/105  6/106  7/107  8/108  9/109 ", "Last 4 checksum errors:\n"},
        {6, 20, " 0/100  1/101  2/102  3/103  4/104  5/105  6/106  7/107  8/108  9/109 ", "Last 4 checksum errors:\n"},
        {6, 8, " 0/100  1/101  2/102  3/103  4/104  5/105  6/106  7/107 ", "Last 2 checksum errors:\n"},
        {6, 6, " 0/100  1/101  2/102  3/103  4/104  5/105 ", nullptr},
        // More first errors than the table holds: its six entries, and the last errors numbered on.
        {9, 12, " 0/100  1/101  2/102  3/103  4/104  5/105  6/106  7/107  8/108 ", "Last 3 checksum errors:\n"},
    };
    for (const Case& c : cases) {
        counts(c.firstCount, c.total);
        const std::string got = run("raid_error_tracing", "");
        const std::string totalBlock =
            block("The total number of sectors we tried to save is: " + std::to_string(c.total) + "\n");
        if (c.total == 0) {
            EXPECT_EQ(got, totalBlock);
            continue;
        }
        const std::string firstBlock = block("First " + std::to_string(c.firstCount) + " checksum errors:\n");
        // Every non-empty history opens with the totals block, the first block, a banner, and
        // entry 0.
        const std::string opening = totalBlock + firstBlock + kBanner + "\n 0)";
        EXPECT_EQ(got.substr(0, opening.size()), opening) << c.total;
        EXPECT_EQ(numbering(got), c.numbers) << c.total;
        // The Last block appears exactly when the case names one.
        EXPECT_EQ(got.find("\nLast ") != std::string::npos, c.lastTitle != nullptr) << c.total;
        if (c.lastTitle) {
            // The last errors are numbered from 6 onward, right after the first table's six
            // entries.
            EXPECT_NE(got.find(block(c.lastTitle) + kBanner + "\n 6)"), std::string::npos) << c.total;
        }
    }
}

// One entry is fully written, so its whole text is checked.
TEST_F(RaidErrorHistory, OneEntryWithItsSector)
{
    counts(1, 1);
    // Entry 0 starts 16 bytes into the history; the offsets below are from its start.
    const std::uint64_t e = history() + 16;
    host.memory.put64(e, 0x123456789ull);  // LBA
    host.memory.put32(e + 8, 18);           // unit
    host.memory.put32(e + 12, 2);           // position
    // Stored checksum of the entry's zero sector: the sector begins at entry byte 16, so its
    // checksum sits at 16 + 512.
    host.memory.put16(e + 16 + 512, 0x5EED);
    host.memory.put32(e + 544, 3);  // group
    host.memory.put32(e + 548, 130);  // drive
    host.memory.put32(e + 552, 4);  // hits
    // 2001-01-01 00:00:00 UTC and one hour later, as FILETIMEs.
    host.memory.put64(e + 536, 126227808000000000ull);
    host.memory.put64(e + 560, 126227844000000000ull);
    // Setting TZ to UTC fixes the zone the times print in, so the expected 00:00 and 01:00 hold on
    // any host.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string sector;
    for (int row = 0; row < 32; ++row)
        sector += "  00000000 00000000 00000000 00000000 \n";
    // The entry shows its times as month/day and clock, then unit, LBA, hits, position, drive and
    // group, with both checksums in lowercase. The sector dump's metadata line has no mismatch
    // suffix because 0x5EED matches.
    const std::string want = block("The total number of sectors we tried to save is: 1\n") +
                             block("First 1 checksum errors:\n") + kBanner + "\n" +
                             " 0)  First Time: 01/01 00:00:00  Last Time: 01/01 01:00:00\n"
                             "     Unit: 18 Lba: 0x123456789 hit_count: 4\n"
                             "     Position: 2 fru: 130 redundancy_group: 3\n"
                             "     actual crc: 0x5eed calculated crc: 0x5eed\n\n" +
                             sector + "  00005EED 00000000 (calculated crc: 0x5EED)\n\n";
    EXPECT_EQ(run("raid_error_tracing", ""), want);
}

TEST_F(RaidErrorHistory, AFailedPieceNamesTheHistoryAtItsStartAndPrintsNothingElse)
{
    counts(6, 10);
    // Offset 3000 falls inside entry 5, which spans 16 + 5 * 568 = 2856 to 3423. The one failure
    // line names the history's base, and not even the totals block prints.
    host.memory.failReads(history() + 3000, 4);
    EXPECT_EQ(run("raid_error_tracing", ""), "Read XOR_SECTOR_HISTORY_GB @ 0x" + hexPlain(history()) + " failed.\n");
}

// The empty output after a break at the second poll shows that nothing prints until every piece
// has been read.
TEST_F(RaidErrorHistory, ABreakBetweenPiecesEndsItSilently)
{
    counts(6, 10);
    host.breakAfterPolls(2);
    EXPECT_EQ(run("raid_error_tracing", ""), "");
}

// Read error simulation table: 128 entries of 72 bytes (9216 bytes), then a title at +9216 and the
// enabled word at +9348.
class RaidErrorSim : public RaidMiscViews {
protected:
    std::uint64_t sim() const { return target->symbol("VERIDADOR!rg_error_sim"); }
    void buildEntry5()
    {
        // Entry 5's fields, as the expected line shows them: 0xFFFF at +0 as RND position, +4 as
        // width DEAD, +8 = 1 as R, LBA at +16, blocks at +24, type 2 as HRD_MD, mode 1 as ALW,
        // count and limit at +36 and +40, adjust at +52, 0xFFFF at +56 as RND start bit, +60 as
        // bit count, +64 = 1 as Yes and +68 = 0 as No.
        const std::uint64_t e = sim() + 5 * 72;
        host.memory.put32(e, 0xFFFF);
        host.memory.put32(e + 4, 0xDEAD);
        host.memory.put32(e + 8, 1);
        host.memory.put64(e + 16, 0x1234);
        host.memory.put32(e + 24, 8);
        host.memory.put32(e + 28, 2);
        host.memory.put32(e + 32, 1);
        host.memory.put32(e + 36, 3);
        host.memory.put32(e + 40, 4);
        host.memory.put32(e + 52, 5);
        host.memory.put32(e + 56, 0xFFFF);
        host.memory.put32(e + 60, 7);
        host.memory.put32(e + 64, 1);
        host.memory.put32(e + 68, 0);
        host.memory.putText(sim() + 9216, "Read error simulation");
        // A nonzero word here gives the ENABLED status line.
        host.memory.put32(sim() + 9348, 1);
    }
    // The two column-head lines end in \r\n, while the title and the rule end in \n.
    static std::string header()
    {
        return "Read error simulation\n\n"
               "                                  Err Err Err Err  Err Str Num Bit  CRC\r\n"
               " Rec  Pos  Wth OP      LBA Blk   Type Mod Cnt Lmt  Adj Bit Bit Adj  Det\r\n"
               "-----------------------------------------------------------------------------\n";
    }
    // A zeroed entry shows position and width 0, op W, type NONE, mode CNT, and No for both flags.
    static std::string plainEntry(std::uint32_t i)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%4u    0    0  W 00000000   0   NONE CNT   0   0    0   0   0  No   No\n", i);
        return text;
    }
    static std::string entry5() { return "   5  RND DEAD  R 00001234   8 HRD_MD ALW   3   4    5 RND   7 Yes   No\n"; }
    static std::string entries(std::uint32_t first, std::uint32_t last)
    {
        std::string text;
        for (std::uint32_t i = first; i <= last; ++i)
            text += i == 5 ? entry5() : plainEntry(i);
        return text;
    }
};

// The arguments are the first and last entry: "4 6" prints 4 to 6, and a last below the first
// prints the first alone. A first or last past 127 prints the whole table, as does no argument.
TEST_F(RaidErrorSim, RangesOfTheSimulationTable)
{
    buildEntry5();
    struct Case {
        std::string args;
        std::uint32_t first, last;
    } cases[] = {
        {"", 0, 127},
        {"5 2", 5, 5},
        {"3 300", 0, 127},
        {"200 3", 0, 127},
        {"4 6", 4, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("raid_print_rderr", c.args),
                  "rderr status               ENABLED\n" + header() + entries(c.first, c.last))
            << c.args;
}

TEST_F(RaidErrorSim, BeforeAnyTableIsReadAnUnreadableOneShowsZeros)
{
    // With all 9432 bytes from the table's start failing and nothing read before, the view shows
    // DISABLED, an empty title and a zeroed entry.
    host.memory.failReads(sim(), 9432);
    const std::string zeros = "rderr status               DISABLED\n\n\n"
                              "                                  Err Err Err Err  Err Str Num Bit  CRC\r\n"
                              " Rec  Pos  Wth OP      LBA Blk   Type Mod Cnt Lmt  Adj Bit Bit Adj  Det\r\n"
                              "-----------------------------------------------------------------------------\n" +
                              plainEntry(5);
    EXPECT_EQ(run("raid_print_rderr", "5 5"), zeros);
}

// After one good read, the view keeps that table: a later failed read still shows ENABLED, the
// title and entry 5, with no failure line.
TEST_F(RaidErrorSim, AnUnreadableTableShowsTheOneReadBefore)
{
    buildEntry5();
    EXPECT_EQ(run("raid_print_rderr", "5 5"), "rderr status               ENABLED\n" + header() + entry5());
    host.memory.failReads(sim(), 9432);
    EXPECT_EQ(run("raid_print_rderr", "5 5"), "rderr status               ENABLED\n" + header() + entry5());
}

class RaidEpuTrace : public RaidMiscViews {
protected:
    testkit::RecordBuilder epu() { return target->global("VERIDADOR!xor_epu_tracing", "XOR_EPU_TRACING_GLOBAL"); }
};

// The record holds 29 words per loop for five loops (words 0 to 144). Word 29L + t is error type t
// of loop L, and each set bit is an instance; e.g. record[32] is loop 1, type 3, and record[144]
// is loop 4, type 28.
TEST_F(RaidEpuTrace, EachLoopHasItsOwnTwentyNineWordsAndTheRecordHoldsFive)
{
    epu()
        .set("b_initialized", 1)
        .set("record[0]", 0x5)                 // loop 0, type 0: instances 0 and 2
        .set("record[1]", 0)                   // a word of 0 prints nothing
        .set("record[32]", 0x80000000u)        // loop 1, type 3: instance 31
        .set("record[144]", 0x1)               // loop 4, type 28
        .set("record[145]", 0x1);              // beyond the five loops: never shown
    // 0x5 has bits 0 and 2 set, so loop 0 gets two lines.
    const std::string loop0 = "Loop Count: 0 Error type: 0 instance: 0 bit: (0x1)\n"
                              "Loop Count: 0 Error type: 0 instance: 2 bit: (0x4)\n";
    const std::string loop1 = "Loop Count: 1 Error type: 3 instance: 31 bit: (0x80000000)\n";
    const std::string loop4 = "Loop Count: 4 Error type: 28 instance: 0 bit: (0x1)\n";
    struct Case {
        std::uint32_t loops;
        std::string want;
    } cases[] = {
        {0, "b_initialized: 1 loop_count: 0\n" + loop0},
        {1, "b_initialized: 1 loop_count: 1\n" + loop0 + loop1},
        {0xFFFFFFFF, "b_initialized: 1 loop_count: -1\n" + loop0 + loop1 + loop4},
    };
    // loop_count 0 shows loop 0 and 1 shows loops 0 and 1, while 0xFFFFFFFF prints as -1 yet shows
    // all five loops.
    for (const Case& c : cases) {
        epu().set("loop_count", c.loops);
        EXPECT_EQ(run("raid_print_xor_epu_tracing", ""), c.want) << c.loops;
    }
}

TEST_F(RaidEpuTrace, ABreakEndsTheLoopsAndAFailedFieldEndsTheView)
{
    epu().set("loop_count", 3).set("record[0]", 0x1).set("record[29]", 0x1);
    // Loops 0 and 1 both have a bit set, but the break at the first poll leaves only loop 0's
    // line.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("raid_print_xor_epu_tracing", ""),
              "b_initialized: 0 loop_count: 3\nLoop Count: 0 Error type: 0 instance: 0 bit: (0x1)\n");
    const std::uint64_t epuAddress = target->symbol("VERIDADOR!xor_epu_tracing");
    // A failed loop_count read prints only the error, and it names the record's base address.
    host.memory.failReads(epu().at("loop_count"), 4);
    EXPECT_EQ(run("raid_print_xor_epu_tracing", ""),
              "Err reading XOR_EPU_TRACING_GLOBAL field:loop_count at " + hexPlain(epuAddress) + "\n");
}

// A value's set bits print one name per line, from bit 0 up, and bits without a name print
// nothing. So 0xFE000000 and 0 give empty output, while 0xF30000 names its bits 16, 17 and 20 to
// 23.
TEST_F(RaidMiscViews, SiotsAndFrutsFlagNames)
{
    struct Case {
        const char* args;
        std::string want;
    } cases[] = {
        {"-t siots_flag -v 0x1000001", "RSUB_NOT_EXPANDED\nRSUB_DEFINE_NEXT_FLAG_HERE\n"},
        {"-t siots_flag -v 0xFE000000", ""},
        {"-t siots_flag -v 0", ""},
        {"-t siots_flag -v 0xF30000",
         "RSUB_SINGLE_ERROR_RECOVERY\nRSUB_SENT_REMAP\nRSUB_WAITING_REBUILD_LOGGER\n"
         "RSUB_REBUILD_LOG_REQ_OUTSTANDING\nRSUB_REBUILD_LOG_CLEAN\nRSUB_PROACTIVE_SPARING\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("raid_lookup", c.args), c.want) << c.args;
    // The per-drive request flags: type 4 of the lookup, which no type word selects.
    host.clearLogs();
    // 0x3F sets bits 0 to 5; the expected output lists five names.
    brendl::raid_lookup_fruts_flags(0x3F);
    EXPECT_EQ(host.output, "RG_FRUTS_OPTIMIZE\nRG_FRUTS_FINISH_OPTIMIZE\nRG_FRUTS_STRIPED_MIRROR\nRG_FRUTS_FLAG3\n"
                           "RG_FRUTS_BUSY_SWAP\n");
}

}  // namespace
