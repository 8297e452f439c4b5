// The host-interface queue element printer that the HIQE, SFE queue and IRP search views share.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// A host copy of one HI_QUEUE_ELEMENT.
Record hiqeBuffer();
// Prints a HIQE already read into hiqe.
void print_hiqe(std::uint32_t address, const Record& hiqe);

}  // namespace brendl
