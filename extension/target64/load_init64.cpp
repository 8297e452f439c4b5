// The load-time caches of the 64-bit-target flavour (the framework's entry points call these).
#include "framework/host.h"
#include "framework/load_init.h"
#include "framework/state.h"
#include "target64/bodies64.h"
#include "target64/load_caches.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {

namespace t64 {
std::uint64_t cachedRaidGroupTableField = 0;
std::uint64_t cachedLogicalUnitTableField = 0;
std::uint64_t cachedFruTableField = 0;
}  // namespace t64

namespace {

const ResetHook resetCaches([] {
    t64::cachedRaidGroupTableField = 0;
    t64::cachedLogicalUnitTableField = 0;
    t64::cachedFruTableField = 0;
});

constexpr const char* kAdmDataPointer = "VERIDADOR!adm_data_ptr";
constexpr const char* kAdmData = "ADM_DATA";

struct TableField {
    const char* field;
    std::uint64_t* cache;
};
const TableField kTableFields[] = {
    {"raid_group_tabl", &t64::cachedRaidGroupTableField},
    {"glut_tabl", &t64::cachedLogicalUnitTableField},
    {"fru_tabl", &t64::cachedFruTableField},
};

// The ADM_DATA address held at VERIDADOR!adm_data_ptr (a pointer of the target's width); 0 when
// the symbol, the pointer size or the read fails.
std::uint64_t admDataAddress() {
    std::uint64_t at = host::getExpression(kAdmDataPointer);
    std::uint64_t address = 0;
    auto size = std::min<std::uint32_t>(t64::GetTypeSize("ADM_DATA*"), sizeof address);
    std::uint32_t done = 0;
    if (at == 0 || size == 0 || !host::readMemory(at, &address, size, &done) || done != size)
        return 0;
    return address;
}

}  // namespace

void t64::loadInit() {
    t64::markRedirectLoad();
    cacheKernelTickValues();
    cacheAdmTablePointers();
}

// A value whose read fails stays 0, so that the next refresh tries again.
void cacheKernelTickValues() {
    if (cachedTickCount != 0 || cachedMaxIncrement != 0)
        return;
    std::uint64_t ticks = 0;
    if (t64::IsPtr64()) {
        std::uint32_t done = 0;
        if (host::readMemory(t64::kSharedTickCountAddress, &ticks, sizeof ticks, &done))
            cachedTickCount = ticks;
    } else if (t64::read_symbol_value("nt!KeTickCount", sizeof ticks, &ticks)) {
        cachedTickCount = ticks;
    }
    std::uint32_t increment = 0;
    if (t64::read_symbol_value64("nt!KeMaximumIncrement", sizeof increment, &increment))
        cachedMaxIncrement = increment;
}

// The fields are filled in order up to the first one the type lacks; the entries after it keep
// their values. Without a database address, a filled entry is 0 rather than a bare offset, so that
// no table reader reads through an address that was never read.
void cacheAdmTablePointers() {
    const std::uint64_t admData = admDataAddress();
    for (const TableField& table : kTableFields) {
        std::uint32_t offset = 0;
        if (t64::GetFieldOffset(kAdmData, table.field, &offset) != 0) {
            t64::printFieldOffsetFailure(table.field, kAdmData);
            return;
        }
        *table.cache = admData != 0 ? admData + offset : 0;
    }
}

}  // namespace brendl
