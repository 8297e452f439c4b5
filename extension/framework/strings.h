// Small text helpers shared by the command families.
#pragma once

#include <cstddef>

namespace brendl {

// Copies exactly n bytes; control bytes (0x00-0x1F, 0x7F-0x9F) become "."; writes no terminator.
void printableCopy(char* destination, const char* source, std::size_t n);

// Copies a text in upper case into a buffer of size bytes (cut to fit, always terminated).
void upperCopy(char* destination, std::size_t size, const char* source);

// 0 for a text beginning "off", 1 for one beginning "on", -1 for anything else or no text.
int parseOnOff(const char* text);

// The first character that is not a blank or tab / that is a blank, a tab or the terminator.
const char* skipBlanks(const char* text);
char* skipBlanks(char* text);
const char* skipToBlank(const char* text);
char* skipToBlank(char* text);

// Cuts trailing blanks and tabs off in place.
void trimTrailingBlanks(char* text);

}  // namespace brendl
