// The IRP decoder: one I/O request packet with its current stack location.
#pragma once

#include <cstdint>

namespace brendl {

// Reads and prints the IRP at address; a failed IRP or stack read ends its block after the message.
void print_irp(std::uint32_t address);

}  // namespace brendl
