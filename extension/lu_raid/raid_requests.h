// The RAID-group driver's request-tracking structures: the RAID_COMMON queue walker, the IOTS,
// SIOTS, FRUTS and VRTS printers, and the RGDB queue view.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct Call;  // framework/command.h

// The RAID_COMMON kind bits.
inline constexpr std::uint32_t kCommonKindMask = 0xFFFC0000;
inline constexpr std::uint32_t kKindIots = 0x80000000, kKindSiots = 0x40000000, kKindFruts = 0x20000000,
                               kKindFedTs = 0x10000000, kKindCxTs = 0x08000000, kKindNestedSiots = 0x04000000,
                               kKindNestedVrts = 0x02000000, kKindLunTs = 0x01000000;
inline constexpr std::uint32_t kCommonRetried = 0x10;
// Elements a SIOTS chain walk prints at most.
inline constexpr std::uint32_t kSiotsChainCount = 255;
// Structures printed inside one another at most (a structure that holds itself would recurse for
// ever).
inline constexpr int kNestingLimit = 32;

// Piecewise reads; failures name "RAID IOTS" / "RAID SIOTS". A SIOTS of one piece is read in one
// read, without the break test.
bool read_raid_iots(std::uint32_t address, Record& iots);
bool read_raid_siots(std::uint32_t address, Record& siots);
bool read_raid_siots(std::uint32_t address, const char* name, Record& siots);
Record iotsRecord();
Record siotsRecord();

// Walks at most count elements from head, dispatching on each element's kind.
void raid_print_common_queue(std::uint32_t head, std::uint32_t count, std::uint32_t flag);
// False when the record itself cannot be read (its failure line printed, nothing else).
bool raid_print_iots(std::uint32_t address, std::uint32_t flag);
bool raid_print_siots(std::uint32_t address, std::uint32_t flag);
// A FRUTS that cannot be read shows its lines with the bytes that were read and 0 for the rest;
// with endAtFailure it shows nothing more and answers false.
bool raid_print_fruts(std::uint32_t address, std::uint32_t flag, bool endAtFailure = false);
// An unreadable memory vector still has its line, with a memory pointer of 0.
void raid_print_bm_vector_id(std::uint32_t id);
void raid_print_vrts(std::uint32_t address, std::uint32_t flag);
// The LUN driver's request printer (LUN views): an unreadable LUN_TS shows its lines with 0, and
// is not counted.
void raid_print_lunts(std::uint32_t address, std::uint32_t flag);
// "Showing all in-use iots in the system. ..." and every minor's queues.
void raid_print_all_in_use();

// The newest target's !raid_ios and !raid_siots.
void newest_raid_ios(const Call& call);
void newest_raid_siots(const Call& call);

}  // namespace brendl
