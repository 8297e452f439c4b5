// The target side of the older build: the requests a local console or the server's observer
// sends, in this build's forms (16-byte memory requests, a 4-byte symbol value), answered from
// the trace device. Only this build's request codes are served, each checked for its size.
#include "older/older_build.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "trace_device.h"
#include "target/symbol_eval.h"
#include "util/strings.h"

#include "jtrace/device.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace trelvo::older {
namespace {

constexpr std::uint32_t kMaxExpressionRequest = 256;

std::uint32_t failed(int error)
{
    errno = error;
    ntErrorMsg("Trelvo -- error from request to jtrace.sys\n");
    return 0;
}

std::uint32_t serveExpression(const void* request, std::uint32_t requestLength, void* reply,
                              std::uint32_t replyCapacity)
{
    const char* text = static_cast<const char*>(request);
    if (requestLength > kMaxExpressionRequest || strnlen(text, requestLength) == requestLength) return failed(EINVAL);
    startTime();
    std::uint64_t value = 0;
    std::uint32_t count = 0;
    if (JtGetSymbolValue(text, &value) == kJtSuccess && replyCapacity >= kSymbolReplySize) {
        std::uint32_t low = static_cast<std::uint32_t>(value);
        std::memcpy(reply, &low, sizeof low);
        count = kSymbolReplySize;
    }
    endTime("Getting Symbol");
    return count;
}

// The reply's capacity decides how much is read; the request's own length is not used.
std::uint32_t serveRead(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                        std::uint32_t replyCapacity)
{
    if (requestLength < kMemRequestSize) return failed(EINVAL);
    MemRequest r = decodeMemRequest(request);
    const bool unreported = (r.space & kSpaceUnreported) != 0;
    r.space &= ~kSpaceUnreported;
    std::uint64_t address = checkDravelExtMem(device, &r.space, r.address);
    std::uint32_t count = 0;
    if (!processReadMemory(device, address, r.space, reply, replyCapacity, &count)) return unreported ? 0 : failed(errno);
    return count;
}

// The driver's answer (4 bytes) goes into the reply. Only a console on the storage processor
// writes: the server refuses its observers' writes.
std::uint32_t serveWrite(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                         std::uint32_t replyCapacity)
{
    if (requestLength < kMemRequestSize) return failed(EINVAL);
    MemRequest r = decodeMemRequest(request);
    if (r.length > requestLength - kMemRequestSize) return failed(EINVAL);
    std::uint64_t address = checkDravelExtMem(device, &r.space, r.address);
    jtrace::JtraceMemRequest driverForm{r.space, 0, address, r.length, 0};
    std::vector<std::uint8_t> data(sizeof driverForm + r.length);
    std::memcpy(data.data(), &driverForm, sizeof driverForm);
    const auto* payload = static_cast<const std::uint8_t*>(request) + kMemRequestSize;
    if (r.length) std::memcpy(data.data() + sizeof driverForm, payload, r.length);
    std::uint32_t count = 0;
    auto size = static_cast<std::uint32_t>(data.size());
    if (!processWriteMemory(device, data.data(), size, reply, replyCapacity, &count)) return failed(errno);
    return count;
}

// Physical memory at the u32 address of the request's first word, without translation.
std::uint32_t serveOlderRead(DevIntf* device, const void* request, std::uint32_t requestLength, void* reply,
                             std::uint32_t replyCapacity)
{
    std::uint32_t address = 0;
    if (requestLength < sizeof address) return failed(EINVAL);
    std::memcpy(&address, request, sizeof address);
    std::uint32_t count = 0;
    if (!processReadMemory32(device, address, kSpacePhysical, reply, replyCapacity, &count)) return failed(errno);
    return count;
}

}  // namespace

std::uint32_t sendRcvJtraceDevice(DevIntf* device, std::uint32_t code, const void* request,
                                  std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity)
{
    switch (code) {
    case jtrace::IOCTL_JTRACE_GET_EXPRESSION: return serveExpression(request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_READ_MEMORY: return serveRead(device, request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_WRITE_MEMORY:
    case jtrace::IOCTL_JTRACE_WRITE_PHYSICAL:
    case jtrace::IOCTL_JTRACE_WRITE_IO_SPACE:
        return serveWrite(device, request, requestLength, reply, replyCapacity);
    case jtrace::IOCTL_JTRACE_READ_PHYSICAL:
    case jtrace::IOCTL_JTRACE_READ_IO_SPACE:
        return serveOlderRead(device, request, requestLength, reply, replyCapacity);
    }
    // The type requests of the newer build and every other code are not this build's.
    return failed(ENOTTY);
}

}  // namespace trelvo::older
