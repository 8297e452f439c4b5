// The system lines of the array configuration dump: SYSCONFIG, the cache and safe-load state words,
// the driver words read by name and the SP information record.
#pragma once

#include <cstdint>

namespace brendl {

// The expression room of a word read by name: "VERIDADOR!" and the bare name.
inline constexpr std::uint32_t kDriverGlobalExpressionRoom = 128;

// The 32-bit driver global name (bare) printed with format, which holds one conversion. A name that
// does not resolve prints "Could not get address of symbol '%s'.\n"; a failed read leaves the
// read-failure message naming it. The caller goes on in every case.
void drt_print_driver_global(const char* name, const char* format);

}  // namespace brendl
