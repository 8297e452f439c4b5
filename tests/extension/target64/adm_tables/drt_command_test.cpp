// !drt of the 64-bit-target flavour: which entries each switch set prints from every section, the
// switch errors, the run-time FRU count at its edges, and the device-handler section's lines.
#include "drt_target.h"

#include "framework/record_image.h"
#include "target64/adm_tables/drt_dd_dev_info64.h"
#include "target64/adm_tables/drt_frus64.h"

#include <set>
#include <string>
#include <vector>

namespace drt_command_test {
namespace {

using namespace drttest;
using namespace brendl::t64;
using brendl::RecordImage;
using brendl::u32;
using brendl::u64;
using brendl::u8;

constexpr std::uint64_t kDevInfo = 0xFFFFF80006000000ull;  // VERIDADOR!dd_dev_info, the array itself
// The stride between entries; devAddress(3) is 912 bytes in.
constexpr std::uint32_t kDevInfoSize = 304;

// FRU offsets of the 64-bit target: state, first of eight groups, 8-byte partitions (LUN first).
constexpr std::uint32_t kFruState = 32, kFruGroups = 72, kFruPartitions = 140;
// RAID_GROUP: state_flags, and disk_set's 16 words from byte 10.
constexpr std::uint32_t kGroupState = 4, kGroupDisks = 10;

// The drt usage text. It is printed after an unknown switch or a missing value, and by "help drt"
// with one more newline.
const char kHelp[] =
    "!drt [-l lun] [-g rg] [-f fru] [-c] [-A] [-G] [-R] [-F] [-S] [-D]\n"
    "  Display array configuration, optionally filter for lun/rg/fru.\n"
    "  -l lun       Only display information for indicated lun.\n"
    "  -g rg        Only display information for indicated raidgroup.\n"
    "  -f fru       Only display information for indicated fru (disk).\n"
    "  -A           Display empty/unused table entries.\n"
    "  -c           Display read/write cache tables.\n"
    "  -G           Display glut (lun) information.\n"
    "  -R           Display raidgroup table information.\n"
    "  -F           Display fru table information.\n"
    "  -S           Display fru signature information.\n"
    "  -D           Display DH information.\n";

// DD_DEV_INFO with its scalars at offsets that leave the array positions free.
testkit::Type devInfoType()
{
    // Bytes 48-71, 88-111 and 168-231 name no field. DrtDevInfo writes the waiting, total-count
    // and accumulated-sense arrays there, and the printer reads those from the raw entry.
    return {kDevInfoSize,
            {{"dev_id", {0, 4}},
             {"dd_flags", {4, 4}},
             {"fru_number", {8, 4}},
             {"bus_number", {12, 4}},
             {"device_capacity", {16, 8}},
             {"drive_type", {24, 4}},
             {"alive", {28, 4}},
             {"queue_hold", {32, 4}},
             {"dev_log_ptr", {40, 8}},
             {"running_q", {72, 8}},
             {"reserved_q", {80, 4}},
             {"suspended_q", {84, 4}},
             {"last_lba", {112, 4}},
             {"sweep_lba", {116, 4}},
             {"start_unit_retry_cnt", {120, 4}},
             {"prev_start_lba", {124, 4}},
             {"max_waiting", {128, 4}},
             {"waiting_count", {132, 4}},
             {"dead_info.ddrb_ptr", {136, 8}},
             {"dead_info.queue_status", {144, 4}},
             {"dead_info.dd_flags", {148, 4}},
             {"dead_info.ext_status", {152, 4}},
             {"dead_info.req_state", {156, 4}},
             {"dead_info.prev.state", {160, 4}},
             {"dead_info.prev.sub_state", {164, 4}},
             {"dead_info.opcode", {232, 4}},
             {"dead_info.dev_busy_retry_cnt", {236, 4}},
             {"dead_info.dev_reserved_retry_cnt", {240, 4}},
             {"dead_info.not_ready_retry_cnt", {244, 4}},
             {"dead_info.becoming_ready_retry_cnt", {248, 4}},
             {"dead_info.dev_detect_error_retry_cnt", {252, 4}},
             {"dead_info.scsi_timeout_retry_cnt", {256, 4}},
             {"dead_info.bus_reset_retry_cnt", {260, 4}},
             {"dead_info.scsi_protocol_retries", {264, 4}},
             {"dead_info.scsi_selection_retries", {268, 4}},
             {"dead_info.other_errors", {272, 4}},
             {"dead_info.remaps_this_req_cnt", {276, 4}}}};
}

// The entries of one table that printed any line, in order of first appearance.
std::vector<std::int32_t> entriesOf(const std::string& output, const std::string& table)
{
    // seen drops repeats, since one entry prints many lines; entries keeps the order of first
    // appearance.
    std::vector<std::int32_t> entries;
    std::set<std::int32_t> seen;
    const std::string head = table + "[";
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find('\n', at);
        // A last line without a newline still counts.
        if (end == std::string::npos)
            end = output.size();
        // Only lines that begin with "table[" name an entry.
        if (output.compare(at, head.size(), head) == 0) {
            // The line's own text only: a copy of the rest of the output per line is quadratic.
            const std::int32_t n = std::stoi(output.substr(at + head.size(), end - at - head.size()));
            if (seen.insert(n).second)
                entries.push_back(n);
        }
        // Skips the newline. After the last line at passes the size and the loop ends.
        at = end + 1;
    }
    return entries;
}

// The lines of output that begin with prefix.
std::string linesOf(const std::string& output, const std::string& prefix)
{
    std::string kept;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find('\n', at);
        // end includes the newline, so each kept line keeps it too.
        end = end == std::string::npos ? output.size() : end + 1;
        if (output.compare(at, prefix.size(), prefix) == 0)
            kept += output.substr(at, end - at);
        at = end;
    }
    return kept;
}

// Array database of eight FRUs: units 5 (group 1, FRU 2) and 6 (group 0, FRU 3) in use; groups 0
// and 1 in use; FRUs 2 (group 1, unit 5) and 3 (group 0, unit 6) ready, FRU 7 in group 1 but not
// ready; every other FRU in no group with no partitions.
class DrtCommand : public DrtTest {
protected:
    void SetUp() override
    {
        // DrtTest::SetUp runs first; the device table and the records below are added on top of
        // it.
        DrtTest::SetUp();
        // The device-handler section reads DD_DEV_INFO through the typed table, so the type must
        // be registered before any run.
        table.types["DD_DEV_INFO"] = devInfoType();
        host.resolve("VERIDADOR!dd_dev_info", kDevInfo);
        // 962 entries are mapped, more than the 960 the walk reaches (0-959 below). The cap seen
        // there therefore does not come from a failed read.
        host.memory.map(kDevInfo, 962ull * kDevInfoSize);
        // Every FRU starts in no group, with state 0 and no partitions; the calls after this loop
        // then change FRUs 2, 3 and 7.
        for (std::int32_t f = 0; f < 8; ++f)
            fru(f, -1, 0, {});
        fru(2, 1, 4, {5});
        fru(3, 0, 4, {6});
        fru(7, 1, 0, {});
        unit(5, 1, 2);
        unit(6, 0, 3);
        group(0, 3);
        group(1, 2);
        // Each device entry gets a distinct dev_id, 0x100 + n.
        for (std::uint32_t n = 0; n < 8; ++n)
            RecordImage(kDevInfoSize).set(u32(0), 0x100 + n).place(host.memory, devAddress(n));
        // The logs start empty, so setup's own reads and writes do not count against a test.
        host.clearLogs();
    }

    // The FRU number is signed, so -1 can mean no group; cast to 32 bits it becomes 0xFFFFFFFF,
    // the value of every empty slot.
    void fru(std::int32_t f, std::int32_t group, std::uint32_t state, std::vector<std::int32_t> luns)
    {
        RecordImage r(kFruImageSize);
        r.set(u32(kFruState), state);
        for (std::uint32_t g = 0; g < 8; ++g)
            r.set(u32(kFruGroups + 4 * g), g == 0 ? static_cast<std::uint32_t>(group) : 0xFFFFFFFF);
        for (std::uint32_t p = 0; p < kDrtFruSlots; ++p)
            r.set(u32(kFruPartitions + 8 * p), p < luns.size() ? static_cast<std::uint32_t>(luns[p]) : 0xFFFFFFFF);
        r.place(host.memory, fruAddress(static_cast<std::uint32_t>(f)));
    }
    void unit(std::uint32_t n, std::uint32_t group, std::uint32_t disk)
    {
        RecordImage u(kLogicalUnitSize);
        // Unit type 1 with its group. Only fru_info element 0 names a drive; the other 15 are
        // empty.
        u.set(lu64::unit_type, 1).set(lu64::group_id, group);
        for (std::uint32_t i = 0; i < 16; ++i)
            u.element(lu64::fru_info, i).set(lu64::fru_info_fru, i == 0 ? disk : 0xFFFFFFFF);
        u.place(host.memory, unitAddress(n));
    }
    void group(std::uint32_t g, std::uint32_t disk)
    {
        // A 1832-byte group record with state 1. Its 16 disk words start at byte 10, of which only
        // the first holds a drive.
        RecordImage r(1832);
        r.set(u32(kGroupState), 1);
        for (std::uint32_t i = 0; i < 16; ++i)
            r.set(u32(kGroupDisks + 4 * i), i == 0 ? disk : 0xFFFFFFFF);
        r.place(host.memory, groupAddress(g));
    }
    static std::uint64_t devAddress(std::uint32_t n) { return kDevInfo + std::uint64_t(n) * kDevInfoSize; }
};

// One switch set and the entries it prints from each section.
struct DrtRun {
    // The switches, passed to drt as one argument string.
    const char* args;
    // The expected entry numbers of each section, in printed order; an empty list means the
    // section printed nothing.
    std::vector<std::int32_t> units, groups, frus, signatures, devices;
};

class DrtRuns : public DrtCommand, public ::testing::WithParamInterface<DrtRun> {};

TEST_P(DrtRuns, EachSectionPrintsItsSelectedEntries)
{
    const DrtRun& r = GetParam();
    const std::string output = testkit::run("drt", r.args);
    // rfind at 0 checks that the output starts with the identity line, whatever the switches.
    EXPECT_EQ(output.rfind("sp_id: 0x0\n", 0), 0u) << "the identity section runs first, always";
    EXPECT_EQ(entriesOf(output, "glut"), r.units);
    EXPECT_EQ(entriesOf(output, "raid_group"), r.groups);
    EXPECT_EQ(entriesOf(output, "fru_tbl"), r.frus);
    EXPECT_EQ(entriesOf(output, "cm_fru_sig_cache"), r.signatures);
    EXPECT_EQ(entriesOf(output, "dd_dev_info"), r.devices);
}

// With no switches, the sections print only in-use entries and there is no device section. -D
// alone prints devices 2 and 3, the FRUs of units 5 and 6. Adding -g 0 or -l 5 narrows that to the
// FRU of group 0 or unit 5, and -D -A lists all eight entries.
INSTANTIATE_TEST_SUITE_P(
    Switches, DrtRuns,
    ::testing::Values(
        DrtRun{"", {5, 6}, {0, 1}, {2, 3}, {2, 3}, {}},
        // -A is no section switch: every section but the device handler's, empty entries too.
        DrtRun{"-A -g 1", {5}, {1}, {2, 7}, {2, 7}, {}},
        DrtRun{"-l 5", {5}, {1}, {2}, {2}, {}},
        // The unit and FRU tables are walked silently; the in-use FRUs select the devices.
        DrtRun{"-D", {}, {}, {}, {}, {2, 3}},
        // One device, in use or not, without filters.
        DrtRun{"-D -f 7", {}, {}, {}, {}, {7}},
        DrtRun{"-D -g 0", {}, {}, {}, {}, {3}},
        DrtRun{"-D -l 5", {}, {}, {}, {}, {2}},
        DrtRun{"-D -A", {}, {}, {}, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        // A value without digits is stored as 0 but not counted, so -l may follow.
        DrtRun{"-l x -D -l 5", {}, {}, {}, {}, {2}},
        DrtRun{"-G", {5, 6}, {}, {}, {}, {}},
        DrtRun{"-R -S", {}, {0, 1}, {}, {2, 3}, {}},
        DrtRun{"-F", {}, {}, {2, 3}, {}, {}}));

struct SwitchError {
    // Every switch error prints its message and ends the command, so expected is the whole output.
    const char* args;
    std::string expected;
};

class DrtSwitchErrors : public DrtCommand, public ::testing::WithParamInterface<SwitchError> {};

TEST_P(DrtSwitchErrors, EndTheCommandBeforeAnySection)
{
    // Nothing of the identity section or any other.
    EXPECT_EQ(testkit::run("drt", GetParam().args), GetParam().expected);
}

// Repeating a switch is an error even with the same value. An unknown switch or a missing value is
// followed by the usage text.
INSTANTIATE_TEST_SUITE_P(Messages, DrtSwitchErrors,
                         ::testing::Values(SwitchError{"-l 1 -l 2", "-l specified more than once.\n"},
                                           SwitchError{"-g 1 -D -g 1", "-g specified more than once.\n"},
                                           SwitchError{"-f 1 -f 1", "-f specified more than once.\n"},
                                           SwitchError{"-q", std::string("Unknown switch: '-q' (0161)\n") + kHelp},
                                           SwitchError{"-D -l", std::string("Missing value for switch -l:\n") + kHelp}));

TEST_F(DrtCommand, HelpRecordOfTheFlavour)
{
    // help prints the same usage text, plus one newline.
    EXPECT_EQ(testkit::run("help", "drt"), std::string(kHelp) + "\n");
}

TEST_F(DrtCommand, NoFrusLeavesTheFruCachesAndPrintsNoDevice)
{
    // Values planted in the caches would change if the command cleared or rebuilt them; with no
    // FRUs it must do neither.
    drt_fru_printed[2] = 1;
    drt_fru_rg_map[2] = 9;
    setFruCount(0);
    const std::string output = testkit::run("drt", "-D");
    EXPECT_TRUE(entriesOf(output, "dd_dev_info").empty());
    EXPECT_EQ(drt_fru_printed[2], 1);
    EXPECT_EQ(drt_fru_rg_map[2], 9);
}

TEST_F(DrtCommand, AFruCountBeyondTheCachesWalksTheirRoomOnly)
{
    // 5000 is more than the caches hold. The walk must stop at their end, with entry 959 last and
    // no entry repeated.
    setFruCount(5000);
    const std::string output = testkit::run("drt", "-D -A");
    const std::vector<std::int32_t> devices = entriesOf(output, "dd_dev_info");
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), 0);
    EXPECT_EQ(devices.back(), 959);
    // A set as large as the list means no entry printed twice.
    EXPECT_EQ(std::set<std::int32_t>(devices.begin(), devices.end()).size(), devices.size());
}

TEST_F(DrtCommand, EveryResetStartsFromEmptyCaches)
{
    // This run fills the caches: FRU 2 in group 1 carrying unit 5.
    testkit::run("drt", "-D");
    // FRU 2 leaves group 1 and unit 5; the next run must not remember it.
    fru(2, -1, 0, {});
    const std::string output = testkit::run("drt", "-D -l 5");
    EXPECT_TRUE(entriesOf(output, "dd_dev_info").empty());
    // The cache now holds -1 for FRU 2's group: it was rebuilt from the changed record, not kept
    // from the first run.
    EXPECT_EQ(drt_fru_group(2), -1);
}

// Entry 3 with every field set: the scalars by name, the arrays from the whole entry.
class DrtDevInfo : public DrtCommand {
protected:
    void SetUp() override
    {
        DrtCommand::SetUp();
        // This entry overwrites the dev_id that DrtCommand put at entry 3.
        RecordImage e(kDevInfoSize);
        // bus_number 0xFFFFFFFF prints as -1. The expected lines show only the low 32 bits of
        // device_capacity (0x23456789) and of ddrb_ptr (0x7100000), but the full dev_log_ptr.
        e.set(u32(0), 0x1a2b3c4d).set(u32(4), 0x80).set(u32(8), 3).set(u32(12), 0xFFFFFFFF)
            .set(u64(16), 0x123456789ull).set(u32(24), 5).set(u32(28), 1).set(u32(32), 0x2)
            .set(u64(40), 0xFFFFF80007000040ull).set(u64(72), 0x1000).set(u32(80), 0x11).set(u32(84), 0x12)
            .set(u32(112), 0xabc).set(u32(116), 0xdef).set(u32(120), 2).set(u32(124), 0x40).set(u32(128), 32)
            .set(u32(132), 7).set(u64(136), 0xFFFFF80007100000ull).set(u32(144), 0x21).set(u32(148), 0x22)
            .set(u32(152), 0x23).set(u32(156), 0x24).set(u32(160), 0x25).set(u32(164), 0x26).set(u32(232), 0x28);
        // The arrays in the unnamed gaps: four waiting-type bytes at 48, four waiting-queue words
        // at 56, and per-entry sense, count and extended-status values.
        for (std::uint32_t i = 0; i < 4; ++i) {
            e.set(u8(48 + i), 0xa0 + i);
            e.set(u32(56 + 4 * i), 0x100 * (i + 1));
            // The sense words step 7 bytes, so sense[1] starts at 203 and reads 0x10030201.
            e.set(u32(196 + 7 * i), 0x00030201 + 0x10000000 * i);  // three more bytes follow each word
            // 0xEE lies in the three bytes after each word and appears in no expected value, so
            // each sense value is read as four bytes only.
            e.set(u8(200 + 7 * i), 0xEE);
            e.set(u8(224 + i), 200 + i);
            e.set(u8(228 + i), 0xf0 + i);
        }
        for (std::uint32_t i = 0; i < 3; ++i)
            e.set(u32(100 + 4 * i), i == 1 ? 0xFFFFFFFE : 10 * (i + 1));
        for (std::uint32_t i = 0; i < 11; ++i)
            e.set(u32(236 + 4 * i), i + 1);
        e.place(host.memory, devAddress(3));
        host.clearLogs();
    }
    // With scalars false, every named field prints 0 or 0x0. The array lines keep their values,
    // since they come from the raw entry.
    std::string expected(bool scalars) const
    {
        auto v = [scalars](const char* value) { return std::string(scalars ? value : "0"); };
        // The host shows a pointer without leading zeros.
        auto p = [scalars](const char* value) { return std::string(scalars ? value : "0x0"); };
        const std::string e = "dd_dev_info[3]";
        return e + ".ddi.dev_id: 0x" + v("1a2b3c4d") + "\n" +
               e + ".ddi.dd_flags: 0x" + v("80") + "\n" +
               e + ".ddi.fru_number: " + v("3") + "\n" +
               e + ".ddi.bus_number: " + v("-1") + "\n" +
               e + ".ddi.device_capacity: 0x" + v("23456789") + "\n" +
               e + ".ddi.drive_type: 0x" + v("5") + "\n" +
               e + ".ddi.alive: " + v("1") + "\n" +
               e + ".ddi.queue_hold: 0x" + v("2") + "\n" +
               e + ".ddi.dev_log_ptr: " + p("0xfffff80007000040") + "\n" +
               e + ".waiting_types[]: 0xa0 0xa1 0xa2 0xa3\n" +
               e + ".ddi.running_q: " + p("0x1000") + "\n" +
               e + ".waiting_q[]: 0x100 0x200 0x300 0x400\n" +
               e + ".ddi.reserved_q: 0x" + v("11") + "\n" +
               e + ".ddi.suspended_q: 0x" + v("12") + "\n" +
               e + ".total_counts[]: 10 -2 30\n" +
               e + ".ddi.last_lba: 0x" + v("abc") + "\n" +
               e + ".ddi.sweep_lba: 0x" + v("def") + "\n" +
               e + ".ddi.start_unit_retry_cnt: " + v("2") + "\n" +
               e + ".ddi.prev_start_lba: 0x" + v("40") + "\n" +
               e + ".ddi.max_waiting: " + v("32") + "\n" +
               e + ".ddi.waiting_count: " + v("7") + "\n" +
               e + ".ddi.dead_info.ddrb_ptr: 0x" + v("7100000") + "\n" +
               e + ".ddi.dead_info.queue_status: 0x" + v("21") + "\n" +
               e + ".ddi.dead_info.dd_flags: 0x" + v("22") + "\n" +
               e + ".ddi.dead_info.ext_status: 0x" + v("23") + "\n" +
               e + ".ddi.dead_info.req_state: 0x" + v("24") + "\n" +
               e + ".ddi.dead_info.prev.state: 0x" + v("25") + "\n" +
               e + ".ddi.dead_info.prev.sub_state: 0x" + v("26") + "\n" +
               e + ".dead_info.accum.sense[]: 0x30201 0x10030201 0x20030201 0x30030201\n" +
               e + ".dead_info.accum.count[]: 200 201 202 203\n" +
               e + ".dead_info.accum.ext_status[]: 0xf0 0xf1 0xf2 0xf3\n" +
               e + ".ddi.dead_info.opcode: 0x" + v("28") + "\n" +
               e + ".ddi.dead_info.dev_busy_retry_cnt: " + v("1") + "\n" +
               e + ".ddi.dead_info.dev_reserved_retry_cnt: " + v("2") + "\n" +
               e + ".ddi.dead_info.not_ready_retry_cnt: " + v("3") + "\n" +
               e + ".ddi.dead_info.becoming_ready_retry_cnt: " + v("4") + "\n" +
               e + ".ddi.dead_info.dev_detect_error_retry_cnt: " + v("5") + "\n" +
               e + ".ddi.dead_info.scsi_timeout_retry_cnt: " + v("6") + "\n" +
               e + ".ddi.dead_info.bus_reset_retry_cnt: " + v("7") + "\n" +
               e + ".ddi.dead_info.scsi_protocol_retries: " + v("8") + "\n" +
               e + ".ddi.dead_info.scsi_selection_retries: " + v("9") + "\n" +
               e + ".ddi.dead_info.other_errors: " + v("10") + "\n" +
               e + ".ddi.dead_info.remaps_this_req_cnt: " + v("11") + "\n";
    }
};

TEST_F(DrtDevInfo, EveryLineOfAnEntry)
{
    // -f 3 narrows the section to entry 3, and linesOf keeps only its lines.
    const std::string output = testkit::run("drt", "-D -f 3");
    EXPECT_EQ(linesOf(output, "dd_dev_info"), expected(true));
    // A full read of the entry leaves no error line.
    EXPECT_EQ(output.find("Error reading"), std::string::npos);
}

TEST_F(DrtDevInfo, AnEntryThatIsNoRecordShowsZeroScalarsAndItsArrays)
{
    // Only the whole-record query for DD_DEV_INFO fails; every other typed request is answered by
    // the table as before.
    host.typedReads = [this](std::uint16_t code, void* data, std::uint32_t size) -> std::uint32_t {
        auto* param = static_cast<extapi::SymDumpParam*>(data);
        // nFields == 0 marks a query for the record itself, not for named fields.
        if (code == extapi::IG_DUMP_SYMBOL_INFO && param->nFields == 0 && param->sName &&
            std::string(param->sName) == "DD_DEV_INFO")
            return testkit::TypedTable::kFailed;
        return table.answer(code, data, size);
    };
    const std::string output = testkit::run("drt", "-D -f 3");
    // Entry 3 is at kDevInfo + 3 * 304 = kDevInfo + 0x390. After the error line, the scalars print
    // as zero while the arrays still show.
    EXPECT_NE(output.find("Error reading DD_DEV_INFO at fffff80006000390\n" + expected(false)), std::string::npos)
        << output;
}

struct DevFailure {
    const char* name;
    // Changes the host or the type table before the run.
    void (*spoil)(testkit::FakeHost&, testkit::TypedTable&);
    std::string expected;  // the section's lines
};

class DrtDevFailures : public DrtDevInfo, public ::testing::WithParamInterface<DevFailure> {};

TEST_P(DrtDevFailures, EndTheSectionOrLeaveTheEntryOut)
{
    GetParam().spoil(host, table);
    const std::string output = testkit::run("drt", "-D -f 3");
    // Three possible starts of the section: its entry lines, the missing-symbol message, or the
    // type-size message.
    const std::size_t at = output.find("dd_dev_info"), missing = output.find("Could not get address of symbol 'dd");
    const std::size_t size = output.find("Size of type DD_DEV_INFO");
    std::string section;
    // Later starts in the list override earlier ones. The missing-symbol message itself contains
    // "dd_dev_info", so its own start must win; when none is found, the section is empty.
    for (std::size_t start : {at, missing, size})
        if (start != std::string::npos)
            section = output.substr(start);
    EXPECT_EQ(section, GetParam().expected);
}

// An unresolved symbol and a zero type size each end the section with one message. An unreadable
// entry is left out with no line at all.
INSTANTIATE_TEST_SUITE_P(
    Failures, DrtDevFailures,
    ::testing::Values(
        DevFailure{"Unresolved",
                   [](testkit::FakeHost& h, testkit::TypedTable&) { h.resolve("VERIDADOR!dd_dev_info", 0); },
                   "Could not get address of symbol 'dd_dev_info'.\n"},
        DevFailure{"NoTypeSize",
                   [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["DD_DEV_INFO"].size = 0; },
                   "Size of type DD_DEV_INFO is 0.\n"},
        DevFailure{"Unreadable",
                   [](testkit::FakeHost& h, testkit::TypedTable&) {
                       // One byte inside entry 3, at offset 300 of its 304, cannot be read. This
                       // drops the whole entry.
                       h.memory.failReads(kDevInfo + 3ull * kDevInfoSize + 300, 1);
                   },
                   ""}),
    [](const ::testing::TestParamInfo<DevFailure>& info) { return info.param.name; });

TEST_F(DrtDevInfo, ALargerEntryIsReadForItsRoomAndFoundAtItsStride)
{
    // With a 400-byte type the entries step 400 bytes, so entry 3 starts 1200 bytes in.
    table.types["DD_DEV_INFO"].size = 400;
    // Only dev_id and the first waiting-type byte are set; the other waiting types print as 0x0
    // below.
    RecordImage(kDevInfoSize).set(u32(0), 0x77).set(u8(48), 0x5a).place(host.memory, kDevInfo + 3ull * 400);
    host.memory.failReads(kDevInfo + 3ull * 400 + kDdDevInfoImageSize, 1);  // past the image's room
    const std::string output = testkit::run("drt", "-D -f 3");
    EXPECT_NE(output.find("dd_dev_info[3].ddi.dev_id: 0x77\n"), std::string::npos) << output;
    // The array line is read from the 400-byte stride's entry start, as the scalars are.
    EXPECT_NE(output.find("dd_dev_info[3].waiting_types[]: 0x5a 0x0 0x0 0x0\n"), std::string::npos);
}

}  // namespace
}  // namespace drt_command_test
