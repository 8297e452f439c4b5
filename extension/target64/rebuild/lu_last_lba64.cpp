// The last block of a 64-bit target's logical unit on its disks, from its RAID layout.
#include "framework/output.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/rebuild/rebuild64.h"
#include "target64/typed_read.h"

namespace brendl::t64 {
namespace {

constexpr const char* kUnitType = "LOGICAL_UNIT";

// How many of a unit's disks hold data; the types without a stripe give their blocks directly.
enum class Disks { direct, lessParity, whole, half, lessTwoParity };
struct TypeRow {
    std::uint32_t type;
    Disks disks;
};
const TypeRow kTypes[] = {
    {0x2000, Disks::direct},       {0x10000, Disks::direct},     {0x20000, Disks::direct},
    {0x1000, Disks::lessParity},   {0x100000, Disks::lessParity}, {0x8000, Disks::whole},
    {0x80000, Disks::half},        {0x800000, Disks::lessTwoParity},
};

// sectors_per_element of unit n, read as the ADM_DATA accessors read a field; 0 after a failed
// lookup.
std::uint32_t sectorsPerElement(std::uint64_t adm, std::uint32_t n)
{
    std::uint32_t table = 0, field = 0;
    if (!lookupOffset("ADM_DATA", "glut_tabl", &table) || !lookupOffset(kUnitType, "sectors_per_element", &field))
        return 0;
    const std::uint64_t units = readTargetPointer(adm + table, kUnitType);
    const std::uint64_t entry = units + std::uint64_t(n) * GetTypeSize(kUnitType);
    return static_cast<std::uint32_t>(readAdmValue(entry + field, 4));
}

}  // namespace

std::uint64_t lu_last_disk_lba(std::uint64_t adm, std::uint32_t n)
{
    const std::uint64_t capacity = adm_lu_capacity(adm, n);
    const std::uint32_t element = sectorsPerElement(adm, n);
    const bool expanding = adm_lu_is_expanding(adm, n) != 0;
    const std::int64_t width = expanding ? adm_lu_pre_exp_num_frus(adm, n) : adm_lu_num_frus(adm, n);
    const std::uint64_t offset = expanding ? adm_lu_pre_exp_addr_offset(adm, n) : adm_lu_address_offset(adm, n);
    const std::uint32_t type = adm_lu_unit_type(adm, n);
    const TypeRow* row = nullptr;
    for (const TypeRow& r : kTypes)
        if (r.type == type)
            row = &r;
    if (row == nullptr) {
        out("panic(DBA_INVALID_GLUT)\n");
        return 0;
    }
    std::int64_t dataDisks = 0;
    switch (row->disks) {
    case Disks::direct:
        return offset + capacity - 1;
    case Disks::lessParity:
        dataDisks = width - 1;
        break;
    case Disks::whole:
        dataDisks = width;
        break;
    case Disks::half:
        dataDisks = width / 2;
        break;
    case Disks::lessTwoParity:
        dataDisks = width - 2;
        break;
    }
    // The stripe is a 32-bit product, as the driver forms it; without one nothing divides.
    const std::uint32_t stripe = dataDisks > 0 ? static_cast<std::uint32_t>(dataDisks) * element : 0;
    if (stripe == 0)
        return offset + capacity - 1;
    const std::uint64_t stripes = capacity / stripe + (capacity % stripe != 0 ? 1 : 0);
    return std::uint64_t(element) * stripes + offset - 1;
}

}  // namespace brendl::t64
