// The bind driver's records as its views share them: the unit table, the BD_TS printer and the
// request queues.
#pragma once

#include "framework/record.h"
#include "lu_raid/bd_layouts.h"

#include <cstdint>

namespace brendl {

const BindDriverLayouts& bindDriverLayouts();

inline constexpr const char* kBindDriverGbPointer = "VERIDADOR!bind_driver_gb_ptr";

// The BIND_DRIVER_DB of unit through raid_read_block; 0 when the unit is not open, lies outside
// the unit table (nothing read) or a read failed.
std::uint32_t bd_bddb_ptr(std::uint32_t unit);
// The same through single reads, as the unit views of the BDDB read it.
std::uint32_t bd_open_bddb(std::uint32_t unit);

// One BD_TS already read; prefix is a text of blanks.
void bd_print_bdts(const View& bdts, const char* prefix);
// A BD_TS and at most two levels of its sub-BD_TS.
void bd_print_bdts_chain(std::uint32_t address);
// The root of a chain, climbing at most three parents; *read false when the address given cannot
// be read (a parent that cannot be read ends only the climb).
std::uint32_t bd_bdts_root(std::uint32_t address, bool* read);
// The header line of a unit's requests, printed once, before the first BD_TS shown for the unit.
struct BdUnitHeader {
    std::uint32_t bddb, unit, group;
    bool pending = true;
    void print();
};

// The BD_TS on one queue (head, tail, count), after the unit's header; match -1 shows all, else
// only those of that unit.
void bd_print_bdts_queue(std::uint32_t head, std::uint32_t tail, std::uint32_t count, BdUnitHeader& pending,
                         const char* title, std::uint32_t match);
// Everything !bd_ios shows for one unit.
void bd_print_unit_ios(std::uint32_t bddb);

// The zero map (bd_zero_map.cpp). The chunk of an LBA (user: a logical LBA over all data drives,
// else relative to the unit's start on a drive); -1 for a unit that is not zeroing on demand, one
// without chunks, or a failed read.
std::uint32_t bd_lba_to_chunk(std::uint32_t bddb, std::uint64_t lba, bool user);
// Where the chunk's bit lies and whether it is set.
void bd_print_chunk_state(std::uint32_t bddb, std::uint32_t chunk);
// One page of the zero map, up to the last chunk it covers.
void bd_zero_map_print(std::uint32_t bddb, std::uint32_t page);

}  // namespace brendl
