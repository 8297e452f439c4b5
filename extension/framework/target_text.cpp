#include "framework/target_text.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"

namespace brendl {
namespace {

// False after a break or a failed byte read, which failed reports.
template <class Failed>
bool readText(std::uint64_t address, std::uint32_t room, std::string& text, Failed failed) {
    text.clear();
    for (std::uint32_t i = 0; i < room; ++i) {
        if (abortRequested())
            return false;
        char c = 0;
        std::uint32_t done = 0;
        if (!host::readMemory(address + i, &c, 1, &done)) {
            failed();
            return false;
        }
        if (c == '\0')
            break;
        text.push_back(c);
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
