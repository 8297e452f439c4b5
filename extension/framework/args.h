// The readers of a command's argument text: numbers (ArgToken syntax), switches, keywords.
#pragma once

#include <cstdint>

namespace brendl {

// The n-th blank- or tab-separated token (n of 0 or 1: the first) read as a 32-bit ArgToken
// number; a missing or malformed token gives 0. Works on a copy of at most 1023 characters.
std::uint32_t getArgN(const char* text, int n);

// The n-th token read as a 64-bit ArgToken number (64-bit arithmetic throughout); skipBackquote
// passes over a "`" inside a hexadecimal reading. The same token rules and copy limit as getArgN.
std::uint64_t getArgToken64(const char* text, unsigned n, bool skipBackquote);

// One whole token read as a 64-bit ArgToken number.
std::uint64_t parseValue64(const char* token);

// The getopt-like switch parser. Call it until it returns -1, then take the rest of the text from
// optValue. Returns the option letter, '?' (unknown letter, or a bare "-"), ':' (missing value)
// or -1. The letters of optionString take a value when followed by ":", an optional one by "::".
int strOpt(const char* text, const char* optionString);
extern const char* optPosition;  // where the next call goes on; null: at the text passed in
extern char optLetter;           // letter of the last call; 0 after the end and after a bare "-"
extern const char* optValue;     // value, null, or the rest of the text (see strOpt)
extern char optValueBuffer[80];  // the last value, at most 79 characters

// Every command starts with a fresh parser, so that no position into the previous command's
// text (which the host may have freed) survives.
void resetOptionParser();

// 1 when word is an accepted abbreviation of pattern: a keyword with one "|" after its shortest
// accepted abbreviation ("c|lear" takes c, cl, ..., clear).
int matchAbbrev(const char* word, const char* pattern);

}  // namespace brendl
