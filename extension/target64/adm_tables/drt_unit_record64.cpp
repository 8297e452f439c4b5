// The unit table entry of a 64-bit target and the ADM_DATA address the drt sections share.
#include "target64/adm_tables/drt_unit_record64.h"

#include "framework/host.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

std::uint64_t drt_adm_data_addr = 0;
DrtTargetState drt_target;

namespace {

constexpr const char* kAdmType = "ADM_DATA";
constexpr const char* kAdmPointer = "VERIDADOR!adm_data_ptr";
constexpr const char* kUnitType = "LOGICAL_UNIT";

}  // namespace

std::uint64_t drt_adm_data()
{
    if (drt_adm_data_addr == 0)
        drt_adm_data_addr = readTargetPointer(host::getExpression(kAdmPointer), kAdmType);
    return drt_adm_data_addr;
}

void drt_forget_target()
{
    drt_adm_data_addr = 0;
    drt_target = DrtTargetState{};
}

bool drt_fetch_unit_table(DrtTableView& view)
{
    if (view.stride == 0)
        view.stride = GetTypeSize(kUnitType);
    const std::uint64_t adm = drt_adm_data();
    if (GetFieldData(adm, kAdmType, "glut_tabl", sizeof view.table, &view.table) != 0) {
        printFieldDataFailure(kAdmType, "glut_tabl", adm);
        return false;
    }
    return true;
}

bool drt_read_unit(const DrtTableView& view, std::int32_t n, DrtUnitImage& image)
{
    // Cleared first: a target type smaller than the image leaves no earlier entry's bytes behind.
    image.fill(0);
    const std::uint64_t address = drt_entry_address(view, n);
    const std::uint32_t size = std::min<std::uint32_t>(view.stride, kLogicalUnitSize);
    std::uint32_t done = 0;
    if (!host::readMemory(address, image.data(), size, &done)) {
        host::printReadFailed(kUnitType, address);
        return false;
    }
    return true;
}

View drt_unit_fru_info(const View& unit, std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(lu64::fru_info.count))
        return {};
    return unit.element(lu64::fru_info, static_cast<std::uint32_t>(index));
}

}  // namespace brendl::t64
