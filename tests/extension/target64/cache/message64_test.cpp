// The MESSAGE decoder of the 64-bit-target flavour (!pmsg) and the ED queue view (!ca_edmsg,
// !cedmsg) over the module of the cache driver's messages.
#include "trace_target64.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using namespace tracetest;
using testing::EndsWith;

// Drives the !pmsg decoder over MESSAGE records built in fake target memory and compares its whole
// output with text rebuilt by the helpers below, then drives !ca_edmsg and !cedmsg over a linked
// queue of such messages. The Messages fixture writes a MESSAGE's header and payload words, runs
// pmsg, and rebuilds the expected text from the "Message at" line, the header lines of head and a
// per-type body. EdQueue builds on it: queue places the driver's device id, the queue header and
// INTERNAL_MSG elements 0x100 apart, each holding a type-87 message, and top and decodedAt rebuild
// what the queue view prints. Unreadable payloads, break requests and walk limits are set on host
// or the walk globals before a run.
constexpr std::uint64_t kMsgs = 0xFFFFF80060000000ull;   // queued message i at kMsgs + i * 0x100
// Also serves as a scratch address for finding field offsets: rec(...).at gives absolute
// addresses, so a record placed here minus kCache yields an offset.
constexpr std::uint64_t kCache = 0xFFFFF80070000000ull;  // the CMB, MDB, SG element and records

// Builds one field line: 14 spaces, the label and a colon, then padding so the value starts column
// characters after the label's start. For example, "Cmd" with column 12 uses 4 characters and gets
// 8 spaces; a label at least as long as column gets no padding.
std::string field(const char* label, std::size_t column, const std::string& value)
{
    std::string s = std::string(14, ' ') + label + ":";
    std::size_t used = std::strlen(label) + 1;
    if (used < column)
        s.append(column - used, ' ');
    return s + value + "\n";
}
// Casts to 32 bits before printing, so only values below 2^32 print whole; ptr keeps all 64 bits.
std::string hex(std::uint64_t v) { return fmt("0x%x", static_cast<unsigned>(v)); }
std::string ptr(std::uint64_t v) { return fmt("0x%llx", ull(v)); }

// Gives the three header lines in pmsg's order plus the start of a fourth "MsgType: " line, which
// the body completes with the type's name. The sender is widened through int first, so the default
// -2 prints as 0xfffffffe.
std::string head(std::int16_t sender, std::uint64_t request, std::uint32_t type)
{
    return fmt("     Sender:  0x%x\n", static_cast<unsigned>(static_cast<int>(sender))) +
           fmt("     ReqID:   0x%llX\n", ull(request)) + fmt("     MsgType: 0x%x\n", type) + "     MsgType: ";
}

// Helpers that place MESSAGE records and rebuild the text pmsg prints for them; the defaults of
// message and decoded agree on request 0x1234 and sender -2.
class Messages : public TraceViews64 {
protected:
    // A MESSAGE at address with its payload's four 64-bit words.
    void message(std::uint64_t address, std::uint32_t type, const std::vector<std::uint64_t>& words,
                 std::uint64_t request = 0x1234, std::int16_t sender = -2)
    {
        // The sender is stored through uint16, so a negative sender is written as its
        // two's-complement bits; for example, -2 becomes 0xfffe.
        auto m = rec("MESSAGE", address);
        m.set("sender", static_cast<std::uint16_t>(sender)).set("request_id", request).set("msg_type", type);
        for (std::size_t i = 0; i < words.size(); ++i)
            m.set(fmt("m_tag.words[%zu]", i), words[i]);
    }
    // The address and flag always form two words; an empty flag leaves a trailing space in the
    // argument text.
    std::string pmsg(std::uint64_t address, const char* flag = "")
    {
        return testkit::run("pmsg", fmt("0x%llx %s", ull(address), flag));
    }
    std::string decoded(std::uint32_t type, const std::string& body, std::uint64_t request = 0x1234,
                        std::uint64_t address = kMsgs)
    {
        // The header is always built with sender -2, so only messages placed with message's
        // default sender match.
        return fmt("Message at 0x%llx\n", ull(address)) + head(-2, request, type) + body;
    }
    // This is the absolute payload address, from which the unreadable cases fail reads.
    std::uint64_t payloadOf(std::uint64_t address) { return rec("MESSAGE", address).at("m_tag"); }
};

// Puts the same four payload words under each message type and checks the field lines each type
// takes from them. Cases with an unread text also check the output once the payload cannot be
// read.
TEST_F(Messages, PayloadLayouts)
{
    // Each 32-bit half holds a distinct value, so a field read from the wrong offset or width
    // shows as a wrong number.
    const std::uint64_t w0 = 0x0000002200000011ull;  // +0 0x11, +4 0x22
    const std::uint64_t w1 = 0xFFFFF80012345678ull;  // +8
    const std::uint64_t w2 = 0x0000004400000033ull;  // +16 0x33, +20 0x44
    const std::uint64_t w3 = 0x0000006600000055ull;  // +24 0x55, +28 0x66
    // The MD_REQ block appears for type 1 and again after the overloaded second decode of types 6
    // and 7, so it is built once.
    const std::string mdReq = "MD_REQ\n" + field("Cmd", 12, "0x11") + field("HostPtr", 12, ptr(w1)) +
                              field("Extra1", 12, ptr(0x33)) + field("Extra2", 12, ptr(0x44));
    // unread: the same message again once its payload cannot be read (R: the failure line); the
    // printer's own first line stands before it, and no field line follows.
    const std::string R = "<unread>";
    // An empty unread skips the unreadable-payload run for that type.
    struct Case {
        std::uint32_t type;
        std::string body;
        std::string unread = "";
    };
    // The expected values trace the layouts. For type 6, MDState 0x78 and Spare 0x56 are the two
    // low bytes of w1 and XferCnt is its high half. Type 37's CMBptr 0x4400000033 is the whole of
    // w2. Types 9 and 116 get only the error text.
    const Case cases[] = {
        {87, "MSG_AM_CMD\n" + field("Command", 12, "0x11") + field("Parameter", 12, "0x22"), "MSG_AM_CMD\n" + R},
        {99, "MSG_INSTALL_MSG\n" + field("Op", 17, "0x11") + field("Extra Info", 17, "0x22") +
                 field("Install Params", 17, ptr(w1)) + field("Scoreboard", 17, "0x33")},
        {104, "MSG_REMAP_REQ\n" + field("Code", 21, "0x11") + field("Request", 21, "0x12345678")},
        {1, "MSG_MD_REQ\n" + mdReq, "MSG_MD_REQ\nMD_REQ\n" + R},
        {6, "MSG_HI_ACK\n    Decode for msg_type 6: MSG_HI_ACK\n" + field("ErrCode", 12, "0x22") +
                field("DHCode", 12, "0x0") + field("MDState", 12, "0x78") + field("Spare", 12, "0x56") +
                field("XferCnt", 12, "0xfffff800") + field("Lun", 12, "0x33") +
                "\n     MsgType:MSG_SCSI_DRIVE_UPDATE\n"
                "\n    Decode for msg_type 6: MSG_SCSI_DRIVE_UPDATE, overloaded from gm_install()\n" + mdReq,
         "MSG_HI_ACK\n    Decode for msg_type 6: MSG_HI_ACK\n" + R + "\n     MsgType:MSG_SCSI_DRIVE_UPDATE\n"
         "\n    Decode for msg_type 6: MSG_SCSI_DRIVE_UPDATE, overloaded from gm_install()\nMD_REQ\n" + R},
        {7, "MSG_RB_REQ\n    Decode for msg_type 7: MSG_RB_REQ\nRB_REQ\n" + field("Command", 12, "0x11") +
                field("RBptr", 12, ptr(w2)) + field("Command", 12, "0x11") + field("RBptr", 12, "0x33") +
                "\n     MsgType:MSG_REPLICATE_UCODE\n"
                "\n    Decode for msg_type 7: MSG_REPLICATE_UCODE, overloaded from gm_install()\n" + mdReq,
         "MSG_RB_REQ\n    Decode for msg_type 7: MSG_RB_REQ\nRB_REQ\n" + R + "\n     MsgType:MSG_REPLICATE_UCODE\n"
         "\n    Decode for msg_type 7: MSG_REPLICATE_UCODE, overloaded from gm_install()\nMD_REQ\n" + R},
        {18, "MSG_RB_CHECKPOINT\nRB_CHECKPOINT\n" + field("Checkpoint", 12, "0x11") +
                 field("FruNumber", 12, "0x12345678") + field("Lun", 12, "0xfffff800") + field("NotifyPeer", 12, "0x33"),
         "MSG_RB_CHECKPOINT\nRB_CHECKPOINT\n" + R},
        {20, "MSG_CMI_ACK\nCMI_ACK\n" + field("Status", 12, "0x11") + field("Code", 12, "0x22"),
         "MSG_CMI_ACK\nCMI_ACK\n" + R},
        {27, "MSG_PIO_ACK\nPIO_ACK\n" + field("Type", 12, "0x11") + field("Info", 12, "0x12345678"),
         "MSG_PIO_ACK\nPIO_ACK\n" + R},
        {26, "MSG_AEP_MSG" + field("Type", 12, "0x11") + field("Info", 12, ptr(w1)) + field("Lun", 12, "0x33")},
        {28, "    Decode for MSG_SFE_ACK using sfe_ack\n" + field("Type", 12, "0x11") + field("Info", 12, "0x12345678") +
                 "\n    Decode for MSG_SFE_ACK using cm_sfe_msg\n" + field("MsgCode", 12, "0x11") +
                 field("Info", 12, "0x22")},
        {36, "MSG_ZOV_SAFE_MSG\n    Decode for MSG_ZOV_SAFE_MSG using zov_safe_msg\n" + field("MsgCode", 12, "0x11") +
                 field("Status", 12, "0x22") + field("BeginAddr", 12, ptr(w1)) + field("EndAddr", 12, ptr(w2)) +
                 "\n    Decode for MSG_ZOV_SAFE_MSG using vd_msg\n" + field("Target VID", 19, "0x11") +
                 field("Data1", 19, "0x22") + field("Data2", 19, "0x12345678") + field("Data3", 19, "0x33")},
        {37, "MSG_CMI_CMD\n" + field("Cmd", 12, "0x11") + field("Channel", 12, "0x22") +
                 field("Name", 12, fmt("%llx", ull(w1))) + field("CMBptr", 12, "0x4400000033")},
        {67, "MSG_VD_ACK\n" + field("TargetVID", 12, "0x11") + field("Status", 12, "0x22") +
                 field("DHCode", 12, "0x5678") + field("SpareStat1", 12, "0x0") + field("SpareStat2", 12, "0x0") +
                 field("XferCount", 12, "0xfffff800") + field("Data", 12, "0x33")},
        {112, "MSG_RLT_REQ\n" + field("Command", 22, "0x11") + field("RLT Fru", 22, "0x12345678") +
                  field("RLT Count", 22, "0x55") + field("RLT Lun", 22, "0xfffff800") +
                  field("RLT StartAddr", 22, "0x33") + field("RL Fru", 22, "0x12345678") +
                  field("RL Lun", 22, "0xfffff800")},
        {114, "MSG_BD_CM_MSG\n" + field("Code", 21, "0x11") + field("Lun", 21, "0x22") +
                  field("LBA", 21, "0x12345678") + field("Size", 21, "0x33") + field("Request ID", 21, "0x55")},
        {2, "MSG_MD_ACK\n              This MESSAGE type is not used in code.\n"},
        {60, "MSG_CTLCMD_CONTROL\n              This MESSAGE type has no additional parameters.\n"},
        {9, "ERROR: Not a vaild message type"},
        {116, "ERROR: Not a vaild message type"},
    };
    // Each case gets its own message, 0x1000 past the previous one, starting one step past kMsgs.
    std::uint64_t at = kMsgs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        at += 0x1000;  // a message of its own: its payload may be made unreadable
        message(at, c.type, {w0, w1, w2, w3});
        EXPECT_EQ(pmsg(at), decoded(c.type, c.body, 0x1234, at));
        if (c.unread.empty())
            continue;
        const std::uint64_t payload = payloadOf(at);
        // Exactly 32 bytes fail, the four payload words, so the header still reads and its lines
        // still print.
        host.memory.failReads(payload, 32);
        std::string want = c.unread;
        const std::string failed = fmt("Read MESSAGE @ 0x%llx failed.\n", ull(payload));
        // Every placeholder is replaced with the failure line naming the payload address. The
        // search resumes past the inserted text, so types 6 and 7, which decode twice, get both
        // placeholders replaced.
        for (std::size_t r = 0; (r = want.find(R, r)) != std::string::npos; r += failed.size())
            want.replace(r, R.size(), failed);
        EXPECT_EQ(pmsg(at), decoded(c.type, want, 0x1234, at));
    }
    // A zero RB pointer shows the FRU and LUN instead.
    message(kMsgs, 8, {w0, w1, 0, w3});
    // Status 0x11 and FRU 0x22 come from the two halves of w0, and LUN 0x12345678 from the low
    // half of w1.
    EXPECT_EQ(pmsg(kMsgs), decoded(8, "MSG_RB_ACK\n" + field("Status", 12, "0x11") + field("FRU", 12, "0x22") +
                                          field("LUN", 12, "0x12345678")));
}

// Covers the usage line for a missing argument, a MESSAGE with nothing readable, and one whose
// header reads while its payload does not.
TEST_F(Messages, UsageUnreadableRecordAndPayload)
{
    EXPECT_EQ(testkit::run("pmsg", ""), "!pmsg <message address> <optional: treat as cache msg>\n");
    // Nothing at the address: the record read is said, its fields read 0.
    EXPECT_EQ(pmsg(kMsgs), fmt("Message at 0x%llx\nError reading the MESSAGE field at %llx\n", ull(kMsgs), ull(kMsgs)) +
                               head(0, 0, 0) + "ERROR: Not a vaild message type");
    // The header alone: the payload read fails and is said instead of the field lines.
    const std::uint64_t tag = rec("MESSAGE", kCache).at("m_tag") - kCache;
    // The buffer spans only the bytes before m_tag, so the put leaves the payload unwritten and
    // its read fails at kMsgs + tag.
    std::vector<std::uint8_t> header(tag);
    std::int16_t sender = 5;
    std::uint16_t type = 87;
    // Only sender and msg_type are written in place; request_id stays 0, as head(5, 0, 87)
    // expects.
    std::memcpy(header.data() + rec("MESSAGE", kCache).at("sender") - kCache, &sender, 2);
    std::memcpy(header.data() + rec("MESSAGE", kCache).at("msg_type") - kCache, &type, 2);
    host.memory.put(kMsgs, header.data(), header.size());
    EXPECT_EQ(pmsg(kMsgs), fmt("Message at 0x%llx\n", ull(kMsgs)) + head(5, 0, 87) + "MSG_AM_CMD\n" +
                               fmt("Read MESSAGE @ 0x%llx failed.\n", ull(kMsgs + tag)));
}

// Type 38 always prints data1, data2 and request_id. With flag "1" it adds lines chosen from those
// values; the empty flag and "2" add none.
TEST_F(Messages, CommandStatusWithAndWithoutTheCacheFlag)
{
    // Chains a CMB through its sgl_tag to an SG element whose address is a cache record with
    // action 116. With request 1 and data1 0, the "Free swapped pages ACK" line appears only when
    // data2 is this CMB.
    const std::uint64_t cmb = kCache, element = kCache + 0x100, record = kCache + 0x200;
    host.memory.put64(rec("CMI_CMB", cmb).at("sgl_tag"), element);
    rec("BM_SG_ELEMENT", element).set("address", record);
    rec("CA_CACHE_RECORD", record).set("action", 116);
    struct Case {
        std::uint64_t request, data1, data2;
        const char* flag;
        std::string tail;
    };
    const Case cases[] = {
        {1, 3, cmb, "", ""},
        {1, 3, cmb, "1", "              CMI Write Channel Error\n"},
        {1, 1, cmb, "1", "              CMI Channel Close Acknowledge\n"},
        {1, 0, 0, "1", "              Cache State Machine Peer ACK\n"},
        {1, 0, cmb, "1", "              Cache State Machine Peer ACK\n              Free swapped pages ACK\n"},
        {3, 0, cmb, "1", "              Cache Get Pages ACK\n"},
        {0x55, 0, cmb, "1", "              Cache CAQE request ACK for CAQE: 0x55\n"},
        {0x55, 0, cmb, "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // data1 sits in the high half of the first word and data2 is the whole second word; the
        // expected line prints both cut to 32 bits.
        message(kMsgs, 38, {c.data1 << 32, c.data2, 0}, c.request);
        EXPECT_EQ(pmsg(kMsgs, c.flag),
                  decoded(38,
                          "MSG_CMI_CMD_STATUS\n" +
                              fmt("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n",
                                  static_cast<unsigned>(c.data1), static_cast<unsigned>(c.data2),
                                  static_cast<unsigned>(c.request)) +
                              c.tail,
                          c.request));
    }
}

// Type 39 carries an MDB pointer in its second word. With flag "1", the records behind that MDB's
// SG element are decoded one line per action; without it, only the type name prints.
TEST_F(Messages, EventMessageRecords)
{
    const std::uint64_t mdb = kCache, element = kCache + 0x100, records = kCache + 0x200;
    const std::uint32_t size = typeSize("CA_CACHE_RECORD");
    rec("CMI_MDB", mdb).set("mbsgl", element);
    // The count is four whole records plus 3 bytes, so the 3 left over are reported as a partial
    // record after the fourth.
    rec("BM_SG_ELEMENT", element).set("address", records).set("count", 4 * size + 3);
    auto record = [&](std::uint32_t i, std::uint32_t action) {
        return rec("CA_CACHE_RECORD", records + std::uint64_t{size} * i)
            .set("action", action)
            .set("page_number", 0x70 + i)
            .set("lun", 9)
            .set("lda", 0x800 + i)
            .set("peers_dirty_sectors", 0xF0);
    };
    // Actions 102, 104 and 105 give three known lines, and 200 gives the unknown-action line.
    record(0, 102);
    record(1, 104);
    record(2, 105);
    record(3, 200);
    message(kMsgs, 39, {0, mdb, 0});
    const std::string label = "MSG_CMI_EVENT_MSG\n";
    EXPECT_EQ(pmsg(kMsgs), decoded(39, label));
    EXPECT_EQ(pmsg(kMsgs, "1"), decoded(39, label + "             Remove Page: 0x70 LUN: 9 LDA: 0x800\n" +
                                                "              Take page, none available\n" +
                                                "             Modify Bitmap Page: 0x72 LUN: 9 LDA: 0x802 Peer Dirty: 0xf0\n" +
                                                "              Unknown action of 200\n" +
                                                "             ***Partial header record not handled\n"));
    // A break between records ends the decoding with the flag set.
    host.breakAfterPolls(1);
    // The break is seen after one poll, so only the first record is printed, with no
    // partial-record line.
    EXPECT_EQ(pmsg(kMsgs, "1"), decoded(39, label + "             Remove Page: 0x70 LUN: 9 LDA: 0x800\n"));
    // The abort request stays set after the command returns, which the test reads here.
    EXPECT_TRUE(brendl::abortRequested());
}

// ---- the ED queue ----

class EdQueue : public Messages {
protected:
    // Queue elements sit 0x100 apart starting at kMsgs, the same stride as message's address
    // comment.
    std::uint64_t element(std::uint32_t i) const { return kMsgs + 0x100ull * i; }
    // The MESSAGE is embedded in its INTERNAL_MSG at the message field; that offset is found
    // through a record at kCache.
    std::uint64_t messageOf(std::uint32_t i) { return element(i) + (rec("INTERNAL_MSG", kCache).at("message") - kCache); }
    // Queued messages of type 87 for the given target devices, linked in order (the last to loopTo).
    void queue(const std::vector<std::uint32_t>& devices, std::uint32_t count, std::uint32_t loopTo = ~0u)
    {
        // The view's default filter compares against this device id, 7.
        rec("CACHE_DRIVER_DATA", symbol("VERIDADOR!sys_cache_data")).set("dev_id", 7);
        // The count is set apart from the chain's length, so tests can make it shorter or longer
        // than the chain.
        rec("ED_EVENT_QUEUE", symbol("VERIDADOR!ED_event_q")).set("count", count).set("head", element(0));
        for (std::uint32_t i = 0; i < devices.size(); ++i) {
            // The last element's next is 0, ending the chain, unless loopTo links it back to an
            // earlier element.
            std::uint64_t next = i + 1 < devices.size() ? element(i + 1) : (loopTo == ~0u ? 0 : element(loopTo));
            rec("INTERNAL_MSG", element(i)).set("next", next);
            // Command carries the device and Parameter the index, so each decoded message can be
            // told apart.
            message(messageOf(i), 87, {devices[i] | std::uint64_t{i} << 32});
        }
    }
    std::string decodedAt(std::uint32_t i, std::uint32_t device)
    {
        return head(-2, 0x1234, 87) + "MSG_AM_CMD\n" + field("Command", 12, hex(device)) + field("Parameter", 12, hex(i));
    }
    static std::string top(std::uint32_t device, std::uint32_t count)
    {
        return "Getting Cache VID from sys_cache_data\n" +
               fmt("Getting messges from the ED event queue for VID = 0x%x\n", device) +
               fmt("ED Event queue has %d entries\n", count);
    }
};

// Three messages for devices 7, 3 and 7. No argument prints the two for device 7 and their count;
// "1" prints only the count; "-1" uses VID 0xFFFFFFFF, prints all three and no count. Both command
// names give the same text.
TEST_F(EdQueue, PrintFlags)
{
    queue({7, 3, 7}, 3);
    struct Case {
        const char* args;
        std::string expected;
    };
    const Case cases[] = {
        {"", top(7, 3) + decodedAt(0, 7) + decodedAt(2, 7) + "The cache has 2 messages in ED event queue\n"},
        {"1", top(7, 3) + "The cache has 2 messages in ED event queue\n"},
        {"-1", top(0xFFFFFFFF, 3) + decodedAt(0, 7) + decodedAt(1, 3) + decodedAt(2, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("ca_edmsg", c.args), c.expected);
        EXPECT_EQ(testkit::run("cedmsg", c.args), c.expected);
    }
}

// Covers a zero count, a count past the chain's end, a chain that links back, the walk step limit
// and a break request.
TEST_F(EdQueue, EmptyShortCyclicAndBroken)
{
    queue({7}, 0);
    // A zero count stops before any element is read.
    EXPECT_EQ(testkit::run("ca_edmsg", ""), top(7, 0) + "Nothing to print, exiting..\n");
    // A count beyond the chain: the element at address 0 is taken like any other (its device word
    // cannot be read, so it does not match) and its next read ends the command without the count.
    queue({7, 7}, 5);
    EXPECT_EQ(testkit::run("ca_edmsg", "1"), top(7, 5) + "Err reading INTERNAL_MSG field:next at 0\n");
    // A queue that links back is walked on past its count and stops where it comes back (the
    // count of what it took follows); the budget ends the command.
    queue({7, 7}, 2, 0);
    EXPECT_EQ(testkit::run("ca_edmsg", "1"),
              top(7, 2) + fmt("List walk stopped: 0x%llx was already visited.\n", ull(element(0))) +
                  "The cache has 2 messages in ED event queue\n");
    // A count far above the chain's length still stops at the revisit of element 0.
    queue({7, 7}, 1000, 0);
    EXPECT_EQ(testkit::run("ca_edmsg", "1"),
              top(7, 1000) + fmt("List walk stopped: 0x%llx was already visited.\n", ull(element(0))) +
                  "The cache has 2 messages in ED event queue\n");
    // With one step allowed, the walk stops before any revisit and before the count line. The
    // limit is global, so it is set back to 100000 for the cases that follow.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("ca_edmsg", "1"), top(7, 1000) + "List walk stopped after 1 elements.\n");
    brendl::walkStepLimit = 100000;
    // A break ends the walk without the count, the flag set.
    queue({7, 7}, 2);
    // The break comes after one poll, so only the first message is decoded and the count line is
    // not reached.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ca_edmsg", ""), top(7, 2) + decodedAt(0, 7));
    EXPECT_TRUE(brendl::abortRequested());
}

}  // namespace
