// The MESSAGE decoder, !pmsg and !ca_edmsg (!cedmsg).
#include "cache/message_decoder.h"
#include "cache_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cachetest;
using testkit::run;
using ::testing::HasSubstr;

// Target address where PmsgArguments places a message for !pmsg to read.
constexpr std::uint32_t kMessage = 0x80C00000;

// Body byte at offset o (8-39) holds o, so each field's value follows from its offset and width.
std::uint64_t patternValue(std::uint32_t offset, std::uint32_t width) {
    // Assembles width bytes least-significant first, from the highest offset down. For offset 20
    // and width 4 the steps give 0x17, then 0x1716, then 0x171615, and finally 0x17161514.
    std::uint64_t v = 0;
    for (std::uint32_t i = width; i-- > 0;)
        v = (v << 8) | (offset + i);
    return v;
}

// One expected field row: its label and the offset and width of the bytes whose pattern value it
// prints.
struct Expected {
    const char* label;
    std::uint32_t offset, width;
};

// Builds the expected field lines. Each line is a 14-space indent, then the label and a colon
// padded out to `column` characters, then the pattern value in hex. For "Cmd" at column 12, "Cmd:"
// takes 4 characters, so 8 spaces follow. A label that fills the column gets no padding.
std::string fieldLines(std::uint32_t column, std::vector<Expected> fields) {
    std::string text;
    for (const Expected& e : fields) {
        std::string head = std::string(14, ' ') + e.label + ":";
        std::size_t used = std::string(e.label).size() + 1;
        if (used < column)
            head.append(column - used, ' ');
        text += head + f("0x%llx\n", static_cast<unsigned long long>(patternValue(e.offset, e.width)));
    }
    return text;
}

class MessageTest : public CacheTest {
protected:
    // Fills body bytes 8 to 39 with the offset pattern, so every field's value is known in
    // advance. It then sets sender 0xFFFF, the type and the request id. The request id defaults to
    // 0x1234, which head also assumes.
    RecordImage message(std::uint32_t type, std::uint32_t requestId = 0x1234) {
        RecordImage m = testkit::cacheMessageImage();
        for (std::uint32_t o = 8; o < 40; ++o)
            m.set(brendl::u8(o), o);
        m.set(L.messages.sender, 0xFFFF).set(L.messages.msgType, type).set(L.messages.requestId, requestId);
        return m;
    }
    // Clears the host output, then decodes the image's bytes straight from the test's buffer, so
    // no target memory is involved. The cache flag turns on the extra cache decoding, and the
    // captured output is returned.
    std::string decode(const RecordImage& m, bool cache = false) {
        host.clearLogs();
        brendl::print_msg_record(brendl::View(m.data().data(), static_cast<std::uint32_t>(m.data().size()), 0), cache);
        return host.output;
    }
    // The header every decode begins with. It ends in "MsgType: " so the expected type name can be
    // appended directly after it.
    static std::string head(std::uint32_t type, std::uint32_t requestId = 0x1234) {
        return f("     Sender:  0x%x\n     ReqID:   0x%x\n     MsgType: 0x%x\n     MsgType: ", 0xffffffff, requestId,
                 type);
    }
};

// Checks the header and field layout of one message type per table row.
TEST_F(MessageTest, EveryFieldPrinter) {
    const struct {
        std::uint32_t code;
        const char* name;
        std::uint32_t column;
        std::vector<Expected> fields;
        const char* prefix;
    } rows[] = {
        {1, "MSG_MD_REQ", 12, {{"Cmd", 8, 1}, {"HostPtr", 12, 4}, {"Extra1", 16, 4}, {"Extra2", 20, 4}}, ""},
        {8, "MSG_RB_ACK", 12, {{"Status", 8, 4}, {"RBptr", 20, 4}}, ""},
        {10, "MSG_VP_REQ", 12, {{"Command", 8, 4}, {"VPptr", 12, 4}}, ""},
        {11, "MSG_VP_ACK", 12, {{"Status", 8, 4}, {"VPptr", 12, 4}}, ""},
        {12, "MSG_CM_PU_REQ", 17,
         {{"Code", 8, 4}, {"FRU", 12, 4}, {"Peer FRU alive", 16, 4}, {"Forced powerup", 20, 4}, {"flag", 24, 4}}, ""},
        {13, "MSG_UNSOLICITED", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {14, "MSG_ZP_ACK", 12, {{"Status", 8, 4}, {"VPptr", 12, 4}}, ""},
        {17, "MSG_ZP_REQ", 12, {{"Command", 8, 4}, {"VPptr", 12, 4}}, ""},
        {18, "MSG_RB_CHECKPOINT", 12,
         {{"Checkpoint", 8, 8}, {"FruNumber", 16, 4}, {"Lun", 20, 4}, {"NotifyPeer", 24, 4}}, ""},
        {19, "MSG_CMI_REQ", 12, {{"Aptr", 8, 4}, {"Bptr", 12, 4}}, ""},
        {20, "MSG_CMI_ACK", 12, {{"Status", 8, 4}, {"Code", 12, 4}}, ""},
        {21, "MSG_GENERIC_UNSOLICITED", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {24, "MSG_FM_UNSOLICITED", 12,
         {{"ChangeCode", 8, 2}, {"FanFru", 12, 4}, {"HostState", 16, 2}, {"Status", 20, 4}, {"Extra", 24, 4}}, ""},
        {26, "MSG_AEP_MSG", 12, {{"Type", 8, 4}, {"Info", 12, 4}, {"Lun", 16, 4}}, ""},
        {27, "MSG_PIO_ACK", 12, {{"Type", 8, 4}, {"Info", 12, 4}}, "PIO_ACK\n"},
        {32, "MSG_BM_RESOURCE_ACK", 17, {{"Misc", 8, 4}, {"Mem ID", 12, 4}}, ""},
        {34, "MSG_ZOV_SPS_MSG", 16, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"Config Status", 16, 4}}, ""},
        {35, "MSG_SYSX_EVENT", 12, {{"Event", 8, 4}}, ""},
        {40, "MSG_CMI_EVENT_STATUS", 12, {{"Status", 8, 4}}, ""},
        {41, "MSG_CM_SFE_MSG", 12, {{"MsgCode", 8, 4}, {"Info", 12, 4}}, ""},
        {43, "MSG_AEP_SFE_MSG", 12, {{"Type", 8, 4}, {"Info", 12, 4}}, ""},
        {44, "MSG_AEP_ACK", 12, {{"Type", 8, 4}, {"Info", 12, 4}}, ""},
        {46, "MSG_ZOV_UNSOL", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {48, "MSG_SFE_SJ_MSG", 12, {{"Type", 8, 4}, {"Info", 12, 4}}, ""},
        {59, "MSG_ZOV_CM_CONFIG", 12, {{"MsgCode", 8, 4}, {"Param1", 12, 4}, {"Param2", 16, 4}}, ""},
        {61, "MSG_GM_RESPONSE_MSG", 12, {{"Status", 8, 4}, {"Error", 12, 4}}, ""},
        {63, "MSG_ULOG_MSG", 17, {{"CmdPtr", 8, 4}}, ""},
        {64, "MSG_VP_CHECKPOINT", 12, {{"Checkpoint", 8, 8}, {"Unit", 16, 4}}, ""},
        {65, "MSG_DCA_REQ", 20, {{"Bytes Per Block", 8, 4}, {"Offset", 12, 4}}, ""},
        {66, "MSG_VD_REQ", 12, {{"TargetVID", 8, 4}, {"Command", 12, 4}, {"IORBptr", 16, 4}, {"Data", 20, 4}}, ""},
        {67, "MSG_VD_ACK", 12,
         {{"TargetVID", 8, 4}, {"Status", 12, 1}, {"DHCode", 16, 2}, {"SpareStat1", 13, 1}, {"SpareStat2", 14, 1},
          {"XferCount", 20, 4}, {"Data", 24, 4}},
         ""},
        {68, "MSG_VD_READY", 12, {{"TargetVID", 8, 4}, {"ReadyDev", 12, 4}, {"Data", 16, 4}}, ""},
        {69, "MSG_VD_MSG", 19, {{"Target VID", 8, 4}, {"Data1", 12, 4}, {"Data2", 16, 4}, {"Data3", 20, 4}}, ""},
        {70, "MSG_CLD_CM_MSG", 17,
         {{"Msg Code", 8, 4}, {"Unit", 12, 4}, {"CLDFlags", 16, 4}, {"Freshly Bound", 20, 1}}, ""},
        {71, "MSG_CA_UNSOL", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {72, "MSG_CA_ACK", 19, {{"Target VID", 8, 4}, {"Data1", 12, 4}, {"Data2", 16, 4}, {"Data3", 20, 4}}, ""},
        {77, "MSG_CHECKPOINT", 18, {{"Checkpoint", 8, 8}, {"OpCode", 16, 4}, {"Unit", 20, 4}, {"FruIndex", 24, 4}}, ""},
        {78, "MSG_CLK_MSG", 18, {{"Event", 8, 4}, {"Parameter", 12, 4}}, ""},
        {85, "MSG_HW_SBERR_UNSOL", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {87, "MSG_AM_CMD", 12, {{"Command", 8, 4}, {"Parameter", 12, 4}}, ""},
        {91, "MSG_DD_MS_UNSOL", 17,
         {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}, ""},
        {92, "MSG_DD_MS_MSG", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {93, "MSG_DD_MS_DISK_INIT_YES", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {94, "MSG_DD_MS_DISK_INIT_REQ", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {95, "MSG_DD_MS_INIT_REQ", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {98, "MSG_CM_INTERNAL_STATUS", 20,
         {{"Internal Owner", 8, 4}, {"Lun", 12, 4}, {"Error", 16, 4}, {"Error Code", 20, 4}, {"Data Ptr", 24, 4}}, ""},
        {99, "MSG_INSTALL_MSG", 17,
         {{"Op", 8, 4}, {"Extra Info", 12, 4}, {"Install Params", 16, 4}, {"Scoreboard", 20, 4}}, ""},
        {100, "MSG_ZOV_CMI_MSG", 16, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"Config Status", 16, 4}}, ""},
        {101, "MSG_DD_MS_LAYOUT_COMMITTED", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {102, "MSG_DD_MS_REINIT_LOCAL_DB", 20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}, ""},
        {103, "MSG_CM_RESET_QUEUE_DEPTH", 18, {{"Event", 8, 4}, {"Parameter", 12, 4}}, ""},
        {104, "MSG_REMAP_REQ", 21, {{"Code", 8, 4}, {"Request", 16, 4}}, ""},
        {108, "MSG_BE_SPEED_CHANGE", 18, {{"Event", 8, 4}, {"Parameter", 12, 4}}, ""},
        {110, "MSG_CM_LCC_MODE_CMD_RESP", 20,
         {{"Parameter", 8, 4}, {"Enclosure Address", 12, 4}, {"LCC Port", 16, 4}, {"Bus", 20, 4}}, ""},
        {112, "MSG_RLT_REQ", 22,
         {{"Command", 8, 4}, {"RLT Fru", 16, 4}, {"RLT Count", 32, 4}, {"RLT Lun", 20, 4}, {"RLT StartAddr", 24, 8},
          {"RL Fru", 16, 4}, {"RL Lun", 20, 4}},
         ""},
        {113, "MSG_RLT_ACK", 22, {{"Command", 8, 4}, {"RLT Info", 20, 4}}, ""},
        {114, "MSG_BD_CM_MSG", 21,
         {{"Code", 8, 4}, {"Lun", 12, 4}, {"LBA", 16, 8}, {"Size", 24, 4}, {"Request ID", 28, 4}}, ""},
        {115, "MSG_CM_LCC_ACTION_REQ", 20,
         {{"Parameter", 8, 4}, {"Enclosure Address", 12, 4}, {"LCC Port", 16, 4}, {"Bus", 20, 4}}, ""},
    };
    // Each row expects the header, the type name, an optional prefix line, and then that type's
    // fields at their column.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(decode(message(r.code)),
                  head(r.code) + r.name + "\n" + r.prefix + fieldLines(r.column, r.fields));
    }
}

// Checks the types that decode in a nonstandard way: two layouts, a text field, or a note in place
// of fields.
TEST_F(MessageTest, SpecialForms) {
    RecordImage rb = message(7);
    // Zeroing the word at 20 makes the second, gm_install layout print Extra2 as 0x0. The first
    // layout never reads that word.
    rb.set(brendl::u32(20), 0);
    EXPECT_EQ(decode(rb), head(7) + "MSG_RB_REQ\n    Decode for msg_type 7: MSG_RB_REQ\n" +
                              "              Command:    0xb0a0908\n              FRU:        0xf0e0d0c\n"
                              "              LUN:        0x13121110\n"
                              "\n     MsgType:MSG_REPLICATE_UCODE\n"
                              "\n    Decode for msg_type 7: MSG_REPLICATE_UCODE, overloaded from gm_install()\n" +
                              fieldLines(12, {{"Cmd", 8, 1}, {"HostPtr", 12, 4}, {"Extra1", 16, 4}}) +
                              "              Extra2:     0x0\n");
    // Type 6 decodes once as MSG_HI_ACK and again as MSG_SCSI_DRIVE_UPDATE, both over the same
    // pattern bytes.
    EXPECT_EQ(decode(message(6)),
              head(6) + "MSG_HI_ACK\n    Decode for msg_type 6: MSG_HI_ACK\n" +
                  fieldLines(12, {{"ErrCode", 12, 1}, {"DHCode", 14, 2}, {"MDState", 16, 1}, {"Spare", 17, 1},
                                  {"XferCnt", 20, 4}, {"Lun", 24, 4}}) +
                  "\n     MsgType:MSG_SCSI_DRIVE_UPDATE\n"
                  "\n    Decode for msg_type 6: MSG_SCSI_DRIVE_UPDATE, overloaded from gm_install()\n" +
                  fieldLines(12, {{"Cmd", 8, 1}, {"HostPtr", 12, 4}, {"Extra1", 16, 4}, {"Extra2", 20, 4}}));
    // Types 28 and 36 each print two decodes of the same bytes, one per named layout.
    EXPECT_EQ(decode(message(28)), head(28) + "MSG_SFE_ACK\n    Decode for MSG_SFE_ACK using sfe_ack\n" +
                                       fieldLines(12, {{"Type", 8, 4}, {"Info", 12, 4}}) +
                                       "\n    Decode for MSG_SFE_ACK using cm_sfe_msg\n" +
                                       fieldLines(12, {{"MsgCode", 8, 4}, {"Info", 12, 4}}));
    EXPECT_EQ(decode(message(36)),
              head(36) + "MSG_ZOV_SAFE_MSG\n    Decode for MSG_ZOV_SAFE_MSG using zov_safe_msg\n" +
                  fieldLines(12, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"BeginAddr", 16, 4}, {"EndAddr", 20, 4}}) +
                  "\n    Decode for MSG_ZOV_SAFE_MSG using vd_msg\n" +
                  fieldLines(19, {{"Target VID", 8, 4}, {"Data1", 12, 4}, {"Data2", 16, 4}, {"Data3", 20, 4}}));
    // The Name field is expected as the hex of bytes 16 to 19 with no 0x prefix. Plain fields come
    // before and after it.
    EXPECT_EQ(decode(message(37)), head(37) + "MSG_CMI_CMD\n" + fieldLines(12, {{"Cmd", 8, 4}, {"Channel", 12, 4}}) +
                                       "              Name:       13121110\n" + fieldLines(12, {{"CMBptr", 20, 4}}));
    // Types 2 and 60 print a note line instead of fields.
    EXPECT_EQ(decode(message(2)), head(2) + "MSG_MD_ACK\n              This MESSAGE type is not used in code.\n");
    EXPECT_EQ(decode(message(60)),
              head(60) + "MSG_CTLCMD_CONTROL\n              This MESSAGE type has no additional parameters.\n");
}

TEST_F(MessageTest, InvalidTypes) {
    // These are the type 0, gaps in the code range, a value past the last type, and 0xFFFF. Each
    // one expects the error text with no trailing newline.
    for (std::uint32_t code : {0u, 9u, 33u, 49u, 86u, 116u, 0xFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(decode(message(code)), head(code) + "ERROR: Not a vaild message type");
    }
}

class CacheMessageTest : public MessageTest {
protected:
    // Places one cache CMI record in target memory. The cache decoding follows pointers into that
    // memory to find it.
    void cacheRecord(std::uint32_t at, std::uint32_t action, std::uint32_t page, std::uint32_t lun, std::uint32_t lda,
                     std::uint32_t dirty = 0) {
        const brendl::CacheMessageLayouts& M = L.messages;
        testkit::caCacheRecordImage()
            .set(M.recordAction, action)
            .set(M.recordPage, page)
            .set(M.recordLun, lun)
            .set(M.recordLda, lda)
            .set(M.recordPeerDirty, dirty)
            .place(host.memory, at);
    }
    // Places one SG element whose count is the buffer's byte length and whose address is the
    // buffer.
    void sgElement(std::uint32_t at, std::uint32_t count, std::uint32_t data) {
        testkit::bmSgElementImage().set(L.sg.elementCount, count).set(L.sg.elementAddress, data).place(host.memory, at);
    }
};

// Message type 38 carries data1 at offset 12 and data2 at offset 16. Together with the request id,
// they select which extra line the cache decoding prints.
TEST_F(CacheMessageTest, CmiCommandStatus) {
    const struct {
        std::uint32_t data1, data2, requestId;
        const char* cacheLine;
    } cases[] = {
        {3, 0, 7, "              CMI Write Channel Error\n"},
        {1, 0, 7, "              CMI Channel Close Acknowledge\n"},
        {0, 0, 1, "              Cache State Machine Peer ACK\n"},
        {0, 0x80D00000, 1, "              Cache State Machine Peer ACK\n              Free swapped pages ACK\n"},
        {0, 0x80D00000, 3, "              Cache Get Pages ACK\n"},
        {0, 0, 0x81000148, "              Cache CAQE request ACK for CAQE: 0x81000148\n"},
    };
    // A chain from the CMB at 0x80D00000 through its first element to a record at 0x80D02000 with
    // action 116. With data2 pointing at that CMB and request id 1, the "Free swapped pages ACK"
    // line is added.
    testkit::cmiCmbImage().set(L.messages.cmbFirstElement, 0x80D01000).place(host.memory, 0x80D00000);
    testkit::cmiVirtualSgElementImage().set(L.messages.virtualSgData, 0x80D02000).place(host.memory, 0x80D01000);
    cacheRecord(0x80D02000, 116, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheLine);
        RecordImage m = message(38, c.requestId);
        m.set(brendl::u32(12), c.data1).set(brendl::u32(16), c.data2);
        std::string line = f("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", c.data1, c.data2, c.requestId);
        EXPECT_EQ(decode(m), head(38, c.requestId) + "MSG_CMI_CMD_STATUS\n" + line);
        // The extra line appears only when the message is decoded as a cache message.
        EXPECT_EQ(decode(m, true), head(38, c.requestId) + "MSG_CMI_CMD_STATUS\n" + line + c.cacheLine);
    }
    RecordImage m = message(38, 1);
    // Nothing was placed at 0x80E00000, so the CMB read fails after the peer ACK line.
    m.set(brendl::u32(12), 0).set(brendl::u32(16), 0x80E00000);
    EXPECT_THAT(decode(m, true), ::testing::EndsWith("Cache State Machine Peer ACK\n" + readFailed("CMI_CMB", 0x80E00000)));
}

// Each element's buffer is read from its own address; a buffer that is not whole records ends in
// the partial-record line.
TEST_F(CacheMessageTest, CmiEventMessageRecords) {
    RecordImage m = message(39);
    // The word at offset 16 points at the MDB. The MDB's SG elements start at offset 28 and are 16
    // bytes apart.
    m.set(brendl::u32(16), 0x80D00000);
    testkit::cmiMdbImage().place(host.memory, 0x80D00000);
    // The first buffer is 48 bytes: one 32-byte record and 16 bytes left over. The leftover gives
    // the partial-record line. The second buffer is 64 bytes, holding two records 32 bytes apart.
    // The third element has count 0 and ends the walk.
    sgElement(0x80D00000 + 28, 48, 0x80E00000);
    sgElement(0x80D00000 + 44, 64, 0x80F00000);
    sgElement(0x80D00000 + 60, 0, 0);
    // A LUN of -2 is expected to print as signed.
    cacheRecord(0x80E00000, 102, 0x1000, -2, 0x40);
    cacheRecord(0x80F00000, 104, 0, 0, 0);
    cacheRecord(0x80F00020, 105, 0x2000, 3, 0x80, 0xF);
    // Without the cache flag only the header and type name are printed.
    EXPECT_EQ(decode(m), head(39) + "MSG_CMI_EVENT_MSG\n");
    EXPECT_EQ(decode(m, true), head(39) + "MSG_CMI_EVENT_MSG\n" +
                                   "             Remove Page: 0x1000 LUN: -2 LDA: 0x40\n"
                                   "             ***Partial header record not handled\n"
                                   "              Take page, none available\n"
                                   "             Modify Bitmap Page: 0x2000 LUN: 3 LDA: 0x80 Peer Dirty: 0xf\n");
}

TEST_F(CacheMessageTest, CmiEventMessageActions) {
    const struct {
        std::uint32_t action, page;
        const char* line;
    } cases[] = {
        {9, 0, "             Peer Syncing message.\n"},
        {10, 0, "             Peer Initing  message.\n"},
        {15, 0, "             Peer Peer Quiesing message.\n"},
        {22, 0, "             Peer Backup not Needed message.\n"},
        {26, 0, "             Peer Hardware OK message.\n"},
        {30, 0, "              Disable Cache message.\n"},
        {103, 0x10, "             Flush Page: 0x10 LUN: 5 LDA: 0x20\n"},
        {104, 0x10, "              Take page: 0x10\n"},
        {106, 0x10, "             Protect Bitmap Page: 0x10 LUN: 5 LDA: 0x20 Peer Dirty: 0x7\n"},
        {108, 0x10, "             Discard Page: 0x10 LUN: 5 LDA: 0x20 \n"},
        {109, 0x10, "             Discard Page: 0x10 LUN: 5 LDA: 0x20 \n"},
        {110, 0x10, "             Assign dirty Page: 0x10 LUN: 5 \n"},
        {111, 0x10, "             Assign Free Page: 0x10 LUN: 5 \n"},
        {112, 0, "             Update Bitmap message.\n"},
        {113, 0, "             Update Bitmap ACK  message.\n"},
        {115, 0, "              CA_GET_PAGES [20]\n"},
        {116, 0, "             Free Swapped Pages message.\n"},
        {117, 0x10, "             Delete Block Page: 0x10 LUN: 5 LDA: 0x20 \n"},
        {107, 0, "              Unknown action of 107\n"},
        {114, 0, "              Unknown action of 114\n"},
        {255, 0, "              Unknown action of 255\n"},
    };
    RecordImage m = message(39);
    m.set(brendl::u32(16), 0x80D00000);
    testkit::cmiMdbImage().place(host.memory, 0x80D00000);
    // A single 32-byte buffer holds exactly one record, and the next element has count 0. Each
    // case therefore prints one action line.
    sgElement(0x80D00000 + 28, 32, 0x80E00000);
    sgElement(0x80D00000 + 44, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The same record address is rewritten for each case, using LUN 5, LDA 0x20 and peer-dirty
        // 7.
        cacheRecord(0x80E00000, c.action, c.page, 5, 0x20, 7);
        EXPECT_EQ(decode(m, true), head(39) + "MSG_CMI_EVENT_MSG\n" + c.line);
    }
    // An element with count 0 ends the walk, also as the first one.
    sgElement(0x80D00000 + 28, 0, 0x80E00000);
    EXPECT_EQ(decode(m, true), head(39) + "MSG_CMI_EVENT_MSG\n");
}

TEST_F(CacheMessageTest, ABreakEndsTheRecordWalk) {
    RecordImage m = message(39);
    m.set(brendl::u32(16), 0x80D00000);
    testkit::cmiMdbImage().place(host.memory, 0x80D00000);
    // 96 bytes hold three records, each with action 9.
    sgElement(0x80D00000 + 28, 96, 0x80E00000);
    sgElement(0x80D00000 + 44, 0, 0);
    for (std::uint32_t i = 0; i < 3; ++i)
        cacheRecord(0x80E00000 + 32 * i, 9, 0, 0, 0);
    // The break fires after two polls. Only the first record is printed, and stickyAbort is left
    // at 1.
    host.breakAfterPolls(2);
    EXPECT_EQ(decode(m, true), head(39) + "MSG_CMI_EVENT_MSG\n" + "             Peer Syncing message.\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(MessageTest, PmsgArguments) {
    const char* usage = "!pmsg <message address> <optional: treat as cache msg>\n";
    // With no argument, or an address of 0, only the usage line is printed.
    EXPECT_EQ(run("pmsg"), usage);
    EXPECT_EQ(run("pmsg", "0"), usage);
    RecordImage m = message(38, 5);
    // data1 is 3, and data2 keeps its pattern value from offset 16, 0x13121110.
    m.set(brendl::u32(12), 3);
    m.place(host.memory, kMessage);
    std::string plain = "Message at 0x80c00000\n" + head(38, 5) + "MSG_CMI_CMD_STATUS\n" +
                        f("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", 3, 0x13121110, 5);
    EXPECT_EQ(run("pmsg", "80c00000"), plain);
    // A second argument of 2 prints the same as no second argument. An argument of 1 adds the
    // cache line for data1 3.
    EXPECT_EQ(run("pmsg", "80c00000 2"), plain);
    EXPECT_EQ(run("pmsg", "80c00000 1"), plain + "              CMI Write Channel Error\n");
    // Nothing was placed at 0x80c10000, so only the read-failure line is printed.
    EXPECT_EQ(run("pmsg", "80c10000"), readFailed("MESSAGE ", 0x80c10000));
}

// Target addresses for the cache driver data and the ED event queue, plus the cache driver's VID.
constexpr std::uint32_t kSysCacheData = 0x80C20000, kEdQueue = 0x80C30000, kVid = 0x2A;

class EdMsgTest : public MessageTest {
protected:
    // Resolves both symbols and writes the driver data with the cache VID. It then builds a
    // three-message queue with count 3 that the tests reshape.
    void SetUp() override {
        MessageTest::SetUp();
        host.resolve("VERIDADOR!sys_cache_data", kSysCacheData);
        host.resolve("VERIDADOR!ED_event_q", kEdQueue);
        testkit::cacheDriverDataImage().set(L.driverData.devId, kVid).place(host.memory, kSysCacheData);
        // Three queued messages: two for the cache driver, one for another.
        queued(0x80C40000, 0x80C40100, 78, kVid);
        queued(0x80C40100, 0x80C40200, 60, 0x99);
        queued(0x80C40200, 0, 62, kVid);
        queue(0x80C40000, 3);
    }
    // Wraps a message of the given type into an internal message with a next link. The word at
    // offset 8 is overwritten with the VID that the filter compares.
    void queued(std::uint32_t at, std::uint32_t next, std::uint32_t type, std::uint32_t vid) {
        RecordImage internal = testkit::internalMsgImage();
        internal.set(L.messages.internalNext, next);
        RecordImage m = message(type);
        m.set(brendl::u32(8), vid);
        internal.bytes(L.messages.internalMessage, m.data().data(), m.data().size());
        internal.place(host.memory, at);
    }
    // Rewrites the queue header with its head and count.
    void queue(std::uint32_t head, std::uint32_t count) {
        testkit::edEventQueueImage().set(L.messages.edHead, head).set(L.messages.edCount, count).place(host.memory, kEdQueue);
    }
    // The lines printed before any message: the VID used for filtering, then the queue's count.
    std::string opening(std::uint32_t vid, std::uint32_t count) {
        return "Getting Cache VID from sys_cache_data\n" +
               f("Getting messges from the ED event queue for VID = 0x%x\n", vid) +
               f("ED Event queue has %d entries\n", count);
    }
    // Offset 8 holds the VID, so the Event field prints 0x2a. The Parameter field keeps the
    // pattern value from offset 12.
    std::string clk() {
        return head(78) + "MSG_CLK_MSG\n" + f("              Event:            0x%x\n", kVid) +
               f("              Parameter:        0x%llx\n", static_cast<unsigned long long>(patternValue(12, 4)));
    }
    std::string wakeup() { return head(62) + "MSG_WAKEUP_MSG\n              This MESSAGE type has no additional parameters.\n"; }
    std::string control() {
        return head(60) + "MSG_CTLCMD_CONTROL\n              This MESSAGE type has no additional parameters.\n";
    }
};

TEST_F(EdMsgTest, PrintFlags) {
    // No argument or 0 prints only the cache VID's messages, followed by their count. -1 filters
    // on VID 0xFFFFFFFF and prints every message without a count line. 1 prints only the count.
    EXPECT_EQ(run("ca_edmsg"), opening(kVid, 3) + clk() + wakeup() + "The cache has 2 messages in ED event queue\n");
    EXPECT_EQ(run("cedmsg", "0"), opening(kVid, 3) + clk() + wakeup() + "The cache has 2 messages in ED event queue\n");
    EXPECT_EQ(run("ca_edmsg", "-1"), opening(0xFFFFFFFF, 3) + clk() + control() + wakeup());
    EXPECT_EQ(run("ca_edmsg", "1"), opening(kVid, 3) + "The cache has 2 messages in ED event queue\n");
}

TEST_F(EdMsgTest, EmptyShortAndBrokenQueues) {
    queue(0x80C40000, 0);
    EXPECT_EQ(run("ca_edmsg"), opening(kVid, 0) + "Nothing to print, exiting..\n");
    // The head is now the second message, but the count is 4. After the last message's next of 0,
    // the walk reads at 0 and fails before any count line.
    queue(0x80C40100, 4);
    EXPECT_EQ(run("ca_edmsg", "1"), opening(kVid, 4) + readFailed("INTERNAL_MSG", 0));
    queue(0x80C40000, 3);
    // The break fires after one poll, so only the first message is printed and stickyAbort is left
    // at 1.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("ca_edmsg"), opening(kVid, 3) + clk());
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // When the queue symbol resolves to 0, the command stops after the VID line with the
    // GetExpression failure.
    host.resolve("VERIDADOR!ED_event_q", 0);
    EXPECT_EQ(run("ca_edmsg"), "Getting Cache VID from sys_cache_data\n"
                               "Getting messges from the ED event queue for VID = 0x2a\n"
                               "GetExpression(VERIDADOR!ED_event_q) failed.\n");
}

// The queue's second message leads back to its first: the walk stops there with the two counted.
TEST_F(EdMsgTest, ACircularQueueStopsWhereItComesBack) {
    // The message at 0x80C40200 now links to 0x80C40000. The walk visits all three messages, and
    // only the two with the cache VID are counted.
    queued(0x80C40200, 0x80C40000, 62, kVid);
    EXPECT_EQ(run("ca_edmsg", "1"), opening(kVid, 3) + "List walk stopped: 0x80C40000 was already visited.\n" +
                                        "The cache has 2 messages in ED event queue\n");
}

}  // namespace
