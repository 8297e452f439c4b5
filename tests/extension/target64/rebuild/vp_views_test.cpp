// !vpstat and !vpsniff of the 64-bit-target flavour over the rebuild records' module: the table
// line's cells, the selections by group and by pass, the verify-results report, a group chain
// that loops, no bound unit, an offset the type information lacks, and the sniff list.
#include "rebuild_target.h"

#include "extapi/extapi.h"
#include "framework/walk.h"

#include <cstring>
#include <string>

namespace vp_views_test {
namespace {

using namespace rebuildtest;

// Each test starts from one bound RAID group 0 whose chain holds units 0 and 1, plus
// verify-database request and result records for unit 0, all placed in a simulated target by
// SetUp. A test changes a few fields, runs the command through the host and compares the whole
// output text with strings built from line(), kHeader and kCountHeader. Failures come from host
// hooks: typedReads fails a type lookup, breakAfterPolls raises a break, and walkStepLimit caps
// chain walks. The expected cells are traced from the fields SetUp writes, so changing a value
// there changes strings in several tests.
constexpr std::uint64_t kVpTe0 = kRecords + 0x50000, kVpTe3 = kRecords + 0x51000;
constexpr std::uint64_t kVrTe0 = kRecords + 0x52000;
// Nothing is recorded at this address, so a read from it fails; the tests point tables at it to
// get the commands' read-error messages.
constexpr std::uint64_t kUnmapped = kRecords + 0x58000;
// Blocks of 512 bytes, 2048 to a megabyte: 2097152 / 2048 = 1024 and 2095104 / 2048 = 1023. The
// pair sits on either side of where the capacity cell switches from "1023 MB" to "1.0 GB".
constexpr std::uint64_t kOneGb = 2097152, kMbBelowGb = 2095104;  // 1024 MB and 1023 MB in blocks

// One table line from its cells, in the line's own formats.
std::string line(std::uint32_t n, std::uint32_t group, const char* type, const char* sniff, const std::string& capacity,
                 const char* kind, const char* percent, std::uint32_t rate, std::uint32_t hours, std::uint32_t passes)
{
    // The widest line here is well under 256 characters, so snprintf never truncates a cell.
    char text[256];
    // Percent is a string so a unit with no progress gets an empty, right-aligned cell; type and
    // capacity come already padded, and kind is right-aligned in seven columns, so " ------" fills
    // them.
    std::snprintf(text, sizeof text, " %4u   %3u  %s %9s   %s%7s      %3s      %3u   %3u    %3u\n", n, group, type,
                  sniff, capacity.c_str(), kind, percent, rate, hours, passes);
    return text;
}

// Every table output starts with this header, even when no unit lines follow, as with "-f".
const std::string kHeader = "Summary of Verifies: \n\n"
                            "       RAID            Sniffing              Verify    Percent   Sniff  BV   Total\n"
                            " LUN   Group  Type     State      Capacity    Type     Complete  Rate   Time Passes\n"
                            " ----  -----  -----    --------   --------  --------   --------  -----  ---- ------\n";
// The -c variant adds a Count column, and each line gets a "    N. " prefix counted from 1.
const std::string kCountHeader =
    "Summary of Verifies: \n\n"
    "              RAID            Sniffing              Verify    Percent   Sniff  BV   Total\n"
    " Count  LUN   Group  Type     State      Capacity    Type     Complete  Rate   Time Passes\n"
    " -----  ----  -----  -----    --------   --------  --------   --------  -----  ---- ------\n";
// Printed alone, with no header, for an unknown switch, a bare word, or a group past 966.
const char* const kInvalid = "vpstat: Invalid switch.\nvpstat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c] [-s] [-vr]\n";

// Unit 0: RAID-5 of 1024 MB, sniffing and a quarter through it; unit 1: RAID-1 of 1023 MB, SP-only.
const std::string kUnit0 = line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "sniff", "25", 5, 6, 4);
// Same cells as kUnit0, but -mb keeps the capacity in megabytes.
const std::string kUnit0Mb = line(0, 0, " RAID-5 ", "Enabled", " 1024 MB  ", "sniff", "25", 5, 6, 4);
// The group works on unit 0, so unit 1 has no kind and no percent. Its hours and passes are 0
// because it has neither a verify time nor a result record.
const std::string kUnit1 = line(1, 0, " RAID-1 ", "Enabled", " 1023 MB  ", " ------", "", 3, 0, 0);

// Each test gets a fresh SetUp, so values one test changes do not reach the next.
class VerifyViews : public RebuildTest {
protected:
    void SetUp() override
    {
        RebuildTest::SetUp();
        // All ones is the unset global rate, so the Rate cell shows each unit's own vp_sniff_time
        // (5 and 3); rate(12) replaces both with 12.
        rate(0xFFFFFFFF);
        // state_flags 1 marks the group bound. vp_lun 0 with vp_flags 0x2 makes unit 0 the one
        // being sniffed, so its kind cell reads "sniff".
        group(0).set("state_flags", 1).set("num_luns", 2).set("lun_list[0]", 0).set("vp_lun", 0).set("vp_flags", 0x2);
        // RAID-5 of five disks, 128 blocks an element: its last block 524287.
        unit(0)
            .set("state", 5)
            .set("unit_type", 0x1000)
            .set("group_id", 0)
            .set("capacity", kOneGb)
            .set("num_frus", 5)
            .set("sectors_per_element", 128)
            .set("chkpt_verify_checkpoint", 131072)
            .set("vp_sniff_time", 5)
            .set("chkpt_verify_time", 6 * 3600)
            .set("rg_next_lun", 1);
        // unit_type 0x10000 prints as " RAID-1 ". chkpt_verify_time is left at 0, which gives 0
        // hours and priority "ASAP", and kNone ends the group's chain after this unit.
        unit(1)
            .set("state", 5)
            .set("unit_type", 0x10000)
            .set("group_id", 0)
            .set("capacity", kMbBelowGb)
            .set("lu_attributes", 0x200000)
            .set("vp_sniff_time", 3)
            .set("rg_next_lun", kNone);
        // Slot 0 of each table belongs to unit 0. Every other slot stays 0, so unit 1 has no
        // request record and no result record.
        vpDb().set("VP_table_ptr[0]", kVpTe0).set("VR_table_ptr[0]", kVrTe0);
        // 0x800 = 2048 is the request size vpsniff prints for unit 0.
        target->record("VP_TE", kVpTe0).set("current_size", 0x800);
        // From the -vr report: words[1] is the recovery-verify pass count (1), words[14] and
        // words[15] the current corrected/uncorrectable checksum errors (3, 1), words[37] the
        // full-verify passes (4, also the table's Total Passes), and words[46] and words[47] the
        // historical coherency errors (7, 8).
        target->record("VR_TE", kVrTe0)
            .set("words[1]", 1)
            .set("words[14]", 3)
            .set("words[15]", 1)
            .set("words[37]", 4)
            .set("words[46]", 7)
            .set("words[47]", 8);
        // Clears what the host logged while SetUp built the records, so checks on host.reads see
        // only reads made by the commands.
        host.clearLogs();
    }

    // Looks the global up again on each call, so tests can set further table slots after SetUp.
    testkit::RecordBuilder vpDb() { return target->global("VERIDADOR!vp_db", "VP_DB"); }
    void rate(std::uint32_t value)
    {
        target->global("VERIDADOR!vp_perf_sniff_verify_rate", "DRIVER_WORD").set("value", value);
    }
};

TEST_F(VerifyViews, VpstatSelections)
{
    // Group 5 names an unbound unit and ends its chain early; group 6 is inconsistent.
    group(5).set("state_flags", 1).set("num_luns", 3).set("lun_list[0]", 2);
    // State 0 is unbound. kNone as the next unit ends the walk after one of the three units the
    // group claims, which gives the two ERROR lines.
    unit(2).set("state", 0).set("rg_next_lun", kNone);
    // Not marked bound, yet it claims two units with no first one. That mix is reported as
    // inconsistent, not skipped.
    group(6).set("num_luns", 2).set("lun_list[0]", kNone);
    // 966 is the highest group number accepted; "-rg 967" gets the usage text.
    group(966).set("num_luns", 1).set("lun_list[0]", kNone);
    // "-s" keeps only unit 1 and "-f" keeps neither unit, yet both together keep both. A bare
    // "-sp" prints the lines once for each side, separated by a blank line, while "-sp a" or "-sp
    // b" prints them once.
    const struct {
        const char* args;
        std::string want;
    } cases[] = {
        {"", kHeader + kUnit0 + kUnit1},
        {"-mb", kHeader + kUnit0Mb + kUnit1},
        {"-c", kCountHeader + "    1. " + kUnit0 + "    2. " + kUnit1},
        {"-s", kHeader + kUnit1},
        {"-f", kHeader},
        {"-s -f", kHeader + kUnit0 + kUnit1},
        {"-sp", kHeader + kUnit0 + kUnit1 + "\n" + kUnit0 + kUnit1},
        {"-sp a", kHeader + kUnit0 + kUnit1},
        {"-sp b", kHeader + kUnit0 + kUnit1},
        {"-rg 0", kHeader + kUnit0 + kUnit1},
        {"-rg 5", kHeader + "ERROR: LUN 2. in RG list but not bound or binding!\n"
                            "ERROR: End of LUN list reached (INVALID_UNIT) in RG 5. before num_luns (3.)\n"},
        {"-rg 6", kHeader + "***RG 6:  Inconsistent State!  State Flags=0x0,  num_luns=2., first_lun=-1.\n\n"},
        // The later group wins.
        {"-rg 6 -rg 0", kHeader + kUnit0 + kUnit1},
        {"-rg 0 -sp", kHeader + kUnit0 + kUnit1},
        {"-rg 966", kHeader + "***RG 966:  Inconsistent State!  State Flags=0x0,  num_luns=1., first_lun=-1.\n\n"},
        {"-rg 967", kInvalid},
        {"a", kInvalid},
        {"-x", kInvalid},
    };
    // The cases share one fixture state and read nothing back into it, so their order does not
    // matter.
    for (const auto& c : cases)
        EXPECT_EQ(run("vpstat", c.args), c.want) << "vpstat " << c.args;
}

TEST_F(VerifyViews, VpstatKindAndProgressCells)
{
    // vp_flags picks the kind cell: 0x1 "BV" ("BV (RO)" with unit flags 0x1002), 0x4 "peer:sn",
    // 0xC "peer:bv". The peer kinds show no percent. The percent is checkpoint * 100 / 524287, so
    // 131072 gives 25 and 524287 * 20 gives exactly 2000.
    const struct {
        const char* name;
        std::uint32_t vpLun, vpFlags, unitFlags;
        std::uint64_t checkpoint;
        std::string want;
    } cases[] = {
        {"background verify", 0, 0x1, 0, 131072, line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "BV", "25", 5, 6, 4)},
        {"read-only background verify", 0, 0x1, 0x1002, 131072,
         line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "BV (RO)", "25", 5, 6, 4)},
        {"peer background verify", 0, 0xC, 0, 131072,
         line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "peer:bv", "", 5, 6, 4)},
        {"peer sniff", 0, 0x4, 0, 131072, line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "peer:sn", "", 5, 6, 4)},
        // The group works on another unit.
        {"another unit", 9, 0x2, 0, 131072, line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", " ------", "", 5, 6, 4)},
        {"checkpoint at the start", 0, 0x2, 0, 0,
         line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "sniff", "0", 5, 6, 4)},
        // A checkpoint far past the unit's end is shown whole.
        {"checkpoint past the end", 0, 0x2, 0, 524287ull * 20,
         line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "sniff", "2000", 5, 6, 4)},
    };
    // Every case sets all four fields it varies, so no case inherits the previous one's values.
    for (const auto& c : cases) {
        group(0).set("vp_lun", c.vpLun).set("vp_flags", c.vpFlags);
        unit(0).set("flags", c.unitFlags).set("chkpt_verify_checkpoint", c.checkpoint);
        EXPECT_EQ(run("vpstat", "-rg 0"), kHeader + c.want + kUnit1) << c.name;
    }
    // The last case left the checkpoint at twenty times the end; this puts back 25 percent for the
    // checks below.
    unit(0).set("chkpt_verify_checkpoint", 131072);
    // Without a request record there is no progress.
    vpDb().set("VP_table_ptr[0]", 0);
    // The unit's checkpoint is still 131072, yet the cell reads 0, so progress is shown only when
    // the request pointer is non-zero.
    EXPECT_EQ(run("vpstat", "-rg 0"),
              kHeader + line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", "sniff", "0", 5, 6, 4) + kUnit1);
    // A record above 4 GiB with a zero low half is still a record.
    vpDb().set("VP_table_ptr[0]", 0x100000000ull);
    EXPECT_EQ(run("vpstat", "-rg 0"), kHeader + kUnit0 + kUnit1);
}

TEST_F(VerifyViews, VpstatSniffStateRateAndType)
{
    // Sniffing under the system's control: only units with their own flag are enabled.
    target->global("VERIDADOR!adm_data", "ADM_DATA").set("sys_config.dravel_characteristics_flags", 0x8);
    // Flag 0x40 is the unit's own sniff flag, so under system control unit 1 stays Enabled while
    // unit 0 turns Disabled. unit_type 0x20000 prints as "HotSpare".
    unit(1).set("flags", 0x40).set("unit_type", 0x20000);
    // A set global rate replaces every unit's own sniff time in the Rate cell.
    rate(12);
    EXPECT_EQ(run("vpstat", ""), kHeader + line(0, 0, " RAID-5 ", "Disabled", "  1.0 GB  ", "sniff", "25", 12, 6, 4) +
                                     line(1, 0, "HotSpare", "Enabled", " 1023 MB  ", " ------", "", 12, 0, 0));
    // Puts back the unset rate before the log-unit check.
    rate(0xFFFFFFFF);
    unit(0).set("unit_type", 0x400000).set("lu_attributes", 0x100000);
    // A log unit's last block is not known: the progress divides by nothing and shows 0.
    const std::string out = run("vpstat", "-rg 0");
    EXPECT_EQ(out, kHeader + "panic(DBA_INVALID_GLUT)\nDivide by zero error" +
                       line(0, 0, "  Log   ", "Disabled", "  1.0 GB  ", "sniff", "0", 10, 6, 4) +
                       line(1, 0, "HotSpare", "Enabled", " 1023 MB  ", " ------", "", 254, 0, 0))
        << out;
}

TEST_F(VerifyViews, VpstatVerifyResults)
{
    // The -vr report draws this rule and the column heading under each of the four sections of a
    // unit.
    const std::string rule = "-----------------------------------------------------------------\n";
    const std::string columns = "                          Corrected    Uncorrectable\n";
    // Only the checksum (first) and coherency (last) rows carry data here; the middle three are
    // always 0 in these records.
    auto errors = [](int c1, int u1, int c5, int u5) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Checksum errors:     %14d   %14d\nWrite stamp errors:  %14d   %14d\n"
                      "Time stamp errors:   %14d   %14d\nShed stamp errors:   %14d   %14d\n"
                      "Coherency errors:    %14d   %14d\n",
                      c1, u1, 0, 0, 0, 0, 0, 0, c5, u5);
        return std::string(text);
    };
    // Unit 0 is the group's sniff target at checkpoint 131072, which gives "Sniff Verify Running"
    // and 25 percent. chkpt_verify_time is 6 hours, so its priority is "High", and the counts come
    // from the VR_TE words SetUp wrote.
    const std::string unit0 =
        "\n\nVERIFY RESULTS FOR UNIT 0\n\nSniff state:                    Enabled\n"
        "Sniffing rate (100 ms/IO):      5\nBackground verify priority:     High\n"
        "\nHistorical total of all non-volatile recovery verifies (1 pass)\n" + rule + columns + errors(0, 0, 0, 0) +
        "\nCurrently running full unit verify\n" + rule + "Verify State:           Sniff Verify Running\n"
        "Percent Complete:       25\n" + columns + errors(3, 1, 0, 0) +
        "\nMost recently completed full unit verify\n" + rule + columns + errors(0, 0, 0, 0) +
        "\nHistorical total of all full unit verifies (4 passes)\n" + rule + columns + errors(0, 0, 7, 8);
    // Unit 1 has no result record, so every count and pass is 0, and with no verify time its
    // priority is "ASAP".
    const std::string unit1 =
        "\n\nVERIFY RESULTS FOR UNIT 1\n\nSniff state:                    Enabled\n"
        "Sniffing rate (100 ms/IO):      3\nBackground verify priority:     ASAP\n"
        "\nHistorical total of all non-volatile recovery verifies (0 passes)\n" + rule + columns + errors(0, 0, 0, 0) +
        "\nCurrently running full unit verify\n" + rule + "Verify State:           Idle\n"
        "Percent Complete:       0\n" + columns + errors(0, 0, 0, 0) +
        "\nMost recently completed full unit verify\n" + rule + columns + errors(0, 0, 0, 0) +
        "\nHistorical total of all full unit verifies (0 passes)\n" + rule + columns + errors(0, 0, 0, 0);
    EXPECT_EQ(run("vpstat", "-vr"), unit0 + unit1);
    // -c changes only the table layout and leaves the -vr report as it is; "-rg 0" selects the
    // same two units.
    EXPECT_EQ(run("vpstat", "-vr -c"), unit0 + unit1);
    EXPECT_EQ(run("vpstat", "-c -vr -rg 0"), unit0 + unit1);
}

TEST_F(VerifyViews, BackgroundVerifyPriorities)
{
    // Named priorities sit at 0, 6, 12 and 18 hours, any other hour up to 254 is "Custom", and 255
    // is "Invalid".
    const struct {
        std::uint32_t hours;
        const char* name;
    } cases[] = {{0, "ASAP"},  {6, "High"},     {12, "Medium"},  {18, "Low"},
                 {7, "Custom"}, {254, "Custom"}, {255, "Invalid"}};
    for (const auto& c : cases) {
        // Adding 3599 seconds checks that hours are truncated: 6 * 3600 + 3599 = 25199 still reads
        // as 6 hours, "High".
        unit(1).set("chkpt_verify_time", c.hours * 3600 + 3599);
        // -s leaves only unit 1's report, so the search finds the one priority line this case set.
        const std::string out = run("vpstat", "-vr -s");
        EXPECT_NE(out.find(std::string("Background verify priority:     ") + c.name + "\n"), std::string::npos)
            << c.hours << out;
    }
}

TEST_F(VerifyViews, AGroupChainThatLoopsStopsAtTheWalkBoundOrABreak)
{
    // num_luns of 100 would let the walk run far, so only the cycle check or the step limit can
    // stop it.
    group(8).set("state_flags", 1).set("num_luns", 100).set("lun_list[0]", 3);
    // The unit names itself as the next one. It prints once, then the walk reports the repeat. Its
    // capacity is never set, so it shows "0 MB".
    unit(3).set("state", 5).set("unit_type", 0x2000).set("group_id", 8).set("rg_next_lun", 3);
    const std::string unit3 = line(3, 8, "Ind-Disk", "Enabled", "    0 MB  ", " ------", "", 0, 0, 0);
    EXPECT_EQ(run("vpstat", "-rg 8"), kHeader + unit3 + "List walk stopped: unit 3 was already visited.\n");
    // A chain with no cycle that runs past the budget ends the command at the budget's line.
    std::string units;
    // The chain runs 3 to 4 to 5 to 6 to 7. With a limit of 3, only units 3 to 5 print before the
    // limit's line, so unit 6 adds no expected text.
    for (std::uint32_t n = 3; n < 7; ++n) {
        unit(n).set("state", 5).set("unit_type", 0x2000).set("group_id", 8).set("rg_next_lun", n + 1);
        units += n < 6 ? line(n, 8, "Ind-Disk", "Enabled", "    0 MB  ", " ------", "", 0, 0, 0) : "";
    }
    brendl::walkStepLimit = 3;
    EXPECT_EQ(run("vpstat", "-rg 8"), kHeader + units + "List walk stopped after 3 elements.\n");
    // A break ends the chain as well.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("vpstat", "-rg 8"), kHeader + unit3);
}

TEST_F(VerifyViews, NoBoundUnits)
{
    // With its only group unbound, no unit is bound; this message comes before switch checking, so
    // even "-x" gets it.
    group(0).set("state_flags", 0);
    EXPECT_EQ(run("vpstat", "-x"), "vpstat: There are no currently bound units\n");
    EXPECT_EQ(run("vpsniff", ""), "vpsniff: There are no currently bound units\n");
}

// An offset the type information lacks is reported and the command goes on: that offset and those
// looked up after it are not read and show 0, whatever an earlier run found.
TEST_F(VerifyViews, AnOffsetTheTypesLackIsReportedAndItsFieldsShowZero)
{
    const std::string sniffHeader = "Summary of Sniff Verify Information: \n\n       Request     Sniff\n"
                                    " LUN   Size(blks)  Rate\n ----  ----------  ------- \n";
    // The address of unit 0's capacity field, taken from the offset the type information gives, so
    // the loop can check that it is never read.
    const std::uint64_t capacity = kUnits + target->module("veridador").place("LOGICAL_UNIT", "capacity").offset;
    // The unhooked reader, kept to put back before each case and to pass on every request the hook
    // does not fail.
    const auto answers = host.typedReads;
    struct Case {
        const char* field;
        const char* type;
        std::string units, sniffing;  // vpstat's lines and vpsniff's
    };
    const Case cases[] = {
        // No group's flags: no unit shows a verify running.
        {"vp_flags", "RAID_GROUP",
         line(0, 0, " RAID-5 ", "Enabled", "  1.0 GB  ", " ------", "", 5, 6, 4) + kUnit1, ""},
        // The unit's fields from its capacity on; the verify databases are still read.
        {"capacity", "LOGICAL_UNIT",
         line(0, 0, "BAD TYPE", "Enabled", "    0 MB  ", " ------", "", 0, 0, 4) +
             line(1, 0, "BAD TYPE", "Enabled", "    0 MB  ", " ------", "", 0, 0, 0),
         ""},
        // Nothing found: no verify database either.
        {"sys_config", "ADM_DATA",
         line(0, 0, "BAD TYPE", "Enabled", "    0 MB  ", " ------", "", 0, 0, 0) +
             line(1, 0, "BAD TYPE", "Enabled", "    0 MB  ", " ------", "", 0, 0, 0),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        host.typedReads = answers;
        // A clean run first, so the failing run below must not reuse offsets this one found.
        EXPECT_EQ(run("vpstat", ""), kHeader + kUnit0 + kUnit1);
        EXPECT_EQ(run("vpsniff", ""), sniffHeader + "    0      2048      5\n");
        // Fails only a single-field symbol lookup that names this case's field; every other
        // request still goes to the saved reader.
        host.typedReads = [answers, field = c.field](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
            if (request == extapi::IG_DUMP_SYMBOL_INFO) {
                auto* param = static_cast<extapi::SymDumpParam*>(data);
                if (param->nFields == 1 && std::strcmp(param->Fields[0].fName, field) == 0)
                    return testkit::kFieldReadFailed;
            }
            return answers(request, data, size);
        };
        // The lookup failure prints before the header, and the command goes on with that field's
        // value as 0.
        const std::string failure = std::string("Error in reading ") + c.field + " offset of " + c.type + " \n";
        EXPECT_EQ(run("vpstat", ""), failure + kHeader + c.units);
        EXPECT_EQ(run("vpsniff", ""), failure + sniffHeader + c.sniffing);
        // A failed vp_flags lookup leaves the capacity offset found, so its read is expected in
        // that case.
        if (std::string(c.field) == "vp_flags")
            continue;
        // Each case fails a lookup made at or before the capacity one, so no logged read may land
        // on unit 0's capacity address.
        for (const testkit::MemoryRead& read : host.reads)
            EXPECT_NE(read.address, capacity) << "a field whose offset was not found is not read";
    }
}

// An offset of 0 is an offset found: the system flag word at the start of the configuration.
TEST_F(VerifyViews, AnOffsetOfZeroIsFound)
{
    // 0x8 in the word at the start of the configuration is the same system-control flag as in the
    // sniff-state test. With no unit carrying flag 0x40, both units should read Disabled.
    target->global("VERIDADOR!adm_data", "ADM_DATA").set("sys_config.system_config", 0x8);
    const auto answers = host.typedReads;
    host.typedReads = [answers](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        const std::uint32_t result = answers(request, data, size);
        auto* param = static_cast<extapi::SymDumpParam*>(data);
        // Gives back the base address itself, so the field's offset is 0. The Disabled cells show
        // that offset 0 is still used.
        if (request == extapi::IG_DUMP_SYMBOL_INFO && result == 0 && param->nFields == 1 &&
            std::strcmp(param->Fields[0].fName, "dravel_characteristics_flags") == 0)
            param->Fields[0].address = param->addr;
        return result;
    };
    EXPECT_EQ(run("vpstat", ""), kHeader + line(0, 0, " RAID-5 ", "Disabled", "  1.0 GB  ", "sniff", "25", 5, 6, 4) +
                                     line(1, 0, " RAID-1 ", "Disabled", " 1023 MB  ", " ------", "", 3, 0, 0));
}

TEST_F(VerifyViews, UnreadableTables)
{
    // Points the whole table at nothing readable. Both commands print the one read error, with no
    // header and no lines.
    target->global("VERIDADOR!adm_data_ptr", "DRIVER_POINTER").set("value", kUnmapped);
    EXPECT_EQ(run("vpstat", ""), "Err reading ADM_DATA field:glut_tabl at " + pointer(kUnmapped) + "\n");
    EXPECT_EQ(run("vpsniff", ""), "Err reading ADM_DATA field:glut_tabl at " + pointer(kUnmapped) + "\n");
}

TEST_F(VerifyViews, Vpsniff)
{
    const std::string header = "Summary of Sniff Verify Information: \n\n       Request     Sniff\n"
                               " LUN   Size(blks)  Rate\n ----  ----------  ------- \n";
    // Unit 3 sniffs in group 1 but its request record cannot be read; unit 4 sniffs unbound.
    group(1).set("state_flags", 1).set("vp_lun", 3).set("vp_flags", 0x2);
    group(2).set("state_flags", 1).set("vp_lun", 4).set("vp_flags", 0x2);
    // vp_sniff_time 9 would be unit 3's rate if its line were printed.
    unit(3).set("state", 5).set("group_id", 1).set("vp_sniff_time", 9);
    unit(4).set("state", 1).set("group_id", 2);
    vpDb().set("VP_table_ptr[3]", kUnmapped).set("VP_table_ptr[4]", kVpTe3);
    target->record("VP_TE", kVpTe3).set("current_size", 0x1234);
    // The global rate is not used here.
    rate(12);
    // The bare word is accepted, and rate(12) does not appear, since unit 0's rate stays 5. Unit
    // 3's unreadable record ends the output right after the pointer, with no newline, and unit 4
    // gets no line.
    EXPECT_EQ(run("vpsniff", "ignored"), header + "    0      2048      5\nError in reading VP_TE at " +
                                             pointer(kUnmapped));
}

}  // namespace
}  // namespace vp_views_test
