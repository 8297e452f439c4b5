// The console host's small routines on NUL-terminated byte strings, and its two message
// printers. Nothing here allocates memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelvo {

// A pattern is a keyword with one "|" marking how much of it must be typed ("com|mandrepeat"):
// 1 when the word is at least that much of the keyword and no more than all of it; letter case
// counts. A pattern without "|" matches nothing.
int cmpStr2abbrev(const char* word, const char* pattern);

// 0 when the text begins with "off", 1 when it begins with "on", else (or no text) -1.
int matchOnOff(const char* text);

// The first character that is neither blank nor tab.
const char* skipWSP(const char* text);
inline char* skipWSP(char* text) { return const_cast<char*>(skipWSP(static_cast<const char*>(text))); }
// The first blank, tab or the end of the text.
const char* skipToWSP(const char* text);
inline char* skipToWSP(char* text) { return const_cast<char*>(skipToWSP(static_cast<const char*>(text))); }
// Cuts trailing blanks and tabs in place; the new length.
std::size_t trimWSP(char* text);

// POSIX strtok_r; an empty delimiter set gives the whole remainder as one token.
char* strtok_r(char* text, const char* delimiters, char** save);

// Copies with ASCII letters upper- or lower-cased, NUL included; the two may be the same string.
void upperStr(char* destination, const char* source);
void lowerStr(char* destination, const char* source);

// Copies exactly length bytes, bytes 0x00-0x1F and 0x7F-0x9F turned into "."; no NUL added.
void dotCtrl(char* destination, const char* source, std::size_t length);
// Target bytes shown as characters: printable ASCII (0x20-0x7E) stays, every other byte is
// "." so that target memory never reaches the terminal as a control sequence. The copy takes
// exactly length bytes and adds no NUL; destination and source may be the same.
char printableAscii(std::uint32_t byte);
void dotNonAscii(char* destination, const char* source, std::size_t length);

// Cuts the line at its first LF, then at its first CR; text behind either is warned about.
void zapEOL(char* line);

// LF to CR LF in place within a buffer of size bytes: the new length with its NUL, or -1
// (text unchanged) when it would not fit.
int unix2dos_1(char* text, std::size_t size);
// The same for the first length bytes of a buffer, which may hold NUL bytes: the new length, or
// -1 (text unchanged) when it and a terminating NUL would not fit in size bytes.
long unix2dos_n(char* text, std::size_t length, std::size_t size);

// Hexadecimal or octal digits at the cursor, in 32 bits; the cursor ends on the first other
// character. No digit: 0.
std::uint32_t hex2i(const char** cursor);
std::uint32_t oct2i(const char** cursor);
inline std::uint32_t hex2i(char** cursor) { return hex2i(const_cast<const char**>(cursor)); }
inline std::uint32_t oct2i(char** cursor) { return oct2i(const_cast<const char**>(cursor)); }

// Prints the text (when given, as it stands) and then the system's text for the error that
// errno held on entry, to standard output.
void ntErrorMsg(const char* text);

// "?*unk*-W-" and the formatted message, to standard output.
void warnMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trelvo
