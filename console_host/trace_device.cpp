/*
 * Serves the driver request codes against an opened trace image. sendRcvJtraceDevice sends each
 * code either to the symbol-cache handlers (expression, symbol type, type size, field info), which
 * answer from symbols, or to the image device through driverRequest. Memory reads and writes first
 * pass their address through checkDravelExtMem. A virtual address inside a cache window, read once
 * from three symbols of a loaded module, becomes a physical address plus an offset. The window
 * values are globals shared by the server's client threads; a flag published with release ordering
 * lets later readers skip the lock. Until openJtraceDevice succeeds, every device request fails
 * with EBADF.
 */
#include "trace_device.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "host_build.h"
#include "output.h"
#include "startup.h"
#include "target/symbol_eval.h"
#include "target/type_info.h"
#include "util/strings.h"

#include "jtrace/device.h"
#include "msfmt/msfmt.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace trelvo {

JtraceOpenRetry jtraceOpenRetry;
bool jtraceOpenWritable = false;
// CacheMemVA to CacheMemVAEnd is an inclusive range of virtual addresses; phyAddrOffset is added
// to an address inside it.
std::uint32_t CacheMemVA = 0;
std::uint32_t CacheMemVAEnd = 0;
std::uint32_t phyAddrOffset = 0;
// Set only after all three window words were read and found non-zero.
std::atomic<bool> checkDravelExtMem_initted{false};

namespace {

// Longest expression text taken from a request.
constexpr std::uint32_t kMaxExpressionRequest = 256;
std::mutex cacheWindowMutex;
// Why the image was opened read-only although writes were asked for.
std::string readOnlyReason;

// The image as the settings name it, for writing when the role asks and the file allows it.
std::unique_ptr<jtrace::Device> openImage(std::string* error)
{
    // When writes are wanted and the settings do not already ask for them, a writable open is
    // tried first. If it fails, a read-only open is tried, and the writable failure's text is kept
    // in readOnlyReason. The reason is cleared first, so any other outcome leaves it empty.
    jtrace::DeviceSettings settings = jtrace::deviceSettings();
    readOnlyReason.clear();
    if (!jtraceOpenWritable || settings.writable) return jtrace::Device::open(settings, error);
    settings.writable = true;
    std::unique_ptr<jtrace::Device> device = jtrace::Device::open(settings, error);
    if (device) return device;
    // Saved because the second open overwrites *error.
    std::string why = *error;
    settings.writable = false;
    device = jtrace::Device::open(settings, error);
    // If both opens fail, the reason stays empty and *error holds the read-only attempt's text.
    if (device) readOnlyReason = why;
    return device;
}

void sleepMs(unsigned ms)
{
    // An interrupted nanosleep resumes with the time it left in ts.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// A failed driver request: its own message (when given) and the common one, each followed by
// the system's text for the error.
std::uint32_t driverFailed(int error, const std::string& message = {})
{
    if (!message.empty()) {
        // errno is set before each message, since it supplies the system's text and the first
        // message may change it.
        errno = error;
        ntErrorMsg(message.c_str());
    }
    errno = error;
    ntErrorMsg("Trelvo -- error from request to jtrace.sys\n");
    // 0 so callers can return it as the reply length.
    return 0;
}

// The server's client threads share the window: once it is known it never changes and is read
// without the lock; only reading it from the target is done under the lock, by one thread.
bool cacheWindowKnown(DevIntf* device)
{
    // The acquire load pairs with the release store in checkDravelExtMem_init, so a reader seeing
    // true also sees the three window values.
    if (checkDravelExtMem_initted.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(cacheWindowMutex);
    // A thread that waited for the lock finds the flag set inside checkDravelExtMem_init and
    // returns true without reading the target again.
    return checkDravelExtMem_init(device);
}

// A text request: the bytes up to the first NUL, at most limit of them.
std::string requestText(const void* request, std::uint32_t length, std::uint32_t limit)
{
    const char* text = static_cast<const char*>(request);
    // A text without a NUL is cut at the limit: 300 such bytes give the first 256.
    return std::string(text, strnlen(text, std::min(length, limit)));
}

int driverRequest(DevIntf* device, std::uint32_t code, const void* in, std::size_t inLength, void* out,
                  std::size_t outCapacity, std::uint32_t* countOut)
{
    std::size_t returned = 0;
    // Without an open image every request fails with EBADF; the count is still written, as 0.
    int error = device->traceDevice ? device->traceDevice->request(code, in, inLength, out, outCapacity, &returned)
                                    : EBADF;
    *countOut = static_cast<std::uint32_t>(returned);
    return error;
}

std::uint32_t serveExpression(const void* request, std::uint32_t requestLength, void* reply,
                              std::uint32_t replyCapacity)
{
    startTime();
    std::uint64_t value = 0;
    std::string text = requestText(request, requestLength, kMaxExpressionRequest);
    std::uint32_t count = 0;
    // The reply is the 8-byte value; a failed lookup or a reply buffer under 8 bytes gives 0.
    if (JtGetSymbolValue(text.c_str(), &value) == kJtSuccess && replyCapacity >= sizeof value) {
        std::memcpy(reply, &value, sizeof value);
        count = sizeof value;
    }
    endTime("Getting Symbol");
    return count;
}

std::uint32_t serveRead(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                        std::uint32_t replyCapacity)
{
    jtrace::JtraceMemRequest r;
    // A request shorter than the memory request record fails as EINVAL.
    if (requestLength < sizeof r) return driverFailed(EINVAL);
    std::memcpy(&r, request, sizeof r);
    // With kSpaceUnreported set, a failed read returns 0 without a message. The bit is removed
    // before the space is passed on.
    const bool unreported = (r.space & kSpaceUnreported) != 0;
    r.space &= ~kSpaceUnreported;
    r.address = checkDravelExtMem(device, &r.space, r.address);
    std::uint32_t count = 0;
    int error = 0;
    // A new request carries only the mapped space and address and the reply capacity; the rest of
    // the asker's request is not passed on.
    jtrace::JtraceMemRequest fresh{r.space, 0, r.address, replyCapacity, 0};
    error = driverRequest(device, jtrace::IOCTL_JTRACE_READ_MEMORY, &fresh, sizeof fresh, reply, replyCapacity,
                          &count);
    if (error) return unreported ? 0 : driverFailed(error);
    return count;
}

std::uint32_t serveWrite(DevIntf* device, std::uint32_t code, const void* request, std::uint32_t requestLength,
                         void* reply, std::uint32_t replyCapacity)
{
    jtrace::JtraceMemRequest r;
    if (requestLength < sizeof r) return driverFailed(EINVAL);
    // Copied because the request is const and its address is rewritten. Any bytes after the
    // request record go to the driver unchanged.
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(request),
                                   static_cast<const std::uint8_t*>(request) + requestLength);
    std::memcpy(&r, copy.data(), sizeof r);
    r.address = checkDravelExtMem(device, &r.space, r.address);
    std::memcpy(copy.data(), &r, sizeof r);
    std::uint32_t count = 0;
    // processWriteMemory leaves the driver's error, or EACCES, in errno for the message below.
    if (processWriteMemory(device, copy.data(), requestLength, reply, replyCapacity, &count)) return count;
    int error = errno;
    const char* form = code == jtrace::IOCTL_JTRACE_WRITE_MEMORY
                           ? "sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_MEMORY,  failed address 0x%I64x \n"
                           : "sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_PHYSICAL IOCTL_JTRACE_WRITE_IO_SPACE,  "
                             "failed address 0x%I64x \n";
    // The address in the message is the mapped one, not the asker's.
    return driverFailed(error, msfmt::formatString(form, r.address));
}

std::uint32_t serveOlderRead(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                             std::uint32_t replyCapacity)
{
    std::uint32_t address = 0;
    // The request is only a 32-bit address, read in the physical space.
    if (requestLength < sizeof address) return driverFailed(EINVAL);
    std::memcpy(&address, request, sizeof address);
    std::uint32_t count = 0;
    if (processReadMemory32(device, address, kSpacePhysical, reply, replyCapacity, &count)) return count;
    int error = errno;
    return driverFailed(error, msfmt::formatString("sendRcvJtraceDevice: IOCTL_JTRACE_READ_PHYSICAL "
                                                   "IOCTL_JTRACE_READ_IO_SPACE,  failed address 0x%x \n",
                                                   address));
}

std::uint32_t serveSymbolType(const void* request, std::uint32_t requestLength, void* reply,
                              std::uint32_t replyCapacity)
{
    startTime();
    std::uint32_t count = 0;
    // Any failure gives 0, whatever count the handler left.
    if (JtGetSymbolType_serve(request, requestLength, reply, replyCapacity, &count) != kJtSuccess) count = 0;
    endTime("Getting Symbol Type");
    return count;
}

std::uint32_t serveTypeSize(const void* request, std::uint32_t requestLength, void* reply,
                            std::uint32_t replyCapacity)
{
    startTime();
    std::uint32_t size = 0;
    std::uint32_t count = 0;
    // The reply is the 4-byte size; a reply buffer under 4 bytes gives 0.
    if (JtGetTypeSize_serve(static_cast<const char*>(request), requestLength, &size) == kJtSuccess &&
        replyCapacity >= sizeof size) {
        std::memcpy(reply, &size, sizeof size);
        count = sizeof size;
    }
    endTime("Getting Type Size");
    return count;
}

std::uint32_t serveSymbolInfo(const void* request, std::uint32_t requestLength, void* reply,
                              std::uint32_t replyCapacity)
{
    startTime();
    JtFieldReply answer{};
    std::uint32_t count = 0;
    // The reply is the 16-byte JtFieldReply.
    if (JtDumpSymbolInfo_serve(request, requestLength, &answer) == kJtSuccess && replyCapacity >= sizeof answer) {
        std::memcpy(reply, &answer, sizeof answer);
        count = sizeof answer;
    }
    endTime("Dumping Symbol Info");
    return count;
}

}  // namespace

bool openJtraceDevice(DevIntf* device)
{
    jtPrintf(kDebugInit, "Opening %s Device...\n", device->name);
    std::string error;
    // With attempts 0 the open is retried for ever. With 3, it fails after the third try, having
    // slept only after the first two.
    for (unsigned attempt = 1;; ++attempt) {
        std::unique_ptr<jtrace::Device> opened = openImage(&error);
        if (opened) {
            // The device owns the image through this raw pointer until closeJtraceDevice deletes
            // it.
            device->traceDevice = opened.release();
            break;
        }
        if (jtraceOpenRetry.attempts != 0 && attempt >= jtraceOpenRetry.attempts) {
            jtPrintf(0, "Trelvo -- could not open the %s device: %s\n", device->name, error.c_str());
            return false;
        }
        // Held output is shown before the pause.
        flushConsole();
        sleepMs(jtraceOpenRetry.waitMs);
    }
    jtPrintf(kDebugInit, "%s Device Open succeeded.\n", device->name);
    return true;
}

bool jtraceWritable(const DevIntf* device, std::string* why)
{
    // why gets the reason of the last open, empty unless it fell back to read-only.
    if (why) *why = readOnlyReason;
    return device && device->traceDevice && device->traceDevice->image().writable();
}

bool closeJtraceDevice(DevIntf* device)
{
    jtPrintf(kDebugInit, "Closing %s...\n", device->name);
    // A second close deletes a null pointer, which does nothing.
    delete device->traceDevice;
    device->traceDevice = nullptr;
    jtPrintf(kDebugInit, "%s Closed...\n", device->name);
    return true;
}

std::uint32_t sendRcvJtraceDevice(DevIntf* device, std::uint32_t code, const void* request,
                                  std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity)
{
    switch (code) {
    case jtrace::IOCTL_JTRACE_GET_EXPRESSION: return serveExpression(request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_READ_MEMORY: return serveRead(device, request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_WRITE_MEMORY:
    case jtrace::IOCTL_JTRACE_WRITE_PHYSICAL:
    case jtrace::IOCTL_JTRACE_WRITE_IO_SPACE:
        return serveWrite(device, code, request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_READ_PHYSICAL:
    case jtrace::IOCTL_JTRACE_READ_IO_SPACE:
        return serveOlderRead(device, request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_GET_SYMBOL_TYPE: return serveSymbolType(request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_GET_TYPE_SIZE: return serveTypeSize(request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_DUMP_SYMBOL_INFO: return serveSymbolInfo(request, requestLength, reply, replyCapacity);
    // Passed to the image device unchanged, without address mapping.
    case jtrace::IOCTL_JTRACE_GET_LOAD_BASE: {
        std::uint32_t count = 0;
        int error = driverRequest(device, code, request, requestLength, reply, replyCapacity, &count);
        return error ? driverFailed(error) : count;
    }
    }
    // Only the defined requests are served.
    return driverFailed(ENOTTY);
}

bool processReadMemory(DevIntf* device, std::uint64_t address, std::uint32_t space, void* reply,
                       std::uint32_t replyCapacity, std::uint32_t* countOut)
{
    // The space is used as given; callers map the address first when needed. errno carries the
    // driver's error, 0 on success.
    jtrace::JtraceMemRequest request{space, 0, address, replyCapacity, 0};
    int error = driverRequest(device, jtrace::IOCTL_JTRACE_READ_MEMORY, &request, sizeof request, reply,
                              replyCapacity, countOut);
    errno = error;
    return error == 0;
}

bool processReadMemory32(DevIntf* device, std::uint32_t address, std::uint32_t space, void* reply,
                         std::uint32_t replyCapacity, std::uint32_t* countOut)
{
    // The 32-bit address is widened unchanged.
    return processReadMemory(device, address, space, reply, replyCapacity, countOut);
}

bool processWriteMemory(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                        std::uint32_t replyCapacity, std::uint32_t* countOut)
{
    *countOut = 0;
    // Writes are refused with EACCES unless invokeType is 'l' or 'L'; the count stays 0.
    if (invokeType != 'l' && invokeType != 'L') {
        errno = EACCES;
        return false;
    }
    // Each write code reaches the driver as IOCTL_JTRACE_WRITE_MEMORY with the request as given.
    int error = driverRequest(device, jtrace::IOCTL_JTRACE_WRITE_MEMORY, request, requestLength, reply,
                              replyCapacity, countOut);
    errno = error;
    return error == 0;
}

std::uint64_t checkDravelExtMem(DevIntf* device, std::uint32_t* space, std::uint64_t address)
{
    // Physical and I/O addresses pass unchanged.
    if (*space & (kSpacePhysical | kSpaceIo)) return address;
    // Only addresses below 0x80000000 ever cause the window to be read. With a window 0x1000 to
    // 0x1FFF and an offset 0x40000, virtual 0x1800 becomes physical 0x41800.
    if (address < 0x80000000ULL && cacheWindowKnown(device) && address >= CacheMemVA && address <= CacheMemVAEnd) {
        *space = (*space & ~(kSpaceVirtual | kSpaceIo)) | kSpacePhysical;
        return address + phyAddrOffset;
    }
    *space = (*space & ~(kSpacePhysical | kSpaceIo)) | kSpaceVirtual;
    return address;
}

// After this the window is read again at the next lookup inside the low range.
void resetCacheWindow()
{
    CacheMemVA = 0;
    CacheMemVAEnd = 0;
    phyAddrOffset = 0;
    checkDravelExtMem_initted = false;
}

// The module counts as loaded when its file is in the symbol-file cache.
bool isDravelLoaded() { return JtGetFileCacheEntry("VERIDADOR", "SYS", nullptr).has_value(); }

bool checkDravelExtMem_init(DevIntf* device)
{
    // Checked again under the lock, for a thread that waited while another finished.
    if (checkDravelExtMem_initted) return true;
    if (!isDravelLoaded()) {
        jtPrintf(kDebugTransfer, "veridador is NOT loaded");
        return false;
    }
    struct WindowWord {
        const char* symbol;
        const char* symbolError;
        const char* readError;
        std::uint32_t* value;
    };
    const WindowWord words[] = {
        {"&veridador!CacheMemVA", "Error getting symbol veridador!CacheMemVA", "Error in reading CacheMemVA(addr=0x%x)",
         &CacheMemVA},
        {"&veridador!CacheMemVAEnd", "Error getting symbol veridador!CacheMemVAEnd Addr",
         "Error in reading CacheMemVAEnd(addr=0x%x)", &CacheMemVAEnd},
        {"&veridador!user_context_memory_offset", "Error getting symbol veridador!user_context_memory_offset addr",
         "Error in reading phyMem offset(addr=0x%x)", &phyAddrOffset},
    };
    std::uint64_t addresses[3] = {};
    bool ok = true;
    // The symbol lookups stop at the first symbol that is missing.
    for (int i = 0; ok && i < 3; ++i)
        if (JtGetSymbolValue(words[i].symbol, &addresses[i]) != kJtSuccess) {
            jtPrintf(kDebugTransfer, "%s", words[i].symbolError);
            ok = false;
        }
    if (ok && hostBuild().narrowWindowAddresses)
        jtPrintf(kDebugAddresses, "Addresses:Va=0x%x,VaEnd=0x%x,offset=0x%x", static_cast<std::uint32_t>(addresses[0]),
                 static_cast<std::uint32_t>(addresses[1]), static_cast<std::uint32_t>(addresses[2]));
    else if (ok)
        jtPrintf(kDebugAddresses, "Addresses:Va=0x%I64X,VaEnd=0x%I64X,offset=0x%I64X", addresses[0], addresses[1],
                 addresses[2]);
    for (int i = 0; ok && i < 3; ++i) {
        std::uint32_t count = 0;
        // Each word is read as 4 bytes from its virtual address. Since this call skips
        // checkDravelExtMem, filling the window never calls itself. A short read counts as a
        // failure.
        if (!processReadMemory(device, addresses[i], kSpaceVirtual, words[i].value, sizeof(std::uint32_t), &count) ||
            count != sizeof(std::uint32_t)) {
            jtPrintf(kDebugTransfer, words[i].readError, static_cast<std::uint32_t>(addresses[i]));
            ok = false;
        }
    }
    // A zero in any word counts as no window. All three are cleared, so no partial values remain.
    if (!ok || CacheMemVA == 0 || CacheMemVAEnd == 0 || phyAddrOffset == 0) {
        resetCacheWindow();
        return false;
    }
    // Published only after all three values are stored.
    checkDravelExtMem_initted.store(true, std::memory_order_release);
    return true;
}

}  // namespace trelvo
