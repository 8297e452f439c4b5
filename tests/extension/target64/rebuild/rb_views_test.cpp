// !rbte and !rbreq of the 64-bit-target flavour over the rebuild records' module: the table bound by
// the run-time drive count, the state and unit-type names of this driver, clock values in tenths,
// 8-byte sector fields shown by their low half, and an entry or request that cannot be read.
#include "rebuild_target.h"

#include <string>

namespace rb_views_test {
namespace {

using namespace rebuildtest;

// Entries 2 and 6 of the table; no record is placed at kUnmapped, so reads there fail.
constexpr std::uint64_t kEntry2 = kRecords + 0x30000, kEntry6 = kRecords + 0x31000;
constexpr std::uint64_t kUnmapped = kRecords + 0x38000;
constexpr std::uint64_t kRequest = kRecords + 0x40000;

class RebuildViews : public RebuildTest {
protected:
    void SetUp() override
    {
        RebuildTest::SetUp();
        // Word 20 of the run-time config holds the drive count, 8, which bounds the table walk to
        // entries 0 to 7.
        target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", 8);
        // Entries left at 0 are skipped without output.
        table().set("entry[2]", kEntry2).set("entry[6]", kEntry6);
        // State 9 and unit type 0x800000 have no name here and print UNKNOWN; partition_size
        // 0x100002000 prints by its low half as 0x2000; term_message 0xFFFFFFFE prints as -2;
        // times are in tenths, so 1234 gives 123.4 seconds and 9 gives 0.9.
        target->record("RB_TE", kEntry2)
            .set("state", 9)
            .set("unit", 7)
            .set("unit_type", 0x800000)
            .set("real_fru", 2)
            .set("real_unit", 7)
            .set("op_type", 1)
            .set("rbptr", 0xFFFFF80000ABC000ull)
            .set("partition_size", 0x100002000ull)
            .set("next_addr", 0x40)
            .set("next_count", 0x80)
            .set("sect_remaining", 0x1000)
            .set("last_checkpoint", 0x300)
            .set("checkpoint_gap", 0x10)
            .set("original_period", 5)
            .set("cur_period", 6)
            .set("req_sent", 3)
            .set("req_id", 0xFFFFF80000DEF000ull)
            .set("term_message", 0xFFFFFFFE)
            .set("start_time.value", 1234)
            .set("last_adjust.value", 9);
        // Named values this time; unset fields print 0, and last_io_time 35 gives 3.5 seconds.
        target->record("RB_TE", kEntry6)
            .set("state", 7)
            .set("unit", 11)
            .set("unit_type", 0x200000)
            .set("real_fru", 6)
            .set("real_unit", 11)
            .set("op_type", 3)
            .set("term_message", 1)
            .set("start_time.value", 10)
            .set("last_adjust.value", 20)
            .set("last_io_time.value", 35);
        // halvo_start 0x100000010 prints by its low half as 0x10.
        target->record("RBLD_RB", kRequest)
            .set("fru_number", 12)
            .set("real_unit", 7)
            .set("glut_entry", 7)
            .set("halvo_start", 0x100000010ull)
            .set("halvo_end", 0x20)
            .set("rebuild_start", 0x30)
            .set("rebuild_size", 0x40);
        host.clearLogs();
    }

    // The table at the RB_table_ptr global, typed RB_TABLE, whose entry[i] holds drive i's record
    // address.
    testkit::RecordBuilder table() { return target->global("VERIDADOR!RB_table_ptr", "RB_TABLE"); }
};

const std::string kDrive2 = "FRU 2 (0x2)\n"
                            "State     9 (UNKNOWN)\n"
                            "Unit      7\n"
                            "Unit type 0x800000 (UNKNOWN)\n"
                            "Real fru  2\n"
                            "Real unit 7\n"
                            "Operation 1 (RB_OP_REBUILD)\n"
                            "rbptr     0xfffff80000abc000\n"
                            "Partition size    0x2000\n"
                            "Next sector addr  0x40\n"
                            "Next sector count 0x80\n"
                            "Sectors remaining 0x1000\n"
                            "Last checkpoint   0x300\n"
                            "Checkpoint gap    0x10\n"
                            "Original period   5\n"
                            "Current period    6\n"
                            "Requests sent     3\n"
                            "Request ID        0xfffff80000def000\n"
                            "Termination msg   -2 (RB_DISK_DEAD)\n"
                            "Start time        123.4 seconds\n"
                            "Last adjust time  0.9 seconds\n"
                            "Last I/O time     0.0 seconds\n";
const std::string kDrive6 = "FRU 6 (0x6)\n"
                            "State     7 (RB_WAITING_CHECKPOINT)\n"
                            "Unit      11\n"
                            "Unit type 0x200000 (LU_ZE5_DISK_ARRAY)\n"
                            "Real fru  6\n"
                            "Real unit 11\n"
                            "Operation 3 (RB_OP_PROACTIVE_COPY)\n"
                            "rbptr     0x0\n"
                            "Partition size    0x0\n"
                            "Next sector addr  0x0\n"
                            "Next sector count 0x0\n"
                            "Sectors remaining 0x0\n"
                            "Last checkpoint   0x0\n"
                            "Checkpoint gap    0x0\n"
                            "Original period   0\n"
                            "Current period    0\n"
                            "Requests sent     0\n"
                            "Request ID        0x0\n"
                            "Termination msg   1 (RB_COMPLETE)\n"
                            "Start time        1.0 seconds\n"
                            "Last adjust time  2.0 seconds\n"
                            "Last I/O time     3.5 seconds\n";

TEST_F(RebuildViews, RbteEveryEntryOrOne)
{
    // Drive 8 is the first past the drive count.
    table().set("entry[8]", kEntry2);
    // With no argument, each non-null entry prints followed by ---; one drive number prints that
    // entry and a blank line; an empty slot, a drive at or past the count, and -1 print nothing.
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", kDrive2 + "---\n" + kDrive6 + "---\n"},
        {"2", kDrive2 + "\n"},
        {"6", kDrive6 + "\n"},
        {"3", ""},
        {"8", ""},
        {"-1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("rbte", c.args), c.want) << "rbte " << c.args;
}

TEST_F(RebuildViews, RbteOfAnEmptyTablePrintsNothing)
{
    // Nulls in every slot print nothing; a drive count of 0 hides even a set entry, with or
    // without a drive argument.
    table().set("entry[2]", 0).set("entry[6]", 0);
    EXPECT_EQ(run("rbte", ""), "");
    target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", 0);
    table().set("entry[2]", kEntry2);
    EXPECT_EQ(run("rbte", ""), "");
    EXPECT_EQ(run("rbte", "0"), "");
}

TEST_F(RebuildViews, RbteGoesOnAfterAnEntryItCannotRead)
{
    // The unreadable entry prints its FRU line and the error naming its first field, state, and
    // the walk carries on to entry 6.
    table().set("entry[4]", kUnmapped);
    EXPECT_EQ(run("rbte", ""), kDrive2 + "---\nFRU 4 (0x4)\nErr reading RB_TE field:state at " + pointer(kUnmapped) +
                                   "\n---\n" + kDrive6 + "---\n");
}

TEST_F(RebuildViews, Rbreq)
{
    const std::string request = "FRU 12 (0xc)\nReal unit     7\nGlut entry    7\nHalvo start  0x10\nHalvo end    0x20\n"
                                "Rebuild start 0x30\nRebuild size  0x40\n";
    // No argument and 0 print nothing; the address works as plain hex or split by a backquote; an
    // unmapped address prints the error for its first field, fru_number.
    const struct {
        std::string args;
        std::string want;
    } cases[] = {
        {"", ""},
        {"0", ""},
        {hex(kRequest), request},
        {"fffff800`20040000", request},
        {hex(kUnmapped), "Err reading RBLD_RB field:fru_number at " + pointer(kUnmapped) + "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("rbreq", c.args), c.want) << "rbreq " << c.args;
}

}  // namespace
}  // namespace rb_views_test
