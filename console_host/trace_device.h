// The trace device: the back device of the roles that run on the storage processor. Symbol
// and type requests are answered here from the symbol files; memory requests go to the trace
// driver, addresses inside the array driver's cache window moved to physical memory first.
#pragma once

#include "devices.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace trelvo {

// Opening the driver is retried every waitMs; attempts 0 tries for ever. The program takes
// the attempts from $TRELVO_JTRACE_OPEN_ATTEMPTS.
struct JtraceOpenRetry {
    unsigned attempts = 0;
    unsigned waitMs = 5000;
};
extern JtraceOpenRetry jtraceOpenRetry;
constexpr const char* kOpenAttemptsVariable = "TRELVO_JTRACE_OPEN_ATTEMPTS";

// Set by the local role: the device opens the image for writing when its file allows it, and
// read-only otherwise. The other roles never write and open it as the settings say.
extern bool jtraceOpenWritable;
// Whether the open device can change the target; when not, *why (if given) says what the
// attempt to open it for writing answered (empty when none was made).
bool jtraceWritable(const DevIntf* device, std::string* why);

// The cache window, read once from the target.
extern std::uint32_t CacheMemVA;
extern std::uint32_t CacheMemVAEnd;
extern std::uint32_t phyAddrOffset;
extern std::atomic<bool> checkDravelExtMem_initted;

bool openJtraceDevice(DevIntf* device);
bool closeJtraceDevice(DevIntf* device);
std::uint32_t sendRcvJtraceDevice(DevIntf* device, std::uint32_t code, const void* request,
                                  std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity);

bool processReadMemory(DevIntf* device, std::uint64_t address, std::uint32_t space, void* reply,
                       std::uint32_t replyCapacity, std::uint32_t* countOut);
bool processReadMemory32(DevIntf* device, std::uint32_t address, std::uint32_t space, void* reply,
                         std::uint32_t replyCapacity, std::uint32_t* countOut);
// Only in the local roles; the request carries its data behind the memory request record.
bool processWriteMemory(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                        std::uint32_t replyCapacity, std::uint32_t* countOut);

// The address a memory request is served at; *space becomes physical inside the cache window
// and virtual for every other virtual address.
std::uint64_t checkDravelExtMem(DevIntf* device, std::uint32_t* space, std::uint64_t address);
bool checkDravelExtMem_init(DevIntf* device);
void resetCacheWindow();
bool isDravelLoaded();

}  // namespace trelvo
