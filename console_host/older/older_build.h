// The older build of the host, for 32-bit targets: its own pieces beside the shared core. It
// serves the 32-bit-address callback table, sends 16-byte memory requests that are never cut into
// pieces, keeps its TCP port in the registry and serves one observer at a time.
#pragma once

#include "devices.h"
#include "host_build.h"

#include "extapi/extapi.h"

#include <cstdint>

namespace trelvo::older {

// The largest reply the server sends, and the largest request data it takes.
constexpr std::uint32_t kMaxReplyData = 8192;
constexpr std::uint32_t kMaxRequestData = 256;

// The memory request of this build, 16 bytes without padding: u32 space, u64 address, u32
// length. A write carries its data right behind it.
constexpr std::uint32_t kMemRequestSize = 16;
struct MemRequest {
    std::uint32_t space;
    std::uint64_t address;
    std::uint32_t length;
};
void encodeMemRequest(const MemRequest& request, void* out);
MemRequest decodeMemRequest(const void* in);

// The symbol request answers with the value's low 32 bits.
constexpr std::uint32_t kSymbolReplySize = 4;
constexpr std::uint32_t kUnexpectedIoctlAnswer = 0xDEADBEEF;
constexpr std::uint32_t kSymbolDisplacement = 0xDEADBEEF;

// This build as the shared code sees it; the program's entry chooses it.
const HostBuild& olderBuild();

// The callback table handed to every extension.
extern extapi::Apis32 ExtensionApis;
void fillCallbacks();
void initExtension(void* entry);
void runCommand(void* command, const char* args);

std::uint32_t JtGetExpression(const char* text);
void JtGetSymbol(std::uint32_t address, char* buffer, std::uint32_t* displacement);
std::uint32_t JtReadMemory(std::uint32_t address, void* buffer, std::uint32_t length, std::uint32_t* bytesRead);
std::uint32_t JtReadMemoryUnreported(std::uint32_t address, void* buffer, std::uint32_t length,
                                     std::uint32_t* bytesRead);
std::uint32_t JtWriteMemory(std::uint32_t address, const void* buffer, std::uint32_t length,
                            std::uint32_t* bytesWritten);
// One request for the whole length; true when all of it came.
bool JtReadMem(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
               std::uint32_t space);
// At most kMaxWriteData bytes behind the write gate; the count is the 4 bytes of the answer.
bool JtWriteMem(std::uint64_t address, const void* buffer, std::uint32_t length, std::uint32_t* countOut,
                std::uint32_t space);
// The write gate: while writes are disabled it says so and ends the running command.
void JtKillWrite();
std::uint32_t JtIoctl(std::uint16_t code, void* data, std::uint32_t size);

// The target side: the requests of this build, answered from the trace device.
std::uint32_t sendRcvJtraceDevice(DevIntf* device, std::uint32_t code, const void* request,
                                  std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity);

// The TCP port in the registry value "tcpPort".
constexpr const char* kTcpPortValue = "tcpPort";
// The port a registry text holds: decimal 1-65535, else -1.
int parseTcpPort(const char* text);
// Start-up: -1 to go on, else the exit code.
int updateTcpPortRegEntry(bool server);
// The registry's port, or -1 when it cannot be read or is not a port (each with its message).
int getTcpPort();
// Opens the TCP device; a server accepts its one observer here and closes its listener.
bool openTcp(DevIntf* device);
// One message; as the shared receive, but a header that did not come whole is status 0.
int rcvTcp(DevIntf* device, TcpMsgHeader* header, char* buffer);
// The server's main loop: one observer at a time, the devices reopened after a link error.
int redirectMainLoop(ConsIntf* row);

}  // namespace trelvo::older
