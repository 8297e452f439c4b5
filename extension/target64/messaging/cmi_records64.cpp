// The messaging records of the 64-bit-target flavour that are read whole: !cmimdb, !cmicmb,
// !cmirb and !cmicmbctl (one record at the address typed, its whole 64 bits) and !cmistats (the
// counters of the four channels).
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/target.h"
#include "frontend/cmi_names.h"
#include "target64/args64.h"
#include "target64/messaging/cmi_layouts64.h"

#include <cstdint>
#include <initializer_list>

namespace brendl {
namespace t64 {
namespace {

// The commands' help lines carry only the t64 flavour bit.
constexpr FlavourSet kCmiRecords64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!cmistats \n  Display cmi counters\n", kCmiRecords64},
    {"!cmimdb 0xMDBADDR\n  Display CMI MDB\n", kCmiRecords64},
    {"!cmicmb 0xCMBADDR\n  Display CMI CMB\n", kCmiRecords64},
    {"!cmirb 0xRBADDR\n  Display CMI RB\n", kCmiRecords64},
    {"!cmicmbctl 0xCMBCTLADDR\n  Display CMI CMB CTL\n", kCmiRecords64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kStatsSymbol = "VERIDADOR!cmi_stats";

// One line of a record view: a word of the record, the name of the channel a word holds, or each
// scatter-gather element's address and count.
enum class LineKind { word, channel, sgElements };

// kind defaults to word, so most entries give only a format and a field.
struct RecordLine {
    const char* format;
    Field field;
    LineKind kind = LineKind::word;
};

// One command's view: size bytes are read at once, then lines are printed in list order, each from
// that single copy.
struct RecordView {
    std::uint32_t size;
    const char* name;     // of the record in its read-failure line
    const char* missing;  // the line for no address
    bool clearsAbort;
    const char* heading;
    const char* addressLine;
    std::initializer_list<RecordLine> lines;
};

using namespace cmi;

// The kNoField line expands into two lines, one per element of kMdbSg. Addresses are read at 28
// and 44, and counts at 32 and 48.
const RecordView kMdbView = {kMdbSize, "CMI_MDB", "NO address supplied!\n", true, "CMI MDB INFO:\n",
                             "\tAddress: 0x%08x\n",
                             {{"\tprev: 0x%08x\n", kMdbPrev},
                              {"\tnext: 0x%08x\n", kMdbNext},
                              {"\treqID 0x%08x\n", kMdbReqId},
                              {"\tseqNo: %d\n", kMdbSeqNo},
                              {"\tmb_seq_num: %d\n", kMdbMbSeqNum},
                              {"\tflags: 0x%08x\n", kMdbFlags},
                              {"\tbytes: %d\n", kMdbBytes},
                              {"\t\taddr: 0x%08x cnt: %d\n", kNoField, LineKind::sgElements},
                              {"\tstatus 0x%08x\n", kMdbStatus},
                              {"\tchannel %s\n", kMdbChannel, LineKind::channel},
                              {"\tcmi_context 0x%08x\n", kMdbContext}}};

// Unlike the MDB view, the channel here is a single byte at 120.
const RecordView kCmbView = {kCmbSize, "CMI_CMB", "No address supplied\n", true, "CMI CMB INFO:\n",
                             "\tAddr: 0x%08x\n",
                             {{"\tprev: 0x%08x\n", kCmbPrev},
                              {"\tnext: 0x%08x\n", kCmbNext},
                              {"\treqID: 0x%08x\n", kCmbReqId},
                              {"\tflags: 0x%08x\n", kCmbFlags},
                              {"\tcm_type: %d\n", kCmbCmType},
                              {"\tbm_num: %d\n", kCmbBmNum},
                              {"\tmsg_sgl: 0x%08x\n", kCmbMsgSgl},
                              {"\tcache_sgl: 0x%08x\n", kCmbCacheSgl},
                              {"\tcur_msg_sgl_id 0x%08x\n", kCmbCurMsgSglId},
                              {"\tcur_cache_sgl_id: 0x%08x\n", kCmbCurCacheSglId},
                              {"\terror: %d\n", kCmbError},
                              {"\tchannel: %s\n", kCmbChannel, LineKind::channel}}};

const RecordView kRbView = {kRbSize, "CMI_RB", "No address supplied\n", true, "CMI RB INFO:\n", "\tAddr: 0x%08x\n",
                            {{"\tnext: 0x%08x\n", kRbNext},
                             {"\topcode: 0x%08x\n", kRbOpcode},
                             {"\txfer cnt: 0x%08x\n", kRbXferCnt},
                             {"\tsg_ptr: 0x%08x\n", kRbSgPtr},
                             {"\tbuff_id 0x%08x\n", kRbBuffId},
                             {"\tcm_req_id: 0x%08x\n", kRbCmReqId}}};

// Unlike the other three views, this one leaves the abort state untouched.
const RecordView kCmbCtlView = {kCmbCtlSize, "CMI_CMB_CTL", "No address supplied\n", false, "CMI CMB CTL INFO:\n",
                                "\tAddr: 0x%08x\n",
                                {{"\tprev: 0x%08x\n", kCtlPrev},
                                 {"\tnext: 0x%08x\n", kCtlNext},
                                 {"\tcmb: 0x%08x\n", kCtlCmb},
                                 {"\tmsg_sgl_id: 0x%08x\n", kCtlMsgSglId},
                                 {"\tcache_sgl_id: 0x%08x\n", kCtlCacheSglId},
                                 {"\tcmb seqno: %d\n", kCtlSeqno}}};

// The record at the address typed (token 1, all 64 bits), read whole and printed line by line.
// The address line keeps its 32-bit form; the record read is the one at the full address.
void printRecord(const RecordView& v, const Call& call)
{
    if (v.clearsAbort)
        clearAbort();
    // A zero address prints the view's missing line and reads nothing.
    const std::uint64_t address = getArgN64(call.args, 1);
    if (address == 0) {
        out("%s", v.missing);
        return;
    }
    Record record(v.size);
    // On a failed read nothing of the view is printed, not even its heading.
    if (!record.readOnce(address, v.name))
        return;
    out("%s", v.heading);
    // Only the low 32 bits are shown: the address 0x123456780 prints as 0x23456780.
    out(v.addressLine, static_cast<std::uint32_t>(address));
    for (const RecordLine& line : v.lines) {
        switch (line.kind) {
        case LineKind::word:
            out(line.format, record.word(line.field));
            break;
        case LineKind::channel:
            // The channel word is printed as its name rather than as a number.
            out(line.format, cmi_channel_name(record.word(line.field)).c_str());
            break;
        case LineKind::sgElements:
            // Prints kMdbSg.count lines, two here, with the same format each time.
            for (std::uint32_t k = 0; k < kMdbSg.count; ++k) {
                const View element = record.view().element(kMdbSg, k);
                out(line.format, element.word(kSgAddress), element.word(kSgCount));
            }
            break;
        }
    }
}

}  // namespace
}  // namespace t64

namespace cmd {

// The 192-byte block holds twelve arrays of 16 bytes, and each array holds the four channels'
// 32-bit counters. Counter c of channel ch sits at 16 * c + 4 * ch. Example: Dropped (counter 7)
// for channel 2 is at 112 + 8 = 120.
void cmistats(const Call&)
{
    using namespace t64;
    using namespace t64::cmi;
    const std::uint64_t address = resolveSymbol(kStatsSymbol);
    if (address == 0)
        return;
    Record stats(kStatsSize);
    if (!stats.readOnce(address, kStatsSymbol))
        return;
    // The abort is cleared only after a successful read; printRecord clears it before reading.
    clearAbort();
    out("CMI statitics:\n");
    for (std::uint32_t c = 0; c < kStatsChannels; ++c) {
        // The counter for channel c is the first word of element c of the chosen array.
        auto at = [&](const Table& counter) { return stats.view().element(counter, c).word(u32(0)); };
        out("\tChannel: %s Stats:\n", cmi_channel_name(c).c_str());
        // The print order is not the array order: Ack is counter 2, and it is printed before Err,
        // which is counter 1.
        out("\t\tSend: Cnt: %u Ack: %u Err: %u AckErr: %u CMB aborts: %u\n", at(kSends), at(kSendAcks),
            at(kSendErrors), at(kAckErrors), at(kCmbAborts));
        out("\t\tRcvd: Cnt: %u CM: %u Cache: %u Dropped: %u\n", at(kReceived), at(kReceivedCm), at(kReceivedCache),
            at(kDropped));
        out("\t\tClose: %u Ack: %u Contact Lost: %u\n", at(kCloses), at(kCloseAcks), at(kContactsLost));
    }
}

// Each record command differs from the others only in the view it passes.
void cmimdb(const Call& call) { t64::printRecord(t64::kMdbView, call); }
void cmicmb(const Call& call) { t64::printRecord(t64::kCmbView, call); }
void cmirb(const Call& call) { t64::printRecord(t64::kRbView, call); }
void cmicmbctl(const Call& call) { t64::printRecord(t64::kCmbCtlView, call); }

}  // namespace cmd
}  // namespace brendl
