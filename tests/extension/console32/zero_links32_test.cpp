// Count-bounded walks of the 32-bit views that meet a zero link before their count, the bind
// driver's views under a global block address of 0, and the DCA views' texts, through the older
// console host in every flavour that has the command: a zero link is read like any other address,
// and the failed read has its view's effect (the command ends, or only that list or queue ends and
// the next follows).
#include "cache_records.h"
#include "disk_service_records.h"
#include "fc_records.h"
#include "fed_cmi_records.h"
#include "frontend_records.h"
#include "printf_text.h"
#include "target32_image.h"
#include "typed_layout.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using brendl::RecordImage;
using testkit::printfText;

constexpr std::uint64_t kVeridadorBase = 0xF7A00000;
constexpr std::uint32_t kHiqe = 0x87000000;
constexpr std::uint32_t kDvm = 0x81300000, kDdb1 = 0x81400000, kDdb2 = 0x81410000;
constexpr std::uint32_t kExm = 0x82000000, kTcb1 = 0x82100000, kTcb2 = 0x82110000;
constexpr std::uint32_t kCmb = 0x85000000, kCmb2 = 0x85000100, kCtl = 0x85800000;
constexpr std::uint32_t kDcaRequest = 0x81000000, kDefaultPool = 0x86000000;

const brendl::Profile* const n1 = &brendl::flavours::n1;
const brendl::Profile* const o1 = &brendl::flavours::o1;
const brendl::Profile* const n2 = &brendl::flavours::n2;
const brendl::Profile* const o2 = &brendl::flavours::o2;
const std::vector<const brendl::Profile*> kAll = {n1, o1, n2, o2};

// Where trelvo32 finds a global of the fixture module.
std::uint32_t symbol(const char* name)
{
    static const testkit::ModuleLayout veridador(MODULE_DIR "/veridador.sys", kVeridadorBase);
    return static_cast<std::uint32_t>(veridador.symbol(name));
}

// A case: what is laid out (under the flavour's profile), the command line and what the command
// prints. A prefix case checks only the start of the output: what follows is another view's.
struct Case {
    const char* what;
    std::vector<const brendl::Profile*> flavours;
    std::function<void(testkit::Target32Image&)> lay;
    std::string command;
    std::function<std::string()> want;
    bool prefix = false;
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        for (const brendl::Profile* flavour : c.flavours) {
            SCOPED_TRACE(std::string(c.what) + " in " + flavour->name);
            testkit::FakeHost& host = testkit::fakeHost();
            host.reset();
            brendl::useProfile(flavour);
            testkit::Target32Image image(testkit::readTargetGlobals(SOURCE_DIR "/globals.txt"));
            c.lay(image);
            testkit::ScratchDir dir;
            std::string error;
            ASSERT_TRUE(image.write(MODULE_DIR, {{"veridador", kVeridadorBase}}, dir / "target.img", &error)) << error;
            const testkit::Output r = testkit::runConsole32({TRELVO32_PROGRAM, BRENDL_DIR}, dir, dir / "target.img",
                                                            flavour->name, c.command + "\n");
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string shown = testkit::commandOutput(r.out, c.command), want = c.want();
            if (c.prefix)
                EXPECT_EQ(shown.substr(0, want.size()), want) << r.out;
            else
                EXPECT_EQ(shown, want) << r.out;
        }
    }
    brendl::useProfile(nullptr);
}

// The host's report of a failed request, then the view's failure line.
const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";
std::string readFailed(const char* record, std::uint32_t address)
{
    return kHostReport + printfText("Read %s @ 0x%08x failed.\n", record, address);
}
std::string readFailedAtZero(const char* record) { return readFailed(record, 0); }

// !hostcmds: the command queue of LUN 4 holds one HIQE, the execute queue one more; each counts
// the given number.
void hostQueues(testkit::Target32Image& image, std::uint32_t cmdqCount, std::uint32_t execqCount)
{
    testkit::FrontEndTarget target(testkit::fakeHost());
    image.word("sfe_itlq_db", testkit::FrontEndTarget::kItlqBase);
    const brendl::SfeItlqLayout& Q = testkit::drvObjLayouts().itlq;
    const brendl::HiqeLayout& H = testkit::cacheLayouts().hiqe;
    RecordImage entry = testkit::sfeItlqImage();
    entry.set(Q.cmdqHead, kHiqe).set(Q.cmdqLength, cmdqCount).set(Q.cmdqMax, 5);
    entry.set(Q.execqHead, kHiqe + 0x100).set(Q.execqLength, execqCount).set(Q.execqMax, 1);
    target.itlq(4, entry);
    for (std::uint32_t at : {kHiqe, kHiqe + 0x100}) {
        RecordImage hiqe = testkit::hiqeImage();
        hiqe.set(H.iopbPtr, 0x8600AB00).set(H.luNum, 4).set(H.sfeOpcode, 0x40000001).set(H.sfeFlags, 0x2);
        hiqe.set(H.sfeStartingLda, 0x1234).set(H.sfeTransferCount, 0x10);
        hiqe.place(testkit::fakeHost().memory, at);
    }
}

std::string hiqeLines(std::uint32_t at)
{
    return printfText("\nHIQE at 0x%x:\n", at) +
           "\tIOPB: 0x8600ab00\n"
           "\tInit: 0x0 Lun: 0x4\n"
           "\tError: 0x0\t Status Sent: 0x0\n"
           "\tOpcode: 0x40000001\tREAD ReadOp "
           "\n\tFlags: 0x2\tSIMPLE_TAG "
           "\n\tLDA: 0x1234\tXferCt: 0x10\n";
}

// Both queues' one HIQE each, up to the execute queue's second element.
std::string hostQueuesToTheExecuteQueue()
{
    return "I-T-L Database for Init 0x0, Target 0x4:\n"
           "\nCMDQ:\n\tCt:  0x1\n\tMax: 0x5\n" +
           hiqeLines(kHiqe) + "\nEXECQ:\n\tCt:  0x2\n\tMax: 0x1\n" + hiqeLines(kHiqe + 0x100);
}

// !fcddblist: the free dual-mode list counts three DDBs and holds one, the active list counts two
// and holds one.
void ddbLists(testkit::Target32Image&)
{
    const brendl::FcLayouts& L = testkit::fcLayouts();
    testkit::FakeHost& host = testkit::fakeHost();
    testkit::dvmGdbImage()
        .set(L.freeDualDdbs.first, kDdb1)
        .set(L.freeDualDdbs.count, 3)
        .set(L.activeDdbs.first, kDdb2)
        .set(L.activeDdbs.count, 2)
        .place(host.memory, kDvm);
    for (std::uint32_t at : {kDdb1, kDdb2}) {
        testkit::ddbImage(0)
            .set(L.deviceState, 3)
            .set(L.currentMode, 1)
            .set(L.addressId, 0x10100)
            .set(L.ulLoginContext, 12)
            .set(L.portNameLow, 0x5006)
            .set(L.portNameHigh, 0x2000)
            .set(L.nodeNameLow, 0x7001)
            .set(L.nodeNameHigh, 0x1000)
            .place(host.memory, at);
    }
}

std::string ddbLine(std::uint32_t at)
{
    return printfText("%s DHandle 0x%x, Nport id 0x%x,UL login context %d, Port Name 0x%x:%x, Node Name 0x%x:%x "
                      ",STATE:%s\n",
                      "TARGET MODE   ", at, 0x10100, 12, 0x2000, 0x5006, 0x1000, 0x7001, "FC_DVM_S_3_DEVICE_READY");
}

// !fctcberrors: the FCP initiator queue counts two TCBs and holds one; the target queue holds a
// matching TCB too.
void tcbQueues(testkit::Target32Image&)
{
    const brendl::FcLayouts& L = testkit::fcLayouts();
    testkit::FakeHost& host = testkit::fakeHost();
    testkit::exmGdbImage()
        .set(L.fcpInitTcbs.first, kTcb1)
        .set(L.fcpInitTcbs.count, 2)
        .set(L.targetTcbs.first, kTcb2)
        .set(L.targetTcbs.count, 1)
        .place(host.memory, kExm);
    testkit::tcbImage(0, 7, 0x1234, 9, 0).place(host.memory, kTcb1);
    testkit::tcbImage(0, 7, 0x1234, 9, 0).place(host.memory, kTcb2);
}

// !cmiqueues: channel 0's transmit-pending queue counts two blocks and holds one, its
// acknowledgement-waiting queue counts two control records and holds one.
void cmiQueues(testkit::Target32Image& image)
{
    const brendl::CmiLayout& L = testkit::cmiLayouts();
    testkit::FakeHost& host = testkit::fakeHost();
    RecordImage pib = testkit::cmiPibImage();
    testkit::setCmiQueue(pib, L.txmitPending, 0, kCmb, kCmb, 2, 4);
    testkit::setCmiQueue(pib, L.ackWaiting, 0, kCtl, kCtl, 2, 3);
    pib.place(host.memory, image.global("CMI_pib"));
    testkit::cmiCmbImage(0).set(L.cmbReqId, 0x70).set(L.bmNum, 2).place(host.memory, kCmb);
    testkit::cmiCmbCtlImage(0, kCmb2).place(host.memory, kCtl);
    testkit::cmiCmbImage(0).set(L.cmbReqId, 0x71).place(host.memory, kCmb2);
}

std::string queueLine(const char* label, std::uint32_t count, std::uint32_t max, std::uint32_t head)
{
    return printfText("%s: %d elements (max %d) head: 0x%x, tail: 0x%x\n", label, count, max, head, head);
}

std::string cmiQueuesShown()
{
    const char* const channels[] = {"CACHE_CHANNEL", "L2_CACHE_CHANNEL", "CM_RB_CHANNEL", "MAX_CMI_CHANNELS"};
    const char* const cmbLine = "\t\t\tCMB: 0x%x req 0x%x, flags=0x%x, bm_num=%d, msg_sgl_id=0x%x, cache_sgl_id=0x%x\n";
    std::string shown = printfText("Reading in CMI_pib @0x%x, be patient...\n", symbol("CMI_pib")) +
                        "CMI Queue DATA:\n\tChannel: CACHE_CHANNEL\n" +
                        queueLine("\t\ttxmit_pending_queue", 2, 4, kCmb) + printfText(cmbLine, kCmb, 0x70, 0, 2, 0, 0) +
                        readFailedAtZero("CMI_CMB") + queueLine("\t\tack_waiting_queue", 2, 3, kCtl) +
                        printfText(cmbLine, kCmb2, 0x71, 0, 0, 0, 0) + readFailedAtZero("CMI_QUEUE_ELEMENT");
    for (int c = 1; c < 4; ++c)
        shown += printfText("\tChannel: %s\n", channels[c]) + queueLine("\t\ttxmit_pending_queue", 0, 0, 0) +
                 queueLine("\t\tack_waiting_queue", 0, 0, 0);
    // The completion list's Flink is 0, not its own address.
    return shown + "\n\tcompletion_list NOT EMPTY!\n";
}

TEST(ZeroLinks32, ACountBeyondTheChainReadsTheZeroLinkAndEndsAsTheViewSays)
{
    const std::string exm = printfText("%x", kExm), dvm = printfText("%x", kDvm);
    runCases({
        {"the command queue's zero link ends the command; the execute queue is not walked", kAll,
         [](testkit::Target32Image& image) { hostQueues(image, 2, 1); }, "!hostcmds 0 4",
         [] {
             return "I-T-L Database for Init 0x0, Target 0x4:\n"
                    "\nCMDQ:\n\tCt:  0x2\n\tMax: 0x5\n" +
                    hiqeLines(kHiqe) + readFailedAtZero("HI_QUEUE_ELEMENT");
         }},
        {"the execute queue's zero link ends the command", {n1, o1, n2},
         [](testkit::Target32Image& image) { hostQueues(image, 1, 2); }, "!hostcmds 0 4",
         [] { return hostQueuesToTheExecuteQueue() + readFailedAtZero("HI_QUEUE_ELEMENT"); }},
        {"the same; the older second-platform driver names the execute queue's element otherwise", {o2},
         [](testkit::Target32Image& image) { hostQueues(image, 1, 2); }, "!hostcmds 0 4",
         [] { return hostQueuesToTheExecuteQueue() + readFailedAtZero("CA_QUEUE_ELEMENT"); }},
        {"a list's zero link ends that list; the next heading follows", kAll, ddbLists, "!fcddblist " + dvm,
         [] {
             return "Free DUAL MODE ddbs\n" + ddbLine(kDdb1) + readFailedAtZero("FC_DDB") +
                    "Free TARGET MODE ddbs\n"
                    "Free INITIATOR MODE ddbs\n"
                    "Active DDBs\n" +
                    ddbLine(kDdb2) + readFailedAtZero("FC_DDB") + "\t.\n\t.\n\t.\n";
         }},
        {"the initiator queue's zero link ends the command; the target queue is not walked", kAll, tcbQueues,
         "!fctcberrors " + exm + " 9",
         [] { return printfText("INIT TCB PTR %x\n", kTcb1) + readFailedAtZero("FC_TCB"); }},
        {"a queue's zero link ends that queue; the next queue follows", kAll, cmiQueues, "!cmiqueues", cmiQueuesShown},
    });
}

// The bind driver's global block pointer holds 0: its unit table and queues are read at 0 + their
// offsets.
void bindDriverAtZero(testkit::Target32Image& image) { image.global("bind_driver_gb_ptr"); }

TEST(ZeroLinks32, ABindDriverGlobalBlockAtZeroIsReadAtItsOffsets)
{
    // The offsets are the flavour's, taken under its profile.
    auto gb = [] { return testkit::diskServiceLayouts().bind.gb; };
    const std::string entry3 = readFailed("BIND_DRIVER_DB*", 0x0C);
    runCases({
        {"a unit's entry that cannot be read: the unit is not open", kAll, bindDriverAtZero, "!bd_ioctl_log 3",
         [&] { return entry3 + "No ioctl log for unit 3\n"; }},
        {"the same for the unit's requests", kAll, bindDriverAtZero, "!bd_ios 3",
         [&] { return entry3 + "The unit 0x3 has not been opened.\n"; }},
        {"the freed queue that cannot be read ends the walk", kAll, bindDriverAtZero, "!bd_freed_bdts",
         [&] { return readFailed("RAID_COMMON", gb().freedQueue); }},
        {"the freed sub-BDTS queue at the flavour's offset", kAll, bindDriverAtZero, "!bd_freed_sub_bdts",
         [&] { return readFailed("RAID_COMMON", gb().freedSubQueue); }},
    });
}

// The completed-request queue's consumer FIFO starts at a request that cannot be read.
void unreadableCompletedRequest(testkit::Target32Image& image)
{
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::GenericPoolLayouts& G = testkit::drvObjLayouts().pools;
    const std::uint32_t queue = image.global("dcaCallbackFromHostQueue");
    host.memory.put32(queue + G.consumerHead.offset, kDcaRequest);
    image.word("ntfeLuDcaRequestPool", kDefaultPool);
}

void emptyCompletedQueue(testkit::Target32Image& image)
{
    image.global("dcaCallbackFromHostQueue");
    image.word("ntfeLuDcaRequestPool", kDefaultPool);
}

using testkit::kDcaNotices;
const char* const kPoolNotice = testkit::kDcaPoolNotice;

// The walk's read and the view's read of a request that cannot be read, and the view's lines.
std::string unreadRequest()
{
    const std::string failed = readFailed("NTFE LU DCA REQUEST", kDcaRequest);
    return failed + failed + testkit::dcaRequestLines(kDcaRequest);
}

TEST(DcaTexts32, PoolNoticeAndAnUnreadableCompletedRequest)
{
    runCases({
        {"no pool: the notice with the request view's help", {n1, n2}, emptyCompletedQueue, "!ntfedcapool",
         [] { return std::string(kPoolNotice); }},
        {"an empty completed-request queue, then the notice", {n1, n2}, emptyCompletedQueue, "!ntfedca",
         [] { return kDcaNotices + std::string(kPoolNotice); }},
        {"the walk's read and the view's read each fail; the view's lines follow", {n1, n2},
         unreadableCompletedRequest, "!ntfedca", [] { return kDcaNotices + unreadRequest() + kPoolNotice; }},
        // The older source level goes on with its default pool, whose view is not checked here.
        {"the same, then the default pool", {o1, o2}, unreadableCompletedRequest, "!ntfedca",
         [] { return kDcaNotices + unreadRequest() + printfText("NTFE DCA Pool 0x%x\n", kDefaultPool); }, true},
    });
}

}  // namespace
