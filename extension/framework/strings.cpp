/*
 * Byte-level text helpers for command arguments and display. Blank skipping and trimming treat
 * only space and tab as blanks, and the copies work on raw char buffers without allocating.
 */
#include "framework/strings.h"

#include <cctype>
#include <cstring>

namespace brendl {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void printableCopy(char* destination, const char* source, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(source[i]);
        // Masks C0 controls and DEL through the C1 range: 0x41 stays 'A', while 0x85 becomes '.'.
        bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        destination[i] = control ? '.' : source[i];
    }
}

void upperCopy(char* destination, std::size_t size, const char* source) {
    if (size == 0)
        return;
    std::size_t i = 0;
    // Stops at the end of source or after size-1 chars, leaving room for the NUL; a null source
    // yields an empty text.
    for (; source && source[i] && i < size - 1; ++i)
        destination[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(source[i])));
    destination[i] = '\0';
}

int parseOnOff(const char* text) {
    if (!text)
        return -1;
    // Only prefixes are compared, so "offline" gives 0 and "onward" gives 1.
    if (std::strncmp(text, "off", 3) == 0)
        return 0;
    if (std::strncmp(text, "on", 2) == 0)
        return 1;
    return -1;
}

const char* skipBlanks(const char* text) {
    while (isBlank(*text))
        ++text;
    return text;
}

// The non-const overload reuses the const scan and casts back, which holds because the pointer
// came from a mutable text.
char* skipBlanks(char* text) { return const_cast<char*>(skipBlanks(static_cast<const char*>(text))); }

const char* skipToBlank(const char* text) {
    while (*text && !isBlank(*text))
        ++text;
    return text;
}

char* skipToBlank(char* text) { return const_cast<char*>(skipToBlank(static_cast<const char*>(text))); }

void trimTrailingBlanks(char* text) {
    std::size_t n = std::strlen(text);
    // Removes blanks from the end while any remain; an all-blank text becomes empty.
    while (n > 0 && isBlank(text[n - 1]))
        text[--n] = '\0';
}

}  // namespace brendl
