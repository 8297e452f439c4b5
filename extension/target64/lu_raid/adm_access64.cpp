// The ADM_DATA field accessors of the 64-bit-target flavour.
#include "target64/lu_raid/adm_access64.h"

#include "framework/host.h"
#include "lu_raid/status_shared.h"
#include "target64/load_caches.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

// Reads at most 8 bytes, the size of the returned value, so a larger width is cut to 8. The count
// of bytes actually read is not checked. Every accessor below reads its value through this
// function, by way of readValue.
std::uint64_t readAdmValue(std::uint64_t address, std::uint32_t width)
{
    std::uint64_t value = 0;
    std::uint32_t got = 0;
    host::readMemory(address, &value, std::min<std::uint32_t>(width, sizeof value), &got);
    return value;
}

// GetFieldOffset gives 0 on success. Any other result prints the failure text, with the field
// first and the type second, and gives false.
bool lookupOffset(const char* type, const char* field, std::uint32_t* offset)
{
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

namespace {

constexpr const char* kAdmType = "ADM_DATA";
constexpr const char* kUnitTable = "glut_tabl";
constexpr const char* kGroupTable = "raid_group_tabl";
constexpr const char* kFruTable = "fru_tabl";
constexpr const char* kUnitType = "LOGICAL_UNIT";
constexpr const char* kGroupType = "RAID_GROUP";
constexpr const char* kFruType = "FRU";

// How an accessor finds its table pointer.
enum class TablePointer {
    silent8,   // 8 bytes at adm + the table field, a short read not reported
    reported,  // the target's pointer size at adm + the table field, a short read reported
    shared,    // as reported, but through admDataAddress whatever adm the caller passed
};

// What one accessor reads: table, entry type and field, for an array field its element type and
// inner field, and the type whose size gives the value's width (at most 4 bytes).
struct Accessor {
    const char* table;
    const char* entryType;
    const char* field;        // nullptr: the entry itself
    const char* elementType;  // nullptr: not an array
    const char* innerField;   // nullptr: the element itself
    const char* widthType;    // nullptr: 4 bytes (or 8 for the 64-bit fields)
    TablePointer pointer;
};

// Every offset and size one accessor needs. A non-array accessor keeps elementSize and innerOffset
// at 0, so the element term of fieldAddress adds nothing. width starts at 4 and counts only when
// the caller passes width 0.
struct Layout {
    std::uint32_t tableOffset = 0;
    std::uint32_t entrySize = 0;
    std::uint32_t fieldOffset = 0;
    std::uint32_t elementSize = 0;
    std::uint32_t innerOffset = 0;
    std::uint32_t width = 4;
};

// One accessor's type information, kept only once all of it was found.
struct LayoutCache {
    // Set only at the same time as layout, in one assignment, so a kept layout is always a whole
    // one.
    bool ready = false;
    Layout layout;
};

bool offsetOf(const char* type, const char* field, std::uint32_t* offset)
{
    return lookupOffset(type, field, offset);
}

// The accessor's layout, asked again on each call until every lookup succeeded once. False after
// the offset failure text.
bool layoutOf(const Accessor& accessor, LayoutCache& cache, Layout* out)
{
    // Once kept, the layout is handed back without asking the type information again.
    if (cache.ready) {
        *out = cache.layout;
        return true;
    }
    Layout layout;
    if (!offsetOf(kAdmType, accessor.table, &layout.tableOffset))
        return false;
    layout.entrySize = GetTypeSize(accessor.entryType);
    // A size of 0 does not fail the call. It only stops the layout from being kept, so the next
    // call asks again. A failed offset lookup, by contrast, ends the call with false.
    bool complete = layout.entrySize != 0;
    // An accessor without a field leaves fieldOffset at 0, so its address is the start of the
    // entry.
    if (accessor.field != nullptr && !offsetOf(accessor.entryType, accessor.field, &layout.fieldOffset))
        return false;
    if (accessor.elementType != nullptr) {
        layout.elementSize = GetTypeSize(accessor.elementType);
        complete = complete && layout.elementSize != 0;
        if (accessor.innerField != nullptr &&
            !offsetOf(accessor.elementType, accessor.innerField, &layout.innerOffset))
            return false;
    }
    if (accessor.widthType != nullptr) {
        // The width is capped at 4 even when the named type is larger, so readField reads at most
        // 4 bytes unless the caller passes a width.
        layout.width = std::min<std::uint32_t>(GetTypeSize(accessor.widthType), 4);
        complete = complete && layout.width != 0;
    }
    // The layout is kept only when the entry size, the element size (for an array) and the width
    // are all non-zero.
    if (complete)
        cache = {true, layout};
    *out = layout;
    return true;
}

// The entry type's name is the site name handed to readTargetPointer for the table pointer read.
const char* pointerName(const Accessor& accessor)
{
    return accessor.entryType;
}

std::uint64_t tablePointer(const Accessor& accessor, std::uint64_t adm, const Layout& layout)
{
    // The accessor's pointer kind picks the read. silent8 always reads exactly 8 bytes, whatever
    // the target's pointer size is.
    switch (accessor.pointer) {
    case TablePointer::silent8: {
        std::uint64_t value = 0;
        std::uint32_t got = 0;
        host::readMemory(adm + layout.tableOffset, &value, sizeof value, &got);
        return value;
    }
    case TablePointer::reported:
        return readTargetPointer(adm + layout.tableOffset, pointerName(accessor));
    case TablePointer::shared:
        return readTargetPointer(admDataAddress + layout.tableOffset, pointerName(accessor));
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

// Entry n's field (element k of an array field) as a target address.
std::uint64_t fieldAddress(std::uint64_t table, const Layout& layout, std::uint32_t n, std::uint32_t k)
{
    // The products are worked out in 32 bits. For example, with entrySize 0x200, n 3, fieldOffset
    // 0x10, elementSize 8, k 2 and innerOffset 4, the address is table + 0x600 + 0x10 + 0x10 + 4 =
    // table + 0x624.
    const std::uint32_t entry = n * layout.entrySize;
    const std::uint32_t element = k * layout.elementSize;
    return table + entry + layout.fieldOffset + element + layout.innerOffset;
}

std::uint64_t readValue(std::uint64_t address, std::uint32_t width)
{
    return readAdmValue(address, width);
}

// A whole accessor: the layout, the table pointer, one value of width bytes (the layout's when
// width is 0). ok is false after a failed lookup.
std::uint64_t readField(const Accessor& accessor, LayoutCache& cache, std::uint64_t adm, std::uint32_t n,
                        std::uint32_t k, std::uint32_t width, bool* ok = nullptr)
{
    Layout layout;
    if (!layoutOf(accessor, cache, &layout)) {
        if (ok != nullptr)
            *ok = false;
        return 0;
    }
    if (ok != nullptr)
        *ok = true;
    const std::uint64_t table = tablePointer(accessor, adm, layout);
    // A width of 0 takes the layout's width. adm_lu_unit_type passes 0, so it reads the size of
    // LU_TYPE, capped at 4. adm_lu_capacity passes 8 and so gets past that cap.
    return readValue(fieldAddress(table, layout, n, k), width == 0 ? layout.width : width);
}

// The units' fields read by the accessors of one row of the table.
#define UNIT_FIELD(name, field, width, pointer)                                                    \
    const Accessor name{kUnitTable, kUnitType, field, nullptr, nullptr, width, TablePointer::pointer}

// Each row declares a non-array accessor on the unit table. A nullptr width type leaves the
// default width of 4.
UNIT_FIELD(kUnitTypeField, "unit_type", "LU_TYPE", silent8);
UNIT_FIELD(kCapacityField, "capacity", nullptr, reported);
UNIT_FIELD(kPreExpNumFrusField, "pre_exp_num_frus", nullptr, reported);
UNIT_FIELD(kPreExpAddrOffsetField, "pre_exp_addr_offset", nullptr, reported);
UNIT_FIELD(kNumFrusField, "num_frus", nullptr, reported);
UNIT_FIELD(kAddressOffsetField, "address_offset", nullptr, reported);
UNIT_FIELD(kFlagsField, "flags", nullptr, reported);
UNIT_FIELD(kStateField, "state", "LU_STATE", reported);
UNIT_FIELD(kAttributesField, "lu_attributes", nullptr, reported);
UNIT_FIELD(kNextLunField, "rg_next_lun", nullptr, reported);
#undef UNIT_FIELD

// Element k of the unit's fru_info array, read at its inner field fru.
const Accessor kUnitFruField{kUnitTable, kUnitType, "fru_info", "GLUT_FRU_INFO", "fru", nullptr, TablePointer::reported};
const Accessor kLunListEntryField{kGroupTable, kGroupType, "lun_list", "UINT_32", nullptr, nullptr, TablePointer::silent8};
const Accessor kLunListField{kGroupTable, kGroupType, "lun_list", nullptr, nullptr, nullptr, TablePointer::shared};
const Accessor kNumLunsField{kGroupTable, kGroupType, "num_luns", nullptr, nullptr, nullptr, TablePointer::shared};
const Accessor kStateFlagsField{kGroupTable, kGroupType, "state_flags", nullptr, nullptr, nullptr, TablePointer::shared};
const Accessor kGroupEntry{kGroupTable, kGroupType, nullptr, nullptr, nullptr, nullptr, TablePointer::reported};
const Accessor kPartitionEntry{kFruTable, kFruType, "partition_table", "FRU_TBL_PARTITION_TABLE", nullptr, nullptr,
                               TablePointer::silent8};

// The flags bit that adm_lu_is_expanding tests.
constexpr std::uint32_t kLuExpanding = 0x40000;
// The state values that adm_lu_is_bound reports as not bound.
constexpr std::uint32_t kLuUnbound = 0, kLuBind = 1, kLuPeerBind = 12;

// Keeps the low 32 bits of a read value.
std::uint32_t word(std::uint64_t value)
{
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::uint32_t adm_lu_unit_type(std::uint64_t adm, std::uint32_t n)
{
    // Each accessor function keeps its own static cache. Two functions on the same field, such as
    // the flags field of adm_lu_is_expanding and adm_lu_has_flags, therefore look up their layouts
    // separately.
    static LayoutCache cache;
    return word(readField(kUnitTypeField, cache, adm, n, 0, 0));
}

int adm_lu_unit_type_is(std::uint64_t adm, std::uint32_t n, std::uint32_t value)
{
    return adm_lu_unit_type(adm, n) == value ? 1 : 0;
}

std::uint64_t adm_lu_capacity(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    // Capacity is read as 8 bytes, past the 4-byte default width.
    return readField(kCapacityField, cache, adm, n, 0, 8);
}

std::uint32_t adm_lu_pre_exp_num_frus(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return word(readField(kPreExpNumFrusField, cache, adm, n, 0, 4));
}

std::uint32_t adm_lu_pre_exp_addr_offset(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return word(readField(kPreExpAddrOffsetField, cache, adm, n, 0, 4));
}

std::uint32_t adm_lu_num_frus(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return word(readField(kNumFrusField, cache, adm, n, 0, 4));
}

std::uint64_t adm_lu_address_offset(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return readField(kAddressOffsetField, cache, adm, n, 0, 8);
}

int adm_lu_is_expanding(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    // A failed lookup reads as 0, so it reports not expanding.
    return (word(readField(kFlagsField, cache, adm, n, 0, 4)) & kLuExpanding) != 0 ? 1 : 0;
}

int adm_lu_has_flags(std::uint64_t adm, std::uint32_t n, std::uint32_t mask)
{
    static LayoutCache cache;
    bool ok = false;
    // Every bit of mask must be set. For example, mask 0x6 with flags 0x4 gives 0. A mask of 0
    // gives 1 whenever the lookup succeeded.
    const std::uint32_t flags = word(readField(kFlagsField, cache, adm, n, 0, 4, &ok));
    return ok && (flags & mask) == mask ? 1 : 0;
}

std::uint32_t adm_lu_fru(std::uint64_t adm, std::uint32_t n, std::uint32_t position)
{
    static LayoutCache cache;
    return word(readField(kUnitFruField, cache, adm, n, position, 4));
}

int adm_lu_state_is(std::uint64_t adm, std::uint32_t n, std::uint32_t value)
{
    static LayoutCache cache;
    bool ok = false;
    // A failed lookup gives 0 whatever value is asked for, so a read 0 cannot pass for a match.
    const std::uint32_t state = word(readField(kStateField, cache, adm, n, 0, 0, &ok));
    return ok && state == value ? 1 : 0;
}

int adm_lu_is_bound(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    bool ok = false;
    const std::uint32_t state = word(readField(kStateField, cache, adm, n, 0, 0, &ok));
    if (!ok)
        return 0;
    // For example, state 1 gives 0 and state 5 gives 1. A failed lookup also gives 0, by the check
    // above.
    return state == kLuUnbound || state == kLuBind || state == kLuPeerBind ? 0 : 1;
}

int adm_lu_has_attribute(std::uint64_t adm, std::uint32_t n, std::uint32_t mask)
{
    static LayoutCache cache;
    // Any one bit of mask is enough, unlike adm_lu_has_flags, which needs all of them.
    return (word(readField(kAttributesField, cache, adm, n, 0, 4)) & mask) != 0 ? 1 : 0;
}

std::uint32_t adm_lu_rg_next_lun(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return word(readField(kNextLunField, cache, adm, n, 0, 4));
}

std::uint32_t adm_lu_attributes(std::uint64_t adm, std::uint32_t n)
{
    static LayoutCache cache;
    return word(readField(kAttributesField, cache, adm, n, 0, 4));
}

std::uint32_t adm_rg_lun_list_entry(std::uint64_t adm, std::uint32_t g, std::uint32_t k)
{
    static LayoutCache cache;
    return word(readField(kLunListEntryField, cache, adm, g, k, 4));
}

std::uint32_t adm_rg_lun_list(std::uint64_t adm, std::uint32_t g)
{
    static LayoutCache cache;
    return word(readField(kLunListField, cache, adm, g, 0, 4));
}

std::uint32_t adm_rg_num_luns(std::uint64_t adm, std::uint32_t g)
{
    static LayoutCache cache;
    return word(readField(kNumLunsField, cache, adm, g, 0, 4));
}

std::uint32_t adm_rg_state_flags(std::uint64_t adm, std::uint32_t g)
{
    static LayoutCache cache;
    return word(readField(kStateFlagsField, cache, adm, g, 0, 4));
}

std::uint32_t adm_rg_state_flags_test(std::uint64_t adm, std::uint32_t g, std::uint32_t mask)
{
    static LayoutCache cache;
    Layout layout;
    if (!layoutOf(kGroupEntry, cache, &layout))
        return 0;
    // kGroupEntry has no field, so this is the start of group g's entry. state_flags is then read
    // by name from there.
    const std::uint64_t entry = fieldAddress(tablePointer(kGroupEntry, adm, layout), layout, g, 0);
    std::uint32_t flags = 0;
    if (GetFieldData(entry, kGroupType, "state_flags", sizeof flags, &flags) != 0) {
        printFieldDataFailure(kGroupType, "state_flags", entry);
        // A failed field read gives kNoEntry, while a failed layout lookup gives 0.
        return kNoEntry;
    }
    // A mask of 0 asks whether no flag at all is set. For example, flags 0 gives 1 and flags 0x8
    // gives 0.
    if (mask == 0)
        return flags == 0 ? 1 : 0;
    return (flags & mask) != 0 ? 1 : 0;
}

std::uint32_t adm_fru_partition_lun(std::uint64_t adm, std::uint32_t f, std::uint32_t p)
{
    static LayoutCache cache;
    Layout layout;
    if (!layoutOf(kPartitionEntry, cache, &layout))
        return 0;
    // Drive "none" addresses entry 0's partitions, as the driver's own lookup does.
    const std::uint32_t drive = f == kNoEntry ? 0 : f;
    // p picks the element of the drive's partition_table array. Its lun field is then read by
    // name.
    const std::uint64_t partition = fieldAddress(tablePointer(kPartitionEntry, adm, layout), layout, drive, p);
    std::uint32_t lun = 0;
    if (GetFieldData(partition, "FRU_TBL_PARTITION_TABLE", "lun", sizeof lun, &lun) != 0) {
        printFieldDataFailure("FRU_TBL_PARTITION_TABLE", "lun", partition);
        return kNoEntry;
    }
    return lun;
}

namespace {

// Entry n through a table field address found at load time; nothing kept, nothing reported.
void entryAddress(std::uint64_t tableField, const char* pointerType, const char* entryType, std::uint32_t n,
                  std::uint64_t* out)
{
    // The table pointer is read at each call from the field address kept at load time, at most 8
    // bytes of it. Entry n lies n * entrySize past it, a product worked out in 32 bits.
    const std::uint32_t pointerSize = std::min<std::uint32_t>(GetTypeSize(pointerType), 8);
    const std::uint32_t entrySize = GetTypeSize(entryType);
    *out = readValue(tableField, pointerSize) + std::uint32_t(n * entrySize);
}

}  // namespace

void adm_rg_addr(std::uint32_t g, std::uint64_t* out)
{
    // Uses the raid_group_tabl field address kept at load time rather than the adm argument the
    // other accessors take.
    entryAddress(cachedRaidGroupTableField, "RAID_GROUP*", kGroupType, g, out);
}

void adm_fru_addr(std::uint32_t f, std::uint64_t* out)
{
    entryAddress(cachedFruTableField, "FRU*", kFruType, f, out);
}

void adm_lu_addr(std::uint32_t n, std::uint64_t* out)
{
    entryAddress(cachedLogicalUnitTableField, "LOGICAL_UNIT*", kUnitType, n, out);
}

}  // namespace brendl::t64
