// The load benchmark's extension: reads a target range through the host's read callback and
// reports how long that took and a checksum of the bytes.
#include "extapi/extapi.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

extapi::Apis64 table = {};
extapi::ExtApiVersion version = {3, 5, 6, 0};

}  // namespace

EXPORT void WinDbgExtensionDllInit(extapi::Apis64* apis, std::uint16_t, std::uint16_t) { table = *apis; }

EXPORT void CheckVersion() {}

EXPORT extapi::ExtApiVersion* ExtensionApiVersion() { return &version; }

// readsum <hex address> <decimal length>
EXPORT void readsum(void*, void*, std::uint64_t, std::uint32_t, const char* args)
{
    char* end = nullptr;
    std::uint64_t address = std::strtoull(args, &end, 16);
    std::uint64_t length = std::strtoull(end, nullptr, 10);
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t sum = 1469598103934665603ULL;
    std::uint64_t done = 0;
    auto start = std::chrono::steady_clock::now();
    while (done < length) {
        std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), length - done));
        std::uint32_t got = 0;
        if (!table.ReadProcessMemory(address + done, buffer.data(), piece, &got) || got != piece) break;
        for (std::uint32_t i = 0; i < piece; ++i) sum = (sum ^ buffer[i]) * 1099511628211ULL;
        done += piece;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    table.Output("readsum bytes=%I64u ms=%I64u sum=%I64x\n", done, static_cast<std::uint64_t>(ms), sum);
}
