// The LCC microcode update and download state machines as both target widths print them, from a
// block already read and the caller's layout of it.
#pragma once

#include "enclosure/lcc_layouts.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

const char* lcc_mc_status_name(std::uint32_t code);

// The upgrading enclosure's type is entry enclosure / 8 and its download status entry enclosure;
// an enclosure number beyond either table is said so instead of read.
void lcc_print_mc_update_fsm(const View& fsm, const LccLayouts& layouts);
void lcc_print_mc_download_fsm(const View& fsm, const LccLayouts& layouts);

}  // namespace brendl
