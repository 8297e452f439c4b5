// The depth counters of the dt walks: how deep below the top structure the expansion, the
// layout printer and the value printer are. Each walk leaves its counter at 0.
#pragma once

#include <cstdint>

namespace trelvo {

extern int expansionDepth;
extern int layoutDepth;
extern int valueDepth;

// Symbol tags of the type records.
constexpr std::uint32_t kStructureTag = 11;
constexpr std::uint32_t kEnumerationTag = 12;
constexpr std::uint32_t kPointerTag = 14;
constexpr std::uint32_t kArrayTag = 15;
constexpr std::uint32_t kBaseTypeTag = 16;

}  // namespace trelvo
