// The 64-bit-target flavour's bodies of the profile's Bodies slots (framework/profile.h).
#pragma once

#include "framework/command.h"

namespace brendl::t64 {

// The tick values, then the ADM_DATA table fields (target64/load_caches.h).
void loadInit();
void what(const Call& call);
// Rewrites "%p" for 64-bit targets, formats, then redirectWrite. The pointer width is asked on the
// first call after a load only, whatever the answer.
void redirectDprintf(const char* format, ...);
// A load starts afresh: the next redirectDprintf asks the pointer width again.
void markRedirectLoad();
// 1 when CM_LOCAL's peer_state says the peer SP is alive (target64/lu_raid/spstat_readers64.cpp).
int cm_peer_alive();

}  // namespace brendl::t64
