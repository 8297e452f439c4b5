// The load benchmark's extension: reads a target range through the host's read callback in
// requests of a given size and reports how long that took and a sum of the bytes.
#include "extapi/extapi.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

extapi::Apis64 table = {};
extapi::ExtApiVersion version = {3, 5, 6, 0};

}  // namespace

EXPORT void WinDbgExtensionDllInit(extapi::Apis64* apis, std::uint16_t, std::uint16_t) { table = *apis; }

EXPORT void CheckVersion() {}

EXPORT extapi::ExtApiVersion* ExtensionApiVersion() { return &version; }

// readsum <hex address> <decimal length> [<decimal request size>, 4096 when absent]
// The sum adds the bytes as little-endian 64-bit words (a last partial word zero-filled): cheap
// enough that the reads, not the check, take the time.
EXPORT void readsum(void*, void*, std::uint64_t, std::uint32_t, const char* args)
{
    char* end = nullptr;
    std::uint64_t address = std::strtoull(args, &end, 16);
    std::uint64_t length = std::strtoull(end, &end, 10);
    std::uint64_t request = std::strtoull(end, nullptr, 10);
    if (request == 0 || request > (1u << 24)) request = 4096;
    std::vector<std::uint8_t> buffer(request + 8);
    std::uint64_t sum = 0;
    std::uint64_t done = 0;
    auto start = std::chrono::steady_clock::now();
    while (done < length) {
        auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(request, length - done));
        std::uint32_t got = 0;
        if (!table.ReadProcessMemory(address + done, buffer.data(), piece, &got) || got != piece) break;
        std::memset(buffer.data() + piece, 0, 8);
        for (std::uint32_t i = 0; i < piece; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, buffer.data() + i, sizeof word);
            sum += word;
        }
        done += piece;
    }
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    table.Output("readsum bytes=%I64u us=%I64u sum=%I64x\n", done, static_cast<std::uint64_t>(us), sum);
}
