// The rule of the front end's two debugging switches, shared by every target form: blanks show
// the switch; a first token reading 0 or 1 sets it; anything else is refused with the usage,
// since a BOOL the driver tests against 1 must not be left holding anything else.
#pragma once

#include <cstdint>
#include <string_view>

namespace brendl {

// A switch: its command, the driver's BOOL and the line that shows it.
struct SwitchRow {
    const char* command;
    const char* symbol;
    const char* stateFormat;
};

inline constexpr SwitchRow kCrcCorruptSwitch{"crccorrupt", "VERIDADOR!ntfeLuInvalidateCRCSupported",
                                             "CRC Corruption Support is %s\n"};
inline constexpr SwitchRow kFedTrackingSwitch{"fedtracking", "VERIDADOR!fedTrackingEnabled", "FED Tracking is %s\n"};

// The switch's command on its argument text: blanks show it through show; a first token reading
// 0 or 1 is written to the switch's BOOL through the checked write; any other token prints the
// command's help record and writes nothing. A symbol that does not resolve prints its
// "GetExpression(%s) failed.\n" line and nothing is written.
void runSwitch(const SwitchRow& s, std::string_view args, void (*show)(const SwitchRow& s));

}  // namespace brendl
