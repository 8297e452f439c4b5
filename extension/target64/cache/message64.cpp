// The MESSAGE decoder of the 64-bit-target flavour and its commands: !pmsg decodes one message,
// !ca_edmsg (!cedmsg) the cache's messages on the event-dispatcher queue. The header is read by
// field name; the payload layouts are fixed in this flavour.
#include "target64/cache/message64.h"

#include "cache/message_types.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/cache/cache64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>
#include <iterator>

namespace brendl {
namespace t64 {
namespace {

// Both records carry the cache view bits of this flavour; the registration object below adds them
// to the help listing when it is constructed.
const HelpRecord kHelp[] = {
    {"!pmsg <message address> <optional: treat as cache msg>\n"
     "  Display message type and other fields in the message.  If the optional\n"
     "  field is set to a non-zero value, then interpret the message as a cache\n"
     "  message and print more detail\n",
     cache::kCacheViews64},
    {"!ca_edmsg <optional print flag (-1 = all, 1 = no print)>\n"
     "  Display the cache messages in the ED event queue.\n",
     cache::kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kMessage = "MESSAGE";
constexpr const char* kElement = "BM_SG_ELEMENT";
// Every buffer that payloads are read into has this size, so no printer's byte count and no
// field's offset plus width may exceed 32.
constexpr std::uint32_t kPayloadBytes = 32;  // the largest layout

// How a payload field prints: "0x%x" (low 32 bits), "0x%p", "%p" or "0x%I64X" (64 bits).
enum class Form : std::uint8_t { hex, hexPointer, pointer, upper };

// One labelled line: width bytes at offset into the payload, printed in the given form.
struct PayloadField {
    const char* label;
    std::uint8_t offset;
    std::uint8_t width;  // 1, 2, 4 or 8 bytes
    // With the default form only the low 32 bits print, so an 8-byte field such as IORBptr holding
    // 0x1_0000_0020 prints 0x20.
    Form form = Form::hex;
};

// A payload printer: bytes read in one piece, the label column, an optional line before the
// read and its fields; the request/acknowledge form shows pointer when the 64-bit word under it is
// not 0, else the two alternatives.
struct PayloadPrinter {
    // How many payload bytes the single read fetches; the rest of the 32-byte buffer stays 0.
    std::uint8_t bytes;
    // The label column handed to print_msg_field_label for every line of this printer.
    std::uint8_t column;
    const char* prefix;
    // Lines print in the order listed, not in offset order; the list ends at the first entry
    // without a label, which is every entry an initializer leaves out.
    PayloadField fields[8];
    // A label here turns on the request/acknowledge form; only the RB request and acknowledge
    // printers set it.
    PayloadField pointer{};
    // Both lines print together, and only when the pointer word is 0.
    PayloadField alternatives[2]{};
};

constexpr Form kHexPointer = Form::hexPointer;

// The field lists that follow are used as written: some name the same bytes under two labels (the
// RLT request shows offset 8 as both RLT Fru and RL Fru), and each label gives its own line.
const PayloadPrinter kVdReq{24, 12, nullptr, {{"TargetVID", 0, 4}, {"Command", 4, 4}, {"IORBptr", 8, 8}, {"Data", 16, 4}}};
const PayloadPrinter kVdAck{24, 12, nullptr,
                           {{"TargetVID", 0, 4}, {"Status", 4, 1}, {"DHCode", 8, 2}, {"SpareStat1", 5, 1},
                            {"SpareStat2", 6, 1}, {"XferCount", 12, 4}, {"Data", 16, 8}}};
const PayloadPrinter kVdReady{12, 12, nullptr, {{"TargetVID", 0, 4}, {"ReadyDev", 4, 4}, {"Data", 8, 4}}};
const PayloadPrinter kVdMsg{24, 19, nullptr, {{"Target VID", 0, 4}, {"Data1", 4, 4}, {"Data2", 8, 8}, {"Data3", 16, 8}}};
const PayloadPrinter kMdReq{24, 12, "MD_REQ\n",
                            {{"Cmd", 0, 1}, {"HostPtr", 8, 8, kHexPointer}, {"Extra1", 16, 4, kHexPointer},
                             {"Extra2", 20, 4, kHexPointer}}};
const PayloadPrinter kHiAck{20, 12, nullptr,
                            {{"ErrCode", 4, 1}, {"DHCode", 6, 2}, {"MDState", 8, 1}, {"Spare", 9, 1}, {"XferCnt", 12, 4},
                             {"Lun", 16, 4}}};
const PayloadPrinter kGmResponse{8, 12, nullptr, {{"Status", 0, 4}, {"Error", 4, 4}}};
const PayloadPrinter kRbReq{24, 12, "RB_REQ\n",
                            {{"Command", 0, 4}, {"RBptr", 16, 8, kHexPointer}, {"Command", 0, 4}},
                            {"RBptr", 16, 8},
                            {{"FRU", 4, 4}, {"LUN", 8, 4}}};
// With a nonzero RBptr word the acknowledge shows Status and RBptr; with a zero word it shows
// Status, FRU and LUN.
const PayloadPrinter kRbAck{24, 12, nullptr, {{"Status", 0, 4}}, {"RBptr", 16, 8}, {{"FRU", 4, 4}, {"LUN", 8, 4}}};
const PayloadPrinter kRbCheckpoint{24, 12, "RB_CHECKPOINT\n",
                                   {{"Checkpoint", 0, 8}, {"FruNumber", 8, 4}, {"Lun", 12, 4}, {"NotifyPeer", 16, 4}}};
const PayloadPrinter kVpAck{16, 12, nullptr, {{"Status", 0, 4}, {"VPptr", 8, 8}}};
const PayloadPrinter kVpCheckpoint{16, 12, nullptr, {{"Checkpoint", 0, 8}, {"Unit", 8, 4}}};
const PayloadPrinter kAmCmd{8, 12, nullptr, {{"Command", 0, 4}, {"Parameter", 4, 4}}};
const PayloadPrinter kUnsolicited{28, 17, nullptr,
                                  {{"FRU", 0, 2}, {"Phys FRU", 4, 4}, {"LUN", 8, 2}, {"ErrCode", 12, 4}, {"Extra", 16, 4},
                                   {"SP ID", 24, 4}}};
const PayloadPrinter kFmUnsolicited{20, 12, nullptr,
                                    {{"ChangeCode", 0, 2}, {"FanFru", 4, 4}, {"HostState", 8, 2}, {"Status", 12, 4},
                                     {"Extra", 16, 4}}};
const PayloadPrinter kVpReq{16, 12, nullptr, {{"Command", 0, 4}, {"VPptr", 8, 8}}};
const PayloadPrinter kZpAck{16, 12, nullptr, {{"Status", 0, 4}, {"VPptr", 8, 8, kHexPointer}}};
const PayloadPrinter kCmiReq{16, 12, nullptr, {{"Aptr", 0, 8, kHexPointer}, {"Bptr", 8, 8, kHexPointer}}};
const PayloadPrinter kCmiAck{8, 12, "CMI_ACK\n", {{"Status", 0, 4}, {"Code", 4, 4}}};
// The only printer using the pointer form (no 0x prefix) and the upper form (a full 64-bit value
// in capitals).
const PayloadPrinter kCmiCmd{24, 12, nullptr,
                             {{"Cmd", 0, 4}, {"Channel", 4, 4}, {"Name", 8, 8, Form::pointer}, {"CMBptr", 16, 8, Form::upper}}};
const PayloadPrinter kCmiEventStatus{4, 12, nullptr, {{"Status", 0, 4}}};
const PayloadPrinter kCmPuReq{20, 17, nullptr,
                              {{"Code", 0, 4}, {"FRU", 4, 4}, {"Peer FRU alive", 8, 4}, {"Forced powerup", 12, 4},
                               {"flag", 16, 4}}};
const PayloadPrinter kCmSfeMsg{8, 12, nullptr, {{"MsgCode", 0, 4}, {"Info", 4, 4}}};
const PayloadPrinter kZovSpsMsg{12, 16, nullptr, {{"MsgCode", 0, 4}, {"Status", 4, 4}, {"Config Status", 8, 4}}};
const PayloadPrinter kZovSafeMsg{24, 12, nullptr,
                                 {{"MsgCode", 0, 4}, {"Status", 4, 4}, {"BeginAddr", 8, 8, kHexPointer},
                                  {"EndAddr", 16, 8, kHexPointer}}};
const PayloadPrinter kZovCmConfig{12, 12, nullptr, {{"MsgCode", 0, 4}, {"Param1", 4, 4}, {"Param2", 8, 4}}};
const PayloadPrinter kAepMsg{24, 12, nullptr, {{"Type", 0, 4}, {"Info", 8, 8, kHexPointer}, {"Lun", 16, 4}}};
const PayloadPrinter kInstallMsg{24, 17, nullptr,
                                 {{"Op", 0, 4}, {"Extra Info", 4, 4}, {"Install Params", 8, 8, kHexPointer},
                                  {"Scoreboard", 16, 8}}};
const PayloadPrinter kPioAck{16, 12, "PIO_ACK\n", {{"Type", 0, 4}, {"Info", 8, 8}}};
const PayloadPrinter kSfeAck{16, 12, nullptr, {{"Type", 0, 4}, {"Info", 8, 8}}};
const PayloadPrinter kSysxEvent{4, 12, nullptr, {{"Event", 0, 4}}};
const PayloadPrinter kCldCmMsg{16, 17, nullptr,
                               {{"Msg Code", 0, 4}, {"Unit", 4, 4}, {"CLDFlags", 8, 4}, {"Freshly Bound", 12, 1}}};
const PayloadPrinter kUlogMsg{8, 17, nullptr, {{"CmdPtr", 0, 8}}};
const PayloadPrinter kBmResourceAck{16, 17, nullptr, {{"Misc", 0, 4}, {"Mem ID", 8, 8}}};
const PayloadPrinter kCheckpoint{24, 18, nullptr,
                                 {{"Checkpoint", 0, 8}, {"OpCode", 8, 4}, {"Unit", 12, 4}, {"FruIndex", 16, 4}}};
const PayloadPrinter kClkMsg{8, 18, nullptr, {{"Event", 0, 4}, {"Parameter", 4, 4}}};
const PayloadPrinter kDcaReq{8, 20, nullptr, {{"Bytes Per Block", 0, 4}, {"Offset", 4, 4}}};
const PayloadPrinter kCmInternalStatus{20, 20, nullptr,
                                       {{"Internal Owner", 0, 4}, {"Lun", 4, 4}, {"Error", 8, 4}, {"Error Code", 12, 4},
                                        {"Data Ptr", 16, 4}}};
const PayloadPrinter kDdMsMsg{12, 20, nullptr, {{"Vid", 0, 4}, {"Fru", 4, 4}, {"Messege Code", 8, 4}}};
const PayloadPrinter kCmLccMsg{16, 20, nullptr,
                               {{"Parameter", 0, 4}, {"Enclosure Address", 4, 4}, {"LCC Port", 8, 4}, {"Bus", 12, 4}}};
// Reads all 32 bytes but shows only the two words at 0 and 8.
const PayloadPrinter kRemapReq{32, 21, nullptr, {{"Code", 0, 4}, {"Request", 8, 4}}};
const PayloadPrinter kRltReq{32, 22, nullptr,
                             {{"Command", 0, 4}, {"RLT Fru", 8, 4}, {"RLT Count", 24, 4}, {"RLT Lun", 12, 4},
                              {"RLT StartAddr", 16, 8}, {"RL Fru", 8, 4}, {"RL Lun", 12, 4}}};
const PayloadPrinter kRltAck{32, 22, nullptr, {{"Command", 0, 4}, {"RLT Info", 12, 4}}};
const PayloadPrinter kBdCmMsg{32, 21, nullptr,
                              {{"Code", 0, 4}, {"Lun", 4, 4}, {"LBA", 8, 8}, {"Size", 16, 4}, {"Request ID", 24, 8}}};

// The payload printers of this flavour by message type; the labels, the decoding kinds and the
// texts between two decodings are the common type table's.
struct TypePrinters {
    // The message type number that msg_type also takes; printersOf matches it exactly.
    std::uint16_t code;
    const PayloadPrinter* first;
    // Set only for the types whose table entry decodes the payload twice, each time with its own
    // layout.
    const PayloadPrinter* second = nullptr;
};

// Codes appear once each and in ascending order; a type missing here still prints its name, but no
// payload lines.
const TypePrinters kTypePrinters[] = {
    {1, &kMdReq},         {6, &kHiAck, &kMdReq},  {7, &kRbReq, &kMdReq},  {8, &kRbAck},
    {10, &kVpReq},        {11, &kVpAck},          {12, &kCmPuReq},        {13, &kUnsolicited},
    {14, &kZpAck},        {17, &kVpReq},          {18, &kRbCheckpoint},   {19, &kCmiReq},
    {20, &kCmiAck},       {21, &kUnsolicited},    {24, &kFmUnsolicited},  {26, &kAepMsg},
    {27, &kPioAck},       {28, &kSfeAck, &kCmSfeMsg}, {32, &kBmResourceAck}, {34, &kZovSpsMsg},
    {35, &kSysxEvent},    {36, &kZovSafeMsg, &kVdMsg}, {37, &kCmiCmd},    {40, &kCmiEventStatus},
    {41, &kCmSfeMsg},     {43, &kSfeAck},         {44, &kSfeAck},         {46, &kUnsolicited},
    {48, &kSfeAck},       {59, &kZovCmConfig},    {61, &kGmResponse},     {63, &kUlogMsg},
    {64, &kVpCheckpoint}, {65, &kDcaReq},         {66, &kVdReq},          {67, &kVdAck},
    {68, &kVdReady},      {69, &kVdMsg},          {70, &kCldCmMsg},       {71, &kUnsolicited},
    {72, &kVdMsg},        {77, &kCheckpoint},     {78, &kClkMsg},         {85, &kUnsolicited},
    {87, &kAmCmd},        {91, &kUnsolicited},    {92, &kDdMsMsg},        {93, &kDdMsMsg},
    {94, &kDdMsMsg},      {95, &kDdMsMsg},        {98, &kCmInternalStatus}, {99, &kInstallMsg},
    {100, &kZovSpsMsg},   {101, &kDdMsMsg},       {102, &kDdMsMsg},       {103, &kClkMsg},
    {104, &kRemapReq},    {108, &kClkMsg},        {110, &kCmLccMsg},      {112, &kRltReq},
    {113, &kRltAck},      {114, &kBdCmMsg},       {115, &kCmLccMsg},
};

// A linear search returning the first entry with the code, or nullptr when the code has none.
const TypePrinters* printersOf(std::uint32_t code) {
    for (const TypePrinters& t : kTypePrinters)
        if (t.code == code)
            return &t;
    return nullptr;
}

// width (at most 8) bytes into the low end of a zeroed word; on a little-endian host the bytes 34
// 12 with width 2 give 0x1234.
std::uint64_t little(const std::uint8_t* bytes, std::uint32_t width) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, width);
    return value;
}

// The label is written first, then the value and a newline in the field's form.
void printField(const std::uint8_t* payload, std::uint32_t column, const PayloadField& f) {
    print_msg_field_label(f.label, column);
    std::uint64_t value = little(payload + f.offset, f.width);
    switch (f.form) {
    case Form::hex: out("0x%x\n", static_cast<std::uint32_t>(value)); break;
    case Form::hexPointer: out("0x%p\n", value); break;
    case Form::pointer: out("%p\n", value); break;
    case Form::upper: out("0x%I64X\n", value); break;
    }
}

// One read of the printer's bytes; a failed one is said instead of the field lines.
bool readPayload(std::uint64_t payload, std::uint32_t bytes, std::uint8_t* buffer) {
    // Clearing all 32 bytes, not just the bytes read, keeps the unread tail at 0 and leaves the
    // buffer defined after a failure.
    std::memset(buffer, 0, kPayloadBytes);
    return readBytes(payload, kMessage, buffer, bytes);
}

void printPayload(std::uint64_t payload, const PayloadPrinter& p) {
    // The printer's own line names the layout, not the payload: it stands before a failed read too.
    if (p.prefix)
        out("%s", p.prefix);
    // The buffer is filled by readPayload before any field is taken from it.
    std::uint8_t bytes[kPayloadBytes];
    if (!readPayload(payload, p.bytes, bytes))
        return;
    // The loop ends at the first field without a label, or after all eight entries.
    for (const PayloadField& f : p.fields) {
        if (!f.label)
            break;
        printField(bytes, p.column, f);
    }
    if (p.pointer.label) {
        // The test reads 8 bytes at the pointer's offset whatever its width; for the RB layouts
        // those are bytes 16 to 23.
        if (little(bytes + p.pointer.offset, 8) != 0) {
            printField(bytes, p.column, p.pointer);
        } else {
            for (const PayloadField& f : p.alternatives)
                printField(bytes, p.column, f);
        }
    }
}

// size bytes at address into value (zeroed first), without a message.
void quietRead(std::uint64_t address, void* value, std::uint32_t size) {
    // Zeroed before the read and again after a failed or short one, so the caller sees either
    // every byte or 0, never part of a value; the next link in a chain then starts from 0.
    std::memset(value, 0, size);
    std::uint32_t done = 0;
    if (!host::readMemory(address, value, size, &done) || done != size)
        std::memset(value, 0, size);
}

// The CA_CACHE_RECORD action byte that gets the free-swapped-pages line.
constexpr std::uint32_t kFreeSwappedPages = 116;
// The action value whose cache action line is printed with page 0.
constexpr std::uint32_t kTakePage = 104;

// The request id and the payload words decide the line: data1 is tested before the request id, so
// data1 of 3 says a write channel error whatever the id, and data1 0 with id 7 prints the CAQE
// acknowledge for CAQE 0x7.
void printCommandStatus(std::uint64_t message, std::uint64_t payload, bool cacheMessage) {
    std::uint64_t wide = 0;
    if (!cache::readValue(message, kMessage, "request_id", wide))
        return;
    // Only the low 32 bits of the request id are printed and compared.
    const auto requestId = static_cast<std::uint32_t>(wide);
    std::uint8_t bytes[kPayloadBytes];
    if (!readPayload(payload, 24, bytes))
        return;
    const auto data1 = static_cast<std::uint32_t>(little(bytes + 4, 4));
    const std::uint64_t data2 = little(bytes + 8, 8);
    // data2 shows only its low 32 bits here; the full 64 bits are kept for the chain below.
    out("                data1: 0x%x, data2: 0x%x, request_id: 0x%x\n", data1, static_cast<std::uint32_t>(data2),
        requestId);
    if (!cacheMessage)
        return;
    if (data1 == 3) {
        out("              CMI Write Channel Error\n");
    } else if (data1 == 1) {
        out("              CMI Channel Close Acknowledge\n");
    } else if (requestId == 1) {
        out("              Cache State Machine Peer ACK\n");
        // A zero data2 means there is no CMI_CMB to follow.
        if (data2 == 0)
            return;
        // The chain runs CMI_CMB at data2, then the first 8 bytes of its sgl_tag as a
        // BM_SG_ELEMENT, then that element's address as a cache record, then the record's action
        // byte; a failed offset lookup ends it silently.
        std::uint64_t offset = 0, element = 0, buffer = 0;
        std::uint8_t sgl[24];
        if (!cache::offsetOf("CMI_CMB", "sgl_tag", offset))
            return;
        // Of the 24 sgl bytes read, only the first 8 are used.
        quietRead(data2 + offset, sgl, sizeof sgl);
        element = little(sgl, 8);
        if (!cache::offsetOf(kElement, "address", offset))
            return;
        quietRead(element + offset, &buffer, sizeof buffer);
        if (!cache::offsetOf(cache::kCacheRecord, "action", offset))
            return;
        std::uint8_t action = 0;
        // Only one byte of action is read, so only its low byte is compared.
        quietRead(buffer + offset, &action, sizeof action);
        if (action == kFreeSwappedPages)
            out("              Free swapped pages ACK\n");
    } else if (requestId == 3) {
        out("              Cache Get Pages ACK\n");
    } else {
        out("              Cache CAQE request ACK for CAQE: 0x%x\n", requestId);
    }
}

// The payload word at offset 8 is a CMI_MDB; its mbsgl element gives the first cache record's
// address and a count of bytes, and records of the CA_CACHE_RECORD type size are taken from it one
// after another.
void printEventMessage(std::uint64_t payload, bool cacheMessage) {
    if (!cacheMessage)
        return;
    const std::uint32_t size = GetTypeSize(cache::kCacheRecord);
    std::uint8_t bytes[kPayloadBytes];
    if (!readPayload(payload, 24, bytes))
        return;
    const std::uint64_t mdb = little(bytes + 8, 8);
    std::uint64_t offset = 0, element = 0, record = 0;
    if (!cache::offsetOf("CMI_MDB", "mbsgl", offset))
        return;
    quietRead(mdb + offset, &element, sizeof element);
    if (!cache::offsetOf(kElement, "address", offset))
        return;
    quietRead(element + offset, &record, sizeof record);
    std::uint32_t count = 0;
    if (!cache::readWord32(element, kElement, "count", count))
        return;
    // Each record costs the guard one step; a failed step ends the records without a line.
    WalkGuard guard;
    // A record size of 0 would never use the count up.
    while (count > 0 && size > 0) {
        if (!guard.next())
            return;
        // A count of 96 with 32-byte records gives three records; a count of 40 gives one record,
        // then the 8 bytes left print the partial-record line.
        if (count < size) {
            out("             ***Partial header record not handled\n");
            return;
        }
        // The later GetShortField calls with address 0 depend on this call at the record's
        // address; a non-zero result prints the error line, but the record is still decoded.
        if (GetShortField(record, cache::kCacheRecord, kShortRecord) != 0)
            out("Err in reading the CA_CACHE_RECORD at %p\n", record);
        count -= size;
        std::uint64_t action = 0;
        if (!cache::readValue(record, cache::kCacheRecord, "action", action))
            return;
        const auto field = [](const char* name) { return static_cast<std::uint32_t>(GetShortField(0, name, kShortField)); };
        // The take-page line of this flavour never names a page.
        const std::uint32_t page = action == kTakePage ? 0 : field("page_number");
        // The action's line comes from the shared table, with the unknown-action text as its
        // fallback.
        print_cache_action_line({static_cast<std::uint32_t>(action), page, field("lun"), field("lda"),
                                 field("peers_dirty_sectors"), 0},
                                "              Unknown action of %d\n");
        // Records lie back to back, so the next one starts size bytes further on.
        record += size;
    }
}

}  // namespace

// The header fields come from GetShortField at address 0 after the kShortRecord call on the
// message; a non-zero result of that call prints the error line and decoding goes on.
void print_msg_record(std::uint64_t message, bool cacheMessage) {
    if (GetShortField(message, kMessage, kShortRecord) != 0)
        out("Error reading the MESSAGE field at %p\n", message);
    std::uint64_t tag = 0;
    if (!cache::offsetOf(kMessage, "m_tag", tag))
        return;
    const std::uint64_t payload = message + tag;
    // The sender is sign-extended from 16 bits, so a stored 0xFFFF prints as 0xffffffff.
    const auto sender = static_cast<std::uint32_t>(static_cast<std::int16_t>(GetShortField(0, "sender", kShortField)));
    out("     Sender:  0x%x\n", sender);
    // The request id is printed as a full 64-bit value, not as its low 32 bits.
    out("     ReqID:   0x%I64X\n", GetShortField(0, "request_id", kShortField));
    out("     MsgType: 0x%x\n", static_cast<std::uint32_t>(GetShortField(0, "msg_type", kShortField)));
    // The type is shown twice: once as the number on the line above and once by its name on this
    // line.
    out("     MsgType: ");
    // Only the low 16 bits select the type name and the payload printers.
    const auto code = static_cast<std::uint32_t>(GetShortField(0, "msg_type", kShortField) & 0xFFFF);
    const MsgType* type = msg_type(code);
    const TypePrinters* printers = printersOf(code);
    if (!type) {
        // The error text ends without a newline, and nothing after it is printed for this message.
        out("ERROR: Not a vaild message type");
        return;
    }
    // Type 26 runs its first field line on after its label; type 28 has no label line.
    if (code == 26)
        out("%s", type->name);
    else if (code != 28)
        out("%s\n", type->name);
    // How the payload is shown depends on the decoding kind in the common type table; the code
    // only chooses the payload layouts.
    switch (type->decoding) {
    case MsgDecoding::notUsed: out("              This MESSAGE type is not used in code.\n"); break;
    case MsgDecoding::noParameters: out("              This MESSAGE type has no additional parameters.\n"); break;
    case MsgDecoding::fields:
        if (printers)
            printPayload(payload, *printers->first);
        break;
    // Without a second printer nothing follows the name line; with one, each decoding is preceded
    // by its introduction text from the type table.
    case MsgDecoding::two:
        if (!printers || !printers->second)
            break;
        out("%s", type->firstIntro);
        printPayload(payload, *printers->first);
        out("%s", type->secondIntro);
        printPayload(payload, *printers->second);
        break;
    // Both CMI kinds receive the cache flag; without it the status form prints only its data line
    // and the event form prints nothing.
    case MsgDecoding::cmiCmdStatus: printCommandStatus(message, payload, cacheMessage); break;
    case MsgDecoding::cmiEventMsg: printEventMessage(payload, cacheMessage); break;
    }
}

}  // namespace t64

namespace cmd {

// Argument 2 counts as the cache flag only when it is exactly 1; an address of 0 prints the usage
// line and nothing else.
void pmsg(const Call& call) {
    clearAbort();
    const std::uint64_t message = t64::getArgN64(call.args, 1);
    const bool cacheMessage = getArgN(call.args, 2) == 1;
    if (message == 0) {
        out("!pmsg <message address> <optional: treat as cache msg>\n");
        return;
    }
    out("Message at 0x%p\n", message);
    t64::print_msg_record(message, cacheMessage);
}

// A print flag of -1 shows the messages for every device; 1 counts the cache's messages without
// printing them; any other value prints only the messages whose first payload word equals the
// cache's dev_id.
void ca_edmsg(const Call& call) {
    using namespace t64;
    constexpr std::uint32_t kAll = 0xFFFFFFFF, kNoPrint = 1;
    const std::uint32_t printFlag = getArgN(call.args, 1);
    out("Getting Cache VID from sys_cache_data\n");
    std::uint32_t device = 0;
    if (!cache::readWord32(host::getExpression("VERIDADOR!sys_cache_data"), cache::kDriverData, "dev_id", device))
        return;
    // The device number is replaced by the all-ones value, which also matches every message in the
    // test below.
    if (printFlag == kAll)
        device = kAll;
    out("Getting messges from the ED event queue for VID = 0x%x\n", device);
    const std::uint64_t queue = host::getExpression("VERIDADOR!ED_event_q");
    std::uint32_t count = 0;
    if (!cache::readWord32(queue, "ED_EVENT_QUEUE", "count", count))
        return;
    out("ED Event queue has %d entries\n", count);
    if (count == 0) {
        out("Nothing to print, exiting..\n");
        return;
    }
    std::uint64_t element = 0;
    if (!cache::readValue(queue, "ED_EVENT_QUEUE", "head", element))
        return;
    std::uint32_t walked = 0, matched = 0;
    WalkGuard guard;
    // A chain longer than the count is walked to its end; one shorter than the count reaches
    // address 0, which is taken like any element and whose next read ends the command.
    while (element != 0 || walked < count) {
        if (!guard.next(element)) {
            if (guard.commandOver())
                return;
            break;  // a cycle: the count of what was taken
        }
        // The offsets are looked up for every element; a failed lookup ends the command without
        // the count line.
        std::uint64_t messageOffset = 0, tag = 0;
        if (!cache::offsetOf("INTERNAL_MSG", "message", messageOffset) || !cache::offsetOf(kMessage, "m_tag", tag))
            return;
        const std::uint64_t message = element + messageOffset;
        std::uint32_t target = 0;
        // The target is the first 32 bits of the payload, at the m_tag offset; an unreadable
        // element reads as target 0.
        quietRead(message + tag, &target, sizeof target);
        if (device == kAll || device == target) {
            if (printFlag != kNoPrint)
                print_msg_record(message, true);
            ++matched;
        }
        ++walked;
        // A failed read of the next link ends the command, and the count line is not printed.
        if (!cache::readValue(element, "INTERNAL_MSG", "next", element))
            return;
    }
    // The count line is printed only when messages were filtered for the cache's device.
    if (device != kAll)
        out("The cache has %d messages in ED event queue\n", matched);
}

// The short command name runs ca_edmsg with the same arguments.
void cedmsg(const Call& call) { ca_edmsg(call); }

}  // namespace cmd
}  // namespace brendl
