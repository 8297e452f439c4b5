// How the per-enclosure views find their enclosure: the number checked, its bus's local
// environment read, the descriptor taken.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// False after the enclosure prompt, a read failure or a break; otherwise the enclosure's
// descriptor lies in env.
bool readEnclosure(std::uint32_t enclosure, Record& env, View& desc);

// Clears the abort flag, reads the enclosure and shows it when present; an absent enclosure
// (state 0) gets "Enclosure %d is not present\n". oneBusView: the read of !cmenclflt.
void showPresentEnclosure(std::uint32_t enclosure, void (*show)(std::uint32_t enclosure, const View& desc),
                          bool oneBusView = false);

}  // namespace brendl
