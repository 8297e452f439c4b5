/*
 * Keeps one copy of the storage driver's run-time record, all zeros until a whole read succeeds;
 * each getter refreshes it through ccr_load and then picks one word by its index.
 */
#include "target64/runtime_config.h"

#include "framework/host.h"
#include "framework/state.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <array>

namespace brendl::t64 {
namespace {

using Copy = std::array<std::uint32_t, kCcrWords>;
Copy ccrCopy{};

const ResetHook resetCcr([] { ccrCopy.fill(0); });

constexpr std::uint32_t kInternalCaqesPerFru = 4;
constexpr std::uint32_t kExtraInternalCaqes = 64;

}  // namespace

void ccr_load() {
    std::uint64_t address = host::getExpression("VERIDADOR!CoreConfigRuntime_Global");
    auto size = std::min<std::uint32_t>(GetTypeSize("CORE_CONFIG_RUNTIME"), sizeof(Copy));
    if (address == 0 || size == 0)
        return;
    // Reads into a scratch copy so that a failed or short read cannot leave the kept copy half
    // overwritten.
    Copy fresh = ccrCopy;
    std::uint32_t done = 0;
    if (host::readMemory(address, fresh.data(), size, &done) && done == size)
        ccrCopy = fresh;
}

std::span<const std::uint32_t, kCcrWords> ccr_copy() { return ccrCopy; }

std::uint32_t ccr_platform_fru_count() {
    ccr_load();
    return std::min(ccrCopy[kCcrFruCount], kMaxPlatformFruCount);
}

std::uint32_t ccr_host_lun_count() {
    ccr_load();
    return ccrCopy[kCcrHostLunCount];
}

std::uint32_t ca_internal_caqe_count() {
    // With the count capped at 960 this is at most 4 × 960 + 64 = 3904.
    return kInternalCaqesPerFru * ccr_platform_fru_count() + kExtraInternalCaqes;
}

}  // namespace brendl::t64
