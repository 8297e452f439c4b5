// The older driver's single MESSAGE printer: a chain of tests on the type, each printing the
// type's short label and its payload fields; type 34 matches twice. Types without a row print
// only the header lines.
#include "platform_variants/cache/cache_variant_bodies.h"

#include "cache/message_decoder.h"
#include "cache/message_types.h"
#include "framework/output.h"

namespace brendl::older_source {
namespace {

// Each MsgPrinter below is a list of labelled rows for print_msg_fields, and several of them serve
// more than one type through kTypes.
const MsgPrinter kMdReq{12, {{"Cmd", 8, 1}, {"HostPtr", 12, 4}, {"Extra1", 16, 4}, {"Extra2", 20, 4}}};
// Shared by HI_ACK (6) and SWAP_ACK, the first row for code 34.
const MsgPrinter kHiAck{12,
                       {{"ErrCode", 12, 1}, {"DHCode", 14, 2}, {"MDState", 16, 1}, {"Spare", 17, 1},
                        {"XferCnt", 20, 4}, {"Lun", 24, 4}}};
const MsgPrinter kRbReq{12, {{"Command", 8, 4}, {"RBptr", 20, 4}}};
const MsgPrinter kRbAck{12, {{"Status", 8, 4}, {"RBptr", 20, 4}}};
const MsgPrinter kScsiAck{12, {{"Status", 8, 1}, {"GenXferCt", 12, 4}}};
// Shared by VP_REQ and ZP_REQ; kStatusVp below is likewise shared by VP_ACK and ZP_ACK.
const MsgPrinter kCommandVp{12, {{"Command", 8, 4}, {"VPptr", 12, 4}}};
const MsgPrinter kStatusVp{12, {{"Status", 8, 4}, {"VPptr", 12, 4}}};
const MsgPrinter kCmPuReq{12, {{"Code", 8, 4}, {"FRU", 12, 4}}};
// Shared by UNSOL, GENERIC_UNSOL, CA_UNSOL and HW_SBERR_UNSOL.
const MsgPrinter kUnsolicited{12, {{"FRU", 8, 2}, {"LUN", 16, 2}, {"ErrCode", 20, 4}, {"Extra", 24, 4}}};
const MsgPrinter kRbCheckpoint{12,
                               {{"Checkpoint", 8, 4}, {"FruNumber", 16, 4}, {"Lun", 20, 4}, {"NotifyPeer", 24, 4}}};
// Also printed for BEM_MSG (50).
const MsgPrinter kCmiReq{12, {{"Aptr", 8, 4}, {"Bptr", 12, 4}}};
const MsgPrinter kCmiAck{12, {{"Status", 8, 4}, {"Code", 12, 4}}};
// Shared by FM_UNSOL, SFE_UNSOL and ZOV_UNSOL.
const MsgPrinter kFmUnsolicited{12, {{"ChangeCode", 8, 2}, {"FanFru", 12, 4}, {"HostState", 16, 2}}};
const MsgPrinter kAepMsg{12, {{"Type", 8, 4}, {"Info", 12, 4}, {"Lun", 16, 4}}};
// Shared by PIO_ACK, SFE_ACK, AEP_SFE_MSG, AEP_ACK and SFE_SJ_MSG.
const MsgPrinter kTypeInfo{12, {{"Type", 8, 4}, {"Info", 12, 4}}};
// The second row for code 34 prints with this printer, after the SWAP_ACK fields.
const MsgPrinter kZovSpsMsg{16, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"Config Status", 16, 4}}};
// Used by both SYSX_EVENT and CLK_MSG.
const MsgPrinter kEvent{12, {{"Event", 8, 4}}};
const MsgPrinter kZovSafeMsg{12, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"BeginAddr", 16, 4}, {"EndAddr", 20, 4}}};
const MsgPrinter kCmiCmd{12, {{"Cmd", 8, 4}, {"CMBptr", 20, 4}}};
const MsgPrinter kStatus{12, {{"Status", 8, 4}}};
const MsgPrinter kCmSfeMsg{12, {{"MsgCode", 8, 4}, {"Info", 12, 4}}};
const MsgPrinter kUlogMsg{12, {{"CmdPtr", 8, 4}}};
const MsgPrinter kVpCheckpoint{12, {{"Checkpoint", 8, 4}, {"Unit", 16, 4}}};
const MsgPrinter kVdReq{12, {{"TargetVID", 8, 4}, {"Command", 12, 4}, {"IORBptr", 16, 4}, {"Data", 20, 4}}};
// The rows are listed out of offset order: SpareStat1 and SpareStat2, at 13 and 14, come after
// DHCode at 16.
const MsgPrinter kVdAck{12,
                        {{"TargetVID", 8, 4}, {"Status", 12, 1}, {"DHCode", 16, 2}, {"SpareStat1", 13, 1},
                         {"SpareStat2", 14, 1}, {"XferCount", 20, 4}, {"Data", 24, 4}}};
const MsgPrinter kVdReady{12, {{"TargetVID", 8, 4}, {"ReadyDev", 12, 4}, {"Data", 16, 4}}};
const MsgPrinter kCldCmMsg{12, {{"MsgCode", 8, 4}, {"Unit", 12, 4}, {"CLDFlags", 16, 4}}};
const MsgPrinter kCheckpoint{12, {{"Checkpoint", 8, 4}, {"Opcode", 16, 4}, {"Unit", 20, 4}, {"FruIndex", 24, 4}}};

// Sets how a matched row prints after its label: none prints the label alone, fields goes through
// the row's MsgPrinter, and the two CMI kinds use their own printers, which report whether the
// message may go on.
enum class Body : std::uint8_t { none, fields, cmiCmdStatus, cmiEventMsg };

// One row of kTypes; fields is set only on Body::fields rows and left null on the rest, which
// never read it.
struct OlderType {
    std::uint16_t code;
    const char* label;
    Body body;
    const MsgPrinter* fields = nullptr;
};

// In the order the driver's printer tests them.
const OlderType kTypes[] = {
    {1, "MD_REQ", Body::fields, &kMdReq},
    {6, "HI_ACK", Body::fields, &kHiAck},
    {34, "SWAP_ACK", Body::fields, &kHiAck},
    {7, "RB_REQ", Body::fields, &kRbReq},
    {8, "RB_ACK", Body::fields, &kRbAck},
    {9, "SCSI_ACK", Body::fields, &kScsiAck},
    {10, "VP_REQ", Body::fields, &kCommandVp},
    {11, "VP_ACK", Body::fields, &kStatusVp},
    {12, "CM_PU_REQ", Body::fields, &kCmPuReq},
    {13, "UNSOL", Body::fields, &kUnsolicited},
    {21, "GENERIC_UNSOL", Body::fields, &kUnsolicited},
    {71, "CA_UNSOL", Body::fields, &kUnsolicited},
    {85, "HW_SBERR_UNSOL", Body::fields, &kUnsolicited},
    {14, "ZP_ACK", Body::fields, &kStatusVp},
    {15, "PEER_REQ", Body::none},
    {17, "ZP_REQ", Body::fields, &kCommandVp},
    {18, "RB_CHECKPOINT", Body::fields, &kRbCheckpoint},
    {19, "CMI_REQ", Body::fields, &kCmiReq},
    {50, "BEM_MSG", Body::fields, &kCmiReq},
    {20, "CMI_ACK", Body::fields, &kCmiAck},
    {24, "FM_UNSOL", Body::fields, &kFmUnsolicited},
    {45, "SFE_UNSOL", Body::fields, &kFmUnsolicited},
    {46, "ZOV_UNSOL", Body::fields, &kFmUnsolicited},
    {26, "AEP/SM_MSG", Body::fields, &kAepMsg},
    {27, "PIO_ACK", Body::fields, &kTypeInfo},
    {28, "SFE_ACK", Body::fields, &kTypeInfo},
    {43, "AEP_SFE_MSG", Body::fields, &kTypeInfo},
    {44, "AEP_ACK", Body::fields, &kTypeInfo},
    {34, "ZOV_SPS_MSG", Body::fields, &kZovSpsMsg},
    {35, "SYSX_EVENT", Body::fields, &kEvent},
    {36, "ZOV_SAFE_MSG", Body::fields, &kZovSafeMsg},
    {37, "CMI_CMD", Body::fields, &kCmiCmd},
    {38, "CMI_CMD_STATUS", Body::cmiCmdStatus},
    {39, "CMI_EVENT_MSG", Body::cmiEventMsg},
    {69, "VD_MSG", Body::none},
    {72, "CA_ACK", Body::none},
    {73, "CA_MSG", Body::none},
    {74, "CM_CA_MSG", Body::none},
    {75, "LG_REQ", Body::none},
    {76, "LG_ACK", Body::none},
    {40, "CMI_EVENT_STATUS", Body::fields, &kStatus},
    {41, "CM_SFE_MSG", Body::fields, &kCmSfeMsg},
    {48, "SFE_SJ_MSG", Body::fields, &kTypeInfo},
    {60, "CTLCMD_CONTROL", Body::none},
    {62, "WAKEUP_MSG", Body::none},
    {63, "ULOG_MSG", Body::fields, &kUlogMsg},
    {64, "VP_CHECKPOINT", Body::fields, &kVpCheckpoint},
    {65, "R3M_QUIESCE", Body::none},
    {66, "VD_REQ", Body::fields, &kVdReq},
    {67, "VD_ACK", Body::fields, &kVdAck},
    {68, "VD_READY", Body::fields, &kVdReady},
    {70, "CLD_CM_MSG", Body::fields, &kCldCmMsg},
    {77, "CHECKPOINT", Body::fields, &kCheckpoint},
    {78, "CLK_MSG", Body::fields, &kEvent},
};

}  // namespace

// The abort flag is left as found, so that a break in one message ends the caller's walk too.
void printMessage(const View& message, bool cacheMessage) {
    // print_msg_header prints the header lines and returns the type code that selects the rows.
    std::uint32_t code = print_msg_header(message);
    // The loop does not stop at a match, so every row with the code prints in table order: code 34
    // prints SWAP_ACK with the HI_ACK fields, then ZOV_SPS_MSG with its own. A code with no row
    // prints nothing here.
    for (const OlderType& type : kTypes) {
        if (type.code != code)
            continue;
        out("%s\n", type.label);
        // Starts true, so label-only and field rows always let the loop go on.
        bool goOn = true;
        switch (type.body) {
        case Body::none: break;
        // Every Body::fields row in kTypes carries a printer, so the pointer is not null here.
        case Body::fields: print_msg_fields(message, *type.fields); break;
        // cacheMessage is passed through to the CMI printers unchanged.
        case Body::cmiCmdStatus: goOn = print_msg_cmi_cmd_status(message, cacheMessage); break;
        case Body::cmiEventMsg:
            // The third argument is the format line used for an action number that has no name.
            goOn = print_msg_cmi_event_msg(message, cacheMessage, "              Unkown action of %d\n");
            break;
        }
        // A failed read or a break ends the message without its closing lines.
        if (!goOn)
            return;
    }
    // Two newlines close the message once all rows have been tested; a code with no row gets them
    // straight after the header.
    out("\n\n");
}

}  // namespace brendl::older_source
