#pragma once
// Download of one address into a file, used for the usage report and by the updater.
#include <optional>
#include <string>

namespace hessel {

// The address is base, "/" path, "?" query (each part only when given); bytes that
// cannot stand in an address are percent-escaped. `timeout` in seconds bounds the
// connection and a stalled transfer (0: the defaults). `file` null: the answer is dropped.
// None on success, else "Can't download '<file or NUL>': Error 0x<code>", or for an answer
// over the size limit (network.maxsize) a message that names the limit.
std::optional<std::string> get_url(const char* base, const char* path, const char* query, int timeout,
                                   const char* file);

// A query value with "%", "&", "/", ";", "?", double quote and apostrophe escaped.
std::string sanitize_urlparm(const char* text);

}  // namespace hessel
