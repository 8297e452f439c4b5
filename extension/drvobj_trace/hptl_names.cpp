/*
 * Turns the port driver's trace codes into text. A state or event code below the length of the
 * common list is named from that list whatever the thread; higher codes go to the thread type's
 * segments (types 1 to 5), each covering a run of consecutive codes, and uncovered codes get the
 * type's fallback. Message-trace entries are decoded by the type in the low byte of their first
 * word. Status words are shown as separator-prefixed names of their set bits, in table order.
 */
#include "drvobj_trace/hptl_names.h"

#include "framework/output.h"

#include <span>

namespace brendl {
namespace {

// Consecutive codes from first.
struct HptlSegment {
    // names[k] is the name of code first+k; codes between segments or past the last name get the
    // fallback.
    std::uint32_t first;
    std::span<const char* const> names;
};

// Returned for a code at or above the common list that no segment of this type covers.
struct HptlTypeNames {
    const char* fallback;
    std::span<const HptlSegment> segments;
};

// Sixteen names, so codes 0 to 15 are common. Every type's segments start at 17, so state 16
// always gets the type's fallback.
const char* const kCommonStateNames[] = {
    "CONFUSED", "Ignore", "Idle", "Link_Down", "Flush_Wait", "Flush_Done", "Flush_Timeout", "Freeze_Wait",
    "Freeze_Done", "Freeze_Timeout", "Link_Wait", "Link_Up", "Link_Timeout", "Glitched", "Online", "Offline"
};
const char* const kType1State0[] = {
    "NOP command", "NOP success", "NOP failure", "NOP BAD ALPA", "NOP TIMEOUT", "FDISC command", "FDISC success",
    "FDISC failure", "FDISC BAD ALPA", "FDISC TIMEOUT", "FLOGI command", "FLOGI success", "FLOGI failure",
    "FLOGI BAD ALPA", "FLOGI TIMEOUT", "FLOGO command", "FLOGO success", "FLOGO failure", "FLOGO BAD ALPA",
    "FLOGO TIMEOUT", "PDISC command", "PDISC success", "PDISC failure", "PDISC BAD ALPA", "PDISC TIMEOUT",
    "PLOGI command", "PLOGI success", "PLOGI failure", "PLOGI BAD ALPA", "PLOGI TIMEOUT", "LPE Reserve",
    "LPE Sending", "LPE Receiving", "LPE Closing", "LPE Finishing", "LPE Timeout", "LPE Release", "PLOGO command",
    "PLOGO success", "PLOGO failure", "PLOGO BAD ALPA", "PLOGO TIMEOUT", "ADISC command", "ADISC success",
    "ADISC failure", "ADISC BAD ALPA", "ADISC TIMEOUT", "PRLI command", "PRLI success", "PRLI failure",
    "PRLI BAD ALPA", "PRLI TIMEOUT", "PRLO command", "PRLO success", "PRLO failure", "PRLO BAD ALPA",
    "PRLO TIMEOUT", "ABTS command", "ABTS success", "ABTS failure", "ABTS BAD ALPA", "ABTS TIMEOUT",
    "ABTX command", "ABTX success", "ABTX failure", "ABTX BAD ALPA", "ABTX TIMEOUT", "BLS_REJ response",
    "BLS_REJ accepted", "BLS_REJ rejected", "FCP_REJ response", "FCP_REJ accepted", "FCP_REJ rejected",
    "FLOGI response", "FLOGI accepted", "FLOGI rejected", "FLOGO response", "FLOGO accepted", "FLOGO rejected",
    "FDISC response", "FDISC accepted", "FDISC rejected", "PLOGI response", "PLOGI accepted", "PLOGI rejected",
    "PLOGO response", "PLOGO accepted", "PLOGO rejected", "PDISC response", "PDISC accepted", "PDISC rejected",
    "PRLI response", "PRLI accepted", "PRLI rejected", "PRLO response", "PRLO accepted", "PRLO rejected",
    "ADISC response", "ADISC accepted", "ADISC rejected", "ABTS response", "ABTS accepted", "ABTS rejected",
    "ABTX response", "ABTX accepted", "ABTX rejected"
};
// State 17 is "NOP command" and 18 is "NOP success" for type 1 threads.
const HptlSegment kType1StateSegments[] = {{17, kType1State0}};
const char* const kType2State0[] = {
    "CCB_Accept", "CCB_Async", "CCB_Wait", "CCB_Execute", "CCB_Abort", "CCB_Reject", "SRB_Execute", "SRB_Abort",
    "IO_Submit", "IO_Wait", "IO_Complete", "FcpCompleteSuccess", "FcpCompleteSuccessRSP", "FcpCompleteFail",
    "FcpCompleteAbort", "FcpCompleteDevRst", "FcpCompleteOver", "OutBoundError", "Failure_NO_RSP",
    "TaskMgmt Command", "TaskMgmt Response", "Freeze_SLL", "Freeze_ERQ", "Online_Wait", "Defer", "Cancel"
};
const HptlSegment kType2StateSegments[] = {{17, kType2State0}};
const char* const kType3State0[] = {"Discover_Wait", "Discover_Start", "ADISC_Expected", "PDISC_Expected"};
const char* const kType3State1[] = {
    "PLOGI_Expected", "PRLI_Expected", "Missing", "NOP_Command", "NOP_Success", "NOP_Failure", "FDISC_Command",
    "FDISC_Success", "FDISC_Failure", "FLOGI_Command", "FLOGI_Success", "FLOGI_Failure", "PDISC_Command",
    "PDISC_Success", "PDISC_Failure", "PLOGI_Command", "PLOGI_Success", "PLOGI_Failure", "PLOGO_Command",
    "PLOGO_Success", "PLOGO_Failure", "ADISC_Command", "ADISC_Success", "ADISC_Failure", "PRLI_Command",
    "PRLI_Success", "PRLI_Failure", "PRLO_Command", "PRLO_Success", "PRLO_Failure", "FDISC_Response",
    "FDISC_Accepted", "FDISC_Rejected", "FLOGI_Response", "FLOGI_Accepted", "FLOGI_Rejected", "PDISC_Response",
    "PDISC_Accepted", "PDISC_Rejected", "PLOGI_Response", "PLOGI_Accepted", "PLOGI_Rejected", "PLOGO_Response",
    "PLOGO_Accepted", "PLOGO_Rejected", "ADISC_Response", "ADISC_Accepted", "ADISC_Rejected", "PRLI_Response",
    "PRLI_Accepted", "PRLI_Rejected", "PRLO_Response", "PRLO_Accepted", "PRLO_Rejected"
};
// For type 3 threads, states 17 to 20 come from the first list, 21 gets the fallback, and 22
// onward come from the second list.
const HptlSegment kType3StateSegments[] = {{17, kType3State0}, {22, kType3State1}};
const char* const kType4State0[] = {
    "discard", "execute BLS", "BLS accepting", "BLS accepted", "BLS accept failed", "BLS rejecting",
    "BLS rejected", "BLS reject failed", "execute XLS", "XLS accepting", "XLS accepted", "XLS accept failed",
    "XLS rejecting", "XLS rejected", "XLS reject failed", "FCP Command Reject", "FCP Command Reject Done",
    "FCP Abort Received", "FCP Abort Pending", "FCP Abort Complete"
};
const HptlSegment kType4StateSegments[] = {{17, kType4State0}};
const char* const kType5State0[] = {"Cold_Start"};
const char* const kType5State1[] = {
    "Storm_LIP", "Storm_Elastic", "Storm_Sync", "Storm_Signal", "Link_Fail", "Storm_Freeze_Done", "Storm_Over",
    "Send_Primitive", "Enable Target", "Disable Target"
};
// For type 5 threads, state 17 is "Cold_Start", 18 gets the fallback, and 19 is "Storm_LIP".
const HptlSegment kType5StateSegments[] = {{17, kType5State0}, {19, kType5State1}};
// Indexed by thread type minus one; type 2's fallback text differs from the rest.
const HptlTypeNames kStateTypes[] = {
    {"?? state ??", kType1StateSegments},
    {"?? unknown ??", kType2StateSegments},
    {"?? state ??", kType3StateSegments},
    {"?? state ??", kType4StateSegments},
    {"?? state ??", kType5StateSegments},
};
// Eighteen names, so event codes 0 to 17 are common; segments start at 19, so event 18 always gets
// the fallback.
const char* const kCommonEventNames[] = {
    "Confused", "Idle", "Link_Down", "Flush_Wait", "Flush_Done", "Freeze_Wait", "Freeze_Done", "Link_Wait",
    "Link_Up", "Online", "Offline", "Success", "Failure", "Timeout", "BadAlpa", "Abort", "Reset", "Glitched"
};
const char* const kType1Event0[] = {
    "NOP_Command", "FDISC command", "FLOGI command", "FLOGO command", "PDISC command", "PLOGI command",
    "PLOGO command", "ADISC command", "PRLI command", "PRLO command", "ABTS command", "ABTX command",
    "LPE Reserve", "LPE startup", "primitive sent", "primitive rcvd", "LPE Release", "BLS_REJ response",
    "FCP_REJ response", "FLOGI response", "FLOGO response", "FDISC response", "PLOGI response", "PLOGO response",
    "PDISC response", "PRLI response", "PRLO response", "ADISC response", "ABTS response", "ABTX response"
};
const HptlSegment kType1EventSegments[] = {{19, kType1Event0}};
const char* const kType2Event0[] = {
    "Freeze_SLL", "Freeze_ERQ", "Cancel", "Online_Wait", "Defer", "CCB_Accept", "CCB_Async", "CCB_Wait",
    "CCB_Execute", "CCB_Abort", "CCB_Reject", "SRB_Execute", "SRB_Abort", "IO_Submit", "IO_Wait", "IO_Complete",
    "IoOver", "IoSuccessRsp", "OutBoundError", "FailNoRSP", "TaskMgmt Command", "TaskMgmt Response"
};
const HptlSegment kType2EventSegments[] = {{19, kType2Event0}};
const char* const kType3Event0[] = {"Discover_Wait", "Discover_Start", "ADISC_Expected", "PDISC_Expected"};
const char* const kType3Event1[] = {
    "PLOGI_Expected", "PRLI_Expected", "NOP Command", "FDISC Command", "FLOGI Command", "PDISC Command",
    "PLOGI Command", "PLOGO Command", "ADISC Command", "PRLI Command", "PRLO Command", "FDISC Response",
    "FLOGI Response", "PDISC Response", "PLOGI Response", "PLOGO Response", "ADISC Response", "PRLI Response",
    "PRLO Response"
};
// For type 3 threads, events 19 to 22 come from the first list, 23 gets the fallback, and 24
// onward come from the second list.
const HptlSegment kType3EventSegments[] = {{19, kType3Event0}, {24, kType3Event1}};
const char* const kType4Event0[] = {
    "discard", "execute BLS", "BLS accepting", "BLS rejecting", "execute XLS", "XLS accepting", "XLS rejecting",
    "FCP Command Reject", "FCP Abort Received", "FCP Abort Pending", "FCP Abort Complete"
};
const HptlSegment kType4EventSegments[] = {{19, kType4Event0}};
const char* const kType5Event0[] = {
    "Cold_Start", "Enable Target", "Disable Target", "Async Loop Event Detected", "Reset Detected",
    "Reset If Needed", "Loop Event Detected", "Loop Condition Cleared", "Loop Needs Reinit", "Storm_Elastic",
    "Storm_LIP", "Storm_Sync", "Storm_Signal", "Storm_Link_Fail", "Storm_Over", "Send Primitive"
};
const HptlSegment kType5EventSegments[] = {{19, kType5Event0}};
const HptlTypeNames kEventTypes[] = {
    {"?? event ??", kType1EventSegments},
    {"unknown", kType2EventSegments},
    {"?? event ??", kType3EventSegments},
    {"?? event ??", kType4EventSegments},
    {"?? event ??", kType5EventSegments},
};

// Returned for a non-common code whose thread type is outside 1 to 5.
constexpr const char* kBogusThread = "BOGUS THREAD";

// The common list is checked before the thread type, so a bad type still names common codes.
// Example: state 20 with type 1 gives 20-17=3, "NOP BAD ALPA"; state 20 with type 0 gives "BOGUS
// THREAD"; state 5 with type 0 gives "Flush_Done".
const char* twoLayerName(std::uint8_t code, std::uint32_t threadType, std::span<const char* const> common,
                         std::span<const HptlTypeNames> types) {
    if (code < common.size())
        return common[code];
    if (threadType < 1 || threadType > types.size())
        return kBogusThread;
    const HptlTypeNames& type = types[threadType - 1];
    for (const HptlSegment& segment : type.segments)
        if (code >= segment.first && code - segment.first < segment.names.size())
            return segment.names[code - segment.first];
    return type.fallback;
}

struct BitText {
    std::uint32_t bit;
    const char* text;
};

// The frame manager's link-status names, in the order they are shown.
const BitText kFmStatus[] = {
    {30, ";TRANSMIT PARITY ERROR"}, {28, ";NODE BYPASSED"},       {26, ";LINK FAULT"},
    {25, ";LOST SYNCH"},            {24, ";LOST SIGNAL"},         {29, ";NOT PARTICIPATING"},
    {21, ";PORT ENABLE RCVD"},      {20, ";PORT BYPASS RCVD"},    {19, ";OLS/NLS RCVD"},
    {18, ";LOOP STATE TIMEOUT"},    {17, ";LIP RCVD"},            {16, ";BAD ALPA"},
    {14, ";PRIMITIVE SENT"},        {15, ";PRIMITIVE RCVD"},      {12, ";LINK FAILURE"},
    {13, ";FLOGI REQUIRED"},        {11, ";CREDIT ERROR"},        {10, ";ELASTIC STORE ERROR"},
    {8, ";LINK DOWN TRANSITION"},   {9, ";LINK UP TRANSITION"},
};

// The outbound entry's status bits of w3, the inbound FCP entry's of w1.
const BitText kOutboundBits[] = {
    {30, ", sest idle"}, {29, ", FRAME TIMEOUT"}, {28, ", CODE BUG"}, {27, ", LINK FAULT"}, {25, ", ABORT SEQ"},
};
const BitText kInboundFcpBits[] = {{30, ", LINK FAULT"}, {29, ", COUNT ERROR"}, {28, ", OVERFLOW"}};

// Bits are tested in table order, not numeric order, and each text carries its own separator.
// Example: word 0x41000000 prints ";TRANSMIT PARITY ERROR;LOST SIGNAL".
void printBits(std::span<const BitText> bits, std::uint32_t word) {
    for (const BitText& b : bits)
        if (word & (1u << b.bit))
            out("%s", b.text);
}

// Takes the top nibble of w2 and names only single-bit values; 0x30000000 returns nullptr and is
// then printed as ", PHASE=30000000?".
const char* outboundPhase(std::uint32_t phase) {
    switch (phase) {
    case 0x10000000: return ", SEST CODE BUG";
    case 0x20000000: return ", Rsp Complete";
    case 0x40000000: return ", Data Complete";
    case 0x80000000: return ", SF Complete";
    default: return nullptr;
    }
}

// The subtype is the low nibble of w3; codes other than 1 to 3 print "subtype?".
const char* inboundSubtype(std::uint32_t subtype) {
    switch (subtype) {
    case 1: return "Unassisted FCP";
    case 2: return "BAD FCP";
    case 3: return "UNKNOWN";
    default: return "subtype?";
    }
}

// The types that print only their label.
struct TypeLabel {
    std::uint32_t type;
    const char* text;
};
// Types 0, 4, 10 and 12 are decoded in the switch; these five print only their label, and any
// other type prints "HUH? : ".
const TypeLabel kLabels[] = {
    {1, "FROZEN: "}, {6, "ERQ FROZEN: "}, {7, "FCP ASSISTS FROZEN:  "}, {13, "CLASS2 HDR: "}, {14, "CLASS2 SEQ: "},
};

}  // namespace

const char* hptl_state_name(std::uint8_t state, std::uint32_t threadType) {
    return twoLayerName(state, threadType, kCommonStateNames, kStateTypes);
}

const char* hptl_event_name(std::uint8_t event, std::uint32_t threadType) {
    return twoLayerName(event, threadType, kCommonEventNames, kEventTypes);
}

void hptl_print_fm_status(std::uint32_t word) {
    out(" [");
    printBits(kFmStatus, word);
    out("] ");
}

// The entry type is the low byte of w[0], and each case pulls its fields from fixed bit ranges of
// the four words.
void hptl_print_mtq_entry(const std::uint32_t (&w)[4]) {
    std::uint32_t type = w[0] & 0xFF;
    switch (type) {
    case 0: {
        // Example: w1 0x00120034 prints SeqCnt=0012 and RX_ID=0034; SEST is the low 15 bits of w2.
        out("Outbound:  SeqCnt=%04X, RX_ID=%04X, SEST=%04X", w[1] >> 16, w[1] & 0xFFFF, w[2] & 0x7FFF);
        std::uint32_t phase = w[2] & 0xF0000000;
        if (const char* text = outboundPhase(phase))
            out("%s", text);
        else
            out(", PHASE=%08X?", phase);
        printBits(kOutboundBits, w[3]);
        break;
    }
    case 4:
        // OX_ID is the top half of w0, above the type byte. In w3, the subtype is bits 0 to 3,
        // SeqCnt bits 4 to 19 and SeqIdn bits 20 to 27; bit 30 adds the link-fault note.
        out("Inbound %s: length=%04X OX_ID=%04X RX_ID=%04X SeqCnt=%04X SeqIdn=%02X", inboundSubtype(w[3] & 0xF), w[2],
            w[0] >> 16, w[1] >> 16, (w[3] >> 4) & 0xFFFF, (w[3] >> 20) & 0xFF);
        if (w[3] & (1u << 30))
            out(", LINK FAULT");
        break;
    case 10:
        out("FRAME MANAGER: fmStatus=%08X", w[1]);
        hptl_print_fm_status(w[1]);
        break;
    case 12:
        out("Inbound FCP: hisTag=%04X ourTag=%04X sest=%04X", w[2] & 0xFFFF, w[3] & 0xFFFF, w[1] & 0x7FFF);
        printBits(kInboundFcpBits, w[1]);
        // Bit 27 of w1 chooses between the response and data wording.
        out(w[1] & (1u << 27) ? ", received rsp" : ", received data");
        break;
    default: {
        const char* label = "HUH? : ";
        // The last matching label wins; the types in kLabels are distinct, so at most one matches.
        for (const TypeLabel& l : kLabels)
            if (l.type == type)
                label = l.text;
        out("%s", label);
        break;
    }
    }
    out("\n");
}

}  // namespace brendl
