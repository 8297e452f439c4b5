// Small text routines shared by the reader, the tokenizer, the passes and the reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kablo {

// White space runs become one blank, ends are trimmed, bytes outside '!'..'~' are dropped.
void clean(std::string& text);
// Printable name of a byte for messages ("^A", "M-a", "DEL"); static buffer.
const char* cmap(unsigned char c);
int count(std::string_view text, char c);
// "&c" ':', "&s" ' ', "&a" '&', any other "&x" '?'.
void unescape(std::string& text);
// n fields at sep; the last field keeps the rest, missing fields are empty.
std::vector<std::string> split(std::string_view text, char sep, int n);
// Whole number in base (or 16 after "0x"), optional '-', stops at the first non-digit; wraps at 32 bits.
int32_t atox(const char* text, int base);
// a followed by b, cut to 511 characters; static buffer.
const char* scat(const char* a, const char* b);

using StringList = std::vector<std::string>;
void q_push(StringList* list, const char* text);
void q_delete(StringList* list);

// The next line of f with its newline, at most max characters (a longer line comes in pieces),
// read by its byte count so that a zero byte does not end it; false at the end of f.
bool read_piece(FILE* f, std::string& line, size_t max);

// fopen(path, "rb"), refusing a directory (EISDIR) instead of reading it as an empty file.
FILE* open_input(const char* path);
// A file by name, or "@<digits>" for an open descriptor.
FILE* my_fopen(const char* path, const char* mode);

// Own SP id "A"/"B" or null, and the peer's.
const char* my_spid();
const char* peer_of_spid(const char* id);
const char* peer_spid();

// printf's rendering of a text that may be missing.
inline const char* txt(const char* s) { return s ? s : "(null)"; }

}  // namespace kablo
