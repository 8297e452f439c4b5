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

struct Call;  // framework/command.h

// Where ADM_DATA keeps the target addresses of its RAID-group, unit and FRU tables.
struct AdmTableOffsets {
    std::uint32_t raidGroupTable;
    std::uint32_t logicalUnitTable;
    std::uint32_t fruTable;
};

struct EnclosureLayouts;  // enclosure/env_layouts.h
struct LccLayouts;        // enclosure/lcc_layouts.h
struct CmmLayouts;        // enclosure/cmm_layouts.h
struct EnclosureBodies;   // enclosure/variants.h
struct LuRaidLayouts;     // lu_raid/lu_layouts.h
struct CacheLayouts;      // cache/cache_layouts.h
struct DrvObjLayouts;     // drvobj_trace/drvobj_layouts.h
struct RaidDriverLayouts;  // lu_raid/raid_layouts.h
struct DiskServiceLayouts;  // lu_raid/bd_layouts.h
struct CmdbLayouts;        // cmdb/cmdb_layouts.h
struct FrontendLayouts;    // frontend/frontend_layouts.h
struct TraceBodies;        // drvobj_trace/trace_bodies.h
struct HandlerBodies;      // drvobj_trace/handler_bodies.h
struct PipeBodies;         // drvobj_trace/pipe_bodies.h

// The seam for functions that a flavour replaces whole: shared code calls the slot of the profile
// in force and never asks which flavour it runs in. Entries of the common core whose bodies differ
// between the 32-bit-target flavours and the 64-bit-target one are slots here; every profile fills
// every slot.
struct Bodies {
    void (*loadInit)();                              // the load-time caches
    void (*what)(const Call& call);                  // !what
    void (*redirectOutput)(const char* format, ...);  // Output while !redirect has a file open
    int (*peerAlive)();                              // 1 when the peer SP is alive (the status views)
    const TraceBodies* trace;                        // the kernel-trace driver (jdefault, jselect, jtstats)
    const HandlerBodies* handler;                    // the device handler and buffer manager (dh, dh_ios, bmcount)
    const PipeBodies* pipes;                         // the message pipes (msgs)
};

// What the 32-bit-target families read through the profile: record layouts, table offsets and the
// slots of the functions a 32-bit-target flavour replaces whole. Pointers only: every 32-bit-target
// profile fills every member (a test checks), the 64-bit-target profile none. A family adds its
// member here and fills it in each of flavours/n1.cpp, o1.cpp, n2.cpp and o2.cpp.
struct Target32 {
    const AdmTableOffsets* admTables;
    // The environment, link-control-card and memory-manager records.
    const EnclosureLayouts* enclosure;
    const LccLayouts* lcc;
    const CmmLayouts* cmm;
    // The enclosure and memory-manager functions a flavour replaces whole.
    const EnclosureBodies* enclosureBodies;
    // The array database and the status globals beside it.
    const LuRaidLayouts* luRaid;
    // The cache driver's records and table sizes.
    const CacheLayouts* cache;
    // The driver-object and request records (IRP, IOPB, SFE database, pools) and their bounds.
    const DrvObjLayouts* drvObj;
    // The RAID-group driver, LUN driver and buffer-manager records.
    const RaidDriverLayouts* raidDriver;
    // The on-disk database service, bind-driver and clean/dirty table records.
    const DiskServiceLayouts* diskServices;
    // The configuration-manager request, state and resume-PROM records and their walk bounds.
    const CmdbLayouts* cmdb;
    // The front end's non-volatile write-record and remap records.
    const FrontendLayouts* frontend;
};

struct Profile {
    Flavour flavour;
    const char* name;
    // getArgN skips a backquote inside a hexadecimal reading (64-bit addresses typed in halves).
    bool argBackquote;
    Bodies bodies;
    Target32 target32;
};

// The profile in force: the library's own unless a test chose another.
const Profile& profile();
// Whether the profile in force belongs to one of the flavours of set.
bool inFlavours(FlavourSet set);
// The 32-bit-target families' part of the profile in force.
inline const Target32& target32() { return profile().target32; }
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
