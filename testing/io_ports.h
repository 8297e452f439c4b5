// The I/O space of the fake host: port values, an optional read answer, and a log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace testkit {

struct IoAccess {
    bool write;
    std::uint32_t port;
    std::uint32_t size;   // asked
    std::uint32_t value;  // written, or answered
    std::uint32_t done;   // bytes the host reported moved
};

struct IoPorts {
    std::map<std::uint32_t, std::uint32_t> values;  // what a read answers unless onRead does
    std::function<std::uint32_t(std::uint32_t port)> onRead;
    // Most bytes one read / one write moves; 0: nothing ever moves.
    std::uint32_t readLimit = 4;
    std::uint32_t writeLimit = 4;
    std::vector<IoAccess> log;

    // The last value written to port, if any.
    bool lastWrite(std::uint32_t port, std::uint32_t* value) const;
};

}  // namespace testkit
