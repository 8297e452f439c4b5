// The messaging interface between the two storage processors: !cmipib and !cmiqueues over the
// peer information block, !cmistats over its counters, !cmirequests over the outstanding-request
// chain, and the single-record views !cmimdb, !cmicmb, !cmirb and !cmicmbctl.
#include "drvobj_trace/drvobj_layouts.h"
#include "frontend/cmi_names.h"
#include "frontend/frontend_layouts.h"
#include "frontend/symbol_reads.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace brendl {
namespace {

// Usage text of the eight commands here, each shown on the flavours of kTarget32Flavours; the
// first line of each record gives the command's syntax.
const HelpRecord kHelp[] = {
    {"!cmipib \n  Display CMI PIB info\n", kTarget32Flavours},
    {"!cmistats \n  Display cmi counters\n", kTarget32Flavours},
    {"!cmiqueues \n  Display CMI queues\n", kTarget32Flavours},
    {"!cmirequests [1]\n  Display CMI Requests count. 1 = Show live requests\n", kTarget32Flavours},
    {"!cmimdb 0xMDBADDR\n  Display CMI MDB\n", kTarget32Flavours},
    {"!cmicmb 0xCMBADDR\n  Display CMI CMB\n", kTarget32Flavours},
    {"!cmirb 0xRBADDR\n  Display CMI RB\n", kTarget32Flavours},
    {"!cmicmbctl 0xCMBCTLADDR\n  Display CMI CMB CTL\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Symbols the host evaluates in module!name form. The block's symbol also names the field in a
// read-failure label, as VERIDADOR!CMI_pib.flags.
constexpr const char* kPibSymbol = "VERIDADOR!CMI_pib";
constexpr const char* kStatsSymbol = "VERIDADOR!cmi_stats";
constexpr const char* kRequestsSymbol = "VERIDADOR!cmi_all_rqes";

// Words shown of a scatter-gather list's data.
constexpr std::uint32_t kDataWords = 4;

// The block's address as the host evaluates its symbol, cut to 32 bits. It is not tested for zero:
// the commands only print it and, in !cmiqueues, compare the completion list's link against it.
std::uint32_t pibAddress() { return static_cast<std::uint32_t>(host::getExpression(kPibSymbol)); }

// A field of the block, read on its own.
bool readPib(std::uint32_t offset, const char* field, Record& copy) {
    // Reads into copy at the block's symbol plus offset; a failure is reported under the label
    // symbol.field, so field "state" gives VERIDADOR!CMI_pib.state.
    return readRecordAtSymbol(kPibSymbol, offset, (std::string(kPibSymbol) + "." + field).c_str(), copy);
}

// Offset of a channel's element in one of the block's per-channel tables: with offset 0x40 and
// stride 0x10, channel 2 lies at 0x60.
std::uint32_t channelOffset(const Table& table, std::uint32_t channel) { return table.offset + channel * table.stride; }

// Takes the header words from a View, so it serves both a header read on its own (!cmipib) and the
// one walkQueue starts from; the count and the most are printed signed.
void printQueueLine(const char* label, const View& queue) {
    const CmiLayout& L = cmiLayouts();
    out("%s: %d elements (max %d) head: 0x%x, tail: 0x%x\n", label, queue.word(L.count), queue.word(L.maxCount),
        queue.word(L.headP), queue.word(L.tailP));
}

// address is the block's own address, which for an acknowledgement-waiting element is not the
// element that was walked.
void printCmbLine(std::uint32_t address, const Record& cmb) {
    const CmiLayout& L = cmiLayouts();
    out("\t\t\tCMB: 0x%x req 0x%x, flags=0x%x, bm_num=%d, msg_sgl_id=0x%x, cache_sgl_id=0x%x\n", address,
        cmb.word(L.cmbReqId), cmb.word(L.cmbFlags), cmb.word(L.bmNum), cmb.word(L.curMsgSglId),
        cmb.word(L.curCacheSglId));
}

// The first words of the data of the memory vector at vector (none for 0 or a vector without
// data). False after a failed read (reported).
bool printData(std::uint32_t vector, const char* format) {
    // No vector: nothing is shown and the walk goes on.
    if (vector == 0)
        return true;
    // The vector's layout comes from the driver-object layouts of the 32-bit target.
    const BmLayouts& B = target32().drvObj->bm;
    Record memory(B.vectorSize);
    if (!memory.readOnce(vector, "BM_MEMORY_VECTOR"))
        return false;
    // A vector whose data pointer is 0 shows no line and still counts as success.
    std::uint32_t data = memory.word(B.memoryPtr);
    if (data == 0)
        return true;
    // Four 32-bit words, 16 bytes, read in one piece from the data address and labelled ul4 if the
    // read fails.
    std::uint32_t words[kDataWords] = {};
    if (!readTargetRecord(data, "ul4", words, sizeof words))
        return false;
    // format takes the data address first, then the four words; the queue kind decides whether the
    // words carry a 0x prefix.
    out(format, data, words[0], words[1], words[2], words[3]);
    return true;
}

// Reads one queue element: the block it shows (copied into cmb, its address into block) and the
// element the walk goes on with. False after a failed read (reported).
using ElementReader = bool (*)(std::uint32_t element, Record& cmb, std::uint32_t& block, std::uint32_t& next);

// A transmit-pending element is the CMI_CMB itself.
bool readPendingElement(std::uint32_t element, Record& cmb, std::uint32_t& block, std::uint32_t& next) {
    // The element is the block itself, so block and element are the same address.
    block = element;
    if (!cmb.readOnce(element, "CMI_CMB"))
        return false;
    // The next element is the CMB's own next link.
    next = cmb.word(cmiLayouts().cmbNext);
    return true;
}

// An acknowledgement-waiting element is a CMI_CMB_CTL, queued through its CMI_QUEUE_ELEMENT,
// that names its block.
bool readWaitingElement(std::uint32_t element, Record& cmb, std::uint32_t& block, std::uint32_t& next) {
    const CmiLayout& L = cmiLayouts();
    // Both records are read at element: the queue-element link and the control fields come from
    // one address, one read per layout.
    Record link(L.queueElementSize), control(L.cmbCtlSize);
    if (!link.readOnce(element, "CMI_QUEUE_ELEMENT") || !control.readOnce(element, "CMI_CMB_CTL"))
        return false;
    // block comes from the control record's CMB pointer and next from the queue element's link;
    // the CMB itself is then read from block.
    block = control.word(L.cmbPtr);
    next = link.word(L.elementNext);
    return cmb.readOnce(block, "CMI_CMB");
}

// Ties a queue's element reader to its two data-line formats; the two kinds below differ in the
// reader and in whether the data words carry 0x.
struct QueueWalk {
    ElementReader read;
    const char* msgLine;
    const char* cacheLine;
};

// Pending elements show their data words with 0x; waiting elements show them without it.
const QueueWalk kTransmitPending = {readPendingElement, "\t\t\t\tmsg 0x%x: 0x%8x 0x%8x 0x%8x 0x%8x\n",
                                    "\t\t\t\tcsh 0x%x: 0x%8x 0x%8x 0x%8x 0x%8x\n"};
const QueueWalk kAckWaiting = {readWaitingElement, "\t\t\t\tmsg 0x%x: %8x %8x %8x %8x\n",
                               "\t\t\t\tcsh 0x%x: %8x %8x %8x %8x\n"};

// The queue line, then count elements from the queue's head. A failed read, a break or a queue
// that comes back on itself ends this walk only.
void walkQueue(const char* label, const View& queue, const QueueWalk& kind) {
    const CmiLayout& L = cmiLayouts();
    printQueueLine(label, queue);
    // Default guard: every element draws on the command's budget and is tested for a cycle.
    WalkGuard walk;
    std::uint32_t element = queue.word(L.headP);
    // The walk follows the header's count, not a null link; a huge count from a damaged header is
    // capped by the guard's budget rather than by this loop.
    for (std::uint32_t k = 0, count = queue.word(L.count); k < count; ++k) {
        // False on a break, a cycle or a spent budget; the caller tells the last apart with
        // walkBudgetSpent().
        if (!walk.next(element))
            return;
        Record cmb(L.cmbSize);
        std::uint32_t block = 0, next = 0;
        // A failed read ends the walk, and later elements of this queue are not shown.
        if (!kind.read(element, cmb, block, next))
            return;
        printCmbLine(block, cmb);
        // The CMB's current message and cache scatter-gather ids are used as memory-vector
        // addresses; the message data line comes first, and a failed read in either ends the walk.
        if (!printData(cmb.word(L.curMsgSglId), kind.msgLine) || !printData(cmb.word(L.curCacheSglId), kind.cacheLine))
            return;
        element = next;
    }
}

// One word of the block on a line of its own: its field name (of the failure line), its format and,
// for a state, the decoder of its value.
struct PibWord {
    const char* name;
    const char* format;
    // With a decoder the format takes a string (%s); without one it takes the raw word.
    std::string (*decode)(std::uint32_t) = nullptr;
};

// False (command ended) after a failed read.
bool printPibWord(std::uint32_t offset, const PibWord& w) {
    // A record of one 32-bit word, so each field is a read of its own, and the first one that
    // fails ends the command.
    Record word(4);
    if (!readPib(offset, w.name, word))
        return false;
    // The word at offset 0 of the four bytes read.
    std::uint32_t value = word.word(u32(0));
    if (w.decode)
        out(w.format, w.decode(value).c_str());
    else
        out(w.format, value);
    return true;
}

// A word of one of the block's per-channel tables.
struct ChannelWord {
    // A member pointer naming which per-channel table of CmiLayout holds the word; it is applied
    // to the current layouts as L.*table when the word is printed.
    const Table CmiLayout::*table;
    PibWord word;
};

// One line of a single-record view: a word of the record, the name of the channel a word holds,
// or each scatter-gather element's address and count.
enum class LineKind { Word, Channel, SgElements };

struct RecordLine {
    const char* format;
    // Null for SgElements lines, which use the MDB's scatter-gather table instead.
    Field CmiLayout::*field;
    LineKind kind = LineKind::Word;
};

// All a single-record command needs: the record's size as a CmiLayout member, its labels, and its
// lines in print order.
struct RecordView {
    std::uint32_t CmiLayout::*size;
    const char* name;     // of the record in its read-failure line
    const char* missing;  // the line for no address
    // True for every view but the CMB CTL one.
    bool clearsAbort;
    const char* heading;
    const char* addressLine;
    std::initializer_list<RecordLine> lines;
};

// The MDB is the one view with an SgElements line: one addr/cnt row per element of its
// scatter-gather table, printed between bytes and status.
const RecordView kMdbView = {&CmiLayout::mdbSize, "CMI_MDB", "NO address supplied!\n", true, "CMI MDB INFO:\n",
                             "\tAddress: 0x%08x\n",
                             {{"\tprev: 0x%08x\n", &CmiLayout::mdbPrev},
                              {"\tnext: 0x%08x\n", &CmiLayout::mdbNext},
                              {"\treqID 0x%08x\n", &CmiLayout::mdbReqId},
                              {"\tseqNo: %d\n", &CmiLayout::seqNo},
                              {"\tmb_seq_num: %d\n", &CmiLayout::mbSeqNum},
                              {"\tflags: 0x%08x\n", &CmiLayout::mdbFlags},
                              {"\tbytes: %d\n", &CmiLayout::bytes},
                              {"\t\taddr: 0x%08x cnt: %d\n", nullptr, LineKind::SgElements},
                              {"\tstatus 0x%08x\n", &CmiLayout::mdbStatus},
                              {"\tchannel %s\n", &CmiLayout::mdbChannel, LineKind::Channel},
                              {"\tcmi_context 0x%08x\n", &CmiLayout::cmiContext}}};

// The channel line decodes the CMB's channel word through cmi_channel_name.
const RecordView kCmbView = {&CmiLayout::cmbSize, "CMI_CMB", "No address supplied\n", true, "CMI CMB INFO:\n",
                             "\tAddr: 0x%08x\n",
                             {{"\tprev: 0x%08x\n", &CmiLayout::cmbPrev},
                              {"\tnext: 0x%08x\n", &CmiLayout::cmbNext},
                              {"\treqID: 0x%08x\n", &CmiLayout::cmbReqId},
                              {"\tflags: 0x%08x\n", &CmiLayout::cmbFlags},
                              {"\tcm_type: %d\n", &CmiLayout::cmType},
                              {"\tbm_num: %d\n", &CmiLayout::bmNum},
                              {"\tmsg_sgl: 0x%08x\n", &CmiLayout::msgSgl},
                              {"\tcache_sgl: 0x%08x\n", &CmiLayout::cacheSgl},
                              {"\tcur_msg_sgl_id 0x%08x\n", &CmiLayout::curMsgSglId},
                              {"\tcur_cache_sgl_id: 0x%08x\n", &CmiLayout::curCacheSglId},
                              {"\terror: %d\n", &CmiLayout::cmbError},
                              {"\tchannel: %s\n", &CmiLayout::cmbChannel, LineKind::Channel}}};

const RecordView kRbView = {&CmiLayout::rbSize, "CMI_RB", "No address supplied\n", true, "CMI RB INFO:\n",
                            "\tAddr: 0x%08x\n",
                            {{"\tnext: 0x%08x\n", &CmiLayout::rbNext},
                             {"\topcode: 0x%08x\n", &CmiLayout::opcode},
                             {"\txfer cnt: 0x%08x\n", &CmiLayout::xferCnt},
                             {"\tsg_ptr: 0x%08x\n", &CmiLayout::sgPtr},
                             {"\tbuff_id 0x%08x\n", &CmiLayout::buffId},
                             {"\tcm_req_id: 0x%08x\n", &CmiLayout::cmReqId}}};

// clearsAbort is false here, so !cmicmbctl runs with the abort flag as it stands.
const RecordView kCmbCtlView = {&CmiLayout::cmbCtlSize, "CMI_CMB_CTL", "No address supplied\n", false,
                                "CMI CMB CTL INFO:\n", "\tAddr: 0x%08x\n",
                                {{"\tprev: 0x%08x\n", &CmiLayout::ctlPrev},
                                 {"\tnext: 0x%08x\n", &CmiLayout::ctlNext},
                                 {"\tcmb: 0x%08x\n", &CmiLayout::cmbPtr},
                                 {"\tmsg_sgl_id: 0x%08x\n", &CmiLayout::ctlMsgSglId},
                                 {"\tcache_sgl_id: 0x%08x\n", &CmiLayout::ctlCacheSglId},
                                 {"\tcmb seqno: %d\n", &CmiLayout::cmbSeqno}}};

// The record at the address typed (token 1), read whole and printed line by line.
void printRecord(const RecordView& v, const Call& call) {
    const CmiLayout& L = cmiLayouts();
    // Cleared before the argument is taken, so even a missing address clears the flag.
    if (v.clearsAbort)
        clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    // An address of 0 prints the view's missing line and reads nothing.
    if (address == 0) {
        out("%s", v.missing);
        return;
    }
    // The size comes from the current layout through the view's member pointer; a failed read ends
    // the view before its heading.
    Record record(L.*v.size);
    if (!record.readOnce(address, v.name))
        return;
    out("%s", v.heading);
    out(v.addressLine, address);
    // Lines print in the view's order, each word taken from the one copy read above.
    for (const RecordLine& line : v.lines) {
        switch (line.kind) {
        case LineKind::Word:
            out(line.format, record.word(L.*line.field));
            break;
        case LineKind::Channel:
            out(line.format, cmi_channel_name(record.word(L.*line.field)).c_str());
            break;
        case LineKind::SgElements:
            // mdbSg.count rows; each row is the element at index k of the MDB's scatter-gather
            // table within the copy, and its address and count words come from that element.
            for (std::uint32_t k = 0; k < L.mdbSg.count; ++k) {
                View element = record.view().element(L.mdbSg, k);
                out(line.format, element.word(L.sgAddress), element.word(L.sgCount));
            }
            break;
        }
    }
}

}  // namespace

namespace cmd {

void cmipib(const Call&) {
    const CmiLayout& L = cmiLayouts();
    // Only printed; the block is then read field by field through its symbol, not through this
    // address.
    std::uint32_t pib = pibAddress();
    out("Reading in CMI_pib @0x%x, be patient...\n", pib);
    out("CMI_PIB:\n");
    // Each pair's field supplies only its offset; the words print in this order, and the first
    // failed read ends the command.
    const std::pair<Field, PibWord> words[] = {
        {L.cmiPipeId, {"cmi_pipe_id", "\tcmi_pipe_id: 0x%x\n"}},
        {L.cmPipeId, {"cm_pipe_id", "\tcm_pipe_id: 0x%x\n"}},
        {L.flags, {"flags", "\tflags: 0x%x\n"}},
        {L.filterErrorLogging, {"filter_error_logging", "\tfilter_error_logging: %d\n"}},
        {L.connectionStatus, {"connection_status", "\tConnection_status: %d\n"}},
        {L.eventScheduled, {"event_scheduled", "\tEvent scheduled: %d\n"}},
    };
    for (const auto& [field, word] : words)
        if (!printPibWord(field.offset, word))
            return;

    out("\tChannel Info:\n");
    // The partial-CMB words of all channels, stride times count bytes, read in one piece before
    // the channel loop.
    Record partial(L.partialCmb.stride * L.partialCmb.count);
    if (!readPib(L.partialCmb.offset, "partial_cmb", partial))
        return;
    // Words printed before each channel's partial-CMB line; the state word is decoded to its name.
    const ChannelWord before[] = {
        {&CmiLayout::sysVid, {"sys_vid", "\t\t\tsys_id: 0x%x\n"}},
        {&CmiLayout::state, {"state", "\t\t\tstate: %s\n", cmi_pib_state_name}},
        {&CmiLayout::closeMsgReqId, {"close_msg_req_id", "\t\t\tclose_msg_req_id: 0x%x\n"}},
        {&CmiLayout::initSeqCntr, {"init_seq_cntr", "\t\t\tinit_seq_cntr: %d\n"}},
        {&CmiLayout::tarSeqCntr, {"tar_seq_cntr", "\t\t\ttar_seq_cntr: %d\n"}},
    };
    const ChannelWord after[] = {
        {&CmiLayout::outstanding, {"outstanding_requests", "\t\t\toutstanding reqs: %d\n"}},
        {&CmiLayout::maxOutstanding, {"max_outstanding_requests", "\t\t\tmax outstanding reqs: %d\n"}},
    };
    // The number of channels comes from the layout; cmi_channel_name falls back to the number for
    // a channel past its table.
    for (std::uint32_t c = 0; c < L.channels; ++c) {
        out("\t\tChannel: %s\n", cmi_channel_name(c).c_str());
        for (const ChannelWord& w : before)
            if (!printPibWord(channelOffset(L.*w.table, c), w.word))
                return;
        // The copy starts at the table's own offset, so the same stride and count with offset 0
        // find channel c: a stride of 4 puts channel 2 at byte 8 of the copy.
        const Table copied{0, L.partialCmb.stride, L.partialCmb.count};
        out("\t\t\tpartial cmb: 0x%x\n", partial.view().element(copied, c).word(u32(0)));
        for (const ChannelWord& w : after)
            if (!printPibWord(channelOffset(L.*w.table, c), w.word))
                return;
        // One header record, read first for the transmit-pending queue and then overwritten with
        // the acknowledgement-waiting one; only the headers print here, and no elements are
        // walked.
        Record queue(L.queueSize);
        if (!readPib(channelOffset(L.txmitPending, c), "txmit_pending_queue", queue))
            return;
        printQueueLine("\t\t\ttxmit_pending_queue", queue.view());
        if (!readPib(channelOffset(L.ackWaiting, c), "ack_waiting_queue", queue))
            return;
        printQueueLine("\t\t\tack_waiting_queue", queue.view());
    }
}

void cmistats(const Call&) {
    const CmiLayout& L = cmiLayouts();
    // A symbol that resolves to 0 ends the command with no line of its own here.
    std::uint32_t address = static_cast<std::uint32_t>(resolveSymbol(kStatsSymbol));
    if (address == 0)
        return;
    Record stats(L.statsSize);
    // The whole counter block is read in one piece; a failure ends the command before its heading.
    if (!stats.readOnce(address, kStatsSymbol))
        return;
    // Cleared only once the block has been read.
    clearAbort();
    out("CMI statitics:\n");
    for (std::uint32_t c = 0; c < L.channels; ++c) {
        // Counter c of a counter table: each counter is a per-channel table within the block, read
        // from the copy.
        auto at = [&](const Table& counter) { return stats.view().element(counter, c).word(u32(0)); };
        out("\tChannel: %s Stats:\n", cmi_channel_name(c).c_str());
        out("\t\tSend: Cnt: %u Ack: %u Err: %u AckErr: %u CMB aborts: %u\n", at(L.sent), at(L.acked),
            at(L.sendErrors), at(L.ackErrors), at(L.cmbAborts));
        out("\t\tRcvd: Cnt: %u CM: %u Cache: %u Dropped: %u\n", at(L.received), at(L.receivedCm),
            at(L.receivedCache), at(L.dropped));
        out("\t\tClose: %u Ack: %u Contact Lost: %u\n", at(L.closes), at(L.closeAcks), at(L.contactLost));
    }
}

void cmiqueues(const Call&) {
    const CmiLayout& L = cmiLayouts();
    // The abort flag is cleared before any read or walk.
    clearAbort();
    std::uint32_t pib = pibAddress();
    out("Reading in CMI_pib @0x%x, be patient...\n", pib);
    out("CMI Queue DATA:\n");
    for (std::uint32_t c = 0; c < L.channels; ++c) {
        out("\tChannel: %s\n", cmi_channel_name(c).c_str());
        Record queue(L.queueSize);
        if (!readPib(channelOffset(L.txmitPending, c), "txmit_pending_queue", queue))
            return;
        // A cycle or a failed element read ends only this queue's walk, and the command goes on to
        // the acknowledgement-waiting queue.
        walkQueue("\t\ttxmit_pending_queue", queue.view(), kTransmitPending);
        // The spent walk budget ends the command: the later queues were not read.
        if (walkBudgetSpent() || !readPib(channelOffset(L.ackWaiting, c), "ack_waiting_queue", queue))
            return;
        // Waiting elements are control records naming their CMB, read by readWaitingElement.
        walkQueue("\t\tack_waiting_queue", queue.view(), kAckWaiting);
        if (walkBudgetSpent())
            return;
    }
    // Read only after every channel's queues; a spent budget has already returned by then, so this
    // read is skipped.
    Record completion(L.completionList.size);
    if (!readPib(L.completionList.offset, "cmi_completion_list", completion))
        return;
    // An empty list head links to itself: with the block at 0x1000 and the list at offset 0x200, a
    // forward link of 0x1200 means empty; any other value prints the notice.
    if (completion.word(L.completionFlink) != pib + L.completionList.offset)
        out("\n\tcompletion_list NOT EMPTY!\n");
}

void cmirequests(const Call& call) {
    const CmiLayout& L = cmiLayouts();
    // Any first argument but 0 shows the live requests; 0 only counts them.
    bool showLive = getArgN(call.args, 1) != 0;
    // The symbol's address holds the pointer to the first request; 0 from the resolver ends the
    // command.
    std::uint32_t list = static_cast<std::uint32_t>(resolveSymbol(kRequestsSymbol));
    if (list == 0)
        return;
    std::uint32_t element = 0;
    // Four bytes, the chain's first element; a failed read ends the command.
    if (!readTargetRecord(list, kRequestsSymbol, &element, sizeof element))
        return;
    std::uint32_t total = 0, outstanding = 0;
    WalkGuard walk;
    // A null link ends the chain.
    while (element != 0) {
        if (!walk.next(element)) {
            // A break or the spent walk budget ends the command; a chain that comes back on
            // itself is counted up to there.
            if (walk.commandOver())
                return;
            break;
        }
        // Counted before its read, so a request that cannot be read ends the command without the
        // totals line.
        ++total;
        Record request(L.requestSize);
        if (!request.readOnce(element, "CMI_OUTSTANDING_REQUEST_ELEMENT"))
            return;
        // Only a flag of exactly 1 counts as outstanding.
        if (request.word(L.isOutstanding) == 1) {
            ++outstanding;
            if (showLive) {
                out("Request: 0x%08x\n", element);
                out("\tData P: 0x%08x ", request.word(L.dataP));
                // A conduit id equal to the layout's RB conduit marks an RB; any other value is
                // labelled CMI_CMB_CTL.
                out(request.word(L.conduitId) == L.rbConduit ? "(CMI_RB)\n" : "(CMI_CMB_CTL)\n");
            }
        }
        // The all-requests link, read from this request's copy.
        element = request.word(L.allRqesLink);
    }
    // Reached on a null link or after a cycle; both counts are printed signed.
    out("There are %d outstanding requests out of %d total\n", outstanding, total);
}

// Each single-record command is printRecord with its view; only !cmicmbctl leaves the abort flag
// alone.
void cmimdb(const Call& call) { printRecord(kMdbView, call); }
void cmicmb(const Call& call) { printRecord(kCmbView, call); }
void cmirb(const Call& call) { printRecord(kRbView, call); }
void cmicmbctl(const Call& call) { printRecord(kCmbCtlView, call); }

}  // namespace cmd
}  // namespace brendl
