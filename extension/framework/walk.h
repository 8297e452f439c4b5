// The guard of every list walk of these views: a break test before each element, and a bound on
// the number of elements, since a list in target memory may loop back on itself.
#pragma once

#include <cstdint>

namespace brendl {

// Most elements one walk visits; tests lower it.
extern std::uint32_t walkStepLimit;

class WalkGuard {
public:
    // True when the walk may take its next element. False after a break (sticky abort set,
    // nothing printed) or once the bound is passed ("List walk stopped after %u elements.\n").
    bool next();

private:
    std::uint32_t steps_ = 0;
};

}  // namespace brendl
