// The status view of the second platform's drivers (both source levels): the SPS states of its
// supplies, the processor enclosure's two power supplies and three fan modules, and the slot map
// of four buses of eight enclosures.
#pragma once

#include <cstdint>

namespace brendl::second_platform {

// The SPS text of the local SP's supply (which 0) or the peer's (1) into text, 100 bytes; "--"
// for any other.
void spsText(int which, char (&text)[100]);
// A fan module ('1', '2', '3': "FLT" or "OK"), the multiple fan failure ('m' or 'M': "YES" or
// "NO"), or "--".
const char* fanModuleState(char id);
// What !spstat prints after the SPS lines.
void spstatEnvironment();

}  // namespace brendl::second_platform
