/*
 * Maps single attribute bits of logical units and RAID groups to their names through two tables
 * given to nameOf, with "Unknown attribute bit" as the fallback text for both.
 */
#include "target64/lu_raid/glut_names64.h"

#include "framework/names.h"

namespace brendl::t64 {
namespace {

// One row per bit; no row covers bits 0x2 through 0x8000.
const NameRow kLuAttributes[] = {
    {0x1, "LU_DEFAULT_ASSIGN_ODD_SP"},  {0x10000, "LU_AUTO_ASSIGN_DISABLE"},
    {0x20000, "LU_AUTO_TRESPASS_ENABLE"}, {0x40000, "LU_AUTO_TRESPASS_LOCK_BIT"},
    {0x100000, "LU_GENERAL"},           {0x200000, "LU_SP_ONLY"},
    {0x400000, "LU_DRAVEL_ONLY"},       {0x800000, "LU_USER"},
    {0x1000000, "LU_SYSTEM"},           {0x2000000, "LU_ATTR_DUAL_ASSIGNABLE"},
    {0x4000000, "LU_PRIVATE"},
};

// Covers bits 0x1 through 0x40 only.
const NameRow kRgAttributes[] = {
    {0x1, "RG_SYSTEM"},     {0x2, "RG_USER"},     {0x4, "RG_SATA"}, {0x8, "RG_FIBRE_CHANNEL"},
    {0x10, "RG_SATA_IVREL"}, {0x20, "RG_PRIVATE"}, {0x40, "RG_FSSD"},
};

}  // namespace

const char* lu_attribute_name(std::uint32_t bit) { return nameOf(kLuAttributes, bit, "Unknown attribute bit"); }
const char* rg_attribute_name64(std::uint32_t bit) { return nameOf(kRgAttributes, bit, "Unknown attribute bit"); }

}  // namespace brendl::t64
