#pragma once
// The updater's process-wide values and fixed names.
#include <cstdint>

namespace pavick {

constexpr const char* PROGRAM = "Pavick";
constexpr const char* UPDATER_VERSION = "v3.0.3";
constexpr const char* ENGINE_VERSION = "v2.0";

// flags bits
constexpr uint32_t FLAG_QUIET = 0x02;
constexpr uint32_t FLAG_DOTS = 0x40;    // a progress dot is on the current line
constexpr uint32_t FLAG_DEBUG_DIR = 0x80;

// Exit status of a run that failed before the second stage.
constexpr int UPDATE_FAILED_CAN_CONTINUE = 3;

extern uint32_t flags;
extern int debugf;   // one level per -d
extern int testf;    // while set, no second stage is started

}  // namespace pavick
