// Command output: every text leaves through the Output slot of the library's table copy.
#pragma once

#include "framework/host.h"

#include <type_traits>

namespace brendl {

// The format is always a constant of ours; target and user texts go in as "%s" arguments.
template <class... Args>
void out(const char* format, Args... args) {
    static_assert(((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>) && ...),
                  "only numbers and pointers pass through a variadic call");
    if (auto routine = host::output())
        routine(format, args...);
}

}  // namespace brendl
