// The LUN request accounting of a 64-bit target: queued requests counted by the class of their
// sender into the extension's table, and the target's own table reported row by row.
#include "target64/lu_raid/lun_stats64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "lu_raid/raid_names.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/typed_read.h"

#include <memory>
#include <new>

namespace brendl::t64 {
namespace {

constexpr const char* kTable = "RAID_ACCOUNTING_TABLE";
constexpr const char* kRecord = "RAID_ACCOUNTING_RECORD";
constexpr std::uint32_t kUnitBase = kAcctClasses, kGroupBase = kAcctClasses * (1 + kAcctUnits);
constexpr const char* kRule = "|------|----------|----------|----------|----------|----------\n";

std::unique_ptr<std::uint32_t[]> acctTable;
const ResetHook resetAcctTable([] { acctTable.reset(); });

bool readCount(std::uint64_t record, std::uint32_t* count) {
    *count = 0;
    if (GetFieldData(record, kRecord, "count", sizeof *count, count) == 0)
        return true;
    printFieldDataFailure(kRecord, "count", record);
    return false;
}

bool tableOffset(const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(kTable, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, kTable);
    return false;
}

void heading(const char* label) {
    out("%s | SFE      | Cache    | Rebuild  | Verify   | Other   \n", label);
    out("%s", kRule);
}

// The table's arrays of rows, five records a row.
const char* const kRowArrays[] = {"UnitIos", "TotalLunIos", "TotalIos"};

// Where the array of rows at start ends: at the next of the table's arrays, or at the table's end.
std::uint64_t arrayEnd(std::uint32_t start) {
    std::uint64_t end = GetTypeSize(kTable);
    for (const char* field : kRowArrays) {
        std::uint32_t offset = 0;
        if (GetFieldOffset(kTable, field, &offset) == 0 && offset > start && offset < end)
            end = offset;
    }
    return end;
}

// Rows 0 to rows - 1 of the array field of the table at table, each label its index; a row past
// the array's end is not the array's. False after the offset failure text.
bool printRows(std::uint64_t table, const char* field, std::uint32_t rows) {
    std::uint32_t start = 0;
    if (!tableOffset(field, &start))
        return false;
    const std::uint64_t rowSize = std::uint64_t(kAcctClasses) * GetTypeSize(kRecord);
    const std::uint64_t end = arrayEnd(start);
    for (std::uint32_t i = 0; i < rows && rowSize != 0 && start + (i + 1) * rowSize <= end; ++i)
        raid_acct_print_row(static_cast<std::int32_t>(i), table + start + i * rowSize);
    return true;
}

void report() {
    const std::uint64_t table = readTargetPointer(host::getExpression(kAcctTablePointer), kTable);
    if (table == 0) {
        out("No accounting gathered\n");
        return;
    }
    out("Totals across all units.\n");
    heading("|     ");
    std::uint32_t totals = 0;
    if (!tableOffset("TotalIos", &totals))
        return;
    raid_acct_print_row(-1, table + totals);
    out("\n");
    heading("| unit");
    if (!printRows(table, "UnitIos", kAcctUnits))
        return;
    out("\n");
    heading("|group");
    printRows(table, "TotalLunIos", kAcctGroups);
}

}  // namespace

int raid_requester_class(std::uint32_t vid) {
    char name[kDeviceNameChars + 1] = {};
    format_device_name(vid, name);
    return raid::requester_class(name);
}

void raid_acct_tally(std::uint32_t unit, std::uint32_t group, std::uint32_t vid) {
    if (!acctTable) {
        acctTable.reset(new (std::nothrow) std::uint32_t[kAcctCounters]());
        if (!acctTable) {
            out("Unable to allocate accounting table\n");
            return;
        }
    }
    const int c = raid_requester_class(vid);
    const std::uint32_t k = c >= 0 && c < raid::kRequesterClasses ? static_cast<std::uint32_t>(c) : kAcctClasses - 1;
    ++acctTable[k];
    if (unit < kAcctUnits)
        ++acctTable[kUnitBase + kAcctClasses * unit + k];
    if (group < kAcctGroups)
        ++acctTable[kGroupBase + kAcctClasses * group + k];
}

void raid_acct_discard() { acctTable.reset(); }

std::uint32_t raid_acct_count(std::uint32_t i) { return acctTable && i < kAcctCounters ? acctTable[i] : 0; }

void raid_acct_print_row(std::int32_t label, std::uint64_t row) {
    const std::uint64_t size = GetTypeSize(kRecord);
    bool any = false;
    for (std::uint32_t c = 0; c < kAcctClasses && !any; ++c) {
        std::uint32_t count = 0;
        if (!readCount(row + c * size, &count))
            return;
        any = count != 0;
    }
    if (!any)
        return;
    if (label == -1)
        out("|      ");
    else
        out("| %4d ", label);
    for (std::uint32_t c = 0; c < kAcctClasses; ++c) {
        std::uint32_t count = 0;
        if (!readCount(row + c * size, &count))
            return;
        out("| %08d ", count);
    }
    out("\n");
}

void raid_lun_stats_report() {
    report();
    // The next command counts from a fresh table, however this report ended.
    raid_acct_discard();
}

}  // namespace brendl::t64
