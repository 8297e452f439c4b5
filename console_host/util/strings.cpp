/*
 * Small routines on NUL-terminated byte strings: keyword abbreviation matching, blank skipping and
 * trimming, a reentrant tokenizer, case and control-character filtering, line-end cutting, LF to
 * CR LF expansion and hex or octal digit scanning. They share no state, and warnMsg is reached
 * only when zapEOL finds text behind a line end.
 */
#include "util/strings.h"

#include <cstring>

namespace trelvo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A hex letter or digit at or above the radix ends the scan, so in octal an '8' stops it, and the
// value wraps modulo 2^32. Example, radix 16 over "1Fz": 1, then 1*16+15 = 31, with the cursor
// left on 'z'.
std::uint32_t digitsValue(const char** cursor, std::uint32_t radix)
{
    std::uint32_t value = 0;
    const char* p = *cursor;
    for (;; ++p) {
        std::uint32_t digit;
        if (*p >= '0' && *p <= '9') digit = static_cast<std::uint32_t>(*p - '0');
        else if (*p >= 'a' && *p <= 'f') digit = static_cast<std::uint32_t>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F') digit = static_cast<std::uint32_t>(*p - 'A' + 10);
        else break;
        if (digit >= radix) break;
        value = value * radix + digit;
    }
    *cursor = p;
    return value;
}

}  // namespace

// Each '|' is stepped over and remembered, and the word must match the pattern letter by letter.
// With "com|mand", "com" ends with the pattern on '|' and gives 1. "co" ends on 'm' before any bar
// and gives 0. "commandx" meets the pattern's end and gives 0.
int cmpStr2abbrev(const char* word, const char* pattern)
{
    bool passedBar = false;
    while (*word) {
        if (*pattern == '|') {
            passedBar = true;
            ++pattern;
            continue;
        }
        if (*pattern == '\0' || *pattern != *word) return 0;
        ++pattern;
        ++word;
    }
    return *pattern == '|' || passedBar ? 1 : 0;
}

// Only the prefix is compared, so "offset" gives 0 and "only" gives 1.
int matchOnOff(const char* text)
{
    if (!text) return -1;
    if (std::strncmp(text, "off", 3) == 0) return 0;
    if (std::strncmp(text, "on", 2) == 0) return 1;
    return -1;
}

const char* skipWSP(const char* text)
{
    while (isBlank(*text)) ++text;
    return text;
}

const char* skipToWSP(const char* text)
{
    while (*text && !isBlank(*text)) ++text;
    return text;
}

std::size_t trimWSP(char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0 && isBlank(text[length - 1])) --length;
    text[length] = '\0';
    return length;
}

// After a token the cursor is left past the NUL written over its delimiter. At the end the cursor
// rests on the final NUL, so further calls with null text keep returning null.
char* strtok_r(char* text, const char* delimiters, char** save)
{
    char* p = text ? text : *save;
    p += std::strspn(p, delimiters);
    if (*p == '\0') {
        *save = p;
        return nullptr;
    }
    char* end = p + std::strcspn(p, delimiters);
    if (*end) *end++ = '\0';
    *save = end;
    return p;
}

// The loop test reads the byte just copied, so the loop stops right after writing the NUL.
void upperStr(char* destination, const char* source)
{
    do {
        char c = *source;
        *destination++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    } while (*source++);
}

void lowerStr(char* destination, const char* source)
{
    do {
        char c = *source;
        *destination++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } while (*source++);
}

void dotCtrl(char* destination, const char* source, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(source[i]);
        destination[i] = (byte <= 0x1F || (byte >= 0x7F && byte <= 0x9F)) ? '.' : static_cast<char>(byte);
    }
}

char printableAscii(std::uint32_t byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.'; }

void dotNonAscii(char* destination, const char* source, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) destination[i] = printableAscii(static_cast<unsigned char>(source[i]));
}

// The cuts run in table order. For "ab\r\n" the LF is the last character, so there is no warning,
// and then the CR ends "ab\r", again with none. "a\nb" warns and shows "a".
void zapEOL(char* line)
{
    struct Cut {
        char at;
        const char* what;
    };
    static const Cut cuts[] = {{'\n', "newline"}, {'\r', "carriage return"}};
    for (const Cut& cut : cuts) {
        char* p = std::strchr(line, cut.at);
        if (!p) continue;
        bool more = p[1] != '\0';
        *p = '\0';
        if (more) warnMsg("embedded %s: |%s|\n", cut.what, line);
    }
}

int unix2dos_1(char* text, std::size_t size)
{
    long length = unix2dos_n(text, std::strlen(text), size);
    return length < 0 ? -1 : static_cast<int>(length + 1);
}

// count holds one added CR per LF plus the NUL. Example "a\nb": length 3 and one feed give count
// 5, and the copy yields "a\r\nb" and returns 4.
long unix2dos_n(char* text, std::size_t length, std::size_t size)
{
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == '\n') ++feeds;
    std::size_t count = length + feeds + 1;
    if (count > size) return -1;
    // Backwards, so every byte is moved before it is overwritten.
    std::size_t to = count - 1;
    text[to] = '\0';
    for (std::size_t from = length; from-- > 0;) {
        char c = text[from];
        text[--to] = c;
        if (c == '\n') text[--to] = '\r';
    }
    return static_cast<long>(count - 1);
}

std::uint32_t hex2i(const char** cursor) { return digitsValue(cursor, 16); }
std::uint32_t oct2i(const char** cursor) { return digitsValue(cursor, 8); }

}  // namespace trelvo
