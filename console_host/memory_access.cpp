// Target memory through the back device: reads in pieces of at most 4096 bytes, writes of at
// most 2048 data bytes in one request, behind the write gate.
#include "callbacks.h"

#include "devices.h"
#include "diagnostics.h"
#include "host_build.h"
#include "output.h"

#include "jtrace/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trelvo {

// Sends one read request in the driver's own request layout and stores the count the back device
// returned. countOut must not be null, and the result is true only when every requested byte came.
bool JtReadMemChunk(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                    std::uint32_t space)
{
    jtrace::JtraceMemRequest request{space, 0, address, length, 0};
    *countOut = sendToBack(jtrace::IOCTL_JTRACE_READ_MEMORY, &request, sizeof request, buffer, length);
    return *countOut == length;
}

// A build that supplies its own readMemory gets the whole call. Otherwise the length is cut into
// kReadPiece pieces, each sent as its own request. With 4096-byte pieces, a 10000-byte read sends
// 4096, 4096 and then the remaining 1808; a length of exactly 4096 is one request.
bool JtReadMem(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
               std::uint32_t space)
{
    if (hostBuild().readMemory) return hostBuild().readMemory(address, buffer, length, countOut, space);
    std::uint32_t local = 0;
    // Callers may pass a null countOut; the count then goes to a local.
    std::uint32_t& count = countOut ? *countOut : local;
    count = 0;
    DevIntf* back = backDevice();
    if (!back || !back->sendRcv) return false;

    auto* at = static_cast<std::uint8_t*>(buffer);
    std::uint32_t left = length;
    std::uint32_t got = 0;
    while (left > kReadPiece) {
        // A failing piece ends the read at once, so the count holds only the pieces that came
        // whole before it.
        if (!JtReadMemChunk(address, at, kReadPiece, &got, space)) return false;
        address += kReadPiece;
        at += kReadPiece;
        count += kReadPiece;
        left -= kReadPiece;
    }
    if (!JtReadMemChunk(address, at, left, &got, space)) return false;
    count += got;
    return count == length;
}

bool JtReadMem32(std::uint32_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                 std::uint32_t space)
{
    return JtReadMem(address, buffer, length, countOut, space);
}

bool JtReadMem64(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                 std::uint32_t space)
{
    return JtReadMem(address, buffer, length, countOut, space);
}

namespace {

// Returns 1 only for a complete read; bytesRead, when given, gets the count even on failure.
std::uint32_t extensionRead(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* bytesRead,
                            std::uint32_t space)
{
    // Every target read an extension asks for is one line of the transfer trace, as every typed
    // request is: what a command costs over an observer link.
    jtPrintf(kDebugTransfer, "ReadMemory: 0x%I64x, %u bytes\n", address, length);
    std::uint32_t count = 0;
    bool ok = JtReadMem(address, buffer, length, &count, space);
    if (bytesRead) *bytesRead = count;
    return ok && count == length;
}

}  // namespace

std::uint32_t JtReadMemory(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* bytesRead)
{
    return extensionRead(address, buffer, length, bytesRead, kSpaceVirtual);
}

std::uint32_t JtReadMemoryUnreported(std::uint64_t address, void* buffer, std::uint32_t length,
                                     std::uint32_t* bytesRead)
{
    // The extra flag marks the read as unreported; the older build's target side strips it and,
    // when the read fails, skips its error message.
    return extensionRead(address, buffer, length, bytesRead, kSpaceVirtual | kSpaceUnreported);
}

bool JtWriteMem(std::uint64_t address, const void* buffer, std::uint32_t length, std::uint32_t* bytesWrittenOut,
                std::uint32_t space)
{
    // As with reads, a build's own writeMemory replaces everything below, including the write
    // gate.
    if (hostBuild().writeMemory) return hostBuild().writeMemory(address, buffer, length, bytesWrittenOut, space);
    if (bytesWrittenOut) *bytesWrittenOut = 0;
    if (!Jt_writeEnabled) {
        std::printf("Trelvo -- Writing to memory not enabled.  Use '.write_enable'\n");
        consoleWritten();
        return false;
    }
    // The buffer is always sized for the largest write, so any accepted length fits behind the
    // header. Longer writes and a missing back device send nothing and return false.
    constexpr std::size_t kRequestSize = sizeof(jtrace::JtraceMemRequest) + kMaxWriteData;
    auto* request = static_cast<std::uint8_t*>(std::malloc(kRequestSize));
    if (!request) {
        std::printf("Trelvo -- Out of memory error when allocating space for reqData in JtWriteMem().\n");
        return false;
    }
    bool ok = false;
    if (length <= kMaxWriteData && backDevice()) {
        jtrace::JtraceMemRequest header{space, 0, address, length, 0};
        std::memcpy(request, &header, sizeof header);
        std::memcpy(request + sizeof header, buffer, length);
        // The reply lands in the start of the same buffer. Only its size, exactly four bytes, is
        // checked, and success reports the whole length as written.
        std::uint32_t count = sendToBack(jtrace::IOCTL_JTRACE_WRITE_MEMORY, request,
                                         static_cast<std::uint32_t>(sizeof header + length), request,
                                         sizeof(std::uint32_t));
        ok = count == sizeof(std::uint32_t);
        if (bytesWrittenOut) *bytesWrittenOut = ok ? length : 0;
    }
    std::free(request);
    return ok;
}

bool JtWriteMem32(std::uint32_t address, const void* buffer, std::uint32_t length,
                  std::uint32_t* bytesWrittenOut, std::uint32_t space)
{
    return JtWriteMem(address, buffer, length, bytesWrittenOut, space);
}

bool JtWriteMem64(std::uint64_t address, const void* buffer, std::uint32_t length,
                  std::uint32_t* bytesWrittenOut, std::uint32_t space)
{
    return JtWriteMem(address, buffer, length, bytesWrittenOut, space);
}

std::uint32_t JtWriteMemory(std::uint64_t address, const void* buffer, std::uint32_t length,
                            std::uint32_t* bytesWritten)
{
    // Returns 1 or 0 for the extension's table, always in the virtual space.
    return JtWriteMem(address, buffer, length, bytesWritten, kSpaceVirtual);
}

}  // namespace trelvo
