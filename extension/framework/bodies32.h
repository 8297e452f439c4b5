// The 32-bit-target flavours' bodies of the profile's Bodies slots (framework/profile.h).
#pragma once

#include "framework/command.h"

namespace brendl {

// Both load-time caches, in this order; failures are reported and the load goes on.
void loadInit32();
void what32(const Call& call);
// Formats in the 32-bit table form's dialect, then redirectWrite.
void redirectDprintf(const char* format, ...);
// 1 when the copied CM_LOCAL says the peer SP is alive (lu_raid/adm_snapshot.cpp).
int cm_peer_alive();

}  // namespace brendl
