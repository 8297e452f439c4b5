// The names of a host queue element's opcode and SFE flag bits, shared by the !hostcmds views of
// both target widths. Record-free.
#pragma once

#include <cstdint>

namespace brendl {

// Prints the opcode's class names, in the driver's order, then its operation's name; each text
// ends in a blank.
void hiqe_print_opcode(std::uint32_t opcode);

// The text of one SFE flag bit (0-31), the driver's own spelling without a blank; "" past bit 31.
const char* hiqe_flag_text(std::uint32_t bit);

}  // namespace brendl
