// The line !cmdeadscnt assembles in every flavour: "number--count, " items after an optional
// "group:::" prefix, printed once it reaches its flush length.
#pragma once

#include "framework/output.h"
#include "msfmt/msfmt.h"

#include <cstdint>
#include <cstring>

namespace brendl {

// A line is flushed once it reaches this many characters.
constexpr std::size_t kBusLineFlush = 65;
constexpr std::size_t kGroupLineFlush = 60;

// The output line being assembled, 128 characters.
class DeadsLine {
public:
    void append(std::uint32_t number, std::uint32_t count) {
        std::size_t used = std::strlen(text_);
        msfmt::format(text_ + used, sizeof text_ - used, "%d--%d, ", number, count);
    }
    void start(std::uint32_t group) { msfmt::format(text_, sizeof text_, "%d:::", group); }
    std::size_t length() const { return std::strlen(text_); }
    bool empty() const { return text_[0] == '\0'; }
    void flush() {
        out("%s\n", text_);
        text_[0] = '\0';
    }

private:
    char text_[128] = {};
};

}  // namespace brendl
