// The enclosure and memory-manager functions that a 32-bit-target flavour replaces whole. Each
// profile points at one EnclosureBodies: the newest flavour's bodies live beside the views that
// call them, the other flavours' in platform_variants/enclosure.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct EnclosureBodies {
    // The storage processor !cmbesfpinfo reports, "SPA" or "SPB", from bus 0's SP word.
    const char* (*sfpProcessorName)(std::uint32_t smuId);
    // The memory-manager commands' one hexadecimal argument (64 bits wide when wide is set); false
    // after the argument-count message naming command.
    bool (*cmmScanArgument)(const char* args, const char* command, bool wide, std::uint64_t& value);
    // !cmm_pool's "Percent Fragmentation: " line from the free queue's entries and the pool's units.
    void (*cmmFragmentation)(std::uint32_t freeEntries, std::uint32_t totalUnits);
    // !lccrbq: the slot of the queue-head array for a message type and bus; false after the range
    // message.
    bool (*lccRbqSlot)(std::uint32_t messType, std::uint32_t busNum, std::uint32_t& slot);
    // !cmlccenclstats: the sample lines of one LCC port element of enclosure slot on bus; false
    // ends the command.
    bool (*lccPortSampleLines)(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, const View& element,
                               std::uint32_t samples);
};

const EnclosureBodies& enclosureBodies();

// The newest first-platform flavour's bodies.
const char* newestSfpProcessorName(std::uint32_t smuId);
bool newestCmmScanArgument(const char* args, const char* command, bool wide, std::uint64_t& value);
void newestCmmFragmentation(std::uint32_t freeEntries, std::uint32_t totalUnits);
bool newestLccRbqSlot(std::uint32_t messType, std::uint32_t busNum, std::uint32_t& slot);
bool newestLccPortSampleLines(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, const View& element,
                              std::uint32_t samples);

namespace newest {
inline constexpr EnclosureBodies kEnclosureBodies = {
    .sfpProcessorName = &newestSfpProcessorName,
    .cmmScanArgument = &newestCmmScanArgument,
    .cmmFragmentation = &newestCmmFragmentation,
    .lccRbqSlot = &newestLccRbqSlot,
    .lccPortSampleLines = &newestLccPortSampleLines,
};
}  // namespace newest

}  // namespace brendl
