/*
 * Keeps one module-wide byte copy of a target SYSCONFIG, cleared by the reset hook and read back
 * as 32-bit words by sysconfigWord. refreshSysconfigCopy reads into a scratch buffer and replaces
 * the copy only after a whole read, so a failure keeps the previous bytes. refreshSysconfigField
 * and fillSysconfigCopy clear the copy first and leave it all zero on a failed or short read; only
 * refreshSysconfigField prints the field-data failure line. A SYSCONFIG size of 0 or above
 * kSysconfigCopyBytes reads the whole buffer instead.
 */
#include "target64/cache/sysconfig_copy64.h"

#include "framework/host.h"
#include "framework/state.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64::cache {
namespace {

std::uint8_t sysconfig_copy[kSysconfigCopyBytes];
const ResetHook resetSysconfigCopy([] { std::memset(sysconfig_copy, 0, sizeof sysconfig_copy); });

}  // namespace

bool refreshSysconfigCopy(std::uint64_t admData) {
    std::uint32_t offset = 0;
    if (!fieldOffset("ADM_DATA", "sys_config", &offset))
        return false;
    std::uint32_t size = GetTypeSize("SYSCONFIG");
    if (size == 0 || size > kSysconfigCopyBytes)
        size = kSysconfigCopyBytes;
    std::uint8_t fresh[kSysconfigCopyBytes] = {};
    if (!readBytes(admData + offset, "SYSCONFIG", fresh, size))
        return false;
    std::memcpy(sysconfig_copy, fresh, sizeof fresh);
    return true;
}

bool refreshSysconfigField(std::uint64_t admData) {
    std::uint32_t offset = 0;
    if (!fieldOffset("ADM_DATA", "sys_config", &offset))
        return false;
    if (fillSysconfigCopy(admData + offset))
        return true;
    printFieldDataFailure("ADM_DATA", "sys_config", admData);
    return false;
}

bool fillSysconfigCopy(std::uint64_t address) {
    std::memset(sysconfig_copy, 0, sizeof sysconfig_copy);
    std::uint32_t size = GetTypeSize("SYSCONFIG");
    if (size == 0 || size > kSysconfigCopyBytes)
        size = kSysconfigCopyBytes;
    std::uint32_t done = 0;
    if (host::readMemory(address, sysconfig_copy, size, &done) && done == size)
        return true;
    std::memset(sysconfig_copy, 0, sizeof sysconfig_copy);
    return false;
}

std::uint32_t sysconfigWord(std::uint32_t offset) {
    std::uint32_t word = 0;
    // Only a word lying wholly inside the copy is read; any larger offset gives 0 rather than
    // reading past the buffer.
    if (offset <= kSysconfigCopyBytes - sizeof word)
        std::memcpy(&word, sysconfig_copy + offset, sizeof word);
    return word;
}

}  // namespace brendl::t64::cache
