#pragma once
// Small text helpers: field splitting, number parsing, flag words, line cleaning, columns.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hessel {

// printf into a new text.
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_text(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));

// Exactly n fields: each ends at the next separator; missing fields are empty, and text
// after the n-th separator is dropped.
std::vector<std::string> split(std::string_view text, char separator, int n);

// The words of a text, separated by runs of blank, tab, CR and LF.
std::vector<std::string> split_words(const char* text);

// The integer the text begins with; "0x" switches to base 16; 32-bit, wrapping.
int32_t atox(const char* text, int base);

void setflag(uint32_t* word, int on, uint32_t bits);
std::string& strip_eol(std::string& text);      // cut at the first CR or LF
std::string& clean_line(std::string& text);     // tab to blank, other control and high bytes dropped
std::string& str_lower(std::string& text);
const char* str_or_empty(const char* text);
std::string copy_prefix(const char* text, size_t n);
std::string make_rule(char c, int n);
std::string format_columns(const char* left, const char* centre, const char* right, int width);
std::string get_username();
std::string cmap(int c);                        // printable name of a character: ^A, M-x, DEL

}  // namespace hessel
