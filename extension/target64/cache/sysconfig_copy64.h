// The library's copy of the array database's system configuration (the sys_config field of
// ADM_DATA, type SYSCONFIG), one storage for every cache view of the 64-bit-target flavour. Each
// view refills it before it reads it.
#pragma once

#include <cstdint>

namespace brendl::t64::cache {

constexpr std::uint32_t kSysconfigCopyBytes = 523;  // at most this much of the record is kept

// The 32-bit words the cache views read, by byte offset.
constexpr std::uint32_t kSysconfigWriteCacheMb = 20;
constexpr std::uint32_t kSysconfigReadCacheSpaMb = 24;
constexpr std::uint32_t kSysconfigReadCacheSpbMb = 28;
constexpr std::uint32_t kSysconfigPageSectors = 32;

// Refills the copy from the ADM_DATA at admData: the bytes of sys_config (the size of SYSCONFIG),
// at most 523; the rest of the copy is cleared. False
// after the offset failure text or "Read %s @ 0x%p failed.\n" (the copy is left as it was).
bool refreshSysconfigCopy(std::uint64_t admData);

// The same refill for views that read sys_config as a field of ADM_DATA: the copy is cleared
// first, and a failed read prints "Err reading ADM_DATA field:sys_config at %p\n" with admData.
bool refreshSysconfigField(std::uint64_t admData);

// Refills the copy from the SYSCONFIG at address without a message: the copy is cleared, then at
// most 523 bytes are read into it; false (the copy all 0) when the read fails or comes back short.
bool fillSysconfigCopy(std::uint64_t address);

// The 32-bit word at offset of the copy; 0 for a word that does not lie inside it.
std::uint32_t sysconfigWord(std::uint32_t offset);

}  // namespace brendl::t64::cache
