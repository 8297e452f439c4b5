#include "platform_variants/lu_raid/older_unit_bodies.h"

#include "framework/output.h"

namespace brendl::older_source {
namespace {

constexpr std::uint32_t kLuExpanding = 0x40000;

// How many disks of the width hold data, by unit type; the types that keep no stripe give their
// blocks directly.
enum class Disks { Whole, LessParity, Half, Direct, Unknown };
struct TypeRow {
    std::uint32_t type;
    Disks disks;
};
const TypeRow kTypes[] = {
    {0x1000, Disks::LessParity},   {0x100000, Disks::LessParity}, {0x200000, Disks::LessParity},
    {0x400000, Disks::LessParity}, {0x8000, Disks::Whole},        {0x80000, Disks::Half},
    {0x2000, Disks::Direct},       {0x10000, Disks::Direct},      {0x20000, Disks::Direct},
};

Disks disksOf(std::uint32_t type) {
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return row.disks;
    return Disks::Unknown;
}

}  // namespace

std::uint64_t lastDiskLba(const AdmImage& adm, std::uint32_t n) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    View u = adm.unit(n);
    bool expanding = u.word(U.flags) & kLuExpanding;
    std::uint64_t start = u.get(expanding ? U.preExpAddrOffset : U.addressOffset);
    std::uint32_t width = u.word(expanding ? U.preExpNumFrus : U.numFrus);
    std::uint64_t capacity = u.get(U.capacity);
    std::uint32_t type = u.word(U.unitType);
    std::int64_t dataDisks = 0;
    switch (disksOf(type)) {
    case Disks::Direct:
        return start + capacity - 1;
    case Disks::LessParity:
        dataDisks = std::int64_t(width) - 1;
        break;
    case Disks::Whole:
        dataDisks = width;
        break;
    case Disks::Half:
        dataDisks = width / 2;
        break;
    case Disks::Unknown:
        out("panic(CM_PANIC_BAD_UNIT_TYPE,0x%x)\n", type);
        return start - 1;
    }
    std::uint32_t element = u.word(U.sectorsPerElement);
    // The stripe is a 32-bit product, as the driver forms it; a unit without one (no data disk or
    // no element size) keeps its blocks together.
    std::uint32_t stripe = dataDisks > 0 ? static_cast<std::uint32_t>(dataDisks) * element : 0;
    if (stripe == 0)
        return start + capacity - 1;
    std::uint64_t stripes = capacity / stripe + (capacity % stripe != 0);
    return start + stripes * element - 1;
}

}  // namespace brendl::older_source
