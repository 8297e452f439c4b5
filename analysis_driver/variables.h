#pragma once
// Driver variables, $(NAME) expansion and the ampersand escape of path-like values.
#include "analysis_driver/string_list.h"

#include <optional>
#include <string>
#include <vector>

namespace hessel {

void var_init();   // ends the program with status 1 when the reference pattern does not compile
void var_free();
void var_set(const char* name, const char* value);
std::string var_get(const char* name);

// Every $(NAME) replaced by the variable's value, itself expanded; the text a
// substitution brings in is never scanned again, and a variable that refers to
// itself expands to nothing.
std::string var_expand(const char* text);
std::string expand_value(const char* text);   // var_expand, then unescape

// "&" -> "&a", blank -> "&s", ":" -> "&c"; characters that would split a word, start a
// reference or act as a wildcard (tab, CR, LF, "$", "*", "?", "[") -> "&x" and two hex digits.
std::string escape(const char* text);
std::string& unescape(std::string& text);

// One word of a command after expansion. `literal` marks the characters that came out of
// an escape: they are never wildcards when the word is used as a pattern.
struct command_word {
    std::string text;
    std::vector<bool> literal;
};

std::vector<command_word> expand_command_words(const char* text);
command_word expand_marked(const char* text);   // expand_value of one word, with its marks
arg_array expand_words(const char* text);

std::string& fix_slashes(std::string& path);   // "\" -> "/"

// The program's path: an absolute name as written, any other name under the tools
// directory; each tried plain and with ".pl", ".exe" and ".jar".
std::optional<std::string> find_program(const char* name);

}  // namespace hessel
