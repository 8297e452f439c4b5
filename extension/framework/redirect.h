// !redirect: the library's output goes to a file instead of the host's screen.
#pragma once

#include <string_view>

namespace brendl {

// The Output routine while a file is open: formats in this table form's dialect, then
// redirectWrite.
void redirectDprintf(const char* format, ...);

// Writes one Output call's text to the file; a final "\n" of a text longer than one character
// goes out as "\r\n". Write errors are not reported.
void redirectWrite(std::string_view text);

}  // namespace brendl
