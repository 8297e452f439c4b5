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
    if (cachedTickCount != 0 || static_cast<std::uint32_t>(cachedMaxIncrement) != 0)
        return;
    readInto("nt!KeTickCount", cachedTickCount);
    readInto("nt!KeMaximumIncrement", cachedMaxIncrement);
}

// All three or none: addresses left from an earlier read would send the table readers to the
// wrong memory.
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
    std::uint32_t found[3] = {};
    std::uint64_t symbol = resolveSymbol(kAdmDataPointer);
    std::uint32_t admData = 0;
    bool ok = symbol != 0 && readTargetRecord(symbol, kAdmDataPointer, &admData, sizeof admData);
    for (int i = 0; ok && i < 3; ++i)
        ok = readTargetRecord(std::uint32_t(admData + tables[i].offset), tables[i].name, &found[i], sizeof found[i]);
    for (int i = 0; i < 3; ++i)
        *caches[i] = ok ? found[i] : 0;
}

}  // namespace brendl
