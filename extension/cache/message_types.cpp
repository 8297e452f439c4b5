/*
 * Holds the table of message type codes and how each body is printed, the table of cache record
 * action codes and their line formats, and the helpers that print both. msg_type takes the first
 * row whose code matches and whose flavour set includes the current target, so codes 108 and 111
 * to 114 resolve to different rows depending on the flavour. print_msg_fields prints a printer's
 * fields in listed order, each label padded to the printer's column, then either its pointer field
 * or its alternatives. print_cache_action_line finds an action's row and formats only the values
 * that row's kind names.
 */
#include "cache/message_types.h"

#include "framework/output.h"

#include <cstring>
#include <iterator>
#include <string>

namespace brendl {
namespace {

// A printer is {column, fields, prefix, pointer, alternatives}. A field is {label, byte offset in
// the message, width}. Width 1, 2 or 4 prints that many bytes as hex, 8 prints a 64-bit value, and
// 0 prints the word as a pointer.
const MsgPrinter kMdReq{12, {{"Cmd", 8, 1}, {"HostPtr", 12, 4}, {"Extra1", 16, 4}, {"Extra2", 20, 4}}};
// The narrow fields at 12, 14, 16 and 17 share words; each reads only its own width from its own
// offset.
const MsgPrinter kHiAck{12,
                        {{"ErrCode", 12, 1}, {"DHCode", 14, 2}, {"MDState", 16, 1}, {"Spare", 17, 1},
                         {"XferCnt", 20, 4}, {"Lun", 24, 4}}};
// When the word at 20 is non-zero only RBptr prints. When it is zero, FRU and LUN at 12 and 16
// print instead.
const MsgPrinter kRbReq{12, {{"Command", 8, 4}}, nullptr, {"RBptr", 20, 4}, {{"FRU", 12, 4}, {"LUN", 16, 4}}};
const MsgPrinter kRbAck{12, {{"Status", 8, 4}}, nullptr, {"RBptr", 20, 4}, {{"FRU", 12, 4}, {"LUN", 16, 4}}};
const MsgPrinter kVpReq{12, {{"Command", 8, 4}, {"VPptr", 12, 4}}};
const MsgPrinter kVpAck{12, {{"Status", 8, 4}, {"VPptr", 12, 4}}};
// Column 17 fits the longest label: "Peer FRU alive" plus its colon uses 15 characters, so two
// blanks follow it.
const MsgPrinter kCmPuReq{17,
                          {{"Code", 8, 4}, {"FRU", 12, 4}, {"Peer FRU alive", 16, 4}, {"Forced powerup", 20, 4},
                           {"flag", 24, 4}}};
const MsgPrinter kUnsolicited{17,
                              {{"FRU", 8, 2}, {"Phys FRU", 12, 4}, {"LUN", 16, 2}, {"ErrCode", 20, 4},
                               {"Extra", 24, 4}}};
// Checkpoint has width 8, so it is read as one 64-bit value from offset 8, and FruNumber starts at
// 16.
const MsgPrinter kRbCheckpoint{12,
                               {{"Checkpoint", 8, 8}, {"FruNumber", 16, 4}, {"Lun", 20, 4}, {"NotifyPeer", 24, 4}}};
const MsgPrinter kCmiReq{12, {{"Aptr", 8, 4}, {"Bptr", 12, 4}}};
const MsgPrinter kCmiAck{12, {{"Status", 8, 4}, {"Code", 12, 4}}};
const MsgPrinter kFmUnsolicited{12,
                                {{"ChangeCode", 8, 2}, {"FanFru", 12, 4}, {"HostState", 16, 2}, {"Status", 20, 4},
                                 {"Extra", 24, 4}}};
const MsgPrinter kAepMsg{12, {{"Type", 8, 4}, {"Info", 12, 4}, {"Lun", 16, 4}}};
// The prefix line prints once, before the fields.
const MsgPrinter kPioAck{12, {{"Type", 8, 4}, {"Info", 12, 4}}, "PIO_ACK\n"};
const MsgPrinter kSfeAck{12, {{"Type", 8, 4}, {"Info", 12, 4}}};
const MsgPrinter kBmResourceAck{17, {{"Misc", 8, 4}, {"Mem ID", 12, 4}}};
const MsgPrinter kZovSpsMsg{16, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"Config Status", 16, 4}}};
const MsgPrinter kSysxEvent{12, {{"Event", 8, 4}}};
const MsgPrinter kZovSafeMsg{12, {{"MsgCode", 8, 4}, {"Status", 12, 4}, {"BeginAddr", 16, 4}, {"EndAddr", 20, 4}}};
// Name has width 0, so the word at 16 prints through the pointer conversion.
const MsgPrinter kCmiCmd{12, {{"Cmd", 8, 4}, {"Channel", 12, 4}, {"Name", 16, 0}, {"CMBptr", 20, 4}}};
const MsgPrinter kCmiEventStatus{12, {{"Status", 8, 4}}};
const MsgPrinter kCmSfeMsg{12, {{"MsgCode", 8, 4}, {"Info", 12, 4}}};
const MsgPrinter kZovCmConfig{12, {{"MsgCode", 8, 4}, {"Param1", 12, 4}, {"Param2", 16, 4}}};
const MsgPrinter kGmResponse{12, {{"Status", 8, 4}, {"Error", 12, 4}}};
const MsgPrinter kUlogMsg{17, {{"CmdPtr", 8, 4}}};
const MsgPrinter kVpCheckpoint{12, {{"Checkpoint", 8, 8}, {"Unit", 16, 4}}};
const MsgPrinter kDcaReq{20, {{"Bytes Per Block", 8, 4}, {"Offset", 12, 4}}};
const MsgPrinter kVdReq{12, {{"TargetVID", 8, 4}, {"Command", 12, 4}, {"IORBptr", 16, 4}, {"Data", 20, 4}}};
// Fields print in the listed order, not by offset, so SpareStat1 at 13 comes after DHCode at 16.
const MsgPrinter kVdAck{12,
                        {{"TargetVID", 8, 4}, {"Status", 12, 1}, {"DHCode", 16, 2}, {"SpareStat1", 13, 1},
                         {"SpareStat2", 14, 1}, {"XferCount", 20, 4}, {"Data", 24, 4}}};
const MsgPrinter kVdReady{12, {{"TargetVID", 8, 4}, {"ReadyDev", 12, 4}, {"Data", 16, 4}}};
// Column 19 leaves eight blanks after "Target VID:", which uses 11 characters.
const MsgPrinter kVdMsg{19, {{"Target VID", 8, 4}, {"Data1", 12, 4}, {"Data2", 16, 4}, {"Data3", 20, 4}}};
const MsgPrinter kCldCmMsg{17, {{"Msg Code", 8, 4}, {"Unit", 12, 4}, {"CLDFlags", 16, 4}, {"Freshly Bound", 20, 1}}};
const MsgPrinter kCheckpoint{18, {{"Checkpoint", 8, 8}, {"OpCode", 16, 4}, {"Unit", 20, 4}, {"FruIndex", 24, 4}}};
const MsgPrinter kClkMsg{18, {{"Event", 8, 4}, {"Parameter", 12, 4}}};
const MsgPrinter kAmCmd{12, {{"Command", 8, 4}, {"Parameter", 12, 4}}};
const MsgPrinter kDdMsMsg{20, {{"Vid", 8, 4}, {"Fru", 12, 4}, {"Messege Code", 16, 4}}};
const MsgPrinter kCmInternalStatus{20,
                                   {{"Internal Owner", 8, 4}, {"Lun", 12, 4}, {"Error", 16, 4}, {"Error Code", 20, 4},
                                    {"Data Ptr", 24, 4}}};
const MsgPrinter kInstallMsg{17,
                             {{"Op", 8, 4}, {"Extra Info", 12, 4}, {"Install Params", 16, 4}, {"Scoreboard", 20, 4}}};
// Offset 12 is not printed; Request is read from 16.
const MsgPrinter kRemapReq{21, {{"Code", 8, 4}, {"Request", 16, 4}}};
const MsgPrinter kCmLccMsg{20,
                           {{"Parameter", 8, 4}, {"Enclosure Address", 12, 4}, {"LCC Port", 16, 4}, {"Bus", 20, 4}}};
// Fields print in listed order, so RLT Count at 32 comes before RLT Lun at 20. RL Fru and RL Lun
// reread offsets 16 and 20 under other labels.
const MsgPrinter kRltReq{22,
                         {{"Command", 8, 4}, {"RLT Fru", 16, 4}, {"RLT Count", 32, 4}, {"RLT Lun", 20, 4},
                          {"RLT StartAddr", 24, 8}, {"RL Fru", 16, 4}, {"RL Lun", 20, 4}}};
const MsgPrinter kRltAck{22, {{"Command", 8, 4}, {"RLT Info", 20, 4}}};
const MsgPrinter kBdCmMsg{21,
                          {{"Code", 8, 4}, {"Lun", 12, 4}, {"LBA", 16, 8}, {"Size", 24, 4}, {"Request ID", 28, 4}}};

// Short names for the decoding kinds used in the rows below.
constexpr MsgDecoding kNotUsed = MsgDecoding::notUsed;
// A one-flavour set that marks the rows for the flavour whose type numbers from 108 up differ.
constexpr FlavourSet kSecondPlatformNewer = flavourBit(Flavour::n2);
// Every other flavour: kAllFlavours with that one bit cleared.
constexpr FlavourSet kBesideSecondPlatformNewer = static_cast<FlavourSet>(kAllFlavours & ~kSecondPlatformNewer);

constexpr MsgDecoding kNoParameters = MsgDecoding::noParameters;
constexpr MsgDecoding kFields = MsgDecoding::fields;
constexpr MsgDecoding kTwo = MsgDecoding::two;

// A row is {code, name, decoding, first printer, first intro, second intro, second printer,
// flavours}. Two rows print the same bytes twice, each pass under its own intro, because one code
// serves two message kinds. Codes such as 9, 33 and 42 have no row and are reported as not a valid
// type. Duplicate codes 108, 111 and 112 carry complementary flavour sets, so only one row matches
// on any flavour.
const MsgType kTypes[] = {
    {1, "MSG_MD_REQ", kFields, &kMdReq},
    {2, "MSG_MD_ACK", kNotUsed},
    {3, "MSG_UD_COMMAND", kNotUsed},
    {4, "MSG_UD_STATUS", kNotUsed},
    {5, "MSG_HI_ERRSTAT", kNotUsed},
    {6, "MSG_HI_ACK", kTwo, &kHiAck, "    Decode for msg_type 6: MSG_HI_ACK\n",
     "\n     MsgType:MSG_SCSI_DRIVE_UPDATE\n"
     "\n    Decode for msg_type 6: MSG_SCSI_DRIVE_UPDATE, overloaded from gm_install()\n",
     &kMdReq},
    {7, "MSG_RB_REQ", kTwo, &kRbReq, "    Decode for msg_type 7: MSG_RB_REQ\n",
     "\n     MsgType:MSG_REPLICATE_UCODE\n"
     "\n    Decode for msg_type 7: MSG_REPLICATE_UCODE, overloaded from gm_install()\n",
     &kMdReq},
    {8, "MSG_RB_ACK", kFields, &kRbAck},
    {10, "MSG_VP_REQ", kFields, &kVpReq},
    {11, "MSG_VP_ACK", kFields, &kVpAck},
    {12, "MSG_CM_PU_REQ", kFields, &kCmPuReq},
    {13, "MSG_UNSOLICITED", kFields, &kUnsolicited},
    {14, "MSG_ZP_ACK", kFields, &kVpAck},
    {15, "MSG_PEER_REQ", kNotUsed},
    {16, "MSG_PEER_ACK", kNotUsed},
    {17, "MSG_ZP_REQ", kFields, &kVpReq},
    {18, "MSG_RB_CHECKPOINT", kFields, &kRbCheckpoint},
    {19, "MSG_CMI_REQ", kFields, &kCmiReq},
    {20, "MSG_CMI_ACK", kFields, &kCmiAck},
    {21, "MSG_GENERIC_UNSOLICITED", kFields, &kUnsolicited},
    {22, "MSG_CHKPT_VERIFY_REQ", kNotUsed},
    {23, "MSG_CHKPT_VERIFY_ACK", kNotUsed},
    {24, "MSG_FM_UNSOLICITED", kFields, &kFmUnsolicited},
    {25, "MSG_INITIATE_SNIFF", kNotUsed},
    {26, "MSG_AEP_MSG", kFields, &kAepMsg},
    {27, "MSG_PIO_ACK", kFields, &kPioAck},
    {28, "MSG_SFE_ACK", kTwo, &kSfeAck, "    Decode for MSG_SFE_ACK using sfe_ack\n",
     "\n    Decode for MSG_SFE_ACK using cm_sfe_msg\n", &kCmSfeMsg},
    {29, "MSG_FM_SHUTDOWN", kNotUsed},
    {30, "MSG_SHADOW_ACK", kNotUsed},
    {31, "MSG_BEM_REQ", kNotUsed},
    {32, "MSG_BM_RESOURCE_ACK", kFields, &kBmResourceAck},
    {34, "MSG_ZOV_SPS_MSG", kFields, &kZovSpsMsg},
    {35, "MSG_SYSX_EVENT", kFields, &kSysxEvent},
    {36, "MSG_ZOV_SAFE_MSG", kTwo, &kZovSafeMsg, "    Decode for MSG_ZOV_SAFE_MSG using zov_safe_msg\n",
     "\n    Decode for MSG_ZOV_SAFE_MSG using vd_msg\n", &kVdMsg},
    {37, "MSG_CMI_CMD", kFields, &kCmiCmd},
    {38, "MSG_CMI_CMD_STATUS", MsgDecoding::cmiCmdStatus},
    {39, "MSG_CMI_EVENT_MSG", MsgDecoding::cmiEventMsg},
    {40, "MSG_CMI_EVENT_STATUS", kFields, &kCmiEventStatus},
    {41, "MSG_CM_SFE_MSG", kFields, &kCmSfeMsg},
    {43, "MSG_AEP_SFE_MSG", kFields, &kSfeAck},
    {44, "MSG_AEP_ACK", kFields, &kSfeAck},
    {45, "MSG_SFE_UNSOL", kNotUsed},
    {46, "MSG_ZOV_UNSOL", kFields, &kUnsolicited},
    {48, "MSG_SFE_SJ_MSG", kFields, &kSfeAck},
    {59, "MSG_ZOV_CM_CONFIG", kFields, &kZovCmConfig},
    {60, "MSG_CTLCMD_CONTROL", kNoParameters},
    {61, "MSG_GM_RESPONSE_MSG", kFields, &kGmResponse},
    {62, "MSG_WAKEUP_MSG", kNoParameters},
    {63, "MSG_ULOG_MSG", kFields, &kUlogMsg},
    {64, "MSG_VP_CHECKPOINT", kFields, &kVpCheckpoint},
    {65, "MSG_DCA_REQ", kFields, &kDcaReq},
    {66, "MSG_VD_REQ", kFields, &kVdReq},
    {67, "MSG_VD_ACK", kFields, &kVdAck},
    {68, "MSG_VD_READY", kFields, &kVdReady},
    {69, "MSG_VD_MSG", kFields, &kVdMsg},
    {70, "MSG_CLD_CM_MSG", kFields, &kCldCmMsg},
    {71, "MSG_CA_UNSOL", kFields, &kUnsolicited},
    {72, "MSG_CA_ACK", kFields, &kVdMsg},
    {73, "MSG_CA_MSG", kNotUsed},
    {74, "MSG_CM_CA_MSG", kNotUsed},
    {75, "MSG_LG_REQ", kNotUsed},
    {76, "MSG_LG_ACK", kNotUsed},
    {77, "MSG_CHECKPOINT", kFields, &kCheckpoint},
    {78, "MSG_CLK_MSG", kFields, &kClkMsg},
    {79, "MSG_NVCA_CA_MSG", kNotUsed},
    {85, "MSG_HW_SBERR_UNSOL", kFields, &kUnsolicited},
    {87, "MSG_AM_CMD", kFields, &kAmCmd},
    {88, "MSG_VID_TRANSFER", kNotUsed},
    {89, "MSG_ODBS_PROCESS_REQ", kNoParameters},
    {90, "MSG_ODBS_COMPLETE_REQ", kNoParameters},
    {91, "MSG_DD_MS_UNSOL", kFields, &kUnsolicited},
    {92, "MSG_DD_MS_MSG", kFields, &kDdMsMsg},
    {93, "MSG_DD_MS_DISK_INIT_YES", kFields, &kDdMsMsg},
    {94, "MSG_DD_MS_DISK_INIT_REQ", kFields, &kDdMsMsg},
    {95, "MSG_DD_MS_INIT_REQ", kFields, &kDdMsMsg},
    {96, "MSG_DD_MS_INIT_YES", kNoParameters},
    {97, "MSG_DD_MS_INIT_NO", kNoParameters},
    {98, "MSG_CM_INTERNAL_STATUS", kFields, &kCmInternalStatus},
    {99, "MSG_INSTALL_MSG", kFields, &kInstallMsg},
    {100, "MSG_ZOV_CMI_MSG", kFields, &kZovSpsMsg},
    {101, "MSG_DD_MS_LAYOUT_COMMITTED", kFields, &kDdMsMsg},
    {102, "MSG_DD_MS_REINIT_LOCAL_DB", kFields, &kDdMsMsg},
    {103, "MSG_CM_RESET_QUEUE_DEPTH", kFields, &kClkMsg},
    {104, "MSG_REMAP_REQ", kFields, &kRemapReq},
    {105, "MSG_CM_POWER_OFF", kNotUsed},
    {106, "MSG_CM_RESET_BUTTON_CLEAR", kNotUsed},
    {107, "MSG_DH_MS_UNSOL", kNotUsed},
    // The second-platform driver numbers its last types otherwise; 109, 113 and 114 are not its.
    {108, "MSG_BE_SPEED_CHANGE", kFields, &kClkMsg, nullptr, nullptr, nullptr, kBesideSecondPlatformNewer},
    {108, "MSG_BD_CM_MSG", kFields, &kBdCmMsg, nullptr, nullptr, nullptr, kSecondPlatformNewer},
    {109, "MSG_CM_REBOOT_PEER", kNoParameters, nullptr, nullptr, nullptr, nullptr, kBesideSecondPlatformNewer},
    {110, "MSG_CM_LCC_MODE_CMD_RESP", kFields, &kCmLccMsg},
    {111, "MSG_CM_SYSIO_CLIENT2_PROCESS_REMAINING_FRUS", kNoParameters, nullptr, nullptr, nullptr, nullptr,
     kBesideSecondPlatformNewer},
    {111, "MSG_RLT_REQ", kFields, &kRltReq, nullptr, nullptr, nullptr, kSecondPlatformNewer},
    {112, "MSG_RLT_REQ", kFields, &kRltReq, nullptr, nullptr, nullptr, kBesideSecondPlatformNewer},
    {112, "MSG_RLT_ACK", kFields, &kRltAck, nullptr, nullptr, nullptr, kSecondPlatformNewer},
    {113, "MSG_RLT_ACK", kFields, &kRltAck, nullptr, nullptr, nullptr, kBesideSecondPlatformNewer},
    {114, "MSG_BD_CM_MSG", kFields, &kBdCmMsg, nullptr, nullptr, nullptr, kBesideSecondPlatformNewer},
    {115, "MSG_CM_LCC_ACTION_REQ", kFields, &kCmLccMsg},
};

// The line of a cache record by its action code.
enum class RecordLine : std::uint8_t { text, pageLunLda, pageLunLdaDirty, pageLun, getPages, takePage };

// One action code, the kind of line it prints and that line's format. The kind fixes which values
// fill the format's conversions.
struct ActionRow {
    std::uint32_t action;
    RecordLine kind;
    const char* format;
};

// Codes without a row, such as 23 to 25, 107 and 114, fall to the caller's unknown-action format.
// Codes 108 and 109 print the same Discard text.
const ActionRow kActions[] = {
    {9, RecordLine::text, "             Peer Syncing message.\n"},
    {10, RecordLine::text, "             Peer Initing  message.\n"},
    {11, RecordLine::text, "             Peer Transient message.\n"},
    {12, RecordLine::text, "             Peer Dead message.\n"},
    {13, RecordLine::text, "             Peer Peer Enabling message.\n"},
    {14, RecordLine::text, "             Peer Peer Enabled message.\n"},
    {15, RecordLine::text, "             Peer Peer Quiesing message.\n"},
    {16, RecordLine::text, "             Peer Peer Frozen message.\n"},
    {17, RecordLine::text, "             Peer Peer Dumping message.\n"},
    {18, RecordLine::text, "             Peer Peer Disabling message.\n"},
    {19, RecordLine::text, "             Peer Peer Disabled message.\n"},
    {20, RecordLine::text, "             Peer Backup OK message.\n"},
    {21, RecordLine::text, "             Peer Backup ERROR message.\n"},
    {22, RecordLine::text, "             Peer Backup not Needed message.\n"},
    {26, RecordLine::text, "             Peer Hardware OK message.\n"},
    {30, RecordLine::text, "              Disable Cache message.\n"},
    {102, RecordLine::pageLunLda, "             Remove Page: 0x%x LUN: %d LDA: 0x%x\n"},
    {103, RecordLine::pageLunLda, "             Flush Page: 0x%x LUN: %d LDA: 0x%x\n"},
    {104, RecordLine::takePage, "              Take page: 0x%x\n"},
    {105, RecordLine::pageLunLdaDirty, "             Modify Bitmap Page: 0x%x LUN: %d LDA: 0x%x Peer Dirty: 0x%x\n"},
    {106, RecordLine::pageLunLdaDirty, "             Protect Bitmap Page: 0x%x LUN: %d LDA: 0x%x Peer Dirty: 0x%x\n"},
    {108, RecordLine::pageLunLda, "             Discard Page: 0x%x LUN: %d LDA: 0x%x \n"},
    {109, RecordLine::pageLunLda, "             Discard Page: 0x%x LUN: %d LDA: 0x%x \n"},
    {110, RecordLine::pageLun, "             Assign dirty Page: 0x%x LUN: %d \n"},
    {111, RecordLine::pageLun, "             Assign Free Page: 0x%x LUN: %d \n"},
    {112, RecordLine::text, "             Update Bitmap message.\n"},
    {113, RecordLine::text, "             Update Bitmap ACK  message.\n"},
    {115, RecordLine::getPages, "              CA_GET_PAGES [%x]\n"},
    {116, RecordLine::text, "             Free Swapped Pages message.\n"},
    {117, RecordLine::pageLunLda, "             Delete Block Page: 0x%x LUN: %d LDA: 0x%x \n"},
};

// Prints the padded label, then the value according to the field's width. Width 0 reads a 32-bit
// word and prints it with %p. Width 8 reads 64 bits for the MSVC %I64x conversion. Any other width
// reads that many bytes from the offset.
void printField(const View& message, std::uint32_t column, const MsgField& field) {
    print_msg_field_label(field.label, column);
    if (field.width == 0)
        out("%p\n", message.word(u32(field.offset)));
    else if (field.width == 8)
        out("0x%I64x\n", message.get(u64(field.offset)));
    else
        out("0x%x\n", static_cast<std::uint32_t>(message.get(Field{field.offset, field.width})));
}

}  // namespace

// A linear scan; nullptr means no row has this code for the current flavour.
const MsgType* msg_type(std::uint32_t code) {
    for (const MsgType& t : kTypes)
        if (t.code == code && inFlavours(t.flavours))
            return &t;
    return nullptr;
}

// Fields print until the end of the list or the first entry without a label, so a printer may list
// fewer fields than the list holds.
void print_msg_fields(const View& message, const MsgPrinter& printer) {
    if (printer.prefix)
        out("%s", printer.prefix);
    for (const MsgField& field : printer.fields) {
        if (!field.label)
            break;
        printField(message, printer.column, field);
    }
    // A printer with a labelled pointer field prints that field when its word is non-zero, or each
    // alternative when it is zero.
    if (printer.pointer.label) {
        if (message.word(u32(printer.pointer.offset)) != 0) {
            printField(message, printer.column, printer.pointer);
        } else {
            for (const MsgField& field : printer.alternatives)
                printField(message, printer.column, field);
        }
    }
}

// Scans kActions for the first row with the action code. Each kind passes only the values its
// format names, in page, LUN, LDA, peer-dirty order. Example: action 103 with page 0x40, LUN 2 and
// LDA 0x1000 prints "Flush Page: 0x40 LUN: 2 LDA: 0x1000".
void print_cache_action_line(const CacheActionValues& v, const char* unknownAction) {
    for (const ActionRow& row : kActions) {
        if (row.action != v.action)
            continue;
        switch (row.kind) {
        case RecordLine::text: out("%s", row.format); break;
        case RecordLine::pageLunLda: out(row.format, v.page, v.lun, v.lda); break;
        case RecordLine::pageLunLdaDirty: out(row.format, v.page, v.lun, v.lda, v.peerDirty); break;
        case RecordLine::pageLun: out(row.format, v.page, v.lun); break;
        case RecordLine::getPages: out(row.format, v.getPages); break;
        case RecordLine::takePage:
            // A take-page record with page 0 prints the none-available line instead of an address.
            if (v.page != 0)
                out(row.format, v.page);
            else
                out("              Take page, none available\n");
            break;
        }
        return;
    }
    // An action without a row passes only its code, so the caller's format must take exactly one
    // integer conversion.
    out(unknownAction, v.action);
}

// Indents by 14 blanks, then pads so the value starts column characters after the label's start,
// counting the colon. Example: column 12 and label "Cmd" use 4 characters, so 8 blanks follow. A
// label of 11 or more characters gets no padding.
void print_msg_field_label(const char* label, std::uint32_t column) {
    std::string head = std::string(14, ' ') + label + ":";
    std::size_t used = std::strlen(label) + 1;
    if (used < column)
        head.append(column - used, ' ');
    out("%s", head.c_str());
}

}  // namespace brendl
