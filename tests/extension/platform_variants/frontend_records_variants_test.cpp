// The front end's records per flavour, placed at the offsets the drivers give: the second
// platform's 2,116-byte DCA request, 528 tracking structures, 43 NV lists, 64-byte MDB, 104-byte
// outstanding-request element and messaging pipe block counters 0x1800 earlier; the older source
// level's 496-byte tracking structures; the smaller remap records of every flavour but the newest.
#include "extension_kit.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::printfText;
namespace flavours = brendl::flavours;

struct Rows {
    const brendl::Profile* profile;
    std::uint32_t dcaRequest;  // bytes read
    std::uint32_t fedtsStride, fedtsCount;
    std::uint32_t nvLists;
    std::uint32_t remapSleep, remapLink;  // offsets in REMAP_DATABASE and REMAP_TS
};
const Rows kRows[] = {
    {&flavours::n1, 3140, 512, 1040, 51, 112, 96},
    {&flavours::o1, 3140, 496, 1040, 51, 108, 92},
    {&flavours::n2, 2116, 512, 528, 43, 108, 92},
    {&flavours::o2, 2116, 496, 528, 43, 108, 92},
};

constexpr std::uint32_t kRequest = 0x81000000;
constexpr std::uint32_t kTablePointer = 0x80710000, kTable = 0x82000000;
constexpr std::uint32_t kHead = 0x80100000, kSize = 0x80100100, kTail = 0x80100200, kImage = 0x80200000;
constexpr std::uint32_t kDatabase = 0x80400000, kTs1 = 0x80500000, kTs2 = 0x80500100;
constexpr std::uint32_t kMdb = 0x83000000, kRequests = 0x80730000, kRqe = 0x83100000, kPib = 0x84000000;

bool secondPlatform(const Rows& r) { return r.dcaRequest == 2116; }

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FrontendRecordsTest : public testkit::ExtensionTest {
public:
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
};

TEST_F(FrontendRecordsTest, DcaRequestIsReadWithTheFlavoursSize) {
    // Only the second platform's 2,116 bytes are readable.
    host.memory.map(kRequest, 2116);
    host.memory.put32(kRequest + 8, 0x55);
    const std::string lines =
        "DCA Request 0x81000000:\n"
        "    MCB (IOPB) Ptr:          0x0\n"
        "    hiqe->iopbPtr:                0x0\n"
        "    Status:                  0x55\n"
        "    DCA Argument:\n"
        "        Request Byte Offset: 0x0\n"
        "        SG Physical Offset:  0x0\n"
        "        Callback:\n"
        "            Function:        0x0\n"
        "            Argument 1:      0x0\n"
        "            SglType  :      0x0\n"
        "    DCA SG List Ptr:         0x8100003c\n"
        "\n";
    for (const Rows& r : kRows) {
        std::string shown = testkit::runUnder(*r.profile, "ntfedcarequest", "0x81000000");
        // A longer request's read fails past the readable bytes; its lines follow, from the
        // pieces that were read.
        const std::string want =
            r.dcaRequest == 2116 ? lines : "Read NTFE LU DCA REQUEST @ 0x81000000 failed.\n" + lines;
        EXPECT_EQ(shown, want) << r.profile->name;
    }
}

TEST_F(FrontendRecordsTest, TrackingStructuresByTheFlavoursSizeAndCount) {
    host.resolve("VERIDADOR!fed_vd_table_ptr", kTablePointer);
    host.memory.put32(kTablePointer, kTable);
    for (const Rows& r : kRows) {
        SCOPED_TRACE(r.profile->name);
        // Room for the newest table; structure i at +88 + stride x i, its flags at +28 (bit 1: in use).
        host.memory.map(kTable, 88 + 512 * 1041);
        host.memory.put(kTable, std::string(88 + 512 * 1041, '\0').data(), 88 + 512 * 1041);
        host.memory.put32(kTable + 16, 8);  // available
        auto structure = [&](std::uint32_t i) { return kTable + 88 + r.fedtsStride * i; };
        for (std::uint32_t i : {1u, r.fedtsCount - 1, r.fedtsCount})
            host.memory.put32(structure(i) + 28, 0x2);
        std::string shown = testkit::runUnder(*r.profile, "fed_fedts");
        EXPECT_TRUE(holds(shown, printfText("fedts allocated:      0x%x\n", r.fedtsCount - 8))) << shown;
        for (std::uint32_t i : {1u, r.fedtsCount - 1})
            EXPECT_TRUE(holds(shown, printfText("%3d) FED_TS: 0x%x ", i, structure(i)))) << i << "\n" << shown;
        EXPECT_FALSE(holds(shown, printfText("%3d) FED_TS: ", r.fedtsCount))) << shown;
    }
}

TEST_F(FrontendRecordsTest, NvListsAndDefinesOfThePlatform) {
    host.resolve("VERIDADOR!List_head", kHead);
    host.resolve("VERIDADOR!List_size", kSize);
    host.resolve("VERIDADOR!List_tail", kTail);
    host.resolve("VERIDADOR!NVimage", kImage);
    host.memory.put32(kImage, 0);
    for (const Rows& r : kRows) {
        SCOPED_TRACE(r.profile->name);
        for (std::uint32_t table : {kHead, kSize, kTail})
            host.memory.map(table, 4 * 43);
        std::string shown = testkit::runUnder(*r.profile, "nv_stats");
        if (r.nvLists == 51) {
            // The three 204-byte tables do not fit the 172 bytes mapped.
            EXPECT_TRUE(holds(shown, "Read")) << shown;
            continue;
        }
        EXPECT_TRUE(holds(shown, "NV_NORMAL_RECORDS: 3672 MAX_SIZE: 3972\n")) << shown;
        EXPECT_TRUE(holds(shown, "NV_HASH_TABLE_SIZE: 0x2b (43)\nNV_NUM_LISTS: 0x2b (43)\n"
                                 "NV_NEXT_BYTE_AFTER_WRITE_RECORDS: 0xecb0 (60592)\n"))
            << shown;
        EXPECT_TRUE(holds(shown, "There are 43 (0x2b) lists\n")) << shown;
        EXPECT_TRUE(holds(shown, "List 42 (0x2a) has 0 (0x0) records\n")) << shown;
        EXPECT_FALSE(holds(shown, "List 43 ")) << shown;
        EXPECT_FALSE(holds(shown, "failed")) << shown;
        // nv_active's summary runs over the 43 lists, the last at offset 11572 + 42 x 1140.
        shown = testkit::runUnder(*r.profile, "nv_active");
        EXPECT_TRUE(holds(shown, "list:0x2a size:0x0 head:0x0 tail:0x0 offset: 59452\n")) << shown;
        EXPECT_TRUE(holds(shown, "\nlist: 0x2a size:0x0 head:0x0 tail:0x0\n")) << shown;
        EXPECT_FALSE(holds(shown, "list:0x2b ") || holds(shown, "list: 0x2b ")) << shown;
        EXPECT_FALSE(holds(shown, "failed")) << shown;
    }
}

TEST_F(FrontendRecordsTest, RemapDatabaseAndRequestsOfTheFlavour) {
    host.resolve("VERIDADOR!RemapDatabase", kDatabase);
    for (const Rows& r : kRows) {
        SCOPED_TRACE(r.profile->name);
        host.memory.put(kDatabase, std::string(120, '\0').data(), 120);
        host.memory.put(kTs1, std::string(104, '\0').data(), 104);
        host.memory.put(kTs2, std::string(104, '\0').data(), 104);
        host.memory.put32(kDatabase + 4, kTs1);  // the request list's head
        host.memory.put32(kDatabase + r.remapSleep, 50);
        host.memory.put32(kTs1 + r.remapLink, kTs2);
        std::string shown = testkit::runUnder(*r.profile, "remap_database", "-V");
        EXPECT_TRUE(holds(shown, "SleepTimeTenths: 50 \n")) << shown;
        EXPECT_TRUE(holds(shown, printfText("  REMAP_TS 0x%x\n", kTs1))) << shown;
        EXPECT_TRUE(holds(shown, printfText("    pLink:0x%x ProgressCheckpoint:0\n  REMAP_TS 0x%x\n", kTs2, kTs2)))
            << shown;
        // A 112-byte database and 96-byte requests are read whole where the flavour has them.
        if (r.remapLink == 92) {
            host.memory.failReads(kDatabase + 112, 8);
            host.memory.failReads(kTs1 + 96, 8);
            EXPECT_EQ(testkit::runUnder(*r.profile, "remap_database", "-V"), shown);
        }
    }
}

TEST_F(FrontendRecordsTest, MessagingRecordsOfThePlatform) {
    // A 64-byte MDB: two 8-byte SG elements from 28, status, channel and context from 52.
    const std::uint32_t words[][2] = {{0, 0x10},    {4, 0x14},  {8, 0x18}, {12, 7},  {16, 8},  {20, 0x20}, {24, 512},
                                      {28, 0x9000}, {32, 3},    {36, 0x9100}, {40, 4}, {52, 0x30}, {56, 2}, {60, 0x40}};
    const std::string mdb = "CMI MDB INFO:\n\tAddress: 0x83000000\n\tprev: 0x00000010\n\tnext: 0x00000014\n"
                            "\treqID 0x00000018\n\tseqNo: 7\n\tmb_seq_num: 8\n\tflags: 0x00000020\n\tbytes: 512\n"
                            "\t\taddr: 0x00009000 cnt: 3\n\t\taddr: 0x00009100 cnt: 4\n"
                            "\tstatus 0x00000030\n\tchannel CM_RB_CHANNEL\n\tcmi_context 0x00000040\n";
    host.resolve("VERIDADOR!cmi_all_rqes", kRequests);
    host.resolve("VERIDADOR!CMI_pib", kPib);
    auto place = [&] {
        host.memory.clear();
        host.memory.map(kMdb, 64);
        for (const auto& w : words)
            host.memory.put32(kMdb + w[0], w[1]);
        // One outstanding 104-byte request element: link at 4, outstanding byte at 8, data at 12.
        host.memory.put32(kRequests, kRqe);
        host.memory.map(kRqe, 104);
        host.memory.put8(kRqe + 8, 1);
        host.memory.put32(kRqe + 12, 0x600);
        // The pipe block, its counters from 22,844 on 0x1800 earlier on the second platform.
        host.memory.map(kPib, 0x6000);
    };
    for (const Rows& r : kRows) {
        place();
        SCOPED_TRACE(r.profile->name);
        std::string shown = testkit::runUnder(*r.profile, "cmimdb", "0x83000000");
        EXPECT_EQ(shown, secondPlatform(r) ? mdb : "Read CMI_MDB @ 0x83000000 failed.\n");
        shown = testkit::runUnder(*r.profile, "cmirequests", "1");
        EXPECT_EQ(shown, secondPlatform(r) ? "Request: 0x83100000\n\tData P: 0x00000600 (CMI_CMB_CTL)\n"
                                             "There are 1 outstanding requests out of 1 total\n"
                                           : "Read CMI_OUTSTANDING_REQUEST_ELEMENT @ 0x83100000 failed.\n");
        std::uint32_t filter = kPib + (secondPlatform(r) ? 0x4188 : 0x5988);
        host.memory.failReads(filter, 4);
        shown = testkit::runUnder(*r.profile, "cmipib");
        std::string last = printfText("Read VERIDADOR!CMI_pib.filter_error_logging @ 0x%08x failed.\n", filter);
        ASSERT_GE(shown.size(), last.size()) << shown;
        EXPECT_EQ(shown.substr(shown.size() - last.size()), last) << shown;
    }
}

}  // namespace
