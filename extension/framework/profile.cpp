/*
 * Chooses the profile in force: a test's choice when one is set, otherwise the library's own; a
 * reset hook clears that choice.
 */
#include "framework/profile.h"

#include "framework/state.h"

namespace brendl {
namespace {

const Profile* chosen = nullptr;
const ResetHook resetChosen([] { chosen = nullptr; });

}  // namespace

const Profile& profile() { return chosen ? *chosen : libraryProfile(); }

bool inFlavours(FlavourSet set) { return (set & flavourBit(profile().flavour)) != 0; }

void useProfile(const Profile* other) { chosen = other; }

}  // namespace brendl
