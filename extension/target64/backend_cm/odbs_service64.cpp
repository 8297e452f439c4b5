// !odbsinfo, !odbsfruinfo and !odbsddedata of the 64-bit-target flavour: the on-disk database
// service record, one FRU's info record and one data directory entry, read by type and field name.
#include "target64/backend_cm/odbs64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/state.h"
#include "lu_raid/odbs_names.h"
#include "target64/args64.h"
#include "target64/backend_cm/odbs_fields64.h"
#include "target64/runtime_config.h"

#include <algorithm>
#include <cstdio>

namespace brendl {
namespace t64 {
namespace {

// Registers the help for three commands and prints, from the target, the on-disk database
// service's own record, one FRU's info record and one data directory entry. odbsServiceRecord
// supplies the service record's address from the global. A FRU info record is the FRU number's
// element of the array that fru_info points to, and a DDE is the dbo type's element of the FRU's
// user or external-use array. Each field is read after looking up its offset by type and field
// name, and most printers stop at the first failed lookup, so the lines after it are not printed.
// The DDE printer keeps its offsets, width and disk limit in ddeLayout until the reset hook clears
// it.
const HelpRecord kHelp[] = {
    {"!odbsinfo\n  Displays information about the ODBS\n", kOdbsViews64},
    {"!odbsfruinfo <frunum>\n  Displays the fru_info structure for a particular fru \n", kOdbsViews64},
    {"!odbsddedata <frunum> <dbotype>\n  Displays the DDE DATA for a particular fru and dbo_type\n", kOdbsViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kFruInfo = "_c_OdbsFruInfo";
constexpr const char* kMaster = "MasterDataDirectoryEntryData";
constexpr const char* kMasterData = "MASTER_DDE_DATA";
constexpr const char* kTableEntry = "DataDirectoryManagementDataTableEntry";
constexpr const char* kTableEntryData = "DD_MAN_DATA_TBL_ENTRY";
constexpr const char* kLockInfo = "_c_OdbsLockInfo";
constexpr const char* kDde = "DataDirectoryEntryData";
constexpr const char* kDdeData = "DDE_DATA";

// The FRU state value for which odbsddedata reports that the FRU is dead and reads no further.
constexpr std::uint32_t kFruDead = 2;
constexpr std::uint32_t kFlagIndent = 8;
// Each disk number in DDE_DATA's disk_set is read as 4 bytes, and the numbers are packed at that
// stride.
constexpr std::uint32_t kDiskNumberBytes = 4;
constexpr std::uint32_t kPublicBindEntry = 5;  // the management table entry of the public bind area
constexpr std::uint32_t kStateNameBytes = 23;  // the longest FRU state name and its NUL


// The service record's words in order; the state is printed by name.
struct ServiceWord {
    const char* field;
    const char* format;
    // When set, the word is printed through this name function with a %s format; when null, the
    // raw value fills %d.
    const char* (*name)(std::uint32_t);
};
// Printed in this order, each read as 4 bytes; the first failed read prints its failure and ends
// the command.
const ServiceWord kServiceWords[] = {
    {"vid", "   VID                   : %d\n", nullptr},
    {"state", "   State                 : %s\n", odbs_state_name},
    {"open_count", "   Open Count            : %d\n", nullptr},
    {"xor_vid", "   XOR VID               : %d\n", nullptr},
    {"num_frus", "   FRU Count             : %d\n", nullptr},
    {"num_requests_sent", "   No. of Request Sent   : %d\n", nullptr},
    {"num_frus_initing", "   No. of FRUs initing   : %d\n", nullptr},
};
struct ServicePointer {
    const char* field;
    const char* quoted;  // the name a short read reports
    const char* format;
};
// Each pointer's offset is looked up first, then the pointer is read at the target's pointer
// width.
const ServicePointer kServicePointers[] = {
    {"fru_info", "\"fru_info\"", "   Fru_Info              : 0x%I64X\n"},
    {"active_set", "\"active_set\"", "   Active Set            : 0x%I64X\n"},
    {"busy_queue", "\"busy_queue\"", "   Busy Queue            : 0x%I64X\n"},
};

// The DDE printer's lookups, in the order that decides the message when several fail.
enum DdeField : std::size_t {
    // kDiskSet is an offset in DDE_DATA, not in DataDirectoryEntryData: it marks where the disk
    // numbers start in the same record.
    kRevNum, kUpdateCount, kType, kAlgorithm, kNumEntries, kInfoRev, kInfoBpe, kStartAddr, kNumDisks, kDiskSet,
    kDdeFields
};
// Must stay in DdeField order, since each index reads its offset from the same position.
const std::array<OdbsLookup, kDdeFields> kDdeLookups = {{{kDde, "rev_num"},
                                                          {kDde, "update_count"},
                                                          {kDde, "type"},
                                                          {kDde, "algorithm"},
                                                          {kDde, "num_entries"},
                                                          {kDde, "info_rev"},
                                                          {kDde, "info_bpe"},
                                                          {kDde, "start_addr"},
                                                          {kDde, "num_disks"},
                                                          {kDdeData, "disk_set"}}};
// Kept between calls. maxDisks is derived only once every offset has loaded.
struct DdeLayout {
    std::uint32_t wordSize = 0;  // UINT_32E
    std::uint32_t maxDisks = 0;  // the disk numbers DDE_DATA holds after disk_set
    KeptOffsets<kDdeFields> offsets;
};
DdeLayout ddeLayout;
// Clears the layout so the next DDE print looks up its width, offsets and disk limit again.
const ResetHook resetDdeLayout([] { ddeLayout = DdeLayout{}; });

bool loadDdeLayout()
{
    if (ddeLayout.offsets.valid)
        return true;
    // wordSize is set before the lookups, so a failed load that is retried sets it again.
    ddeLayout.wordSize = GetTypeSize("UINT_32E");
    if (!ddeLayout.offsets.load(kDdeLookups))
        return false;
    const std::uint32_t size = GetTypeSize(kDdeData), diskSet = ddeLayout.offsets.at[kDiskSet];
    // The bytes left after disk_set, divided by 4 bytes per disk. Example: a 64-byte DDE_DATA with
    // disk_set at 40 leaves 24 bytes, so 6 disks. A size at or below the offset gives 0 and hides
    // the list.
    ddeLayout.maxDisks = size > diskSet ? (size - diskSet) / kDiskNumberBytes : 0;
    return true;
}

// The FRU number refused against the run-time FRU count; true when it is refused.
bool fruRefused(std::uint32_t fru)
{
    // Example: a count of 16 accepts 0 to 15 and refuses 16. The message prints the count itself
    // as the upper number.
    const std::uint32_t count = ccr_platform_fru_count();
    if (fru < count)
        return false;
    out("Invalid FRU number. Enter a number between 0 and %d\n", count);
    return true;
}

// The info record of fru in the service's array; false after a failed lookup.
bool fruInfoEntry(std::uint32_t fru, std::uint64_t& entry)
{
    std::uint64_t array = 0;
    if (!odbsField(odbsServiceRecord(8), kOdbsService, "fru_info", 8, array))
        return false;
    // The records lie back to back, so fru 3 with a 0x100-byte record is at the array plus 0x300.
    entry = array + std::uint64_t(fru) * GetTypeSize(kFruInfo);
    return true;
}

// One word of a record by its offset, printed with format; false after a failed lookup.
bool printField(std::uint64_t record, const char* type, const char* field, std::uint32_t width, const char* format)
{
    std::uint64_t value = 0;
    if (!odbsField(record, type, field, width, value))
        return false;
    // Only the low 32 bits are printed, whatever width was read.
    out(format, low32(value));
    return true;
}

// The management table rows that both the entry count and MASTER_DDE_DATA allow; false after a
// failed lookup of a row's field, which ends the FRU's printer.
bool printManagementTable(std::uint64_t table, std::uint32_t entries, std::uint32_t room)
{
    const std::uint32_t stride = GetTypeSize(kTableEntryData), word = GetTypeSize("UINT_32"),
                        quad = GetTypeSize("ULONG64");
    std::uint32_t type = 0, prim = 0, sec = 0, count = 0, bpe = 0;
    if (!lookupOffset(kTableEntry, "type", &type) || !lookupOffset(kTableEntry, "prim_copy", &prim) ||
        !lookupOffset(kTableEntry, "sec_copy", &sec) || !lookupOffset(kTableEntry, "num_entries", &count) ||
        !lookupOffset(kTableEntry, "bpe", &bpe))
        return false;
    // rows is the smaller of the entry count and the number of rows that fit in room. Example:
    // room 0x60, stride 0x20 and 5 entries give 3 rows; a zero stride gives none.
    const std::uint32_t rows = stride == 0 ? 0 : std::min(entries, room / stride);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint64_t row = table + std::uint64_t(i) * stride;
        // The heading is printed again above every row.
        out("\t\t      Man Type      |     Prim Addr      |      Sec Addr      |      Num Entr      |     Entr Size      \n");
        out("\t\t--------------------|--------------------|--------------------|--------------------|--------------------\n");
        out("\t\t\t 0x%x     |\t 0x%I64X    \t\t|\t 0x%I64X   \t|\t 0x%x \t\t\t|\t 0x%x\n",
            low32(readAdmValue(row + type, word)), readAdmValue(row + prim, quad), readAdmValue(row + sec, quad),
            low32(readAdmValue(row + count, word)), low32(readAdmValue(row + bpe, word)));
    }
    return true;
}

}  // namespace

void odbs_fru_state_name(std::span<char> buffer, std::uint32_t state)
{
    // snprintf cuts the name to the buffer and ends it with a NUL; an empty buffer is left
    // untouched. The name comes from the common brendl table.
    if (!buffer.empty())
        std::snprintf(buffer.data(), buffer.size(), "%s", brendl::odbs_fru_state_name(state));
}

void odbsfruinfo_print(std::uint64_t entry)
{
    const std::uint32_t word = GetTypeSize("UINT_32"), quad = GetTypeSize("ULONG64"), vid = GetTypeSize("VID");
    // A failed field lookup returns at once, so the lines after it are not printed.
    if (!printField(entry, kFruInfo, "handle", vid, "   Disk Handle           : %d\n"))
        return;
    std::uint64_t state = 0;
    if (!odbsField(entry, kFruInfo, "state", word, state))
        return;
    char stateName[kStateNameBytes];
    odbs_fru_state_name(stateName, low32(state));
    out("   State                 : %s\n", stateName);

    out("   Master DDE Data       : \n");
    std::uint32_t masterOffset = 0;
    if (!lookupOffset(kFruInfo, "mdde_data", &masterOffset))
        return;
    // The master DDE data lies inside the FRU info record, so its address is the record plus the
    // offset, not a pointer.
    const std::uint64_t master = entry + masterOffset;
    if (!printField(master, kMaster, "rev_num", word, "         Revision Number  : %d\n") ||
        !printField(master, kMaster, "update_count", word, "         Update Count     : %d\n") ||
        !printField(master, kMaster, "logical_id", word, "         Logical ID       : %d\n") ||
        !printField(master, kMaster, "mtbl_quota", word, "         Man Qouta        : %d\n"))
        return;
    std::uint64_t entries = 0;
    if (!odbsField(master, kMaster, "mtbl_num_entries", word, entries))
        return;
    out("         Man Num Types    : %d\n", low32(entries));

    std::uint32_t tableOffset = 0;
    if (!lookupOffset(kMasterData, "mtbl", &tableOffset))
        return;
    const std::uint64_t table = master + tableOffset;
    const std::uint32_t masterSize = GetTypeSize(kMasterData);
    // The room for rows is MASTER_DDE_DATA's size beyond the mtbl offset, or 0 when the offset is
    // at or past that size.
    if (!printManagementTable(table, low32(entries), masterSize > tableOffset ? masterSize - tableOffset : 0))
        return;

    std::uint64_t user = 0, external = 0;
    if (!odbsField(entry, kFruInfo, "user_dde_data", quad, user))
        return;
    out("   USER DDE DATA         : 0x%I64X\n", user);
    if (!odbsField(entry, kFruInfo, "ext_use_dde_data", quad, external))
        return;
    out("   EXTERNAL USE DDE DATA : 0x%I64X\n", external);
    std::uint64_t publicBind = 0;
    // The public bind address is read from row 5 of the management table, whether or not that row
    // was printed.
    if (!odbsField(table + std::uint64_t(kPublicBindEntry) * GetTypeSize(kTableEntryData), kTableEntry, "region_addr",
                   quad, publicBind))
        return;
    out("   PUBLIC BIND ADDRESS   : 0x%I64X\n", publicBind);

    std::uint64_t flags = 0;
    if (!odbsField(entry, kFruInfo, "flags", word, flags))
        return;
    out("   FLAGS                 : 0x%x\n", low32(flags));
    printFlagBits(kFlagIndent, odbs_fru_flag_name, low32(flags));

    out("   Lock_info             : \n");
    std::uint32_t lockOffset = 0;
    if (!lookupOffset(kFruInfo, "lock_info", &lockOffset))
        return;
    const std::uint64_t lock = entry + lockOffset;
    if (!printField(lock, kLockInfo, "sender", vid, "         Sender           : %d\n"))
        return;
    std::uint64_t request = 0;
    if (!odbsField(lock, kLockInfo, "request", quad, request))
        return;
    out("         Request          : 0x%I64X\n", request);
    // The last field's result is not checked, as nothing follows it.
    printField(lock, kLockInfo, "msg_code", word, "         Message Code     : %d\n\n");
}

void odbs_print_dde_data(std::uint64_t dde)
{
    if (!loadDdeLayout())
        return;
    const auto& at = ddeLayout.offsets.at;
    const std::uint32_t width = ddeLayout.wordSize;
    auto word = [&](DdeField field) { return low32(readAdmValue(dde + at[field], width)); };
    out("         Revision Number   : %d\n", word(kRevNum));
    out("         Update Count      : %d\n", word(kUpdateCount));
    out("         DBO TYPE          : %s\n", dd_ms_type_name(word(kType)));
    out("         Algorithm         : %s\n", odbs_algorithm_name(word(kAlgorithm)));
    out("         No. Of Entries    : %d\n", word(kNumEntries));
    out("         Info Rev          : %d\n", word(kInfoRev));
    out("         Info BPE          : %d\n", word(kInfoBpe));
    out("         Start Address     : 0x%I64X\n", readTargetPointer(dde + at[kStartAddr], "\"start_addr\""));
    const std::uint32_t disks = word(kNumDisks);
    out("         No. Of Disks      : %d\n", disks);
    out("         Disk Set          :\n");
    // Example: num_disks of 10 with room for 6 prints 10 as the count but lists only Disk[0] to
    // Disk[5].
    const std::uint32_t shown = std::min(disks, ddeLayout.maxDisks);
    for (std::uint32_t i = 0; i < shown; ++i)
        out("                 Disk[%d] : %d\n", i,
            low32(readAdmValue(dde + at[kDiskSet] + std::uint64_t(kDiskNumberBytes) * i, kDiskNumberBytes)));
}

}  // namespace t64

namespace cmd {

void odbsinfo(const Call&)
{
    using namespace t64;
    // The service pointer is read at the width of a pointer to the service type.
    const std::uint64_t service = odbsServiceRecord(GetTypeSize("OdbsShouldNotBeUsed_TAG *"));
    out("\n\n ODBS INFORMATION (0x%I64X):\n", service);
    for (const ServiceWord& line : kServiceWords) {
        std::uint32_t value = 0;
        // GetFieldData gives nonzero on failure; the failure is then printed for that field and no
        // later line is shown.
        if (GetFieldData(service, kOdbsService, line.field, sizeof value, &value) != 0) {
            printFieldDataFailure(kOdbsService, line.field, service);
            return;
        }
        if (line.name)
            out(line.format, line.name(value));
        else
            out(line.format, value);
    }
    for (const ServicePointer& line : kServicePointers) {
        std::uint32_t offset = 0;
        if (!lookupOffset(kOdbsService, line.field, &offset))
            return;
        out(line.format, readTargetPointer(service + offset, line.quoted));
    }
}

void odbsfruinfo(const Call& call)
{
    using namespace t64;
    // Only the low 32 bits of the argument are used as the FRU number.
    const std::uint32_t fru = low32(getArgN64(call.args, 1));
    std::uint64_t entry = 0;
    if (fruRefused(fru) || !fruInfoEntry(fru, entry))
        return;
    out(" \n\nfru_info structure(0x%I64X) for disk %d:\n", entry, fru);
    odbsfruinfo_print(entry);
}

void odbsddedata(const Call& call)
{
    using namespace t64;
    const std::uint32_t fru = low32(getArgN64(call.args, 1)), type = low32(getArgN64(call.args, 2));
    if (fruRefused(fru))
        return;
    if (!odbs_valid_dbo_type(type)) {
        out("Invalid Dbo type\n");
        return;
    }
    std::uint64_t entry = 0, state = 0, array = 0, start = 0;
    if (!fruInfoEntry(fru, entry) || !odbsField(entry, kFruInfo, "state", GetTypeSize("UINT_32"), state))
        return;
    // A dead FRU's entries are not read.
    if (low32(state) == kFruDead) {
        out(" The fru is dead");
        return;
    }
    // The user areas have their own array; the rest are for external use.
    constexpr std::uint32_t kUserArea = 0x200000;
    // Example: 0x200003 reads user_dde_data, while 0x3 reads ext_use_dde_data.
    const char* arrayField = (type & kUserArea) != 0 ? "user_dde_data" : "ext_use_dde_data";
    const std::uint32_t quad = GetTypeSize("ULONG64");
    if (!odbsField(entry, kFruInfo, arrayField, quad, array))
        return;
    // The entry's address is the array plus the dbo type value times the DataDirectoryEntryData
    // size.
    const std::uint64_t dde = array + std::uint64_t(type) * GetTypeSize(kDde);
    if (!odbsField(dde, kDde, "start_addr", quad, start))
        return;
    // An all-ones start_addr marks a dbo type with no entry on this FRU.
    if (start == ~std::uint64_t(0)) {
        out(" This dbo_type is not present on this fru");
        return;
    }
    out(" \n\nDDE_DATA for disk %d and dbo_type 0x%x :\n", fru, type);
    odbs_print_dde_data(dde);
}

}  // namespace cmd
}  // namespace brendl
