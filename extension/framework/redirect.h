// !redirect: the library's output goes to a file instead of the host's screen.
#pragma once

#include <string_view>

namespace brendl {

// While a file is open the Output slot holds the profile's redirectOutput body, which formats one
// Output call and hands the text here.
// Writes one Output call's text to the file; a final "\n" of a text longer than one character
// goes out as "\r\n". Write errors are not reported.
void redirectWrite(std::string_view text);

}  // namespace brendl
