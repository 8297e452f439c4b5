// What the 64-bit-target pool, message-pipe, event-queue and named-pipe views share: the field
// read by name at the width the view gives, and the names of the event queue's message types.
#pragma once

#include "target64/typed_read.h"

#include <cstdint>

namespace brendl::t64 {

// The field of the record of type at record, read by name into size bytes (1 to 8) and
// zero-extended into value. False, with value 0, after "Err reading %s field:%s at %p\n"; a record
// at address 0 is refused the same way without asking the host, which would answer from the type
// alone.
bool readFieldBytes(std::uint64_t record, const char* type, const char* field, std::uint32_t size,
                    std::uint64_t& value);
// The same from a record read whole (see readRecord).
bool readFieldBytes(const RecordCopy& record, const char* field, std::uint32_t size, std::uint64_t& value);

// The event queue's name of a message type; null for a type it has no name for.
const char* ed_msg_type_name(std::uint32_t type);

}  // namespace brendl::t64
