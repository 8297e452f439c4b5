// The name rows in which the older and second-platform drivers differ from the newest one: unit
// types (also those of the rebuild and expansion views), unit and cache flags, the background-verify
// word, RAID ioctls, algorithms, group types, VRTS fields and IORB flags.
#include "extension_kit.h"
#include "framework/profile.h"
#include "lu_raid/lu_names.h"
#include "lu_raid/raid_names.h"
#include "lu_raid/service_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unit_names_test {
namespace {

using brendl::Profile;
namespace flavours = brendl::flavours;

// One decoder call, the raw value handed to it, and the text expected under each of the four
// flavours.
struct Row {
    const char* what;
    // The decoder to call; it reads the active profile, so one function serves all flavours.
    const char* (*name)(std::uint32_t);
    std::uint32_t value;
    // The text in n1, o1, n2, o2; null: the decoder gives no text.
    const char* n1;
    const char* o1;
    const char* n2;
    const char* o2;
};

// These wrappers give the library's decoders the one signature Row stores.
const char* algorithm(std::uint32_t code) { return brendl::raid::algorithm_name(code); }
const char* rgType(std::uint32_t type) { return brendl::raid::rg_type_name(type); }
const char* ioctl(std::uint32_t code) { return brendl::raid::raid_ioctl_name(code); }
const char* raidLevel(std::uint32_t code) { return brendl::raid::raid_level_line(code); }
// The argument is a bit number, not a mask; it indexes the flavour's IORB flag name table
// directly.
const char* iorbBit(std::uint32_t bit) { return brendl::raid::iorb_flag_names()[bit]; }
// Past the end of the flavour's field list this returns null, so o1 and o2 show field 22 as
// "(none)".
const char* vrtsField(std::uint32_t i) {
    auto names = brendl::raid::vrts_field_names();
    return i < names.size() ? names[i] : nullptr;
}

// Ioctl names are padded to one width and end in "|"; an unknown code prints this padded line.
constexpr const char* kUnknownIoctl = "UNKNOWN IOCTL                   |";

// The value column is whatever each decoder takes: a type, flag or cache mask, a verify word, an
// ioctl or algorithm code, a group type or level, an IORB bit number, or a VRTS field index.
const Row kRows[] = {
    {"unit type", brendl::lu_type_name, 0x800000, "LU_RAID6_DISK_ARRAY", "Unknown LU type", "LU_RAID6_DISK_ARRAY",
     "Unknown LU type"},
    {"unit type", brendl::lu_type_name, 0x200000, "LU_ZE5_DISK_ARRAY", "LU_ZE5_DISK_ARRAY", "LU_ZE5_DISK_ARRAY",
     "LU_ZE5_DISK_ARRAY"},
    {"unit type", brendl::lu_type_name, 0x400000, "LU_ZE5_LOG", "LU_ZE5_LOG", "LU_ZE5_LOG", "LU_ZE5_LOG"},
    {"rebuild unit type", brendl::rbte_lu_type_name, 0x200000, "UNKNOWN", "LU_ZE5_DISK_ARRAY", "UNKNOWN",
     "LU_ZE5_DISK_ARRAY"},
    {"rebuild unit type", brendl::rbte_lu_type_name, 0x400000, "UNKNOWN", "LU_ZE5_LOG", "UNKNOWN", "LU_ZE5_LOG"},
    {"rebuild unit type", brendl::rbte_lu_type_name, 0x800000, "LU_RAID6_DISK_ARRAY", "UNKNOWN",
     "LU_RAID6_DISK_ARRAY", "UNKNOWN"},
    {"rebuild unit type", brendl::rbte_lu_type_name, 0x600000, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"rebuild unit type", brendl::rbte_lu_type_name, 0x20000, "LU_HOT_SPARE", "LU_HOT_SPARE", "LU_HOT_SPARE",
     "LU_HOT_SPARE"},
    {"expansion unit type", brendl::xdts_lu_type_name, 0x200000, "UNKNOWN", "LU_ZE5_DISK_ARRAY", "UNKNOWN",
     "UNKNOWN"},
    {"expansion unit type", brendl::xdts_lu_type_name, 0x400000, "UNKNOWN", "LU_ZE5_LOG", "UNKNOWN", "UNKNOWN"},
    {"expansion unit type", brendl::xdts_lu_type_name, 0x800000, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"expansion unit type", brendl::xdts_lu_type_name, 0x20000, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"unit flag", brendl::lu_flag_name, 0x1000, "BV_READ_ONLY", "Unknown flag", "Unknown flag", "Unknown flag"},
    {"unit flag", brendl::lu_flag_name, 0x800000, "LU_HOST_UNBIND_IN_PROGRESS", "LU_UNBIND_IS_PENDING",
     "LU_UNBIND_IS_PENDING", "LU_UNBIND_IS_PENDING"},
    {"unit flag", brendl::lu_flag_name, 0x2000000, "LU_UNBINDING_DB_UPDATE", "LU_UNBINDING", "LU_UNBINDING",
     "LU_UNBINDING"},
    {"unit flag", brendl::lu_flag_name, 0x8000000, "Unknown flag", "LU_PEER_UNBINDING", "LU_PEER_UNBINDING",
     "LU_PEER_UNBINDING"},
    {"unit flag", brendl::lu_flag_name, 0x40000, "LU_EXPANDING", "LU_EXPANDING", "LU_EXPANDING", "LU_EXPANDING"},
    {"BV needed", brendl::lu_bv_needed_name, 0x1002, "BV_READ_ONLY", "BV_BACKGROUND", "BV_BACKGROUND",
     "BV_BACKGROUND"},
    {"BV needed", brendl::lu_bv_needed_name, 0x1001, "BV_NONE", "BV_NONE", "BV_NONE", "BV_NONE"},
    {"BV needed", brendl::lu_bv_needed_name, 0x1000, "Unknown BV needed", "Unknown BV needed", "Unknown BV needed",
     "Unknown BV needed"},
    {"cache flag", brendl::lu_cache_flag_name, 0x10, "LU_ZE5_LOG_ENABLED", "LU_ZE5_LOG_ENABLED", "LU_ZE5_LOG_ENABLED",
     "LU_ZE5_LOG_ENABLED"},
    {"cache flag", brendl::lu_cache_flag_name, 0x20, "LU_ALWAYS_PREFETCH", "LU_ALWAYS_PREFETCH",
     "Unknown Cache Config flag", "Unknown Cache Config flag"},
    {"cache flag", brendl::lu_cache_flag_name, 0x80, "LU_ELEMENT_CUTOFF", "LU_ELEMENT_CUTOFF",
     "Unknown Cache Config flag", "Unknown Cache Config flag"},
    {"ioctl", ioctl, 67, "RAID_PS_TO_HS                   |", "RAID_PS_TO_HS                   |", kUnknownIoctl,
     "RAID_PS_TO_HS                   |"},
    {"ioctl", ioctl, 69, "RAID_PS_SWAP_OUT                |", "RAID_PS_SWAP_OUT                |", kUnknownIoctl,
     "RAID_PS_SWAP_OUT                |"},
    {"ioctl", ioctl, 66, "RAID_MOVE_CHECKPOINT            |", "RAID_MOVE_CHECKPOINT            |",
     "RAID_MOVE_CHECKPOINT            |", "RAID_MOVE_CHECKPOINT            |"},
    {"algorithm", algorithm, 45, "r5_deg_mr3", "rg_drop", "r5_deg_mr3", "rg_drop"},
    {"algorithm", algorithm, 48, "r5_drd_vr", "rg_min_bw", "r5_drd_vr", "rg_min_bw"},
    {"algorithm", algorithm, 74, nullptr, "xor busy", nullptr, "xor busy"},
    {"algorithm", algorithm, 75, nullptr, "found shed", nullptr, "found shed"},
    {"algorithm", algorithm, 76, nullptr, nullptr, nullptr, nullptr},
    {"group type", rgType, 3, "RG_RAID6", "RG_MIRROR", "RG_RAID6", "RG_MIRROR"},
    {"group type", rgType, 4, "RG_MIRROR", "RG_DISK", "RG_MIRROR", "RG_DISK"},
    {"group type", rgType, 5, "RG_DISK", "UNKNOWN", "RG_DISK", "UNKNOWN"},
    {"raid level", raidLevel, 3, "Unkown Raid Level\n", "RG_MIRROR\n", "Unkown Raid Level\n", "Unkown Raid Level\n"},
    {"raid level", raidLevel, 4, "RG_MIRROR\n", "RG_HOT_SPARE\n", "RG_MIRROR\n", "RG_MIRROR\n"},
    {"IORB flag", iorbBit, 22, "RAID_READ_ONLY_BV", "UNKOWN_FLAG", "UNKOWN_FLAG", "UNKOWN_FLAG"},
    {"IORB flag", iorbBit, 24, "RAID_VAULT_IO", "RAID_VAULT_IO", "RAID_VAULT_IO", "RAID_VAULT_IO"},
    {"VRTS field", vrtsField, 10, "u_n_poc_coh_bitmap", "w_bitmap", "u_n_poc_coh_bitmap", "w_bitmap"},
    {"VRTS field", vrtsField, 13, "c_poc_coh_bitmap", "hard_err_bitmap", "c_poc_coh_bitmap", "hard_err_bitmap"},
    {"VRTS field", vrtsField, 19, "hard_err_bitmap", "crc_unknown_bitmap", "hard_err_bitmap", "crc_unknown_bitmap"},
    {"VRTS field", vrtsField, 21, "crc_dh_bitmap", "redundancy_group", "crc_dh_bitmap", "redundancy_group"},
    {"VRTS field", vrtsField, 22, "crc_traske_bitmap", nullptr, "crc_traske_bitmap", nullptr},
};

// Comparing std::string rather than const char* compares text, not pointers. A null result shows
// readably as "(none)" in failures.
std::string shown(const char* text) { return text ? text : "(none)"; }

TEST(PlatformUnitNames, EachFlavourNamesItsDriversValues) {
    const Profile* profiles[] = {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2};
    for (const Row& row : kRows) {
        const char* expected[] = {row.n1, row.o1, row.n2, row.o2};
        // f indexes profiles and expected alike, in the order n1, o1, n2, o2.
        for (int f = 0; f < 4; ++f) {
            // Set before every call, since each decoder names values by the active profile.
            brendl::useProfile(profiles[f]);
            // A failure names the row kind, the value in hex and the flavour.
            EXPECT_EQ(shown(row.name(row.value)), shown(expected[f]))
                << row.what << " 0x" << std::hex << row.value << " in " << profiles[f]->name;
        }
    }
    // Clears the profile left by the last loop pass, so later tests start without it.
    brendl::useProfile(nullptr);
}

}  // namespace
}  // namespace unit_names_test
