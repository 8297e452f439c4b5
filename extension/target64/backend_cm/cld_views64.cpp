// !cldub, !cldtable, !cldts of the 64-bit-target flavour: the clean/dirty table, its unit blocks
// with their drive records, its counters and memory free list, and the tracking structures in use.
// Records are opened by type and their fields read by name.
#include "cache/iorb_flags.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/backend_cm/bd_views64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cldtable [-v]\n  Display information on the CLEAN/DIRTY table\n  -v - display verbose information including "
     "entire mem ts list\n",
     kBindViews64},
    {"!cldts\n  Display information on all in use CLDTSs\n!cldts <zero-relative number>\n!cldts <CLDTS pointer>\n  "
     "Display information on the specified CLDTS\n",
     kBindViews64},
    {"!cldub\n  Display information on all allocated CLDUBs\n!cldub <LU number>\n  Display information on the "
     "CLDUB, if it exists, for the specified LU\n!cldub <CLDUB pointer>\n  Display information on the specified "
     "CLDUB\n",
     kBindViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kSymbol = "VERIDADOR!clean_dirty_table";
constexpr const char* kTable = "CLDT";
// Entries of cldub_ptr and of cldts, one per LU.
constexpr std::uint32_t kTableEntries = 4134;
constexpr std::uint32_t kFruSlots = 16;
constexpr std::uint32_t kFlagIndent = 8;
constexpr std::uint32_t kEntriesPerLine = 4;  // after the first line's five
constexpr std::uint32_t kNoLu = 0xFFFFFFFF;

// The symbol's address and the table's, as the running command found them.
std::uint64_t tableSymbol = 0;
std::uint64_t tableAddress = 0;

const char* iorbFlagName(std::uint64_t bit) { return ca_iorb_flag_name(static_cast<std::uint32_t>(bit)); }
std::uint32_t field32(const char* field) { return static_cast<std::uint32_t>(fieldValue(field)); }

// The record opened for its field reads; false after "Error reading <type> at <address>".
bool openRecord(std::uint64_t address, const char* type) {
    if (startRecord(address, type))
        return true;
    out("Error reading %s at %p\n", type, address);
    return false;
}

// The table's address into tableAddress; false (nothing more to show) when it is 0, or after the
// text of a symbol that does not resolve or a failed read.
bool loadTable() {
    tableAddress = 0;
    tableSymbol = resolveSymbol(kSymbol);
    return tableSymbol != 0 && readBytes(tableSymbol, kSymbol, &tableAddress, sizeof tableAddress) && tableAddress != 0;
}

// The table's 4134 CLDUB pointers, read once for the command; false after a failure's text. A
// piece of the table that cannot be read is reported, and its entries and those after it read 0;
// only a break ends the command there.
bool readCldubPointers(std::vector<std::uint64_t>& entries) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kTable, "cldub_ptr", &offset))
        return false;
    const std::uint32_t width = GetTypeSize("ULONG64");
    if (width == 0 || width > sizeof(std::uint64_t)) {
        out("Read %s @ 0x%p failed.\n", "ULONG64", tableAddress + offset);
        return false;
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kTableEntries) * width);
    if (!readTargetBlock64KeepingPieces(tableAddress + offset, kTable, block.data(),
                                        static_cast<std::int32_t>(block.size())) &&
        stickyAbort)
        return false;
    entries.assign(kTableEntries, 0);
    for (std::uint32_t i = 0; i < kTableEntries; ++i)
        std::memcpy(&entries[i], block.data() + static_cast<std::size_t>(i) * width, width);
    return true;
}

void cldub_print(std::uint64_t block, const std::vector<std::uint64_t>& entries) {
    std::uint32_t lu = kNoLu;
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i] == block) {
            lu = i;
            break;
        }
    if (!openRecord(block, "CLDUB"))
        return;
    out("CLDUB 0x%I64X (LU 0x%x)\n", block, lu);
    out("    VID:                          0x%x\n", field32("vid"));
    out("    Open Count:                   0x%x\n", field32("open_count"));
    out("    LU:                           0x%x\n", field32("unit"));
    out("    CLDTS Pointers:\n");
    out("        First Active:             0x%I64X\n", fieldValue("head_ptr"));
    out("        Last Active:              0x%I64X\n", fieldValue("tail_ptr"));
    out("    Clean Timeout ID:             0x%x\n", field32("clean_timeout_id"));
    out("    memory_ts_p:                  0x%I64X\n", fieldValue("memory_ts_p"));
    out("    Number FRUs to talk to:       0x%x\n", field32("num_disks"));
    out("    FRU/Event wait count:         0x%x\n", field32("wait_count"));
    out("    CLD FRU Information:\n");
    std::uint32_t fruOffset = 0, requestOffset = 0;
    if (!fieldOffset("CLDUB", "fru", &fruOffset) || !fieldOffset("CLD_FRU", "dd_ms_req", &requestOffset))
        return;
    const std::uint64_t stride = GetTypeSize("ULONG64");
    for (std::uint32_t i = 0; i < kFruSlots; ++i) {
        std::uint64_t fru = 0;
        readQuad(block + fruOffset + i * stride, fru);
        if (fru == 0)
            continue;
        if (!openRecord(fru, "CLD_FRU"))
            return;
        out("        FRU[%d]:\n", i);
        out("            FRU:                  0x%x\n", field32("fru"));
        out("            Last HSTART status:   0x%x\n", field32("hstart_status"));
        out("            Last VD_ACK status:   0x%x\n", field32("status"));
        out("            Last DH_CODE:         0x%x\n", field32("dh_code"));
        out("            OBDS request pointer  0x%I64X\n", fru + requestOffset);
    }
    if (!openRecord(block, "CLDUB"))
        return;
    out("    Last VD_ACK status:           0x%x\n", field32("last_status"));
    out("    Wendra kludge:\n");
    out("        Timeout ID:               0x%x\n", field32("fru_trans_timeout_id"));
    out("        Trans Count:              0x%x\n", field32("fru_trans_count"));
    out("    Stop Requestor:\n");
    out("        VID:                      0x%x\n", field32("stop_vid"));
    out("        Request ID:               0x%I64X\n", fieldValue("stop_request_id"));
    out("        Flags:                    0x%08x\n", field32("flags"));
    out("\n");
}

void cldtable_print(std::uint64_t table, bool verbose) {
    out("CLD Table 0x%p\n", table);
    if (!openRecord(table, kTable))
        return;
    out("    CM VID:                      0x%x\n", field32("cm_vid"));
    out("    CldMemoryTsFreeMemListCnt:   0x%x\n", field32("CldMemoryTsFreeMemListCnt"));
    out("    CldUbMemWaitCnt:             0x%x\n", field32("CldUbMemWaitCnt"));
    std::uint32_t offset = 0;
    if (!fieldOffset(kTable, "CldMemoryTsFreeMemList", &offset))
        return;
    if (!openRecord(table + offset, "ListOfCldMemoryTs"))
        return;
    const std::uint64_t head = fieldValue("head");
    out("    CldMemoryTsFreeMemList.head:             0x%p\n", head);
    out("    CldMemoryTsFreeMemList.tail:             0x%p\n", fieldValue("tail"));
    if (verbose) {
        if (!openRecord(table, kTable))
            return;
        const std::uint64_t count = fieldValue("CldMemoryTsFreeMemListCnt");
        std::uint64_t entry = head;
        WalkGuard walk;
        std::uint32_t onRow = 0;
        for (std::uint64_t i = 0; i < count && entry != 0; ++i) {
            bool rowEnded = false;
            if (!walk.nextOnRow(entry, onRow != 0, rowEnded))
                break;
            out(" %d) 0x%p", static_cast<std::uint32_t>(i), entry);
            ++onRow;
            if (!readFieldReported(entry, "CLD_MEMORY_TS", "next_p", entry))
                return;
            if (i % kEntriesPerLine == 0 && i != 0) {
                out("\n");
                onRow = 0;
            }
        }
        if (stickyAbort || walkBudgetSpent())
            return;
    }
    out("\n");
}

void cldts_print(std::uint64_t record) {
    out("CLDTS 0x%p\n", record);
    if (!openRecord(record, "CLDTS"))
        return;
    const std::uint32_t info = field32("request_info");
    // The IORB's flags sit in the upper half, the VID to answer in the lower.
    const std::uint32_t flags = info >> 16;
    out("    Flags (from IORB):                    0x%04x\n", flags);
    printFlagBits64(kFlagIndent, iorbFlagName, flags);
    out("    VID to respond to:                    0x%x\n", info & 0xFFFF);
    const std::uint64_t requestId = fieldValue("request_id");
    const std::uint64_t busyId = fieldValue("busy_request_id");
    out("    Sender's Request ID (from IORB):      0x%p\n", requestId);
    out("    Request ID of first BUSY (from IORB): 0x%p\n", busyId);
    out("\n");
}

// Every CLDTS that is not on the free list, in index order. A free entry that is no entry of the
// array ends the free-list walk without a mark.
void cldts_print_in_use() {
    std::uint32_t offset = 0, headOffset = 0;
    if (!fieldOffset(kTable, "cldts", &offset))
        return;
    const std::uint64_t base = tableAddress + offset;
    const std::uint64_t size = GetTypeSize("CLDTS");
    std::vector<bool> inUse(kTableEntries, true);
    if (!fieldOffset(kTable, "available_cldts_head", &headOffset))
        return;
    std::uint64_t entry = 0;
    readQuad(tableAddress + headOffset, entry);
    WalkGuard walk;
    while (entry != 0 && walk.next(entry)) {
        const std::uint64_t index = size == 0 || entry < base ? kTableEntries : (entry - base) / size;
        if (index >= kTableEntries || (entry - base) % size != 0) {
            out("Free CLDTS 0x%p is not an entry of the table.\n", entry);
            break;
        }
        inUse[index] = false;
        if (!readFieldReported(entry, "CLDTS", "next", entry))
            return;
    }
    if (stickyAbort || walkBudgetSpent())
        return;
    for (std::uint32_t i = 0; i < kTableEntries; ++i)
        if (inUse[i])
            cldts_print(base + i * size);
}

}  // namespace
}  // namespace t64

namespace cmd {

void cldub(const Call& call) {
    using namespace t64;
    if (!loadTable())
        return;
    std::vector<std::uint64_t> entries;
    if (*skipBlanks(call.args) == '\0') {
        if (!readCldubPointers(entries))
            return;
        for (std::uint64_t entry : entries)
            if (entry != 0)
                cldub_print(entry, entries);
        return;
    }
    const std::uint64_t value = getArgN64(call.args, 1);
    if (!readCldubPointers(entries))
        return;
    const std::uint64_t block = value < kTableEntries ? entries[value] : value;
    if (block != 0)
        cldub_print(block, entries);
}

void cldtable(const Call& call) {
    using namespace t64;
    // A fresh parser: no position into an earlier command's text is followed.
    resetOptionParser();
    const bool verbose = strOpt(call.args, "v") == 'v';
    resetOptionParser();
    if (loadTable())
        cldtable_print(tableAddress, verbose);
}

void cldts(const Call& call) {
    using namespace t64;
    if (!loadTable())
        return;
    if (*skipBlanks(call.args) == '\0') {
        cldts_print_in_use();
        return;
    }
    const std::uint64_t value = getArgN64(call.args, 1);
    if (value >= kTableEntries) {
        cldts_print(value);
        return;
    }
    std::uint32_t offset = 0;
    if (fieldOffset(kTable, "cldts", &offset))
        cldts_print(tableAddress + offset + value * static_cast<std::uint64_t>(GetTypeSize("CLDTS")));
}

}  // namespace cmd
}  // namespace brendl
