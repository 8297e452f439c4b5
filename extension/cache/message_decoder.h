// The MESSAGE decoder: header, type name and body of one message; for the two cache CMI types,
// with the cache flag, the cache records the message carries.
#pragma once

#include "framework/record.h"

namespace brendl {

// message: the extension's copy of a MESSAGE. Leaves the abort flag as it finds it, so that a
// break in one message ends the caller's walk too.
void print_msg_record(const View& message, bool cacheMessage);

}  // namespace brendl
