// The callback table this host hands to every extension (the 64-bit-address form) and the
// routines behind its slots. Every target request goes to the back device of the role in force.
#pragma once

#include "extapi/extapi.h"
#include "jtrace/image_format.h"

#include "console/console.h"
#include "output.h"

#include <csignal>
#include <cstdint>

namespace trelvo {

// Address spaces of a memory request.
using jtrace::kSpaceIo;
using jtrace::kSpacePhysical;
using jtrace::kSpaceVirtual;
// Beside the space of a read request: the serving side does not report the read's failure (an
// extension's read made ahead of smaller reads that report their own). Never passed to the driver.
constexpr std::uint32_t kSpaceUnreported = 0x100;

constexpr std::uint32_t kMaxExpressionLength = 255;
constexpr std::uint32_t kReadPiece = 4096;     // the largest reply a server accepts
constexpr std::uint32_t kMaxWriteData = 2048;  // data bytes of one write request
// What an unsupported callback or Ioctl request answers: failure.
constexpr std::uint32_t kUnsupportedResult = 0;

extern extapi::Apis64 ExtensionApis;
// Set by the console control handler, cleared when reported.
extern volatile std::sig_atomic_t ctrlCFlag;
// Also set by the handler, and cleared only by the command-file reader, which stops every
// running command file when it sees it (a command may have taken the Ctrl-C flag itself).
extern volatile std::sig_atomic_t commandFileBreak;
// Target writes are permitted (.write_enable); off at start.
extern bool Jt_writeEnabled;
// Set when GetExpression found no value for a text (it answered 0). No exception crosses the
// callback table: whoever called into the extension reports the failure once.
extern bool symbolLookupFailed;
// The flag, cleared.
bool takeSymbolLookupFailure();
// GetExpression for the host's own commands: false when the text did not resolve.
bool lookupExpression(const char* text, std::uint64_t* value);

bool JtWinDbgExtensionDllInit();
bool _JtHandlerRoutine(console::ControlEvent controlType);

std::uint64_t JtGetExpression(const char* text);
void JtGetSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement);
std::uint64_t JtDisasm(std::uint64_t* address, char* buffer, int showEffectiveAddress);
std::uint32_t JtCheckControlC();
std::uint32_t JtReadMemory(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* bytesRead);
std::uint32_t JtReadMemoryUnreported(std::uint64_t address, void* buffer, std::uint32_t length,
                                     std::uint32_t* bytesRead);
std::uint32_t JtWriteMemory(std::uint64_t address, const void* buffer, std::uint32_t length,
                            std::uint32_t* bytesWritten);
std::uint32_t JtGetThreadContext(std::uint32_t processor, void* context, std::uint32_t size);
std::uint32_t JtSetThreadContext(std::uint32_t processor, void* context, std::uint32_t size);
std::uint32_t JtIoctl(std::uint16_t code, void* data, std::uint32_t size);
std::uint32_t JtStackTrace(std::uint64_t frameAddress, std::uint64_t stackAddress, std::uint64_t programCounter,
                           void* frames, std::uint32_t frameCount);

// The chunked reader and one piece of it; the count receives the bytes read.
bool JtReadMem(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
               std::uint32_t space);
bool JtReadMem32(std::uint32_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                 std::uint32_t space);
bool JtReadMem64(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                 std::uint32_t space);
bool JtReadMemChunk(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
                    std::uint32_t space);
bool JtWriteMem(std::uint64_t address, const void* buffer, std::uint32_t length, std::uint32_t* bytesWrittenOut,
                std::uint32_t space);
bool JtWriteMem32(std::uint32_t address, const void* buffer, std::uint32_t length,
                  std::uint32_t* bytesWrittenOut, std::uint32_t space);
bool JtWriteMem64(std::uint64_t address, const void* buffer, std::uint32_t length,
                  std::uint32_t* bytesWrittenOut, std::uint32_t space);

// Ioctl requests served by the host.
std::uint32_t JtDumpSymbolInfo(extapi::SymDumpParam* parameters, std::uint32_t size);
std::uint32_t JtGetTypeSize(const extapi::SymDumpParam* parameters);
// The host's own pointer-size question, asked through its own Ioctl slot.
std::uint32_t GetTypeSize(const char* typeName);
std::uint32_t unsuppExt(const char* name);

}  // namespace trelvo
