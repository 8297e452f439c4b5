/*
 * Fills the load-time caches for the 32-bit-target flavours. It caches the kernel tick values,
 * read only while both are still zero. It also caches the target addresses of three array-database
 * tables, each found as the ADM_DATA pointer plus an offset taken from the profile. A reset hook
 * zeroes the three table caches, so the next renewal starts from nothing.
 */
#include "framework/load_init.h"

#include "framework/adm_tables32.h"
#include "framework/bodies32.h"

#include "framework/host.h"
#include "framework/profile.h"
#include "framework/state.h"
#include "framework/target.h"

namespace brendl {

std::uint32_t cachedRaidGroupTable = 0;
std::uint32_t cachedLogicalUnitTable = 0;
std::uint32_t cachedFruTable = 0;

namespace {

const ResetHook resetCaches([] {
    cachedRaidGroupTable = 0;
    cachedLogicalUnitTable = 0;
    cachedFruTable = 0;
});

// The symbol that holds the target address of ADM_DATA; the same text names the record when its
// read fails.
constexpr const char* kAdmDataPointer = "VERIDADOR!adm_data_ptr";

// A cache keeps its value when its read fails.
void readInto(const char* symbol, std::uint64_t& cache) {
    std::uint64_t value = 0;
    if (read_symbol_value(symbol, sizeof value, &value))
        cache = value;
}

}  // namespace

void loadInit32() {
    cacheKernelTickValues();
    cacheAdmTablePointers();
}

void cacheKernelTickValues() {
    // Either value being nonzero counts as already cached; of the maximum increment only the low
    // 32 bits are tested.
    if (cachedTickCount != 0 || static_cast<std::uint32_t>(cachedMaxIncrement) != 0)
        return;
    readInto("nt!KeTickCount", cachedTickCount);
    readInto("nt!KeMaximumIncrement", cachedMaxIncrement);
}

// The words are read in this order; the first failure ends the renewal, and the caches not yet
// read keep what they held.
void cacheAdmTablePointers() {
    std::uint32_t* const caches[] = {&cachedRaidGroupTable, &cachedLogicalUnitTable, &cachedFruTable};
    const AdmTableOffsets& at = *target32().admTables;
    const struct {
        std::uint32_t offset;
        const char* name;
    } tables[] = {
        {at.raidGroupTable, "RAID_GROUP"},
        {at.logicalUnitTable, "LOGICAL_UNIT*"},
        {at.fruTable, "FRU"},
    };
    std::uint64_t symbol = resolveSymbol(kAdmDataPointer);
    std::uint32_t admData = 0;
    // When the symbol does not resolve or the pointer read fails, all three table caches keep what
    // they held.
    if (symbol == 0 || !readTargetRecord(symbol, kAdmDataPointer, &admData, sizeof admData))
        return;
    for (int i = 0; i < 3; ++i) {
        std::uint32_t value = 0;
        // Each table word is read at the 32-bit ADM_DATA pointer plus the flavour's offset, with
        // the sum wrapping in 32 bits; for example, pointer 0x80001000 with offset 0x40 reads the
        // word at 0x80001040.
        if (!readTargetRecord(std::uint32_t(admData + tables[i].offset), tables[i].name, &value, sizeof value))
            return;
        *caches[i] = value;
    }
}

}  // namespace brendl
