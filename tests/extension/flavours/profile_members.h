// The pointer members of a profile part (Bodies, Target32): both hold pointers only, so each is
// read as a row of pointer-sized words.
#pragma once

#include "framework/profile.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace flavourtest {

template <class Part>
std::vector<std::uintptr_t> pointerMembers(const Part& part) {
    static_assert(std::is_trivially_copyable_v<Part>);
    static_assert(sizeof(Part) % sizeof(void*) == 0, "a profile part holds pointers only");
    std::vector<std::uintptr_t> members(sizeof(Part) / sizeof(void*));
    std::memcpy(members.data(), &part, sizeof part);
    return members;
}

// The indexes of the null members.
template <class Part>
std::vector<std::size_t> nullMembers(const Part& part) {
    std::vector<std::size_t> nulls;
    auto members = pointerMembers(part);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] == 0)
            nulls.push_back(i);
    return nulls;
}

}  // namespace flavourtest
