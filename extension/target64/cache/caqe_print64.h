// The printers of one cache queue element of the 64-bit-target flavour: the one-line table row and
// the chain walk that prints a queue of rows, and the full printer in its terse and verbose forms.
// They add to the CAQE tallies (caqe64.h) as they print.
#pragma once

#include "target64/cache/caqe64.h"

#include <cstdint>

namespace brendl::t64 {

// The abbreviations of the set bit fields of the CA_CAQE_FLAGS record at address into text
// (kCaqeFlagsAbbrevRoom bytes); empty after "Error in Reading CA_CAQE_FLAGS at %16I64X\n".
const char* caqe_flag_abbrevs(std::uint64_t flagsRecord, char* text);
// The element's state routine without its module part into text (kCaqeStateTextRoom bytes); false
// after the element's read-failure text.
constexpr std::uint32_t kCaqeStateTextRoom = 100;
bool caqe_state_text(std::uint64_t element, char* text);

void ca_print_caqe_table_header();
void ca_print_caqe_line(std::uint64_t element);
// The table of the chain from start along the link of that index. It clears the abort flag at its
// start, so a break ends only this chain and the command goes on with its next one.
void ca_walk_caqe_chain(std::uint64_t start, int linkIndex);
// "Evaluating %16I64X %s Queue \n", then the chain along the named link.
void ca_walk_caqe_queue_at(std::uint64_t address, const char* linkName);

// One element in full (terse or verbose by caqe_terse), optionally with its SG lists.
void DeconstructCaqe(std::uint64_t element, bool showSgLists);

// The one-line table of every in-use element not on the freeze queue, with its totals line.
void ca_print_all_caqes();
// The queue walks of ca_caqe -l: a queue's name, or else an address (word 2) and a link name
// (word 3, read into name, which holds kCaqeNameRoom bytes).
void ca_walk_named_caqe_queue(char* name, const char* args);

}  // namespace brendl::t64
