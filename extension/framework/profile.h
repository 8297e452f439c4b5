// The flavour profile: everything in which one build of the library differs from another, as
// data. Shared code reads record layouts, table bounds and name rows through profile(); no code
// asks which flavour it is built for.
#pragma once

#include <cstdint>

namespace brendl {

enum class Flavour : std::uint8_t { n1, o1, n2, o2, t64 };

// A set of flavours, one bit each: the flavours a name row or a help record exists in.
using FlavourSet = std::uint8_t;
constexpr FlavourSet flavourBit(Flavour f) { return static_cast<FlavourSet>(1u << static_cast<unsigned>(f)); }
constexpr FlavourSet kAllFlavours = 0x1F;

// Where ADM_DATA keeps the target addresses of its RAID-group, unit and FRU tables.
struct AdmTableOffsets {
    std::uint32_t raidGroupTable;
    std::uint32_t logicalUnitTable;
    std::uint32_t fruTable;
};

struct EnclosureLayouts;  // enclosure/env_layouts.h
struct LccLayouts;        // enclosure/lcc_layouts.h
struct CmmLayouts;        // enclosure/cmm_layouts.h

// A family that needs its own layouts adds one member here (a struct of its own, or a pointer to
// one) and fills it in each flavour's profile under extension/flavours/.
struct Profile {
    Flavour flavour;
    const char* name;
    // getArgN skips a backquote inside a hexadecimal reading (64-bit addresses typed in halves).
    bool argBackquote;
    AdmTableOffsets admTables;
    // The environment, link-control-card and memory-manager records.
    const EnclosureLayouts* enclosure;
    const LccLayouts* lcc;
    const CmmLayouts* cmm;
};

// The profile in force: the library's own unless a test chose another.
const Profile& profile();
// Whether the profile in force belongs to one of the flavours of set.
bool inFlavours(FlavourSet set);
// Tests: run with another flavour's profile; nullptr returns to the library's own.
void useProfile(const Profile* other);

// The library's own profile; defined by each library's generated command table.
const Profile& libraryProfile();

namespace flavours {
extern const Profile n1;
extern const Profile o1;
extern const Profile n2;
extern const Profile o2;
extern const Profile t64;
}  // namespace flavours

}  // namespace brendl
