/*
 * Carries physical-memory and I/O-space transfers to the host as ioctl requests. Each request is
 * packed into the record layout of the extapi header, and the host's answer is unpacked from the
 * same record. Reads and writes of each kind share one helper. That helper turns a refused request
 * into 0 and caps the count it reports at the amount asked.
 */
#include "framework/raw_access.h"

#include "extapi/extapi.h"
#include "framework/host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brendl {
namespace {

// The request record is a whole extapi Physical structure plus count bytes, and the data itself
// lies at kPhysicalHeaderSize within it.
constexpr std::uint32_t kPhysicalRecordExtra = sizeof(extapi::Physical);  // sent with the data

// One physical transfer; data is read back into for a read, sent for a write.
std::uint32_t physical(extapi::IoctlRequest request, std::uint64_t address, void* in, const void* outData,
                       std::uint32_t count) {
    std::vector<unsigned char> record(kPhysicalRecordExtra + count, 0);
    extapi::Physical head{};
    head.Address = address;
    head.BufLen = count;
    // Only the header is copied in; the data part stays zero unless write data follows.
    std::memcpy(record.data(), &head, extapi::kPhysicalHeaderSize);
    if (outData && count)
        std::memcpy(record.data() + extapi::kPhysicalHeaderSize, outData, count);
    std::uint32_t ok = host::ioctl(request, record.data(), static_cast<std::uint32_t>(record.size()));
    // The host's answer rewrites the header, and its BufLen is taken as the bytes moved, capped at
    // count; for example, BufLen 600 against a count of 520 reports 520.
    std::memcpy(&head, record.data(), extapi::kPhysicalHeaderSize);
    std::uint32_t done = ok ? std::min(head.BufLen, count) : 0;
    if (in && done)
        std::memcpy(in, record.data() + extapi::kPhysicalHeaderSize, done);
    return done;
}

std::uint32_t ioSpace(extapi::IoctlRequest request, std::uint32_t port, std::uint32_t size, std::uint32_t* value) {
    // Data carries *value in; for a read, ReadIoSpace has zeroed it first.
    extapi::IoSpace record{port, size, *value};
    std::uint32_t ok = host::ioctl(request, &record, sizeof record);
    if (!ok)
        return 0;
    *value = record.Data;
    // The bytes moved are the least of the host's Length, the size asked and the width of the Data
    // field; for example, a size of 8 against a 4-byte Data field reports at most 4.
    return std::min<std::uint32_t>({record.Length, size, sizeof record.Data});
}

}  // namespace

std::uint32_t ReadPhysical(std::uint64_t address, void* data, std::uint32_t count) {
    return physical(extapi::IG_READ_PHYSICAL, address, data, nullptr, count);
}

std::uint32_t WritePhysical(std::uint64_t address, const void* data, std::uint32_t count) {
    return physical(extapi::IG_WRITE_PHYSICAL, address, nullptr, data, count);
}

std::uint32_t ReadIoSpace(std::uint32_t port, std::uint32_t size, std::uint32_t* value) {
    *value = 0;
    return ioSpace(extapi::IG_READ_IO_SPACE, port, size, value);
}

std::uint32_t WriteIoSpace(std::uint32_t port, std::uint32_t size, std::uint32_t value) {
    return ioSpace(extapi::IG_WRITE_IO_SPACE, port, size, &value);
}

}  // namespace brendl
