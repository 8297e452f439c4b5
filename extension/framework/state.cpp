/*
 * Keeps a list of reset callbacks that each ResetHook appends when constructed;
 * resetExtensionState runs them in registration order.
 */
#include "framework/state.h"

#include <vector>

namespace brendl {
namespace {

std::vector<void (*)()>& hooks() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

ResetHook::ResetHook(void (*reset)()) { hooks().push_back(reset); }

void resetExtensionState() {
    for (auto reset : hooks())
        reset();
}

}  // namespace brendl
