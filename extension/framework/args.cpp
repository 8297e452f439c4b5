#include "framework/args.h"

#include "framework/profile.h"
#include "framework/state.h"

#include <cstddef>

namespace brendl {

const char* optPosition = nullptr;
char optLetter = 0;
const char* optValue = nullptr;
char optValueBuffer[80] = {};

namespace {

constexpr std::size_t kArgBufferSize = 1024;
constexpr std::uint32_t kDecimalLimit = 0x65536;  // a digits-only token below this is decimal

const ResetHook resetParser([] {
    resetOptionParser();
    optValueBuffer[0] = '\0';
});

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isOctal(char c) { return c >= '0' && c <= '7'; }

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One token under the ArgToken rules, in the width of T. The token ends at its terminator, or
// at a blank where stopAtBlank says so.
template <class T>
struct TokenReader {
    bool skipBackquote = false;  // a "`" inside a hexadecimal reading is passed over
    bool octalRunsIntoHex = false;  // "8" and "9" end an octal run into a hexadecimal reading

    // Hexadecimal to the end of the token; false for any other character.
    bool hex(const char* p, T& value, bool* sawLetter = nullptr) const {
        value = 0;
        for (; *p; ++p) {
            if (skipBackquote && *p == '`')
                continue;
            int d = hexDigit(*p);
            if (d < 0) {
                value = 0;
                return false;
            }
            if (sawLetter && isHexLetter(*p))
                *sawLetter = true;
            value = static_cast<T>(value * 16 + static_cast<T>(d));
        }
        return true;
    }

    // Decimal digits up to the first other character.
    static T decimal(const char* p) {
        T value = 0;
        for (; isDigit(*p); ++p)
            value = static_cast<T>(value * 10 + static_cast<T>(*p - '0'));
        return value;
    }

    T read(const char* p) const {
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        T value = 0;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            hex(p + 2, value);
        } else if (p[0] == '0' && p[1] == 'n') {
            value = decimal(p + 2);
        } else if (p[0] == '0') {
            const char* q = octalRunsIntoHex ? p + 1 : p;
            for (; isOctal(*q); ++q)
                value = static_cast<T>(value * 8 + static_cast<T>(*q - '0'));
            if (isHexLetter(*q) || (octalRunsIntoHex && (*q == '8' || *q == '9')))
                hex(p, value);
        } else {
            bool sawLetter = false;
            if (hex(p, value, &sawLetter) && value < kDecimalLimit && !sawLetter)
                value = decimal(p);
        }
        return negative ? static_cast<T>(T{0} - value) : value;
    }
};

// Token n of text (0 and 1: the first), cut out of a copy of at most 1023 characters in work.
// Token 1 starts at the first character, even a blank; later ones after a run of blanks.
template <class N>
char* selectToken(char (&work)[kArgBufferSize], const char* text, N n) {
    std::size_t length = 0;
    if (text)
        for (; text[length] && length < kArgBufferSize - 1; ++length)
            work[length] = text[length];
    work[length] = '\0';

    char* token = work;
    for (N i = 1; i < n; ++i) {
        char* end = token;
        while (*end && !isBlank(*end))
            ++end;
        if (!*end) {
            token = end;
            break;
        }
        *end++ = '\0';
        while (isBlank(*end))
            ++end;
        token = end;
    }
    char* end = token;
    while (*end && !isBlank(*end))
        ++end;
    *end = '\0';
    return token;
}

}  // namespace

std::uint32_t getArgN(const char* text, int n) {
    char work[kArgBufferSize];
    TokenReader<std::uint32_t> reader;
    reader.skipBackquote = profile().argBackquote;
    return reader.read(selectToken(work, text, n));
}

std::uint64_t getArgToken64(const char* text, unsigned n, bool skipBackquote) {
    char work[kArgBufferSize];
    TokenReader<std::uint64_t> reader;
    reader.skipBackquote = skipBackquote;
    return reader.read(selectToken(work, text, n));
}

std::uint64_t parseValue64(const char* token) {
    if (!token)
        return 0;
    TokenReader<std::uint64_t> reader;
    reader.octalRunsIntoHex = true;
    return reader.read(token);
}

void resetOptionParser() {
    optPosition = nullptr;
    optLetter = 0;
    optValue = nullptr;
}

int strOpt(const char* text, const char* optionString) {
    const char* p = optPosition ? optPosition : text;
    if (!p)
        p = "";
    optValue = nullptr;
    while (isBlank(*p))
        ++p;

    if (*p != '-') {
        optLetter = 0;
        optValue = p;
        optPosition = nullptr;
        return -1;
    }
    if (p[1] == '\0') {
        // A lone "-" is a bad switch once; the scan goes on after it, or it would start over.
        optLetter = 0;
        optPosition = p + 1;
        return '?';
    }
    optLetter = p[1];
    p += 2;
    while (isBlank(*p))
        ++p;
    optPosition = p;

    const char* letters = optionString ? optionString : "";
    if (*letters == '-' || *letters == '+')
        ++letters;
    for (; *letters; ++letters) {
        if (*letters == ':' || *letters != optLetter)
            continue;
        if (letters[1] != ':')
            return static_cast<signed char>(optLetter);
        if (*p == '-' || *p == '\0')
            return letters[2] == ':' ? static_cast<signed char>(optLetter) : ':';
        // A longer value is cut to the buffer; the parse goes on after the whole value.
        std::size_t n = 0;
        for (; *p && !isBlank(*p) && *p != '-'; ++p)
            if (n < sizeof optValueBuffer - 1)
                optValueBuffer[n++] = *p;
        optValueBuffer[n] = '\0';
        optValue = optValueBuffer;
        optPosition = p;
        return static_cast<signed char>(optLetter);
    }
    return '?';
}

int matchAbbrev(const char* word, const char* pattern) {
    bool passedMark = false;
    while (*word && *pattern) {
        if (*pattern == '|') {
            passedMark = true;
            ++pattern;
            continue;
        }
        if (*pattern != *word)
            return 0;
        ++pattern;
        ++word;
    }
    if (*word)
        return 0;
    return (*pattern == '|' || passedMark) ? 1 : 0;
}

}  // namespace brendl
