// The MESSAGE decoder: header, type name and body of one message; for the two cache CMI types,
// with the cache flag, the cache records the message carries.
#pragma once

#include "framework/record.h"

namespace brendl {

// message: the extension's copy of a MESSAGE. Leaves the abort flag as it finds it, so that a
// break in one message ends the caller's walk too.
void print_msg_record(const View& message, bool cacheMessage);

// The sender, request id and type lines, and "     MsgType: " for the type's name; the type.
std::uint32_t print_msg_header(const View& message);
// The cache decodes of the two CMI types (38 and 39), shared by every flavour's printer; false
// when a read failed (after its message) or a break came. unknownAction formats the line of an
// action code without a text.
bool print_msg_cmi_cmd_status(const View& message, bool cacheMessage);
bool print_msg_cmi_event_msg(const View& message, bool cacheMessage, const char* unknownAction);
// One CA_CACHE_RECORD's line by its action code.
void print_cache_record_line(const View& record, const char* unknownAction);

}  // namespace brendl
