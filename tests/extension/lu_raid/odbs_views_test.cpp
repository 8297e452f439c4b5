// The on-disk database service views: the service record, a drive's FRU_INFO and directory entry,
// the active set with its sub-requests and FruIoReqs, and the busy queue; the range texts, the
// bounds of the records and of the walks, breaks and read failures.
#include "framework/walk.h"
#include "odbs_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace odbstest {
namespace {

// The same padding rule as the DBO type names: the name, then spaces up to width characters.
std::string padded(const char* name, std::size_t width) {
    std::string text(name);
    text.resize(width, ' ');
    return text;
}

// Eight zero-filled lowercase hex digits, matching the views' 0x%08x fields; e.g. 0x101 gives
// "00000101". The 16-byte buffer holds the eight digits and the terminator.
std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Adds to OdbsTest a placed service and an active set of three nodes. Each node points at its
// request and at the next node. Only request 0 has sub-requests, and both of its sub-requests
// share one array of three FruIoReqs.
class OdbsViews : public OdbsTest {
public:
    void SetUp() override {
        OdbsTest::SetUp();
        // The set record placed here names kNodes[0] as its first node with a count of 3; the
        // nodes below complete the chain it refers to.
        placeService();
        for (int i = 0; i < 3; ++i) {
            // The third node's next pointer is 0, which ends the chain after three nodes.
            std::uint32_t next = i < 2 ? kNodes[i + 1] : 0;
            // 0xA0 + i is the node value that full walks print as "SetNode:0x000000a0" and so on.
            testkit::setNodeImage(next, 0xA0 + i, kIoReqs[i]).place(host.memory, kNodes[i]);
            ioReq(i).place(host.memory, kIoReqs[i]);
        }
        // Two 32-bit pointers at a 4-byte stride. The word at kSubArray + 8 is never written, so
        // FruIoReqsOfASubRequest gets a read failure when it asks for sub-request 3.
        host.memory.put32(kSubArray, kSubs[0]);
        host.memory.put32(kSubArray + 4, kSubs[1]);
        for (int s = 0; s < 2; ++s)
            subIoReq(s).place(host.memory, kSubs[s]);
        // Both sub-requests point at this same kFruArray, so each lists the same three FruIoReqs.
        for (int f = 0; f < 3; ++f) {
            host.memory.put32(kFruArray + 4 * f, kFruIoReqs[f]);
            fruIoReq(f).place(host.memory, kFruIoReqs[f]);
        }
    }

    // Request i of the active set; only the first has sub-requests.
    RecordImage ioReq(int i) {
        const auto& Q = O.request;
        RecordImage r = testkit::ioReqImage();
        r.set(Q.id, 0x101 + i).set(Q.opcode, 2).set(Q.flags, 0x1001).set(Q.status2, 0x33).set(Q.bufId, 0x77);
        // The two addr forms print differently. Request 1 has only the low 32 bits set,
        // 0xFFFFFFFF, and prints as -1. The others have all 64 bits set and print as INVALID_FRU.
        r.set(Q.state, kStateFn).set(Q.size, 512).set(Q.addr, i == 1 ? 0xFFFFFFFFull : ~0ull);
        // Requests 1 and 2 keep zero counts and a null array, so "odbsactivesubioreq 2 -1" prints
        // only its header.
        if (i == 0)
            r.set(Q.outSubreqs, 2).set(Q.subreqs, 2).set(Q.subReqArray, kSubArray);
        // dde and iorb edit parts of r: ioReqText expects the values set on them in the printout
        // of r.
        RecordImage dde = testkit::ioReqDde(r);
        // dboType 0x200001 prints as padded DD_MS_GLUT_TYPE, and algorithm 2 prints as THREE DISK
        // MIRROR ALGORITHM.
        dde.set(O.dde.revision, 1).set(O.dde.updateCount, 4).set(O.dde.dboType, 0x200001).set(O.dde.algorithm, 2);
        dde.set(O.dde.entries, 6).set(O.dde.infoRev, 1).set(O.dde.infoBpe, 64).set(O.dde.start, 0x1000);
        dde.set(O.dde.diskCount, 3);
        // With diskCount 3, the entries 10, 11 and 12 print as Disk[0] to Disk[2].
        for (std::uint32_t d = 0; d < 3; ++d)
            dde.element(O.dde.disks, d).set(brendl::u32(0), 10 + d);
        RecordImage iorb = testkit::ioReqIorb(r);
        // lba 0x100000800 has bit 32 set, yet the view prints 0x00000800, so only the low word is
        // shown. Flags 0x8201 print as three lines, with "Unknown IORB Flag" between the two named
        // bits.
        iorb.set(O.iorb.opcode, 1).set(O.iorb.lba, 0x100000800ull).set(O.iorb.blocks, 8).set(O.iorb.flags, 0x8201);
        iorb.set(O.iorb.sender, 12).set(O.iorb.requestId, 0xabc).set(O.iorb.buffer, 0x1234).set(O.iorb.priority, 2);
        iorb.set(O.iorb.age, 30).set(O.iorb.extra, 5);
        return r;
    }

    RecordImage subIoReq(int s) {
        const auto& Q = O.request;
        RecordImage r = testkit::subIoReqImage();
        // status1 of 1 prints as VD_REQUEST_HARD_ERROR, while the hex after it stays 0 because
        // status2 is left unset.
        r.set(Q.id, 0x201 + s).set(Q.opcode, 2).set(Q.flags, 0x2002).set(Q.status1, 1).set(Q.state, kStateFn);
        // subreqs 3 and kFruArray are what odbsactivefruioreq walks for either sub-request.
        r.set(Q.subreqs, 3).set(Q.subReqArray, kFruArray).set(Q.addr, 7).set(Q.size, 1024);
        r.set(Q.fruIndex, 5 + s).set(Q.dboType, 0x400015).set(Q.xferSize, 1024);
        return r;
    }

    RecordImage fruIoReq(int f) {
        const auto& Q = O.request;
        RecordImage r = testkit::fruIoReqImage();
        // opcode 16 prints as FRUIO_REQ_USER_DATA_WRITE_OP, and flags 0x8000 as
        // FRUIO_REQ_WRITE_FLAG alone.
        r.set(Q.id, 0x301 + f).set(Q.opcode, 16).set(Q.flags, 0x8000).set(Q.state, kStateFn).set(Q.addr, 3);
        // bm_req_blk differs per FruIoReq (0xB000 + f), so each printed entry can be told apart
        // from its neighbours.
        r.set(Q.size, 8).set(Q.bmReqBlk, 0xB000 + f);
        return r;
    }

    // The printed forms, from the printers' line texts.
    static std::string ioReqText(int i) {
        // Mirrors ioReq(i) and branches where it does: the sub-request counts and array for
        // request 0, and addr for request 1.
        std::string text = "\t Id                : 0x" + hex8(0x101 + i) +
                           "\n"
                           "\t op                : IOREQ_USER_READ_OP\n"
                           "\t flags             : 0x00001001\n"
                           "        IO_REQ_SINGLE_DISK_OP_FLAG\n"
                           "        COMMON_REQ_HANDLE_BUSY_FLAG\n"
                           "\t status            :  VD_REQUEST_COMPLETE : 0x00000033\n"
                           "\t num_errors        : 0\n";
        text += i == 0 ? "\t num_out_subreqs   : 2\n\t num_subreqs       : 2\n"
                       : "\t num_out_subreqs   : 0\n\t num_subreqs       : 0\n";
        text += "\t buf_id            : 0x00000077\n";
        // This line shows the sub-request array pointer, not a sub-request.
        text += i == 0 ? "\t Sub Request       : 0x94600000\n" : "\t Sub Request       : 0x00000000\n";
        text += "\t State             : VERIDADOR!odbs_state_done\n";
        text += i == 1 ? "\t addr              : -1\n" : "\t addr              : INVALID_FRU\n";
        // The DDE and IORB parts are the same for all three requests.
        text += "\t size              : 512\n"
                "\n\tDDE DATA:\n"
                "         Revision Number   : 1\n"
                "         Update Count      : 4\n"
                "         DBO TYPE          : " +
                padded("DD_MS_GLUT_TYPE", 39) +
                "\n"
                "         Algorithm         : THREE DISK MIRROR ALGORITHM            \n"
                "         No. Of Entries    : 6\n"
                "         Info Rev          : 1\n"
                "         Info BPE          : 64\n"
                "         Start Address     : 0x00001000\n"
                "         No. Of Disks      : 3\n"
                "         Disk Set          :\n"
                "                 Disk[0] : 10\n"
                "                 Disk[1] : 11\n"
                "                 Disk[2] : 12\n"
                "\n\tIORB:\n"
                "\t opcode            : IORB_OP_READ\n"
                "\t lba               : 0x00000800\n"
                "\t blocks            : 0x00000008\n"
                "\t flags             : 0x00008201\n"
                "        IORB_IS_EMBEDDED_STRUCT\n"
                "        Unknown IORB Flag\n"
                "        IORB_HOST_XFER\n"
                "\t sender_id         : 12\n"
                "\t request_id        : 0x00000abc\n"
                "\t buffer            : 0x00001234\n"
                "\t priority          : IORB_PRIORITY_NORMAL\n"
                "\t age_threshold     : 30\n"
                "\t status            : VD_STATUS_GOOD\n"
                "\t extra_req_info    : 0x00000005\n";
        return text;
    }

    // The expected text for subIoReq(s); fru_index 5 + s and the Id are the only lines that differ
    // between the two.
    static std::string subIoReqText(int s) {
        return "\t Id                : 0x" + hex8(0x201 + s) +
               "\n"
               "\t op                : SUBIO_REQ_FRU_READ_OP\n"
               "\t flags             : 0x00002002\n"
               "        SUBIO_REQ_PRIM_MASTER_DDE_REB_REQUIRED_FLAG\n"
               "        COMMON_REQ_RESOURCES_ALLOCATED_FLAG\n"
               "\t status            : VD_REQUEST_HARD_ERROR : 0x00000000\n"
               "\t num_errors        : 0\n"
               "\t num_out_subreqs   : 0\n"
               "\t num_subreqs       : 3\n"
               "\t buf_id            : 0x00000000\n"
               "\t Sub Request       : 0x94700000\n"
               "\t State             : VERIDADOR!odbs_state_done\n"
               "\t addr              : 7\n"
               "\t size              : 1024\n"
               "\t fru_index         : " +
               std::to_string(5 + s) + "\n\t dbo_type          : " + padded("DD_MS_BOOT_DIRECTIVES_TYPE", 36) +
               "\n\t xfer_size         : 1024\n";
    }

    // Kept apart from bm_req_blk because the busy queue prints that last line with a wider label.
    static std::string fruIoReqHeader(int f) {
        return "\t Id                : 0x" + hex8(0x301 + f) +
               "\n"
               "\t op                : FRUIO_REQ_USER_DATA_WRITE_OP\n"
               "\t flags             : 0x00008000\n"
               "        FRUIO_REQ_WRITE_FLAG\n"
               "\t status            :  VD_REQUEST_COMPLETE : 0x00000000\n"
               "\t num_errors        : 0\n"
               "\t num_out_subreqs   : 0\n"
               "\t num_subreqs       : 0\n"
               "\t buf_id            : 0x00000000\n"
               "\t Sub Request       : 0x00000000\n"
               "\t State             : VERIDADOR!odbs_state_done\n"
               "\t addr              : 3\n"
               "\t size              : 8\n";
    }
    static std::string fruIoReqText(int f) {
        return fruIoReqHeader(f) + "\t bm_req_blk        : 0x" + hex8(0xB000 + f) + "\n";
    }
};

TEST_F(OdbsViews, ServiceRecord) {
    // The service is found through its global. The fields print in a fixed order of their own, not
    // the order they were set in.
    EXPECT_EQ(run("odbsinfo"),
              "\n\n ODBS INFORMATION (0x94000000):\n"
              "   VID                   : 7\n"
              "   State                 : ODBS ENABLED STATE\n"
              "   Open Count            : 3\n"
              "   XOR VID               : 9\n"
              "   FRU Count             : 120\n"
              "   No. of Request Sent   : 42\n"
              "   No. of FRUs initing   : 1\n"
              "   Fru_Info              : 0x94100000\n"
              "   Active Set            : 0x94200000\n"
              "   Busy Queue            : 0x94300000\n");
}

// The fixture's fruCount is 120, and FRU 120 is accepted while 121 is refused, so the range is 0
// through 120. The shown address 0x9410f000 is kFruTable + 120 × 512.
TEST_F(OdbsViews, FruInfoOfTheLastAcceptedFru) {
    const auto& F = O.fruInfo;
    RecordImage info = testkit::fruInfoImage();
    // flags 0x30001 gives two named lines plus one "Unknown flag" line.
    info.set(F.state, 3).set(F.diskHandle, 5).set(F.flags, 0x30001).set(F.lockSender, 2).set(F.lockRequest, 0x44);
    info.set(F.lockMessage, 6).set(F.revision, 8).set(F.updateCount, 9).set(F.manifestQuota, 10);
    info.set(F.manifestTypes, 2).set(F.userDirectory, kUserDir).set(F.externalDirectory, kExtDir);
    info.set(F.publicBind, 0x123456789ull);
    // The manifest header is repeated before each row. A 64-bit primary address such as
    // 0x100000000 prints whole here, unlike the IORB lba.
    info.element(F.manifest, 0).set(F.manType, 0x200000).set(F.manPrimary, 0x100000000ull).set(F.manSecondary, 0x40);
    info.element(F.manifest, 0).set(F.manEntries, 1).set(F.manEntrySize, 0x200);
    info.element(F.manifest, 1).set(F.manType, 0x400001).set(F.manPrimary, 0x80).set(F.manSecondary, 0x90);
    info.element(F.manifest, 1).set(F.manEntries, 2).set(F.manEntrySize, 0x400);
    info.place(host.memory, fruInfoAddress(120));
    const std::string header = "\t\t Man Type | Prim Addr  |  Sec Addr  |  Num Entr  | Entr Size  \n"
                               "\t\t----------|------------|------------|------------|------------\n";
    EXPECT_EQ(run("odbsfruinfo", "120"),
              " \n\nfru_info structure(0x9410f000) for disk 120:\n"
              "   Disk Handle           : 5\n"
              "   State                 : FRU ENABLED STATE\n"
              "   Master DDE Data       : \n"
              "         Revision Number  : 8\n"
              "         Update Count     : 9\n"
              "         Man Qouta        : 10\n"
              "         Man Num Types    : 2\n" +
                  header + "\t\t 0x00200000 | 0x100000000 | 0x00000040 | 0x00000001 | 0x00000200\n" + header +
                  "\t\t 0x00400001 | 0x00000080 | 0x00000090 | 0x00000002 | 0x00000400\n"
                  "   USER DDE DATA         : 0x95000000\n"
                  "   EXTERNAL USE DDE DATA : 0x96000000\n"
                  "   PUBLIC BIND ADDRESS   : 0x0000000123456789\n"
                  "   FLAGS                 : 0x00030001\n"
                  "         Odbs_FRU_GET_LOCK_FLAG\n"
                  "         Odbs_FRU_PEER_LOCK_REQUEST_FLAG\n"
                  "        Unknown flag\n"
                  "   Lock_info             : \n"
                  "         Sender           : 2\n"
                  "         Request          : 0x00000044\n"
                  "         Message Code     : 6\n\n");
    // The refusal names the upper bound from the service's FRU count.
    EXPECT_EQ(run("odbsfruinfo", "121"), "Invalid FRU number. Enter a number between 0 and 120\n");
}

TEST_F(OdbsViews, FruInfoShowsOnlyTheManifestEntriesThatFitTheRecord) {
    RecordImage info = testkit::fruInfoImage();
    // A count of 50 is printed as read, while the rows stop at what the record holds; the zeroed
    // image makes every row zeros.
    info.set(O.fruInfo.manifestTypes, 50);
    info.place(host.memory, fruInfoAddress(2));
    std::string text = run("odbsfruinfo", "2");
    EXPECT_NE(text.find("         Man Num Types    : 50\n"), std::string::npos);
    // Eleven entries of 40 bytes fit between byte 64 and the directories.
    std::string rows;
    for (int i = 0; i < 11; ++i)
        rows += "\t\t Man Type | Prim Addr  |  Sec Addr  |  Num Entr  | Entr Size  \n"
                "\t\t----------|------------|------------|------------|------------\n"
                "\t\t 0x00000000 | 0x00000000 | 0x00000000 | 0x00000000 | 0x00000000\n";
    // The eleven rows must be followed directly by the USER DDE line, so a twelfth row fails the
    // match.
    EXPECT_NE(text.find("         Man Num Types    : 50\n" + rows + "   USER DDE DATA         : 0x00000000\n"),
              std::string::npos)
        << text;
}

// FRU 3 has state 3, shown as enabled, and FRU 4 has state 2, which the view reports as dead. Both
// share the same two directories.
class OdbsDirectory : public OdbsViews {
public:
    void SetUp() override {
        OdbsViews::SetUp();
        const auto& F = O.fruInfo;
        RecordImage info = testkit::fruInfoImage();
        info.set(F.state, 3).set(F.userDirectory, kUserDir).set(F.externalDirectory, kExtDir);
        info.place(host.memory, fruInfoAddress(3));
        RecordImage dead = testkit::fruInfoImage();
        dead.set(F.state, 2).set(F.userDirectory, kUserDir).set(F.externalDirectory, kExtDir);
        dead.place(host.memory, fruInfoAddress(4));
    }

    // The entry of type: the whole type code times the entry size, from its directory, in 32 bits.
    std::uint32_t entryAddress(std::uint32_t type, std::uint32_t directory) {
        // For example, 0x40001C × 108 = 0x1B000BD0, and adding kExtDir 0x96000000 gives
        // 0xB1000BD0.
        return static_cast<std::uint32_t>(type * 108u + directory);
    }
};

// 0x40001C has no name but odbs_valid_dbo_type accepts it, so the entry is shown with DBO TYPE
// "Unknown DBO Type". The header gives the type in decimal, 4194332.
TEST_F(OdbsDirectory, EntryOfATypeWithoutANameAtTheWrappedAddress) {
    RecordImage dde = testkit::ddeDataImage();
    dde.set(O.dde.revision, 2).set(O.dde.updateCount, 3).set(O.dde.dboType, 0x40001C).set(O.dde.algorithm, 1);
    dde.set(O.dde.entries, 4).set(O.dde.infoRev, 5).set(O.dde.infoBpe, 6).set(O.dde.start, 0x2000).set(O.dde.diskCount, 1);
    dde.element(O.dde.disks, 0).set(brendl::u32(0), 3);
    // Checks the address arithmetic before placing the record there, so a wrong formula stops the
    // test instead of reading empty memory.
    ASSERT_EQ(entryAddress(0x40001C, kExtDir), 0xB1000BD0u);
    dde.place(host.memory, 0xB1000BD0u);
    EXPECT_EQ(run("odbsddedata", "3 0x40001C"),
              " \n\nDDE_DATA for disk 3 and dbo_type 4194332 :\n"
              "         Revision Number   : 2\n"
              "         Update Count      : 3\n"
              "         DBO TYPE          : Unknown DBO Type\n"
              "         Algorithm         : SINGLE DISK ALGORITHM       \n"
              "         No. Of Entries    : 4\n"
              "         Info Rev          : 5\n"
              "         Info BPE          : 6\n"
              "         Start Address     : 0x00002000\n"
              "         No. Of Disks      : 1\n"
              "         Disk Set          :\n"
              "                 Disk[0] : 3\n");
}

// Each case trips one refusal. 0x400014 and 0x20000E are types that odbs_valid_dbo_type rejects.
// FRU 4 is dead. The 0x200003 entry has a start address with all 64 bits set. The refusal texts
// end without a newline.
TEST_F(OdbsDirectory, RefusalsAndStates) {
    RecordImage absent = testkit::ddeDataImage();
    absent.set(O.dde.start, ~0ull);
    absent.place(host.memory, entryAddress(0x200003, kUserDir));
    RecordImage lowOnly = testkit::ddeDataImage();
    // Only the low word of start is all ones, so this entry still counts as present.
    lowOnly.set(O.dde.start, 0xFFFFFFFFull).set(O.dde.dboType, 0x200002);
    lowOnly.place(host.memory, entryAddress(0x200002, kUserDir));
    const struct {
        const char* args;
        std::string expected;
    } cases[] = {
        {"120 0x200000", "Invalid FRU number. Enter a number between 0 and 120\n"},
        {"3 0x400014", "Invalid Dbo type"},
        {"3 0x20000E", "Invalid Dbo type"},
        {"4 0x200000", " The fru is dead"},
        {"3 0x200003", " This dbo_type is not present on this fru"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("odbsddedata", c.args), c.expected) << c.args;
    // Only both words all ones mean absent.
    EXPECT_NE(run("odbsddedata", "3 0x200002").find("         Start Address     : 0xffffffff\n"), std::string::npos);
}

TEST_F(OdbsDirectory, DdeDataShowsAtMostItsSixteenDisks) {
    RecordImage dde = testkit::ddeDataImage();
    // A count of 40 is printed as read, but only 16 disk slots are shown.
    dde.set(O.dde.diskCount, 40);
    for (std::uint32_t d = 0; d < 16; ++d)
        dde.element(O.dde.disks, d).set(brendl::u32(0), d + 100);
    dde.place(host.memory, entryAddress(0x200001, kUserDir));
    // The word right after this 108-byte entry is filled, so a view reading past the record would
    // show it.
    host.memory.put32(entryAddress(0x200001, kUserDir) + 108, 0xDEAD);
    std::string text = run("odbsddedata", "3 0x200001");
    EXPECT_NE(text.find("         No. Of Disks      : 40\n"), std::string::npos);
    EXPECT_NE(text.find("                 Disk[15] : 115\n"), std::string::npos);
    EXPECT_EQ(text.find("Disk[16]"), std::string::npos) << text;
}

TEST_F(OdbsViews, ActiveSetEntries) {
    // With no argument, entry 1 is shown. The Address line is the first node taken from the set
    // record.
    EXPECT_EQ(run("odbsactiveset"), "Address: 0x94400000\n\n IoReq: 1\n" + ioReqText(0));
    // A single entry is printed without the SetNode line that the full walk adds.
    EXPECT_EQ(run("odbsactiveset", "2"), "Address: 0x94400000\n\n IoReq: 2\n" + ioReqText(1));
    // An entry past the set's count of 3 is refused without a newline.
    EXPECT_EQ(run("odbsactiveset", "5"), "There are only 3 ioreq on the active set");
    EXPECT_EQ(run("odbsactiveset", "-1"), "Address: 0x94400000\n\n IoReq: 1\nSetNode:0x000000a0\n" + ioReqText(0) +
                                              "\n IoReq: 2\nSetNode:0x000000a1\n" + ioReqText(1) +
                                              "\n IoReq: 3\nSetNode:0x000000a2\n" + ioReqText(2));
    set.set(O.set.count, 0).place(host.memory, kSet);
    // With a count of 0, the -1 walk prints only this notice.
    EXPECT_EQ(run("odbsactiveset", "-1"), " No active requests");
}

TEST_F(OdbsViews, ActiveSetCycleStopsWhereItComesBack) {
    // The last node leads back to the first, and the count says there are many.
    testkit::setNodeImage(kNodes[0], 0xA2, kIoReqs[2]).place(host.memory, kNodes[2]);
    // The count of 1000 is larger than the three nodes, so only the already-visited check can end
    // the walk.
    set.set(O.set.count, 1000).place(host.memory, kSet);
    std::string all = run("odbsactiveset", "-1");
    EXPECT_NE(all.find("\n IoReq: 3\nSetNode:0x000000a2\n"), std::string::npos);
    EXPECT_EQ(all.find("\n IoReq: 4\n"), std::string::npos);
    EXPECT_TRUE(all.ends_with(ioReqText(2) + "List walk stopped: 0x94400000 was already visited.\n")) << all;
    // The move to the 900th node ends where the set comes back to its first node, and that last
    // node is shown as when the set ends there.
    std::string moved = run("odbsactiveset", "900");
    EXPECT_EQ(moved, "Address: 0x94400000\n\n IoReq: 900\nList walk stopped: 0x94400000 was already visited.\n" +
                         ioReqText(2));
}

TEST_F(OdbsViews, BreakDuringTheSetWalk) {
    // The host reports a break after one poll. The walk prints the first node and then stops
    // without any message.
    host.breakAfterPolls(1);
    std::string text = run("odbsactiveset", "-1");
    EXPECT_EQ(text, "Address: 0x94400000\n\n IoReq: 1\nSetNode:0x000000a0\n" + ioReqText(0));
}

TEST_F(OdbsViews, SubRequestsOfAnActiveRequest) {
    // Arguments are the set entry, then the sub-request index or -1 for all.
    EXPECT_EQ(run("odbsactivesubioreq", "1 -1"), "\n IoReq: 1\n\n SubIoReq: 1\n" +
                                                     subIoReqText(0) + "\n SubIoReq: 2\n" + subIoReqText(1));
    // Entry 0 is shown as IoReq 1, the same as entry 1.
    EXPECT_EQ(run("odbsactivesubioreq", "0 2"), "\n IoReq: 1\n\n SubIoReq: 2\n" + subIoReqText(1));
    // Index 3 is past request 0's count of 2.
    EXPECT_EQ(run("odbsactivesubioreq", "1 3"), "\n IoReq: 1\nThere are only 2 SubIoReqs");
    // The second request has no sub-requests.
    EXPECT_EQ(run("odbsactivesubioreq", "2 -1"), "\n IoReq: 2\n");
}

TEST_F(OdbsViews, FruIoReqsOfASubRequest) {
    // m of -1 is taken as 1.
    EXPECT_EQ(run("odbsactivefruioreq", "1 -1 -1"), "\n IoReq: 1\n\n SubIoReq: 1\n\n FruIoReq: 1\n" +
                                                        fruIoReqText(0) + "\n FruIoReq: 2\n" + fruIoReqText(1) +
                                                        "\n FruIoReq: 3\n" + fruIoReqText(2));
    EXPECT_EQ(run("odbsactivefruioreq", "1 2 2"), "\n IoReq: 1\n\n SubIoReq: 2\n\n FruIoReq: 2\n" + fruIoReqText(1));
    EXPECT_EQ(run("odbsactivefruioreq", "1 1 5"), "\n IoReq: 1\n\n SubIoReq: 1\nThere are only 3 fruioreqs");
    // The sub-request is read before m is checked against the outstanding count.
    EXPECT_EQ(run("odbsactivefruioreq", "1 3 1"), "\n IoReq: 1\n\n SubIoReq: 3\nRead SUBIO_REQ * @ 0x94600008 failed.\n");
    // Once the third pointer exists, the read succeeds and the count of 2 refuses sub-request 3.
    host.memory.put32(kSubArray + 8, kSubs[1]);
    EXPECT_EQ(run("odbsactivefruioreq", "1 3 1"), "\n IoReq: 1\n\n SubIoReq: 3\nThere are only 2 SubIoReqs");
}

// A request fans out at most once per FRU: a sub-request count past the FRU_INFO table's entries is
// told once and walked that far, every entry of the array read.
TEST_F(OdbsViews, SubRequestCountsPastTheFruTableAreWalkedToIt) {
    // The number of entries in the FRU_INFO table, which the walk is capped at.
    const std::uint32_t frus = O.fruInfo.lastFru + 1;
    constexpr std::uint32_t kLongSubArray = 0x94800000, kLongFruArray = 0x94900000;
    // One more pointer than the cap is written, so any read past the cap would succeed and go
    // unnoticed unless the text checks catch it.
    for (std::uint32_t k = 0; k <= frus; ++k) {
        host.memory.put32(kLongSubArray + 4 * k, kSubs[0]);
        host.memory.put32(kLongFruArray + 4 * k, kFruIoReqs[0]);
    }
    ioReq(0).set(O.request.subreqs, 0xFFFFFFFF).set(O.request.subReqArray, kLongSubArray).place(host.memory, kIoReqs[0]);
    subIoReq(0).set(O.request.subreqs, 0xFFFFFFFF).set(O.request.subReqArray, kLongFruArray).place(host.memory, kSubs[0]);
    // The notice appears once, before the first element, with the raw count and the cap.
    const std::string told = "Count 4294967295 read from the target is more than the " + std::to_string(frus) +
                             " this table holds; walking " + std::to_string(frus) + ".\n";
    const struct {
        const char* command;
        const char* args;
        std::string head;
        const char* element;
    } rows[] = {
        {"odbsactivesubioreq", "1 -1", "\n IoReq: 1\n", "\n SubIoReq: "},
        {"odbsactivefruioreq", "1 1 -1", "\n IoReq: 1\n\n SubIoReq: 1\n", "\n FruIoReq: "},
    };
    // Each view must start with the notice, show element frus, not show element frus + 1, and
    // report no read failure.
    for (const auto& row : rows) {
        std::string text = run(row.command, row.args);
        EXPECT_TRUE(text.starts_with(row.head + told + row.element + "1\n")) << row.command << "\n" << text.substr(0, 300);
        EXPECT_NE(text.find(row.element + std::to_string(frus) + "\n"), std::string::npos) << row.command;
        EXPECT_EQ(text.find(row.element + std::to_string(frus + 1) + "\n"), std::string::npos) << row.command;
        EXPECT_EQ(text.find("failed"), std::string::npos) << row.command;
    }
}

TEST_F(OdbsViews, BusyQueueShowsTheFirstRequestOnly) {
    // A queue of 4 whose first element points at kFruIoReqs[1], so the printed Id is 0x302 even
    // though the argument is 3.
    testkit::dqueueImage(kQueueElement, 4).place(host.memory, kQueue);
    testkit::dqueueElementImage(kFruIoReqs[1]).place(host.memory, kQueueElement);
    // Only that first request is shown, labelled FruIoReq 1, and its bm_req_blk label is one space
    // wider than in the active-set views.
    EXPECT_EQ(run("odbsbusyqueue", "3"), "No. of requests in Busy Queue: 4\n\n FruIoReq: 1\n" + fruIoReqHeader(1) +
                                             "\t bm_req_blk         : 0x0000b001\n");
    testkit::dqueueImage(kQueueElement, 0).place(host.memory, kQueue);
    // With a count of 0, only this notice is printed, without a newline.
    EXPECT_EQ(run("odbsbusyqueue"), " No pending requests");
}

// Each failure names the record it was reading. Failed ranges add up across the test: after kOdbs
// fails, odbsactiveset reports the service ("Odbs") rather than the set, because it reads the
// service first.
TEST_F(OdbsViews, ReadFailuresNameTheirRecords) {
    host.memory.failReads(kSubs[1], 88);
    EXPECT_EQ(run("odbsactivesubioreq", "1 2"), "\n IoReq: 1\n\n SubIoReq: 2\nRead SUBIO_REQ @ 0x94600200 failed.\n");
    host.memory.failReads(kQueue, 16);
    EXPECT_EQ(run("odbsbusyqueue"), "Read DQUEUE @ 0x94300000 failed.\n");
    host.memory.failReads(kSet, 28);
    EXPECT_EQ(run("odbsactiveset"), "Read SET @ 0x94200000 failed.\n");
    host.memory.failReads(kOdbs, 64);
    EXPECT_EQ(run("odbsinfo"), "Read ODBS @ 0x94000000 failed.\n");
    EXPECT_EQ(run("odbsactiveset"), "Read Odbs @ 0x94000000 failed.\n");
    host.memory.failReads(testkit::kOdbsPointer, 4);
    // With the global pointer itself unreadable, the view fails at 0x93000000 before reaching the
    // service.
    EXPECT_EQ(run("odbsbusyqueue"), "Read ODBS * @ 0x93000000 failed.\n");
}

// The help text is checked in every 32-bit target flavour, and each record is followed by one
// extra newline.
TEST_F(OdbsViews, HelpRecordsInEveryThirtyTwoBitFlavour) {
    const struct {
        const char* command;
        const char* record;
    } records[] = {
        {"odbsactivefruioreq",
         "!odbsactivefruioreq <entry> <subioreq> <fruioreq or -1 for all entries>\n  Displays the FruIoReqs on the "
         "active set\n"},
        {"odbsactiveset", "!odbsactiveset <entrynum or -1 for all entries>\n  Displays the IoReq that are on the active set\n"},
        {"odbsddedata", "!odbsddedata <frunum> <dbotype>\n  Displays the DDE DATA for a particular fru and dbo_type\n"},
        {"odbsfruinfo", "!odbsfruinfo <frunum>\n  Displays the fru_info structure for a particular fru \n"},
        {"odbsinfo", "!odbsinfo\n  Displays information about the ODBS\n"},
    };
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        for (const auto& r : records)
            EXPECT_EQ(testkit::run("help", r.command), std::string(r.record) + "\n") << r.command;
    });
}

}  // namespace
}  // namespace odbstest
