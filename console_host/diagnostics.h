// The host's diagnostic messages (jtPrintf, filtered by the debug mask) and the timing samples
// that the transports take around each request.
#pragma once

#include <cstdint>

namespace trelvo {

// Bits of the debug mask.
constexpr std::uint32_t kDebugInit = 1;
constexpr std::uint32_t kDebugTransfer = 2;
constexpr std::uint32_t kDebugTiming = 4;
constexpr std::uint32_t kDebugAddresses = 8;

constexpr int kPrintBufSize = 2048;

// The mask in force; copied from the command line's before the console interface starts.
extern std::uint32_t effectiveDebugMode;

// Shown when mask is 0 or shares a bit with the mask in force: on standard output (a line
// feed added when missing), or in the service and queue roles as an event-log entry.
// Formats with the extension dialect (msfmt), so "%I64x" works as in the extensions.
void jtPrintf(std::uint32_t mask, const char* format, ...);

// With the timing bit set: endTime prints the label and both samples' seconds and milliseconds.
void startTime();
void endTime(const char* label);

}  // namespace trelvo
