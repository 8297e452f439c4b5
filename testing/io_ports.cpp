/*
 * Scans the log newest first, so the latest write to port wins; on no match value is left
 * untouched.
 */
#include "io_ports.h"

namespace testkit {

bool IoPorts::lastWrite(std::uint32_t port, std::uint32_t* value) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->write && it->port == port) {
            *value = it->value;
            return true;
        }
    }
    return false;
}

}  // namespace testkit
