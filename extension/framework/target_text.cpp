#include "framework/target_text.h"

#include "framework/abort.h"
#include "framework/host.h"

namespace brendl {

bool readTargetText(std::uint64_t address, const char* name, std::uint32_t room, std::string& text) {
    text.clear();
    for (std::uint32_t i = 0; i < room; ++i) {
        if (abortRequested())
            return false;
        char c = 0;
        std::uint32_t done = 0;
        if (!host::readMemory(address + i, &c, 1, &done)) {
            host::printReadFailed(name, address);
            return false;
        }
        if (c == '\0')
            break;
        text.push_back(c);
    }
    return true;
}

}  // namespace brendl
