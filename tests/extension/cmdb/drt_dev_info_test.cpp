// The device-handler section of the configuration dump: a record's 45 lines with their widths and
// signedness, the filters over what the FRU-table section recorded, -f, failed reads and a break.
#include "drt_drives_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cmdbtest {
namespace {

class DevInfoTest : public DrivesTest {
public:
    void SetUp() override {
        DrivesTest::SetUp();
        // The fixture builds the drives in the adm image, and this writes that image into host
        // memory.
        placeAdm();
    }

    // The FRU-table section records the run's selection, then the device-handler section runs.
    std::string dump(std::int32_t fru, std::int32_t lu, std::int32_t rg, std::int32_t all) {
        // The selection is reset, then recorded by the FRU-table section (its output is not
        // captured), so the device-handler section filters on this run's selection only.
        brendl::drt_reset_selection();
        brendl::drt_dump_fru_table(fru, lu, rg, all, 0);
        return printed([&] { brendl::drt_dump_dd_dev_info(fru, lu, rg, all); });
    }
};

TEST_F(DevInfoTest, PrintsEveryFieldOfARecord) {
    RecordImage r = testkit::ddDevInfoImage();
    const std::uint8_t sense[4][7] = {{0x70, 0x00, 0x03, 0x00, 0x11, 0x22, 0x33},
                                      {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
                                      {0xff, 0xff, 0xff, 0xff, 0xee, 0xee, 0xee},
                                      {0, 0, 0, 0, 0, 0, 0}};
    // Four sense rows of seven bytes each. The expected words show each entry is the first four
    // bytes of its row, little-endian: 70 00 03 00 gives 0x30070, and 01 02 03 04 gives 0x4030201.
    r.bytes(196, sense, sizeof sense);
    const std::uint8_t bytes[] = {0x1, 0x2, 0x80, 0xff};
    // The same four bytes go to three fields. waiting_types and ext_status print them in hex;
    // count prints them as unsigned decimals 1 2 128 255.
    r.bytes(48, bytes, sizeof bytes);   // waiting_types
    r.bytes(224, bytes, sizeof bytes);  // accum.count
    r.bytes(228, bytes, sizeof bytes);  // accum.ext_status
    using brendl::u16;
    using brendl::u32;
    // fru_number is printed signed, so 0xFFFFFFFF shows as -1. dd_flags stays hex.
    r.set(u32(0), 0x1234).set(u32(4), 0x80000001).set(u32(8), 0xFFFFFFFF).set(u32(12), 3).set(u32(16), 0x10000);
    r.set(u32(20), 0x7).set(u32(24), 1).set(u32(32), 0x40).set(u32(40), 0x81000000);
    // waiting_q has four entries at 56, 60, 64 and 68. The two middle ones stay zero and print as
    // 0x0.
    r.set(u32(52), 0x82000000).set(u32(56), 0x83000000).set(u32(68), 0x84000000);
    r.set(u32(72), 0x85000000).set(u32(76), 0x86000000);
    r.set(u32(80), 0x1).set(u32(84), 0x2).set(u32(88), 0x3);
    // seek_counts are unsigned 16-bit, so 0xFFFF prints as 65535. Only three entries are printed,
    // so 98's value never appears.
    r.set(u16(92), 0xFFFF).set(u16(94), 2).set(u16(96), 3).set(u16(98), 0x5555);  // 98: not a seek count
    // total_counts are signed 32-bit: 0x80000000 prints as -2147483648 and 0xFFFFFFFF as -1.
    r.set(u32(100), 0x80000000).set(u32(104), 5).set(u32(108), 0xFFFFFFFF);
    r.set(u32(112), 0xabc).set(u32(116), 0xdef).set(u32(120), 0xFFFFFFFE).set(u32(124), 0x99);
    // max_waiting and waiting_count are signed 16-bit: 0xFFFF gives -1 and 0x8000 gives -32768.
    r.set(u16(128), 0xFFFF).set(u16(130), 0x8000);
    r.set(u32(160), 0x87000000).set(u32(164), 0x2).set(u32(168), 0x4).set(u32(180), 0x5).set(u32(184), 0x6);
    r.set(u32(188), 0x7).set(u32(192), 0x8).set(u32(232), 0x2a);
    // The eleven 16-bit counters get 1 to 11. The last one, at 272, is then set to 0xFFFF, so
    // remaps_this_req_cnt prints 65535 while the ten retry and error counts print 1 to 10.
    const std::uint32_t counters[] = {236, 238, 240, 242, 254, 260, 262, 264, 266, 268, 272};
    for (std::uint32_t k = 0; k < std::size(counters); ++k)
        r.set(u16(counters[k]), k + 1);
    r.set(u16(272), 0xFFFF);
    r.place(host.memory, devInfoAddress(0));

    const char* const want =
        "dd_dev_info[0].dev_id: 0x1234\n"
        "dd_dev_info[0].dd_flags: 0x80000001\n"
        "dd_dev_info[0].fru_number: -1\n"
        "dd_dev_info[0].bus_number: 3\n"
        "dd_dev_info[0].device_capacity: 0x10000\n"
        "dd_dev_info[0].drive_type: 0x7\n"
        "dd_dev_info[0].alive: 1\n"
        "dd_dev_info[0].queue_hold: 0x40\n"
        "dd_dev_info[0].dev_log_ptr: 0x81000000\n"
        "dd_dev_info[0].waiting_types[]: 0x1 0x2 0x80 0xff\n"
        "dd_dev_info[0].running_q: 0x82000000\n"
        "dd_dev_info[0].waiting_q[]: 0x83000000 0x0 0x0 0x84000000\n"
        "dd_dev_info[0].reserved_q: 0x85000000\n"
        "dd_dev_info[0].suspended_q: 0x86000000\n"
        "dd_dev_info[0].sweep_q[]: 0x1 0x2 0x3\n"
        "dd_dev_info[0].seek_counts[]: 65535 2 3\n"
        "dd_dev_info[0].total_counts[]: -2147483648 5 -1\n"
        "dd_dev_info[0].last_lba: 0xabc\n"
        "dd_dev_info[0].sweep_lba: 0xdef\n"
        "dd_dev_info[0].start_unit_retry_cnt: -2\n"
        "dd_dev_info[0].prev_start_lba: 0x99\n"
        "dd_dev_info[0].max_waiting: -1\n"
        "dd_dev_info[0].waiting_count: -32768\n"
        "dd_dev_info[0].dead_info.ddrb_ptr: 0x87000000\n"
        "dd_dev_info[0].dead_info.queue_status: 0x2\n"
        "dd_dev_info[0].dead_info.dd_flags: 0x4\n"
        "dd_dev_info[0].dead_info.ext_status: 0x5\n"
        "dd_dev_info[0].dead_info.req_state: 0x6\n"
        "dd_dev_info[0].dead_info.prev.state: 0x7\n"
        "dd_dev_info[0].dead_info.prev.sub_state: 0x8\n"
        "dd_dev_info[0].dead_info.accum.sense[]: 0x30070 0x4030201 0xffffffff 0x0\n"
        "dd_dev_info[0].dead_info.accum.count[]: 1 2 128 255\n"
        "dd_dev_info[0].dead_info.accum.ext_status[]: 0x1 0x2 0x80 0xff\n"
        "dd_dev_info[0].dead_info.opcode: 0x2a\n"
        "dd_dev_info[0].dead_info.dev_busy_retry_cnt: 1\n"
        "dd_dev_info[0].dead_info.dev_reserved_retry_cnt: 2\n"
        "dd_dev_info[0].dead_info.not_ready_retry_cnt: 3\n"
        "dd_dev_info[0].dead_info.becoming_ready_retry_cnt: 4\n"
        "dd_dev_info[0].dead_info.dev_detect_error_retry_cnt: 5\n"
        "dd_dev_info[0].dead_info.scsi_timeout_retry_cnt: 6\n"
        "dd_dev_info[0].dead_info.bus_reset_retry_cnt: 7\n"
        "dd_dev_info[0].dead_info.scsi_protocol_retries: 8\n"
        "dd_dev_info[0].dead_info.scsi_selection_retries: 9\n"
        "dd_dev_info[0].dead_info.other_errors: 10\n"
        "dd_dev_info[0].dead_info.remaps_this_req_cnt: 65535\n";
    // -f 0 shows drive 0 alone.
    std::string text = dump(0, -1, -1, 0);
    EXPECT_EQ(text, want);
    EXPECT_EQ(lineCount(text, "dd_dev_info[0]"), 45u);
}

// Drives 0 to 119, one for each entry the walk covers (kFixtureDrives).
std::vector<int> allDrives() {
    std::vector<int> drives;
    for (int n = 0; n < 120; ++n)
        drives.push_back(n);
    return drives;
}

// Without -A, only drives that the FRU-table section selected are shown. -A adds the unselected
// ones within the other filters. -f shows its drive even past the walk.
const DriveCase kDevInfoCases[] = {
    {"no filter: the selected drives", -1, -1, -1, 0, {0, 1, 2}},
    {"-A: every element", -1, -1, -1, 1, allDrives()},
    {"-g 5", -1, -1, 5, 0, {0, 1}},
    {"-g 6 -A: unselected drives of the group", -1, -1, 6, 1, {4}},
    {"-l 8", -1, 8, -1, 0, {1}},
    {"-l 7 -A", -1, 7, -1, 1, {0, 1}},
    {"-f of a groupless drive, whatever the filters", 3, 7, 5, 0, {3}},
    {"-f beyond the walk", 200, -1, -1, 0, {200}},
};

TEST_F(DevInfoTest, FiltersAndSelectionChooseTheDrives) {
    for (const DriveCase& c : kDevInfoCases) {
        SCOPED_TRACE(c.name);
        std::string text = dump(c.fru, c.lu, c.rg, c.all);
        EXPECT_EQ(shown(text, "dd_dev_info", ".dev_id: "), c.printed);
        // Every drive shown prints all 45 lines.
        EXPECT_EQ(lineCount(text, "dd_dev_info["), 45 * c.printed.size());
        EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    }
    // -f 200 recorded nothing.
    EXPECT_TRUE(selectionIsReset());
}

TEST_F(DevInfoTest, ReadFailures) {
    // Drive 3 is not selected: its failure is still reported, in its place.
    host.memory.failReads(devInfoAddress(3), 1);
    std::string text = dump(-1, -1, -1, 0);
    EXPECT_EQ(shown(text, "dd_dev_info", ".dev_id: "), (std::vector<int>{0, 1, 2}));
    std::size_t failure = text.find("Read dd_dev_info[] @ 0xb0000390 failed.\n");
    ASSERT_NE(failure, std::string::npos) << text;
    EXPECT_GT(failure, text.rfind("dd_dev_info[2]"));

    // With dd_dev_info resolved to 0, even -A prints only the address error.
    host.resolve("VERIDADOR!dd_dev_info", 0);
    EXPECT_EQ(dump(-1, -1, -1, 1), "Could not get address of symbol 'dd_dev_info'.\n");
}

TEST_F(DevInfoTest, BreakDoesNotShortenTheWalk) {
    brendl::drt_dump_fru_table(-1, -1, -1, 0, 0);
    // stickyAbort is set before the section runs, and all three selected drives are still printed.
    brendl::stickyAbort = 1;
    std::string text = printed([] { brendl::drt_dump_dd_dev_info(-1, -1, -1, 0); });
    EXPECT_EQ(shown(text, "dd_dev_info", ".dev_id: "), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace cmdbtest
