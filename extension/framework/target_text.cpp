#include "framework/target_text.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"

#include <algorithm>

namespace brendl {
namespace {

// A request never crosses a page: the bytes past a text's NUL may lie in an unmapped page that
// the text itself never reaches.
constexpr std::uint32_t kPage = 4096;

// The text in one request per page of its room; only where a request fails, byte by byte, so
// that the text fails exactly where a byte up to its NUL (or its room) cannot be read. The break
// test still comes before each byte, as many times as bytes are taken. False after a break or a
// failed byte read, which failed reports.
template <class Failed>
bool readText(std::uint64_t address, std::uint32_t room, std::string& text, Failed failed) {
    text.clear();
    char bytes[kPage];
    std::uint32_t i = 0;
    while (i < room) {
        const std::uint64_t at = address + i;
        const std::uint32_t length = std::min(room - i, kPage - static_cast<std::uint32_t>(at % kPage));
        std::uint32_t done = 0;
        // The byte reads below report a failure where the text stops; this one must not add its own.
        const bool whole = host::readMemoryUnreported(at, bytes, length, &done);
        for (std::uint32_t k = 0; k < length; ++k, ++i) {
            if (abortRequested())
                return false;
            char c = bytes[k];
            if (!whole && !host::readMemory(at + k, &c, 1, &done)) {
                failed();
                return false;
            }
            if (c == '\0')
                return true;
            text.push_back(c);
        }
    }
    return true;
}

}  // namespace

bool readTargetText(std::uint64_t address, const char* name, std::uint32_t room, std::string& text) {
    return readText(address, room, text, [&] { host::printReadFailed(name, address); });
}

bool readTargetText32(std::uint64_t address, const char* name, std::uint32_t room, std::string& text) {
    return readText(address, room, text,
                    [&] { out("Read %s @ 0x%08x failed.\n", name, static_cast<std::uint32_t>(address)); });
}

}  // namespace brendl
