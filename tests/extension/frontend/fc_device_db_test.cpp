// !fcgetgdb, !fcgetoswdeviceentry, !fcgetgidinfo, !fcddblist, !fcddbshow and !fcddblog: the
// database chain from the OS-wrapper database, device entries and their index bound, the
// name-server answers cut to what the copy holds, the DDB queues under the walk guard, one DDB
// with its flags and frames, and the state log in its two parts.
#include "extension_kit.h"
#include "fc_records.h"
#include "framework/walk.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fc_device_db_test {
namespace {

using brendl::u32;
using brendl::u8;
using testkit::printfText;

// Addresses where the tests place record images in host memory. Each record sits at its own
// address, so a read that follows a wrong pointer lands outside the placed images.
constexpr std::uint32_t kOsw = 0x81000000, kTgdb = 0x81100000, kHtd = 0x81200000, kDvm = 0x81300000;
constexpr std::uint32_t kDdb1 = 0x81400000, kDdb2 = 0x81410000, kDdb3 = 0x81420000;
// Three dot lines that several commands print after their output. The expected strings append them
// at the end.
constexpr const char* kDots = "\t.\n\t.\n\t.\n";

class FcDeviceDbTest : public testkit::ExtensionTest {
public:
    // Every command tested here only reads target memory, so any write the fake host recorded
    // during the test fails it before the base teardown runs.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
    // Field layouts used to place values in the record images by field name rather than by raw
    // offset.
    const brendl::FcLayouts& L = testkit::fcLayouts();
};

// The chain is read in order. The OSW database gives the TGDB pointer, the TGDB gives five more
// database pointers, and the HTD database gives the SFQ base. The expected lines follow that
// order: TGDB first, then the TGDB's pointers, then the SFQ base.
TEST_F(FcDeviceDbTest, GdbFollowsTheChainFromTheOsWrapperDatabase) {
    testkit::oswDbImage(kTgdb).place(host.memory, kOsw);
    testkit::tgdbImage({.dvm = kDvm, .exm = 0x81500000, .cfg = 0x81600000, .diag = 0x81700000, .htd = kHtd})
        .place(host.memory, kTgdb);
    testkit::htdImage().set(L.sfqBase, 0x81800000).place(host.memory, kHtd);
    EXPECT_EQ(testkit::run("fcgetgdb", "81000000"),
              "TOPOLOGY_DB_PTR 81100000\n"
              "DVM_DB_PTR 81300000\n"
              "EXM_DB_PTR 81500000\n"
              "CFG_DB_PTR 81600000\n"
              "DIAG_DB_PTR 81700000\n"
              "HTD_GDB_PTR 81200000\n"
              "SFQ_BASE_PTR 81800000\n");
}

// Only the OSW database is placed. Its TGDB pointer is printed, then the TGDB read fails, and
// nothing after the failed read is printed.
TEST_F(FcDeviceDbTest, GdbEndsAtAFailedRead) {
    testkit::oswDbImage(kTgdb).place(host.memory, kOsw);
    EXPECT_EQ(testkit::run("fcgetgdb", "81000000"),
              "TOPOLOGY_DB_PTR 81100000\nRead FC_TGDB @ 0x81100000 failed.\n");
    // An empty argument parses as address 0. The very first read fails, so not even the TGDB line
    // appears.
    EXPECT_EQ(testkit::run("fcgetgdb", ""), "Read CPD_OSW_DB @ 0x00000000 failed.\n");
}

TEST_F(FcDeviceDbTest, DeviceEntryShowsItsFieldsAndFlagBits) {
    // Both entries get the same fields except the handle and the flags. Entry 527 keeps its flags
    // at 0, so output that came from the wrong entry would differ in both.
    brendl::RecordImage osw = testkit::oswDbImage(kTgdb);
    // The last entry of the copy, and a neighbour that must not show.
    for (std::uint32_t index : {527u, 528u}) {
        // The index-th element of the device array inside the OSW database image.
        osw.element(L.devices, index)
            .set(L.deviceHandle, 0xD000 + index)
            .set(L.loginContext, 0x11)
            .set(L.targetLoginContext, 0x22)
            .set(L.aliasIndex, 0xF3)
            .set(L.redirectionIndex, 0x84)
            .set(L.loginPendCbs, 0xFFFE)
            .set(L.loggedInCbs, 0x8001)
            .set(L.prevLoggedInCbs, 3)
            .set(L.keepLoggedInCbs, 4)
            .set(L.tgtLoginAssocCbs, 5)
            .set(L.deviceFlags, index == 528 ? 0xFFFFFF55 : 0);
    }
    osw.place(host.memory, kOsw);
    // The 0n prefix makes the index decimal. The handle 0xD000 + 528 = 0xD210 prints as d210,
    // which shows that entry 528 was read and not 527. The low byte 0x55 = 1010101b of the flags
    // gives the alternating 1/0 values over the seven flag lines. The higher set bits produce no
    // line.
    EXPECT_EQ(testkit::run("fcgetoswdeviceentry", "81000000 0n528"),
              "Device Handle:        d210\n"
              "Login Context:        11\n"
              "Target login context: 22\n"
              "Alias Index:          f3\n"
              "Redirection Index:    84\n"
              "Login Pend Callbacks  fffe\n"
              "Logged in Callbacks   8001\n"
              "Prev Logged In CBs    3\n"
              "Keep Logged In CBs    4\n"
              "TGT Login Assoc CBs   5\n"
              "Flags.in_use              =    1\n"
              "Flags.permanent_dev       =    0\n"
              "Flags.boot_device         =    1\n"
              "Flags.system_drive        =    0\n"
              "Flags.visible_to_nt       =    1\n"
              "Flags.indis_logged_out    =    0\n"
              "Flags.relogging_in        =    1\n");
}

// Entry 528 is the last accepted index, so each argument here lies past the bound. The list covers
// one past it, values with the sign bit set, all ones, and a large decimal. Each must be refused
// with the message alone.
TEST_F(FcDeviceDbTest, DeviceIndexOutsideTheCopyIsRefusedBeforeAnyRead) {
    testkit::oswDbImage(kTgdb).place(host.memory, kOsw);
    for (const char* index : {"0n529", "-1", "80000000", "ffffffff", "0n100000"}) {
        // Resets the recorded reads, so each index is checked for reading nothing on its own.
        host.clearLogs();
        EXPECT_EQ(testkit::run("fcgetoswdeviceentry", std::string("81000000 ") + index),
                  "Enter a value for device index between 0 and 528\n")
            << index;
        EXPECT_TRUE(host.reads.empty()) << index;
    }
    // The lower bound is inclusive: index 0 is read and shown like any other entry.
    EXPECT_TRUE(testkit::run("fcgetoswdeviceentry", "81000000 0").starts_with("Device Handle:        0\nLogin "));
}

// The copy holds 520 answers per query. A count is printed as given up to that size and cut to 520
// beyond it. Example: FT count 600 shows 520 entries, and PT count 0xFFFFFFFF also shows 520
// rather than wrapping.
TEST_F(FcDeviceDbTest, GidInfoListsEachAnswerUpToWhatTheCopyHolds) {
    struct Case {
        // ft and pt are the stored counts. shownFt and shownPt are how many entries the output
        // must list.
        std::uint32_t ft, pt, shownFt, shownPt;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{2, 1, 2, 1}, Case{600, 0xFFFFFFFF, 520, 520}}) {
        brendl::RecordImage dvm = testkit::dvmGdbImage();
        dvm.set(L.gidFtCount, c.ft).set(L.gidPtCount, c.pt);
        // Every slot gets a distinct value, so the output reveals exactly which slots were printed
        // and in what order.
        for (std::uint32_t i = 0; i < 520; ++i) {
            dvm.element(L.gidFt, i).set(u32(0), 0x10000 + i);
            dvm.element(L.gidPt, i).set(u32(0), 0x20000 + i);
        }
        dvm.place(host.memory, kDvm);
        std::string want = "From GID_FT query:\n";
        for (std::uint32_t i = 0; i < c.shownFt; ++i)
            want += printfText("   Entry: %x\n", 0x10000 + i);
        want += "From GID_PT query:\n";
        for (std::uint32_t i = 0; i < c.shownPt; ++i)
            want += printfText("   Entry: %x\n", 0x20000 + i);
        // The FT count labels the failing case, since each case has a different one.
        EXPECT_EQ(testkit::run("fcgetgidinfo", "81300000"), want) << c.ft;
    }
}

// Each flavour reads its own record sizes and places, given here as numbers: the database, the
// device entry of index 1, the last index, the DVM database's active queue and answer counts.
struct FlavourRecords {
    // Flavour name, matched against the profile name to pick the row.
    const char* flavour;
    // oswSize, lastIndex and dvmSize are a record size and a bound. The other members are byte
    // offsets: from the OSW database start to device entry 1, and from the DVM database start to
    // the queue and answer fields.
    std::uint32_t oswSize, entry1, lastIndex, dvmSize, activeFirst, activeCount, ptCount, ftEntries, ptEntries;
    // Set for flavours whose device entry shows an eighth flag line.
    bool eighthFlag;
};
// n1 and n2 share one set of numbers, and o1 and o2 share another.
const FlavourRecords kFlavourRecords[] = {
    {"n1", 22256, 1104, 528, 7444, 92, 100, 3280, 3284, 5364, false},
    {"o1", 16636, 1052, 556, 7440, 88, 96, 3276, 3280, 5360, true},
    {"n2", 22256, 1104, 528, 7444, 92, 100, 3280, 3284, 5364, false},
    {"o2", 16636, 1052, 556, 7440, 88, 96, 3276, 3280, 5360, true},
};

// For each 32-bit flavour, the host is reset and only zeroed records of that flavour's sizes are
// mapped. A read placed by another flavour's layout then lands outside the mapped bytes or shows
// the wrong values.
TEST_F(FcDeviceDbTest, EachFlavourReadsItsOwnEntriesQueuesAndAnswers) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        const FlavourRecords* r = nullptr;
        for (const FlavourRecords& row : kFlavourRecords)
            if (std::string(row.flavour) == p.name)
                r = &row;
        // Every flavour the kit iterates must have a row. Otherwise r stays null and the lambda
        // stops here.
        ASSERT_NE(r, nullptr) << p.name;
        host.reset();
        testkit::fakeHost().memory.map(kOsw, r->oswSize);  // only the flavour's record reads
        // The handle sits at the start of entry 1, so abc shows that the entry stride and base are
        // this flavour's.
        testkit::fakeHost().memory.put32(kOsw + r->entry1, 0xABC);
        // The flag word lies at a different offset per flavour. Flavours without the eighth flag
        // must show all seven flags as 0 despite this write.
        testkit::fakeHost().memory.put32(kOsw + r->entry1 + (r->eighthFlag ? 24 : 36), 0x80);
        std::string want = "Device Handle:        abc\n";
        for (const char* label : {"Login Context:        ", "Target login context: ", "Alias Index:          ",
                                  "Redirection Index:    ", "Login Pend Callbacks  ", "Logged in Callbacks   ",
                                  "Prev Logged In CBs    ", "Keep Logged In CBs    ", "TGT Login Assoc CBs   "})
            want += std::string(label) + "0\n";
        for (const char* flag : {"in_use              ", "permanent_dev       ", "boot_device         ",
                                 "system_drive        ", "visible_to_nt       ", "indis_logged_out    ",
                                 "relogging_in        "})
            want += "Flags." + std::string(flag) + "=    0\n";
        if (r->eighthFlag)
            want += "Flags.Unsol TGT login Recd=    1\n";
        EXPECT_EQ(testkit::runUnder(p, "fcgetoswdeviceentry", "81000000 1"), want) << p.name;
        // The flavour's last index is accepted, and one past it is refused with a message that
        // names this flavour's bound.
        EXPECT_TRUE(testkit::runUnder(p, "fcgetoswdeviceentry", printfText("81000000 0n%u", r->lastIndex))
                        .starts_with("Device Handle:        0\n"))
            << p.name;
        EXPECT_EQ(testkit::runUnder(p, "fcgetoswdeviceentry", printfText("81000000 0n%u", r->lastIndex + 1)),
                  printfText("Enter a value for device index between 0 and %u\n", r->lastIndex))
            << p.name;

        // The DVM database of this flavour: one active DDB at kDdb1, and one answer in each query.
        testkit::fakeHost().memory.map(kDvm, r->dvmSize);
        testkit::fakeHost().memory.put32(kDvm + r->activeFirst, kDdb1);
        testkit::fakeHost().memory.put32(kDvm + r->activeCount, 1);
        testkit::fakeHost().memory.put32(kDvm + 44, 1);
        testkit::fakeHost().memory.put32(kDvm + r->ptCount, 1);
        testkit::fakeHost().memory.put32(kDvm + r->ftEntries, 0xF7);
        testkit::fakeHost().memory.put32(kDvm + r->ptEntries, 0xE7);
        // The DDB is mapped but left zero. Mode 0 and state 0 give the INITIATOR MODE row in
        // DEVICE_NOT_READY with zero names.
        testkit::fakeHost().memory.map(kDdb1, 3960);
        EXPECT_EQ(testkit::runUnder(p, "fcgetgidinfo", "81300000"),
                  "From GID_FT query:\n   Entry: f7\nFrom GID_PT query:\n   Entry: e7\n")
            << p.name;
        EXPECT_EQ(testkit::runUnder(p, "fcddblist", "81300000"),
                  "Free DUAL MODE ddbs\nFree TARGET MODE ddbs\nFree INITIATOR MODE ddbs\nActive DDBs\n"
                  "INITIATOR MODE DHandle 0x81400000, Nport id 0x0,UL login context 0, Port Name 0x0:0, Node Name "
                  "0x0:0 ,STATE:FC_DVM_S_0_DEVICE_NOT_READY\n" +
                      std::string(kDots))
            << p.name;
    });
}

class FcDdbTest : public FcDeviceDbTest {
public:
    // A DDB image with the given link, state, mode and N_Port id. Fixed login context and names
    // let line() predict every row.
    brendl::RecordImage ddb(std::uint32_t next, std::uint32_t state, std::uint32_t mode, std::uint32_t nport) {
        return testkit::ddbImage(next)
            .set(L.deviceState, state)
            .set(L.currentMode, mode)
            .set(L.addressId, nport)
            .set(L.ulLoginContext, 12)
            .set(L.portNameLow, 0x5006)
            .set(L.portNameHigh, 0x2000)
            .set(L.nodeNameLow, 0x7001)
            .set(L.nodeNameHigh, 0x1000);
    }
    // The expected list row. Port and node names print as high:low, so the port name is 2000:5006.
    std::string line(const char* mode, std::uint32_t address, std::uint32_t nport, const char* state) {
        return printfText("%s DHandle 0x%x, Nport id 0x%x,UL login context %d, Port Name 0x%x:%x, Node Name "
                          "0x%x:%x ,STATE:%s\n",
                          mode, address, nport, 12, 0x2000, 0x5006, 0x1000, 0x7001, state);
    }
};

// Mode 1 prints as TARGET MODE, padded to the width of the other mode names. Mode 7 and state 200
// have no names and print as plain numbers. The empty free queues print their headings only.
TEST_F(FcDdbTest, ListShowsTwoActiveDdbsAndEmptyFreeQueues) {
    testkit::dvmGdbImage().set(L.activeDdbs.first, kDdb1).set(L.activeDdbs.count, 2).place(host.memory, kDvm);
    ddb(kDdb2, 3, 1, 0x10100).place(host.memory, kDdb1);
    ddb(0, 200, 7, 0x10200).place(host.memory, kDdb2);
    EXPECT_EQ(testkit::run("fcddblist", "81300000"),
              "Free DUAL MODE ddbs\n"
              "Free TARGET MODE ddbs\n"
              "Free INITIATOR MODE ddbs\n"
              "Active DDBs\n" +
                  line("TARGET MODE   ", kDdb1, 0x10100, "FC_DVM_S_3_DEVICE_READY") +
                  line("7", kDdb2, 0x10200, "200") + kDots);
}

// A count beyond the chain reads its zero link like any other address: that read fails and ends
// the list, and the next heading follows.
TEST_F(FcDdbTest, ListEndsAQueueAtAFailedReadAZeroLinkOrItsCount) {
    // Dual: count 5 over a one-DDB chain, so the zero link is read next and fails. Target: the
    // first read fails. Initiator: count 1 stops after kDdb2 though its link leads on to kDdb1.
    // Active: first link 0 with count 3 fails at once.
    testkit::dvmGdbImage()
        .set(L.freeDualDdbs.first, kDdb1)
        .set(L.freeDualDdbs.count, 5)  // the chain holds one
        .set(L.freeTargetDdbs.first, kDdb3)
        .set(L.freeTargetDdbs.count, 1)
        .set(L.freeInitiatorDdbs.first, kDdb2)
        .set(L.freeInitiatorDdbs.count, 1)  // the chain holds two
        .set(L.activeDdbs.first, 0)
        .set(L.activeDdbs.count, 3)
        .place(host.memory, kDvm);
    ddb(0, 61, 0, 1).place(host.memory, kDdb1);
    ddb(kDdb1, 0, 2, 2).place(host.memory, kDdb2);
    host.memory.failReads(kDdb3, 1);
    EXPECT_EQ(testkit::run("fcddblist", "81300000"),
              "Free DUAL MODE ddbs\n" + line("INITIATOR MODE", kDdb1, 1, "FC_DVM_S_61_INITIATOR_REQ_PEND_GID_PT_RES") +
                  "Read FC_DDB @ 0x00000000 failed.\n"
                  "Free TARGET MODE ddbs\n"
                  "Read FC_DDB @ 0x81420000 failed.\n"
                  "Free INITIATOR MODE ddbs\n" +
                  line("DUAL MODE     ", kDdb2, 2, "FC_DVM_S_0_DEVICE_NOT_READY") + "Active DDBs\n" +
                  "Read FC_DDB @ 0x00000000 failed.\n" + kDots);
}

// A queue whose count is the most a count can be and whose DDB links to itself stops there, once;
// the later queues are listed whole. A spent walk budget ends the command after its line.
TEST_F(FcDdbTest, ListOfALoopingQueueStopsWhereItComesBack) {
    // The dual queue's only DDB links to itself, with the count at its maximum, so only the
    // visited-address check can end that walk.
    testkit::dvmGdbImage()
        .set(L.freeDualDdbs.first, kDdb1)
        .set(L.freeDualDdbs.count, 0xFFFFFFFF)
        .set(L.activeDdbs.first, kDdb2)
        .set(L.activeDdbs.count, 1)
        .place(host.memory, kDvm);
    ddb(kDdb1, 3, 0, 1).place(host.memory, kDdb1);
    ddb(0, 3, 1, 2).place(host.memory, kDdb2);
    std::string row = line("INITIATOR MODE", kDdb1, 1, "FC_DVM_S_3_DEVICE_READY");
    EXPECT_EQ(testkit::run("fcddblist", "81300000"),
              "Free DUAL MODE ddbs\n" + row +
                  "List walk stopped: 0x81400000 was already visited.\n"
                  "Free TARGET MODE ddbs\n"
                  "Free INITIATOR MODE ddbs\n"
                  "Active DDBs\n" +
                  line("TARGET MODE   ", kDdb2, 2, "FC_DVM_S_3_DEVICE_READY") + kDots);

    // A budget of one element stops the whole command after the first row: no further headings and
    // no dots.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("fcddblist", "81300000"),
              "Free DUAL MODE ddbs\n" + row + "List walk stopped after 1 elements.\n");
}

// After the break, each queue prints its heading but walks no DDBs. The dots still close the
// output.
TEST_F(FcDdbTest, ListAfterABreakPrintsTheRemainingHeadingsOnly) {
    testkit::dvmGdbImage()
        .set(L.freeDualDdbs.first, kDdb1)
        .set(L.freeDualDdbs.count, 1)
        .set(L.activeDdbs.first, kDdb1)
        .set(L.activeDdbs.count, 1)
        .place(host.memory, kDvm);
    ddb(0, 3, 0, 1).place(host.memory, kDdb1);
    host.breakAfterPolls(7);  // after the seven pieces of the database read
    EXPECT_EQ(testkit::run("fcddblist", "81300000"),
              "Free DUAL MODE ddbs\nFree TARGET MODE ddbs\nFree INITIATOR MODE ddbs\nActive DDBs\n" +
                  std::string(kDots));
}

TEST_F(FcDdbTest, ShowPrintsFieldsFlagsAndFrames) {
    // Three bits are set in the flags, one per printed flag name. Desired mode 1 and current mode
    // 2 print as TARGET and DUAL.
    brendl::RecordImage image = ddb(0, 3, 2, 0x10300)
                                    .set(L.ddbFlags, 0x80000081)
                                    .set(L.exchangeContext, 0xE1)
                                    .set(L.secError, 0x5E)
                                    .set(L.desiredMode, 1)
                                    .set(L.targetQueueDepth, 0x20)
                                    .set(L.initQueueDepth, 0x40);
    // Frame bytes 0..115 in order, so every printed byte shows its own position.
    std::vector<std::uint8_t> frame(116);
    for (std::uint32_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i);
    // PLOGI and FLOGI get bytes from 0, while PRLI starts at byte 16. This tells the printed
    // frames apart.
    image.bytes(L.lastPlogi.offset, frame.data(), L.lastPlogi.size);
    image.bytes(L.lastFlogi.offset, frame.data(), L.lastFlogi.size);
    image.bytes(L.lastPrli.offset, frame.data() + 16, L.lastPrli.size);
    image.place(host.memory, kDdb1);
    std::string plogi;
    // PLOGI prints 116 bytes as 29 groups of four, in stored byte order. Example: group 4 is
    // 10111213.
    for (std::uint32_t g = 0; g < 29; ++g)
        plogi += printfText("%02x%02x%02x%02x,", 4 * g, 4 * g + 1, 4 * g + 2, 4 * g + 3);
    plogi += "\n";
    // Frames print as PLOGI, PRLI, FLOGI. PRLI shows 20 bytes, 0x10 to 0x23.
    EXPECT_EQ(testkit::run("fcddbshow", "81400000"),
              "DDB ADDRESS 81400000\n"
              "ADDRESS_ID :10300\n"
              "FLAGS\t\t:80000081\n"
              "---FC_DVM_DEVICE_FLAGS_PERS_PORT_NAME\n"
              "---FC_DVM_DEVICE_FLAGS_AUTO_SCAN_DDB\n"
              "---FC_DVM_DEVICE_FLAGS_PRIVATE_LOOP_DEVICE\n"
              "STATE      :FC_DVM_S_3_DEVICE_READY\n"
              "CURRENT EXCHANGE CONTEXT : e1\n"
              "SEC ERROR  :5e\n"
              "DESIRED DISC MODE  :TARGET MODE   \n"
              "CURRENT_DISC_MODE  :DUAL MODE     \n"
              "TARGET QUEUE DEPTH :20\n"
              "INIT QUEUE DEPTH   :40\n"
              "LAST PLOGI FRAME: \n" +
                  plogi +
                  "LAST PRLI FRAME: \n"
                  "10111213,14151617,18191a1b,1c1d1e1f,20212223,\n"
                  "LAST FLOGI FRAME: \n" +
                  plogi + kDots);
}

TEST_F(FcDdbTest, ShowOfUnnamedValuesAndNoFlags) {
    // Values without names print in decimal: state 200, current mode 3, and desired mode
    // 0xFFFFFFFF as 4294967295.
    ddb(0, 200, 3, 1).set(L.desiredMode, 0xFFFFFFFF).place(host.memory, kDdb1);
    std::string out = testkit::run("fcddbshow", "81400000");
    // A zero flag word prints no flag lines, so STATE follows FLAGS directly.
    EXPECT_NE(out.find("FLAGS\t\t:0\nSTATE      :200\n"), std::string::npos) << out;
    EXPECT_NE(out.find("DESIRED DISC MODE  :4294967295\nCURRENT_DISC_MODE  :3\n"), std::string::npos) << out;
    // Nothing is placed at kDdb2, so its failed read is the whole output.
    EXPECT_EQ(testkit::run("fcddbshow", "81410000"), "Read FC_DDB @ 0x81410000 failed.\n");
}

class FcDdbLogTest : public FcDdbTest {
public:
    brendl::RecordImage image = testkit::ddbImage(0);
    // Writes (state, event) byte pairs into the state log from the given byte position on.
    void entries(std::uint32_t position, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> list) {
        for (auto [state, event] : list) {
            image.set(u8(L.stateLog.offset + position), state).set(u8(L.stateLog.offset + position + 1), event);
            position += 2;
        }
    }
    // Stores the log index, places the image at kDdb1 and runs the log command on it.
    std::string log(std::uint8_t index) {
        image.set(L.stateLogIndex, index).place(host.memory, kDdb1);
        return testkit::run("fcddblog", "81400000");
    }
};

TEST_F(FcDdbLogTest, NeverWrappedLogShowsTheNewerPartWithStateChanges) {
    // Every byte past the written entries is 255. With index 8 the output lists only the four
    // entries before the index. A state line prints only when the state changes. The unnamed event
    // 30 prints as 1e.
    image.bytes(L.stateLog.offset, std::vector<std::uint8_t>(256, 255).data(), 256);
    entries(0, {{3, 4}, {3, 5}, {200, 30}, {200, 25}});
    EXPECT_EQ(log(8), "DDB ADDRESS 81400000\n"
                      "\nSTATE: FC_DVM_S_3_DEVICE_READY\n"
                      "---- FC_DVM_LINK_UP\n"
                      "---- FC_DVM_LINK_DOWN\n"
                      "\nSTATE: 200\n"
                      "---- 1e\n"
                      "---- FC_DVM_LOGOUT_NOTIFICATION_COMPLETE\n" +
                          std::string(kDots));
}

TEST_F(FcDdbLogTest, WrappedLogShowsOlderThenNewerAndStopsAtAZeroEntry) {
    // Index 4: the older part from byte 4 prints first. The zero pair ends it with the restart
    // message, then the newer part from byte 0 follows. The (7,7) pair after the zero entry never
    // shows.
    entries(0, {{5, 1}, {6, 2}});
    entries(4, {{61, 0}, {0, 0}, {7, 7}});
    EXPECT_EQ(log(4), "DDB ADDRESS 81400000\n"
                      "\nSTATE: FC_DVM_S_61_INITIATOR_REQ_PEND_GID_PT_RES\n"
                      "---- FC_DVM_ABORT_COMPLETED_NOTIFICATION\n"
                      "Possible invalid log State 0, Event 0, Restarting at beginning of log\n"
                      "\nSTATE: FC_DVM_S_5_INITIATOR_PLOGI_SENT\n"
                      "---- FC_DVM_PLOGI_RECD\n"
                      "\nSTATE: FC_DVM_S_6_INITIATOR_PRLI_SENT\n"
                      "---- FC_DVM_PRLI_RECD\n" +
                          std::string(kDots));
}

// An odd index leaves a last older entry that would run past the log: it is not shown.
TEST_F(FcDdbLogTest, OddIndexReadsNoEntryPastTheLog) {
    // All 128 pairs hold state 7, event 9.
    for (std::uint32_t p = 0; p < 256; p += 2)
        entries(p, {{7, 9}});
    std::string want = "DDB ADDRESS 81400000\n\nSTATE: FC_DVM_S_7_TARGET_PLOGO_RECD_ABORTING\n";
    for (int i = 0; i < 128; ++i)
        want += "---- FC_DVM_PDISC_TIMER_EXPIRED\n";
    // Index 255: the newer part's pairs start at bytes 0, 2, ..., 254, giving 128 events. The
    // older part would start at byte 255, and its pair would need byte 256. With index 3, the
    // older part reads bytes 3 and 4 as one pair, so the roles swap to state 9, event 7.
    EXPECT_EQ(log(255), want + kDots);
    // Index 3: the older part starts inside an entry and runs to byte 255.
    EXPECT_TRUE(log(3).starts_with(
        "DDB ADDRESS 81400000\n\nSTATE: FC_DVM_S_9_OPN_FAILED_TIMEOUT_PENDING\n---- FC_DVM_KILL_DEVICE\n"));
}

}  // namespace
}  // namespace fc_device_db_test
