// The host's callback table as the width-independent code sees it. Implemented once over each
// table form (host32.cpp, host64.cpp); a library links exactly one of them.
//
// Addresses are 64-bit target addresses here; the 32-bit form refuses an address it cannot carry
// instead of cutting it.
#pragma once

#include "extapi/extapi.h"
#include "framework/command.h"
#include "msfmt/msfmt.h"

#include <cstdint>

namespace brendl::host {

using Address = std::uint64_t;

// The Output slot of the library's table copy (!redirect replaces it).
extapi::OutputRoutine output();
void setOutput(extapi::OutputRoutine routine);
// How this table form's "%p" is read.
msfmt::PointerWidth pointerWidth();

Address getExpression(const char* expression);  // 0: did not resolve
void getSymbol(Address address, char* buffer, std::uint64_t* displacement);
bool checkControlC();
bool readMemory(Address address, void* buffer, std::uint32_t size, std::uint32_t* bytesRead);
// The same read, its failure not reported by the host: for a read made ahead of smaller reads
// that report their own (a host without it reports it as any other).
bool readMemoryUnreported(Address address, void* buffer, std::uint32_t size, std::uint32_t* bytesRead);
bool writeMemory(Address address, const void* buffer, std::uint32_t size, std::uint32_t* bytesWritten);
std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size);

// "Read %s @ ... failed.\n" in this table form's address width.
void printReadFailed(const char* name, Address address);
// "Write %s @ ... failed.\n" in this table form's address width.
void printWriteFailed(const char* name, Address address);

// A second extension library: initialise it with this library's table copy, call one of its
// commands with the arguments this library's command received.
void initPeer(void* initEntry, std::uint16_t majorVersion, std::uint16_t minorVersion);
void callPeer(void* commandEntry, const Call& call);

}  // namespace brendl::host
