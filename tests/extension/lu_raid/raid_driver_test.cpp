// One RAID-group driver as the views see it: a RAID-5 group with its disk map, members and
// partitions; a six-disk striped mirror with its mirrors; a hot and a proactive spare; an IOTS with
// its SIOTS, FRUTS chain and VRTS; and a unit's queued LUN_TS from the five requester classes.
#include "lu_raid/raid_requests.h"
#include "printf_text.h"
#include "raid_fixture.h"

#include <string>

namespace raid_driver_test {
namespace {

using namespace raidtest;
using testkit::RecordImage;
using brendl::u16;
using brendl::u32;
using brendl::u64;

// Builds one RAID-group driver in the fixture's target memory and checks the full text of its
// views. SetUp places the shared IOTS queue, the RGDBs of groups 2 and 3, two mirrors and two
// spares, with the matching adm groups, drives and units and the devices their vids name. It then
// calls placeDatabase. placeRequests adds group 2's IOTS with its SIOTS, FRUTS, vector and VRTS,
// and placeQueuedRequests adds unit 9's five LUN_TS; tests call them only when they need requests.
// Expected output lives in string constants such as kGroup2, kGroup3 and kIotsLines, and the
// failed-read tests splice failure lines into them. Tests that change adm after SetUp call
// placeDatabase again.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint64_t kRg2 = 0x91000000, kRg3 = 0x91001000, kMirror1 = 0x91002000, kMirror2 = 0x91003000,
                        kSpare20 = 0x91004000, kSpare21 = 0x91005000, kIotsQ = 0x91100000;
constexpr std::uint64_t kIots = 0x94000000, kSiots = 0x94001000, kFruts = 0x94002000, kVrts = 0x94003000,
                        kVector = 0x94004000;
constexpr std::uint64_t kLunDb9 = 0x92000000, kLunTs = 0x96000000;

class RaidDriverTest : public RaidTest {
protected:
    // Each vid gets its own 0x100-byte slot, so vid 0x20's device sits at 0x93002000.
    void device(std::uint32_t vid, const char* name, std::uint32_t minor) {
        testkit::placeDevice(host, vid, 0x93000000 + vid * 0x100, name, minor);
    }
    // Every RGDB built here points at the shared queue kIotsQ, so every group prints "busies:0x4".
    // Member vids fill member slots 0, 1, 2 in list order.
    RecordImage rgdb(std::uint32_t minor, std::uint32_t group, std::uint32_t type, std::uint32_t vid,
                     std::initializer_list<std::uint32_t> members) {
        RecordImage r = testkit::rgdbImage();
        r.set(R.rgdb.minor, minor).set(R.rgdb.group, group).set(R.rgdb.unitType, type).set(R.rgdb.vid, vid);
        r.set(R.rgdb.iotsQueue, kIotsQ);
        std::uint32_t i = 0;
        for (std::uint32_t m : members)
            testkit::rgdbMember(r, i++).set(R.rgdb.memberVid, m);
        return r;
    }

    void SetUp() override {
        RaidTest::SetUp();
        // The IOTS that placeRequests makes has startTick 936, 64 below the 1000 given here;
        // kIotsLines shows this as DeltaTicks: 64.
        ticks(1000, 156250);
        RecordImage queue = testkit::iotsQueueImage();
        queue.set(R.iotsQueue.busies, 4);
        queue.place(host.memory, kIotsQ);

        // RAID-5 group 2 on disks 131, 5, 6; unit 9 of the group and unit 10 of another on disk 131.
        RecordImage g2 = rgdb(2, 2, 2, 0x10, {0x20, 0x21, 0x22});
        // Flags 1 is what prints as RG_DRIVER_GROUP_SHUTDOWN in kGroup2.
        g2.set(R.rgdb.openCount, 3).set(R.rgdb.flags, 1);
        // Only member 1 is marked swapped, so only fru[1] shows swapped:[0x1].
        testkit::rgdbMember(g2, 1).set(R.rgdb.memberSwapped, 1);
        g2.set(R.rgdb.active.head, kIots).set(R.rgdb.active.tail, kIots).set(R.rgdb.active.count, 1);
        testkit::placeRgdb(host, 2, kRg2, g2);
        RecordImage group2 = adm.group(2);
        group2.set(L.group.numDisks, 3);
        // Disks go into the disk set in position order; the names row of kGroup2 comes from these
        // numbers.
        std::uint32_t disks2[] = {131, 5, 6};
        for (std::uint32_t k = 0; k < 3; ++k)
            group2.element(L.group.diskSet, k).set(u32(0), disks2[k]);
        // Drive 131 holds units 9 and 10. Only unit 9, whose groupId is 2, prints a Part line
        // under fru[0]; unit 10 belongs to group 7.
        adm.fru(131).element(L.fru.partitions, 0).set(L.partition.lun, 9);
        adm.fru(131).element(L.fru.partitions, 1).set(L.partition.lun, 10);
        adm.unit(9).set(L.unit.groupId, 2);
        // The checkpoint 0x1234 and flag 1 print as "checkpoint: 0x00001234 Flags: 0x0001
        // NEEDS_REBUILD".
        adm.unit(9).element(L.unit.fruInfo, 0).set(L.fruInfo.checkpoint, 0x1234).set(L.fruInfo.flags, 1);
        adm.unit(10).set(L.unit.groupId, 7);
        device(0x10, "rg2", 2);
        device(0x20, "disk131", 0x20da);
        device(0x21, "disk5", 0x205c);
        device(0x22, "disk6", 0x205d);

        // The striped mirror of group 3 on disks 10-15 and its first two mirrors.
        RecordImage g3 = rgdb(3, 3, 1, 0x11, {});
        // Attribute 0x2 is what gives group 3 the striped-mirror header and the walk over its
        // mirrors.
        g3.set(R.rgdb.attributes, 0x2);
        testkit::placeRgdb(host, 3, kRg3, g3);
        RecordImage group3 = adm.group(3);
        group3.set(L.group.numDisks, 6);
        for (std::uint32_t k = 0; k < 6; ++k)
            group3.element(L.group.diskSet, k).set(u32(0), 10 + k);
        RecordImage m1 = rgdb(490, 3, 4, 0x12, {0x30, 0x31});
        testkit::rgdbMember(m1, 0).set(R.rgdb.readIos, 5).set(R.rgdb.writeIos, 6).set(R.rgdb.memberIndex, 2);
        for (std::uint32_t k = 0; k < 5; ++k)
            testkit::rgdbMember(m1, 0).element(R.rgdb.memberLbas, k).set(u64(0), 0x100000000ull + k + 1);
        testkit::placeRgdb(host, 490, kMirror1, m1);
        RecordImage m2 = rgdb(977, 3, 4, 0x13, {0x32, 0x33});
        // Position 1 prints as "position: 0x1"; mirror 490 keeps 0 and prints "position: 0".
        m2.set(R.rgdb.position, 1);
        testkit::placeRgdb(host, 977, kMirror2, m2);
        device(0x11, "rg3", 3);
        device(0x12, "mirror1", 0x1ea);
        device(0x13, "mirror2", 0x3d1);
        device(0x30, "disk10", 0x2061);
        device(0x31, "disk13", 0x2064);
        device(0x32, "disk11", 0x2062);
        device(0x33, "disk14", 0x2065);

        // Disk 20, a hot spare swapped in for disk 30; disk 21, a proactive spare swapped in for 31.
        RecordImage s20 = rgdb(8299, 20, 5, 0x14, {0x40, 0x41});
        s20.set(R.rgdb.degradedMask, 1).set(R.rgdb.health, 7);
        // Checkpoint 0 is 0x100000022 but prints as 0x00000022, again only the low 32 bits.
        s20.set(R.rgdb.checkpoint0, 0x100000022ull).set(R.rgdb.checkpoint1, 0x33);
        testkit::placeRgdb(host, 8299, kSpare20, s20);
        // Drive 20's hotFru of 30 is the source of the line "Fru 20 (0x14) has swapped with fru 30
        // (0x1e)".
        adm.fru(20).set(L.fru.hotFru, 30);
        // Drive 30's first partition names unit 11 and fruInfo index 1; unit 11's fruInfo[1]
        // checkpoint 0xABCD prints as the HS Equalize checkpoint under the spare's fru[0].
        adm.fru(30).element(L.fru.partitions, 0).set(L.partition.lun, 11).set(L.partition.lunFruInfoIndex, 1);
        adm.unit(11).set(L.unit.unitType, 0x20000).set(L.unit.groupId, 99);
        adm.unit(11).element(L.unit.fruInfo, 1).set(L.fruInfo.checkpoint, 0xABCD);
        device(0x14, "hs20", 0x206b);
        device(0x40, "member0", 0x2057);
        device(0x41, "member1", 0x2057);
        RecordImage s21 = rgdb(8300, 21, 5, 0x15, {});
        // Attribute 0x20 marks a proactive spare; with degraded mask 2 it prints as SWAPPED IN.
        s21.set(R.rgdb.attributes, 0x20).set(R.rgdb.degradedMask, 2);
        testkit::placeRgdb(host, 8300, kSpare21, s21);
        adm.fru(21).set(L.fru.hotFru, 31);
        device(0x15, "ps21", 0x206c);
        // Writes all the adm edits above into target memory; the RGDBs were placed directly.
        placeDatabase();
    }

    // The IOTS of group 2 with one SIOTS, whose read chain holds one FRUTS, and a VRTS.
    void placeRequests() {
        // Each state address gets a symbol so that the state fields and the SIOTS history print as
        // names.
        host.symbolAt(0x80100000, "VERIDADOR!iots_wait");
        host.symbolAt(0x80100100, "VERIDADOR!siots_read");
        host.symbolAt(0x80100200, "VERIDADOR!fruts_done");
        host.symbolAt(0x80200000, "VERIDADOR!st_a");
        host.symbolAt(0x80200100, "VERIDADOR!st_b");
        RecordImage iots = testkit::iotsImage();
        iots.set(R.common.state, 0x80100000).set(R.iots.unit, 9).set(R.iots.group, 2).set(R.iots.flags, 0x10);
        // The SIOTS queue holds head at offset 0, tail at 4 and count at 8; one SIOTS is both head
        // and tail.
        iots.set(u32(R.iots.siotsQueue), kSiots).set(u32(R.iots.siotsQueue + 4), kSiots);
        iots.set(u32(R.iots.siotsQueue + 8), 1);
        // currentLba has bit 32 set, yet kIotsLines shows "cur lba:0x800", the low 32 bits only.
        iots.set(R.iots.currentLba, 0x100000800ull).set(R.iots.outstanding, 1).set(R.iots.remaining, 0x80);
        iots.set(R.iots.transferred, 0x40).set(R.iots.startTick, 936);
        // IORB flags 0x80000011 print as three names: IORB_HOST_XFER, IORB_USE_BM and
        // RAID_BACKFILL.
        testkit::iorbOf(iots, false)
            .set(R.iorb.opcode, 2)
            .set(R.iorb.flags, 0x80000011)
            .set(R.iorb.lba, 0x800)
            .set(R.iorb.blocks, 0x80)
            .set(R.iorb.senderVid, 0x50)
            .set(R.iorb.requestId, 0x77)
            .set(R.iorb.buffer, 0x95000000);
        iots.place(host.memory, kIots);
        device(0x50, "cache0", 7);

        RecordImage siots = testkit::siotsImage();
        // The parent pointer is how raid_siots, given this SIOTS, reaches and prints the IOTS.
        siots.set(R.common.flags, 0x40000010).set(R.common.state, 0x80100100).set(R.common.parent, kIots);
        siots.set(R.siots.startLba, 0x800).set(R.siots.blocks, 0x10).set(R.siots.flags, 4).set(R.siots.waitCount, 1);
        siots.set(R.siots.algorithm, 2).set(R.siots.parityStart, 0x900).set(R.siots.parityCount, 0x10);
        siots.set(R.siots.parityPosition, 4).set(R.siots.dataPosition, 1).set(R.siots.dataPosition1, 2);
        siots.set(R.siots.diskCount, 3).set(R.siots.dataOps, 5).set(R.siots.bufferId, 0x66);
        siots.set(R.siots.fedStatus, 1).set(R.siots.fedCode, 2).set(R.siots.fedFlags, 3).set(R.siots.cxStatus, 4);
        siots.set(R.siots.requestStatus, 5).set(R.siots.continueMask, 1).set(R.siots.needsContinueMask, 2);
        // With history index 2 and slots 0 and 1 filled, the history prints slot 1 first:
        // "[0]-VERIDADOR!st_b [1]-VERIDADOR!st_a".
        siots.set(R.siots.historyIndex, 2);
        siots.element(R.siots.history, 0).set(u32(0), 0x80200000);
        siots.element(R.siots.history, 1).set(u32(0), 0x80200100);
        // The read chain puts the "read fruts chain" section under the SIOTS, followed by the VRTS
        // lines.
        siots.set(R.siots.readChain, kFruts).set(R.siots.vrts, kVrts);
        siots.place(host.memory, kSiots);

        RecordImage fruts = testkit::frutsImage();
        fruts.set(R.common.state, 0x80100200).set(R.fruts.position, 1).set(R.fruts.flags, 2).set(R.fruts.opcode, 1);
        // The FRUTS's vectorId is the BM vector at kVector, whose memory pointer prints on the
        // FRUTS's second line.
        fruts.set(R.fruts.lba, 0xa00).set(R.fruts.blocks, 8).set(R.fruts.vectorId, kVector);
        fruts.set(R.fruts.transferCount, 0x1000);
        fruts.place(host.memory, kFruts);
        RecordImage vector = testkit::bmVectorImage();
        vector.set(R.bm.vectorMemory, 0x94005000);
        vector.place(host.memory, kVector);

        RecordImage vrts = testkit::vrtsImage();
        // low[0] = 1 and low[3] = 2 appear in kVrtsLines as u_crc_bitmap 0x1 and c_coh_bitmap 0x2;
        // wide appears as c_poc_coh_bitmap.
        vrts.element(R.vrts.low, 0).set(u16(0), 1);
        vrts.element(R.vrts.low, 3).set(u16(0), 2);
        vrts.set(R.vrts.wide, 0x10000).set(R.vrts.retriedCrc, 3);
        vrts.place(host.memory, kVrts);
    }

    // Unit 9's active queue: five LUN_TS, one from each requester class.
    void placeQueuedRequests() {
        // Sender names decide each request's requester class, one per column, so the accounting
        // row is all ones. pipe.rebuild_proc, the third, is the one counted under Rebuild, as the
        // unreadable-request test shows.
        const char* senders[] = {"cache0", "pipe.sfe", "pipe.rebuild_proc", "pipe.verify_proc", "pipe.sfe2"};
        for (std::uint32_t k = 0; k < 5; ++k) {
            RecordImage lunts = testkit::lunTsImage();
            // Requests sit 0x100 apart and each points to the next; the fifth ends the queue with
            // 0.
            lunts.set(R.lunTs.unit, 9).set(R.common.next, k < 4 ? kLunTs + 0x100 * (k + 1) : 0);
            // Buffer ids 0x30 + k tell the requests apart in the expected text, e.g. buf_id 0x31
            // and 0x33.
            lunts.set(R.lunTs.flags, 0x1).set(R.lunTs.bufferId, 0x30 + k);
            testkit::iorbOf(lunts, true).set(R.iorb.senderVid, 0x50 + k).set(R.iorb.opcode, 2);
            lunts.place(host.memory, kLunTs + 0x100 * k);
            device(0x50 + k, senders[k], k);
        }
        RecordImage ldb = testkit::lunDbImage();
        ldb.set(R.lunDb.unit, 9).set(R.lunDb.group, 2).set(R.lunDb.active.head, kLunTs).set(R.lunDb.active.count, 5);
        testkit::placeLunDb(host, 9, kLunDb9, ldb);
    }
};

// Group 2 as raid_rgdb prints it from SetUp's records alone: header, disk map, members with the
// partition line, queues and the iots_q line.
const std::string kGroup2 =
    "RAID GROUP DB 0x91000000\n"
    "  minor: 0x2 type: 0x2 - RG_RAID5 group: 0x2 (2)\n"
    "   vid: 0x10 name: rg2 minor: 0x2\n"
    "  open cnt: 0x3 degraded mask: 0x0 needs_continue_bitmask: 0x0 flags: 0x00000001 fl:(RG_DRIVER_GROUP_SHUTDOWN)\n"
    "  attribute flags: 0x00000000 \n"
    "Not a hot spare with minor 0x2!\n"
    "  total disks:      3\n"
    "  position:       0 |      1 |      2 |\n"
    "            --------|--------|--------|\n"
    "  disks:        131 |      5 |      6 |\n"
    "  names:     1_0_11 |  0_0_5 |  0_0_6 |\n"
    "\n"
    "   fru[0] disk:[131] vid:[0x20] swapped:[0x0]\n"
    "   vid: 0x20 name: disk131 minor: 0x20da\n"
    "     Part: 0 Lun:   9(0x 9) checkpoint: 0x00001234 Flags: 0x0001 NEEDS_REBUILD \n"
    "   fru[1] disk:[5] vid:[0x21] swapped:[0x1]\n"
    "   vid: 0x21 name: disk5 minor: 0x205c\n"
    "   fru[2] disk:[6] vid:[0x22] swapped:[0x0]\n"
    "   vid: 0x22 name: disk6 minor: 0x205d\n"
    "  Active q: head:0x94000000 tail:0x94000000 count:0x1\n"
    "  Wait q: head:0x0 tail:0x0 count:0x0\n"
    "iots_q 0x91100000 busies:0x4\n"
    "\n";

// The flags tail shared by every group whose flags are 0; it has no flag names.
const std::string kNoFlags = " flags: 0x00000000 \n";

// Group 3 followed by its two mirrors, each printed in full with member counters and LBAs and
// ending with a blank line.
const std::string kGroup3 =
    "RAID GROUP DB 0x91001000\n"
    "  minor: 0x3 type: 0x1 - RG_RAID0 striped mirror group 0x3 (3)\n"
    "   vid: 0x11 name: rg3 minor: 0x3\n"
    "  open cnt: 0x0 degraded mask: 0x0 needs_continue_bitmask: 0x0" + kNoFlags +
    "  attribute flags: 0x00000002 \n"
    "Not a hot spare with minor 0x3!\n"
    "  total disks:      6\n"
    "  position:       0 |      1 |      2 |      3 |      4 |      5 |\n"
    "            -----p--|-----s--|-----p--|-----s--|-----p--|-----s--|\n"
    "  disks:         10 |     13 |     11 |     14 |     12 |     15 |\n"
    "  names:     0_0_10 | 0_0_13 | 0_0_11 | 0_0_14 | 0_0_12 |  0_1_0 |\n"
    "\n"
    "  Active q: head:0x0 tail:0x0 count:0x0\n"
    "  Wait q: head:0x0 tail:0x0 count:0x0\n"
    "iots_q 0x91100000 busies:0x4\n"
    // the mirrors
    "RAID GROUP DB 0x91002000\n"
    "  minor: 0x1ea type: 0x4 - RG_MIRROR group: 0x3 position: 0\n"
    "   vid: 0x12 name: mirror1 minor: 0x1ea\n"
    "  open cnt: 0x0 degraded mask: 0x0 needs_continue_bitmask: 0x0" + kNoFlags +
    "  attribute flags: 0x00000000 \n"
    "Not a hot spare with minor 0x1ea!\n"
    "\n"
    "   fru[0] disk:[10] vid:[0x30] swapped:[0x0]\n"
    "   vid: 0x30 name: disk10 minor: 0x2061\n"
    "    mirror db: rd_io:0x5 wr_io:0x6 index:0x2\n"
    "    lbas:0x1 0x2 0x3 0x4 0x5 \n"
    "   fru[1] disk:[13] vid:[0x31] swapped:[0x0]\n"
    "   vid: 0x31 name: disk13 minor: 0x2064\n"
    "    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"
    "    lbas:0x0 0x0 0x0 0x0 0x0 \n"
    "  Active q: head:0x0 tail:0x0 count:0x0\n"
    "  Wait q: head:0x0 tail:0x0 count:0x0\n"
    "iots_q 0x91100000 busies:0x4\n"
    "\n"
    "RAID GROUP DB 0x91003000\n"
    "  minor: 0x3d1 type: 0x4 - RG_MIRROR group: 0x3 position: 0x1\n"
    "   vid: 0x13 name: mirror2 minor: 0x3d1\n"
    "  open cnt: 0x0 degraded mask: 0x0 needs_continue_bitmask: 0x0" + kNoFlags +
    "  attribute flags: 0x00000000 \n"
    "Not a hot spare with minor 0x3d1!\n"
    "\n"
    "   fru[0] disk:[11] vid:[0x32] swapped:[0x0]\n"
    "   vid: 0x32 name: disk11 minor: 0x2062\n"
    "    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"
    "    lbas:0x0 0x0 0x0 0x0 0x0 \n"
    "   fru[1] disk:[14] vid:[0x33] swapped:[0x0]\n"
    "   vid: 0x33 name: disk14 minor: 0x2065\n"
    "    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"
    "    lbas:0x0 0x0 0x0 0x0 0x0 \n"
    "  Active q: head:0x0 tail:0x0 count:0x0\n"
    "  Wait q: head:0x0 tail:0x0 count:0x0\n"
    "iots_q 0x91100000 busies:0x4\n"
    "\n"
    "\n";

TEST_F(RaidDriverTest, GroupWithDiskMapMembersAndPartitions) {
    EXPECT_EQ(run("raid_rgdb", "2"), kGroup2);
    // A minor without an instance prints nothing.
    EXPECT_EQ(run("raid_rgdb", "4"), "");
}

TEST_F(RaidDriverTest, StripedMirrorWithItsMirrors) {
    // The mirrors print only as part of group 3's output.
    EXPECT_EQ(run("raid_rgdb", "3"), kGroup3);
}

// Without an argument the command shows minors 0 to 0x1e6. Mirrors 490 (0x1ea) and 977 and the
// spare minors lie above that range, so each mirror appears only inside group 3.
TEST_F(RaidDriverTest, AllTopLevelGroupsInMinorOrder) {
    EXPECT_EQ(run("raid_rgdb"), "showing minors 0x0 to 0x1e6\n" + kGroup2 + kGroup3);
}

TEST_F(RaidDriverTest, HotAndProactiveSpares) {
    // raid_disk_rgdb takes a drive number in hex, so 0x14 selects drive 20 and 0x15 drive 21.
    std::string spareDetails = "  The following checkpoints are only used when the hot spare is not swapped.\n";
    EXPECT_EQ(run("raid_disk_rgdb", "0x14"),
              "Args: 14\n"
              "RAID GROUP DB 0x91004000\n"
              "  minor: 0x206b type: 0x5 - RG_DISK disk: 0x14\n"
              "   vid: 0x14 name: hs20 minor: 0x206b\n"
              "  open cnt: 0x0 degraded mask: 0x1 needs_continue_bitmask: 0x0" + kNoFlags +
              "  attribute flags: 0x00000000  Hot Spare is: [SWAPPED IN]\n" + spareDetails +
              "  DEGRADED chk 0: 0x00000022\n"
              "  DEGRADED chk 1: 0x00000033\n"
              "  Health: 7\n"
              "  Minor: 0x206b\n"
              "  Degraded bitmask: 0x1\n"
              "  Attribute flag: 0x0\n"
              "  Fru 20 (0x14) has swapped with fru 30 (0x1e)\n"
              "\n"
              "   fru[0] disk:[0] vid:[0x40] swapped:[0x0]\n"
              "   vid: 0x40 name: member0 minor: 0x2057\n"
              " HS Equalize checkpoint: 0x0000ABCD\n"
              "   fru[1] disk:[0] vid:[0x41] swapped:[0x0]\n"
              "   vid: 0x41 name: member1 minor: 0x2057\n"
              "  Active q: head:0x0 tail:0x0 count:0x0\n"
              "  Wait q: head:0x0 tail:0x0 count:0x0\n"
              "iots_q 0x91100000 busies:0x4\n"
              "\n");
    EXPECT_EQ(run("raid_disk_rgdb", "0x15"),
              "Args: 15\n"
              "RAID GROUP DB 0x91005000\n"
              "  minor: 0x206c type: 0x5 - RG_DISK disk: 0x15\n"
              "   vid: 0x15 name: ps21 minor: 0x206c\n"
              "  open cnt: 0x0 degraded mask: 0x2 needs_continue_bitmask: 0x0" + kNoFlags +
              "  attribute flags: 0x00000020  Proactive Spare is: [SWAPPED IN]\n" + spareDetails +
              "  DEGRADED chk 0: 0x00000000\n"
              "  DEGRADED chk 1: 0x00000000\n"
              "  Health: 0\n"
              "  Minor: 0x206c\n"
              "  Degraded bitmask: 0x2\n"
              "  Attribute flag: 0x20\n"
              "  Fru 21 (0x15) has swapped with fru 31 (0x1f)\n"
              "\n"
              "  Active q: head:0x0 tail:0x0 count:0x0\n"
              "  Wait q: head:0x0 tail:0x0 count:0x0\n"
              "iots_q 0x91100000 busies:0x4\n"
              "\n");
}

// The spare details end with the swap line for degraded mask 1 whatever the spare's kind, and for
// mask 2 on a proactive spare (a disk minor with attribute 0x20), in every flavour with its own
// disk type. Each case follows the sound hot spare of disk 20, swapped with disk 30.
TEST(SpareSwapLine, AtMaskOneForEitherSpareAndAtMaskTwoForAProactiveOne) {
    const struct {
        std::uint32_t attributes, mask;
        const char* state;
        bool swapLine;
    } cases[] = {
        {0, 1, " Hot Spare is: [SWAPPED IN]\n", true},
        {0, 2, " Hot Spare is: [NOT SWAPPED]\n", false},
        {0, 3, " Hot Spare is: [SWAPPED IN and DEAD]\n", false},
        {0x20, 1, " Proactive Spare is: [NOT SWAPPED]\n", true},
        {0x20, 2, " Proactive Spare is: [SWAPPED IN]\n", true},
        {0x20, 3, " Proactive Spare is: [BOTH PC and PS are DEAD]\n", false},
        {0x20, 0, " Proactive Spare is: [UNKNOWN STATE]\n", false},
    };
    // Runs every case once per 32-bit target flavour, each time on a fresh fixture object.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        // Flavoured is a RaidTest built by hand inside the lambda; TestBody is empty because only
        // the fixture's setup and helpers are used.
        struct Flavoured : RaidTest {
            void TestBody() override {}
            void build(const brendl::Profile& p) {
                // SetUp is called directly because this object is not run by the test framework;
                // the profile is then chosen and the driver placed for it before placeDatabase.
                SetUp();
                brendl::useProfile(&p);  // a load starts from the library's own
                testkit::placeRaidDriver(host);
                adm.fru(20).set(L.fru.hotFru, 30);
                adm.fru(21).set(L.fru.hotFru, 31);
                placeDatabase();
            }
            // Disk d's RGDB at its disk minor.
            std::string spare(std::uint32_t d, std::uint32_t attributes, std::uint32_t mask) {
                // Each spare's RGDB sits at the disk minor base plus the drive number, with its
                // record at 0x91000000 + 0x1000 * d.
                const std::uint32_t minor = R.spaces.diskMinorBase + d;
                RecordImage r = testkit::rgdbImage();
                r.set(R.rgdb.minor, minor).set(R.rgdb.group, d).set(R.rgdb.unitType, R.rgdb.diskType);
                r.set(R.rgdb.attributes, attributes).set(R.rgdb.degradedMask, mask);
                testkit::placeRgdb(host, minor, 0x91000000 + 0x1000 * d, r);
                return run("raid_rgdb", std::to_string(minor).c_str());
            }
        } f;
        f.build(p);
        const std::string swap21 = "  Fru 21 (0x15) has swapped with fru 31 (0x1f)\n";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.state);
            // Each iteration first prints the sound hot spare of drive 20 and requires its swap
            // line, so a failing case cannot be blamed on the setup.
            const std::string sound = f.spare(20, 0, 1);
            ASSERT_NE(sound.find("  Fru 20 (0x14) has swapped with fru 30 (0x1e)\n"), std::string::npos) << sound;
            const std::string shown = f.spare(21, c.attributes, c.mask);
            EXPECT_NE(shown.find(testkit::printfText("  attribute flags: 0x%08x ", c.attributes) + c.state +
                                 "  The following checkpoints are only used when the hot spare is not swapped.\n"),
                      std::string::npos)
                << shown;
            const std::string details = testkit::printfText("  Degraded bitmask: 0x%x\n", c.mask) +
                                        testkit::printfText("  Attribute flag: 0x%x\n", c.attributes);
            // When swapLine is set, the swap line must follow the Attribute flag line directly.
            EXPECT_NE(shown.find(details + (c.swapLine ? swap21 : "")), std::string::npos) << shown;
            // The swap line for drive 21 must appear exactly when the case expects it.
            EXPECT_EQ(shown.find(swap21) != std::string::npos, c.swapLine) << shown;
        }
    });
}

// The spare listing scans minors 0x2057 to 0x2236. Drive 20's spare is listed; drive 21's spare
// and drive 5's RGDB are not.
TEST_F(RaidDriverTest, SparesNotInAnyGroupBySelector) {
    // Disk 20 has a unit on its first partition and is in no group; disk 21 has none; disk 5 is a
    // member of group 2.
    adm.fru(20).element(L.fru.partitions, 0).set(L.partition.lun, 12);
    adm.fru(5).element(L.fru.partitions, 0).set(L.partition.lun, 13);
    placeDatabase();
    RecordImage s5 = rgdb(8284, 5, 5, 0x16, {});
    s5.set(R.rgdb.degradedMask, 2).set(R.rgdb.spareLink, 0);
    testkit::placeRgdb(host, 8284, 0x91006000, s5);
    const std::string header = "showing minors 0x2057 to 0x2236\n";
    std::string all = run("raid_spares");
    EXPECT_EQ(all.rfind(header, 0), 0u);
    EXPECT_NE(all.find("RAID GROUP DB 0x91004000\n"), std::string::npos);
    EXPECT_EQ(all.find("RAID GROUP DB 0x91005000\n"), std::string::npos);
    EXPECT_EQ(all.find("RAID GROUP DB 0x91006000\n"), std::string::npos);
    // Swapped-in spares need a spare link; disk 20 has none.
    EXPECT_EQ(run("raid_spares", "-s"), header);
    EXPECT_EQ(run("raid_spares", "-x"), "INVALID ARGUMENTS -x\n");
    EXPECT_EQ(run("raid_spares", "-s2"), "INVALID ARGUMENTS -s2\n");
}

// The IOTS of placeRequests with its SIOTS, FRUTS chain and VRTS, as the queue walk prints it.
const std::string kIotsLines =
    " IOTS: 0x94000000 unit:0x9 group:0x2 state: VERIDADOR!iots_wait fl:0x10 err:0x0\n"
    "       outst:0x1 siots cnt:0x1 cur lba:0x800 rem:0x80 xferred:0x40 siots:0x94000110 \n"
    "       IORB: op:0x2 fl:0x80000011  IORB_HOST_XFER  IORB_USE_BM  RAID_BACKFILL \n"
    "             lba:0x800 blks:0x80 buffer:0x95000000\n"
    "             req_id:0x77 sender vid: 0x50 name: cache0 minor: 0x7\n"
    "       TIMING:  DeltaSeconds: 1 DeltaTicks: 64\n";
const std::string kSiotsLines =
    "  SIOTS: 0x94001000 state:VERIDADOR!siots_read  lba:0x800 blks:0x10 fl:0x4 wt:0x1 alg:0x2 err:0x0\n"
    "         pa_st:0x900 pa_ct:0x10 ppos:0x4 spos:0x0 dpos:0x1 dpos1:0x2 dsks:0x3 dops:0x5 buf_id:0x66"
    " retried:YES\n"
    "         fedts: status:0x1 fed_code:0x2 flags:0x3 cxts: status:0x4 req_status:0x5\n"
    "         continue_bitmask: 0x1  needs_continue_bitmask:0x2         TIMING: \n"
    "         [0]-VERIDADOR!st_b [1]-VERIDADOR!st_a \n";
const std::string kFrutsLines =
    "    FRUTS: 0x94002000 state:VERIDADOR!fruts_done  pos:0x1 lba:0xa00 blks:0x8 op:0x1 xfer_count:0x1000"
    " dh_code:0x0\n"
    "           fl:0x2 st:0x0 retried: NO sgid: 0x94004000 type:0x0 memory:0x94005000\n";
const std::string kVrtsLines =
    "    VRTS: 0x94003000  retried_crc_bitmask : 0x3 u_crc_bitmap: 0x1  c_coh_bitmap: 0x2 "
    " c_poc_coh_bitmap: 0x10000\n"
    "\n                     corrupt_data_bitmap: 0x3 \n";
// The one-line group header that raid_ios prints before the queues.
const std::string kGroup2Queue = "RAID GROUP DB 0x91000000 minor: 0x2 type: 0x2 - RG_RAID5\n";

TEST_F(RaidDriverTest, IotsWithItsSiotsFrutsChainAndVrts) {
    placeRequests();
    EXPECT_EQ(run("raid_ios", "2"), kGroup2Queue + "Active q: head:0x94000000 tail:0x94000000 count:0x1\n" +
                                        kIotsLines + kSiotsLines + "    read fruts chain\n" + kFrutsLines +
                                        kVrtsLines + "\n");
    // The same IOTS through !raid_siots from its SIOTS.
    std::string siots = run("raid_siots", "0x94001000");
    // raid_siots given a SIOTS follows its parent and prints the IOTS, announced by "IOTS is".
    EXPECT_EQ(siots.rfind("0xa 0x1\nInput SIOTS is 0x94001000\nIOTS is 0x94000000\n IOTS: 0x94000000 ", 0), 0u);
    // -t prints the SIOTS alone.
    std::string alone = run("raid_siots", "-t 0x94001000");
    // With -t only the SIOTS prints, so the IOTS address must not appear anywhere.
    EXPECT_EQ(alone.rfind("0xd 0x0\n  SIOTS: 0x94001000 ", 0), 0u);
    EXPECT_EQ(alone.find("IOTS: 0x94000000"), std::string::npos);
}

// After a sound IOTS, one whose record cannot be read ends the active queue's walk; the wait
// queue and the closing line follow.
TEST_F(RaidDriverTest, AnIotsThatCannotBeReadEndsItsQueueAndTheWaitQueueFollows) {
    placeRequests();
    // kBad is linked after the sound IOTS, kAfter after kBad, and kFed is the wait queue's only
    // record.
    constexpr std::uint64_t kBad = 0x94100000, kAfter = 0x94200000, kFed = 0x94300000;
    // put32 patches the already placed IOTS so that its next pointer leads to kBad.
    host.memory.put32(kIots + R.common.next.offset, kBad);
    RecordImage bad = testkit::iotsImage();
    bad.set(R.common.next, kAfter).set(R.iots.unit, 4);
    bad.place(host.memory, kBad);
    // Failing four bytes inside kBad makes its whole record read fail, so the walk ends there and
    // kAfter (unit 5) is never printed.
    host.memory.failReads(kBad + 0x400, 4);
    RecordImage after = testkit::iotsImage();
    after.set(R.iots.unit, 5);
    after.place(host.memory, kAfter);
    RecordImage fed(R.common.size);
    fed.set(R.common.flags, brendl::kKindFedTs);
    fed.place(host.memory, kFed);
    // An active count of 3 lets the walk reach kBad, so the failed read, not the count, ends the
    // queue.
    host.memory.put32(kRg2 + R.rgdb.active.count.offset, 3);
    host.memory.put32(kRg2 + R.rgdb.wait.head.offset, kFed);
    host.memory.put32(kRg2 + R.rgdb.wait.count.offset, 1);
    EXPECT_EQ(run("raid_ios", "2"), kGroup2Queue + "Active q: head:0x94000000 tail:0x94000000 count:0x3\n" +
                                        kIotsLines + kSiotsLines + "    read fruts chain\n" + kFrutsLines +
                                        kVrtsLines + "Read RAID IOTS @ 0x94100000 failed.\n" +
                                        "Wait q: head:0x94300000 tail:0x0 count:0x1\n"
                                        "fedts\n"
                                        "\n");
}

// Inside an IOTS: a SIOTS that cannot be read ends the SIOTS queue; in a SIOTS's chain, a FRUTS
// that cannot be read shows its lines with 0 and the chain goes on.
TEST_F(RaidDriverTest, AnUnreadableSiotsEndsItsQueueAndAnUnreadableFrutsShowsItsLinesWithZero) {
    placeRequests();
    constexpr std::uint64_t kBadSiots = 0x94110000, kBadFruts = 0x94120000, kFruts3 = 0x94130000;
    // The IOTS now claims two SIOTS; the second, kBadSiots, fails to read.
    host.memory.put32(kIots + R.iots.siotsQueue + 8, 2);
    host.memory.put32(kSiots + R.common.next.offset, kBadSiots);
    testkit::siotsImage().place(host.memory, kBadSiots);
    host.memory.failReads(kBadSiots + 0x100, 4);
    // The sound FRUTS now links to kBadFruts, whose read fails at its blocks field; kBadFruts's
    // next still leads to kFruts3.
    host.memory.put32(kFruts + R.common.next.offset, kBadFruts);
    RecordImage badFruts = testkit::frutsImage();
    badFruts.set(R.common.next, kFruts3).set(R.fruts.blocks, 9);
    badFruts.place(host.memory, kBadFruts);
    host.memory.failReads(kBadFruts + R.fruts.blocks.offset, 4);
    RecordImage fruts3 = testkit::frutsImage();
    fruts3.set(R.fruts.position, 2).set(R.fruts.lba, 0xb00).set(R.fruts.blocks, 4);
    fruts3.place(host.memory, kFruts3);
    std::string iotsLines = kIotsLines;
    // 13 is the length of "siots cnt:0x1", the field replaced with the new count.
    iotsLines.replace(iotsLines.find("siots cnt:0x1"), 13, "siots cnt:0x2");
    // The first SIOTS prints its whole chain and VRTS before the second SIOTS's read fails. The
    // bad FRUTS prints all zeros, with blocks 0 though 9 was stored, and the chain then goes on to
    // kFruts3.
    EXPECT_EQ(run("raid_ios", "2"),
              kGroup2Queue + "Active q: head:0x94000000 tail:0x94000000 count:0x1\n" + iotsLines + kSiotsLines +
                  "    read fruts chain\n" + kFrutsLines +
                  "Read RAID FRUTS @ 0x94120000 failed.\n"
                  "    FRUTS: 0x94120000 state:  pos:0x0 lba:0x0 blks:0x0 op:0x0 xfer_count:0x0 dh_code:0x0\n"
                  "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n"
                  "    FRUTS: 0x94130000 state:  pos:0x2 lba:0xb00 blks:0x4 op:0x0 xfer_count:0x0 dh_code:0x0\n"
                  "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n" +
                  kVrtsLines + "Read RAID SIOTS @ 0x94110000 failed.\n" + "\n");
}

// A RAID_GROUP entry that cannot be read whole: the disk map and the member lines show the bytes
// that were read and 0 for the rest; each member's device line follows; a disk number not read
// names no drive's partitions. Each case shows the sound group first.
class GroupEntryTest : public RaidDriverTest {
protected:
    // Every test of this fixture first checks that the sound group 2 prints kGroup2, so a failure
    // below comes from the failed read alone.
    void SetUp() override {
        RaidDriverTest::SetUp();
        // Drive 0 holds a unit of group 2: followed, it would show a partition line.
        adm.fru(0).element(L.fru.partitions, 0).set(L.partition.lun, 9);
        placeDatabase();
        // The cached group table holds one entry per group, so group 2's entry starts two entry
        // sizes in.
        entry = brendl::cachedRaidGroupTable + 2 * L.group.size;
        failed = testkit::printfText("Read RAID_GROUP @ 0x%08x failed.\n", static_cast<unsigned>(entry));
        ASSERT_EQ(run("raid_rgdb", "2"), kGroup2);
    }
    // upTo gives kGroup2 before a line and from gives it from that line on; the failure lines are
    // spliced between them.
    std::string upTo(const char* line) const { return kGroup2.substr(0, kGroup2.find(line)); }
    std::string from(const char* line) const { return kGroup2.substr(kGroup2.find(line)); }
    std::uint64_t entry = 0;
    std::string failed;
};

TEST_F(GroupEntryTest, NothingRead) {
    // Failing the entry's first four bytes makes the whole read fail. The count and the map are
    // empty, each member shows disk:[0], and the failure line prints twice, once for the map and
    // once for the members.
    host.memory.failReads(entry, 4);
    EXPECT_EQ(run("raid_rgdb", "2"), upTo("  total disks:") + failed +
                                         "  total disks:      0\n"
                                         "  position: \n"
                                         "            \n"
                                         "  disks:    \n"
                                         "  names:    \n"
                                         "\n" +
                                         failed +
                                         "   fru[0] disk:[0] vid:[0x20] swapped:[0x0]\n"
                                         "   vid: 0x20 name: disk131 minor: 0x20da\n"
                                         "   fru[1] disk:[0] vid:[0x21] swapped:[0x1]\n"
                                         "   vid: 0x21 name: disk5 minor: 0x205c\n"
                                         "   fru[2] disk:[0] vid:[0x22] swapped:[0x0]\n"
                                         "   vid: 0x22 name: disk6 minor: 0x205d\n" +
                                         from("  Active q:"));
}

// The member count and the disk set lie in the first piece: the map and the members are whole.
TEST_F(GroupEntryTest, TheLastPieceUnread) {
    // Only bytes from 1024 onward fail. The failure line still prints twice, but the map and
    // member lines match kGroup2 because their fields lie in the first 1024 bytes.
    host.memory.failReads(entry + 1024, L.group.size - 1024);
    // map is the part of kGroup2 from the total-disks line up to fru[0].
    const std::string map = upTo("   fru[0]").substr(upTo("  total disks:").size());
    EXPECT_EQ(run("raid_rgdb", "2"), upTo("  total disks:") + failed + map + failed + from("   fru[0]"));
}

// The accounting table of unit 9's requests, row being the counters of the totals and of unit 9.
std::string unit9Accounting(const std::string& row) {
    const std::string rule = "|------|----------|----------|----------|----------|----------\n";
    return "Totals across all units.\n"
           "|      | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule +
           "|      " + row + "\n"
           "| unit | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule +
           "|    9 " + row + "\n"
           "|group | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule;
}

TEST_F(RaidDriverTest, QueuedRequestsCountedByRequesterClass) {
    placeQueuedRequests();
    const std::string row = "| 00000001 | 00000001 | 00000001 | 00000001 | 00000001 \n";
    // Without an argument the stats scan LUNs 0 to 0x825.
    EXPECT_EQ(run("raid_lun_stats"), "showing LUNs 0x0 to 0x825\n" + unit9Accounting(row));
    // Each run starts from zero; a unit without an instance prints its line and nothing more.
    EXPECT_NE(run("raid_lun_stats", "9").find("|      " + row), std::string::npos);
    // Units 10 and 11 have adm entries but no LUN DB placed, so only the no-instance line prints.
    EXPECT_EQ(run("raid_lun_stats", "10"), "No Lun Driver instance for this lun: 0xa\n");
    EXPECT_EQ(run("raid_lun_stats", "11"), "No Lun Driver instance for this lun: 0xb\n");
}

// The third request cannot be read: the queue walk shows its lines with 0 and goes on; the
// accounting counts it nowhere.
TEST_F(RaidDriverTest, AnUnreadableLunTsShowsItsLinesWithZeroAndIsNotCounted) {
    placeQueuedRequests();
    // Failing the third request's bufferId makes its whole record unreadable. The queue view
    // prints it with zeros and goes on to the fourth; the stats leave the Rebuild column, its
    // class, at 0.
    host.memory.failReads(kLunTs + 0x200 + R.lunTs.bufferId.offset, 4);
    const std::string lunts =
        "       IORB: op:0x2 fl:0x0 lba:0x0 blks:0x0 buffer:0x0 req_id:0x0 \n"
        "       flags: 0x1  LUN_WAIT_BIND_DRIVER \n";
    std::string text = run("raid_lun_ios", "9");
    EXPECT_NE(text.find("   LUNTS: 0x96000100 unit: 9 (0x9) state:\n" + lunts +
                        "       error: 0x0 buf_id: 0x31\n"
                        "       history: \n"
                        "Read LUN_TS* @ 0x96000200 failed.\n"
                        "   LUNTS: 0x96000200 unit: 0 (0x0) state:\n"
                        "       IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0 req_id:0x0 \n"
                        "       flags: 0x0 \n"
                        "       error: 0x0 buf_id: 0x0\n"
                        "       history: \n"
                        "   LUNTS: 0x96000300 unit: 9 (0x9) state:\n" + lunts +
                        "       error: 0x0 buf_id: 0x33\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(run("raid_lun_stats", "9"),
              "Read LUN_TS* @ 0x96000200 failed.\n" +
                  unit9Accounting("| 00000001 | 00000001 | 00000000 | 00000001 | 00000001 \n"));
}

}  // namespace
}  // namespace raid_driver_test
