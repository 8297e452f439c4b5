/*
 * Turns command text into 64-bit values and into address ranges. JtStd_eval removes backquotes
 * from a bounded copy, then hands it to the shared evaluate step with the 64-bit prefix table.
 * JtStd_eval32 evaluates the text directly with the shorter table and keeps the low 32 bits.
 * getStd_range tokenizes a copy of the text into an address and an optional end or L count, and
 * returns a pointer into the caller's text just past what it consumed. getStd_rangeLimits then
 * turns the range into a count of units. Errors print a message and return 0 or null.
 */
#include "std_values.h"

#include "callbacks.h"
#include "output.h"
#include "util/strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trelvo {

// This global starts zeroed, so firstSet is false until a range first gives an address.
StdRange range = {};

namespace {

// At most 130 characters of the source text are examined; the copy holds one more byte for the
// terminator.
constexpr std::size_t kTokenCopy = 130;
constexpr std::size_t kRangeCopy = 128;

struct RadixPrefix {
    char letter;
    int radix;
};
// A prefix is '0' followed by one of these letters. The same letter can give a different radix in
// the two tables: 't' means 8 here but 10 in kPrefixes32.
constexpr RadixPrefix kPrefixes64[] = {{'x', 16}, {'X', 16}, {'n', 10}, {'N', 10}, {'t', 8},
                                       {'T', 8},  {'o', 8},  {'O', 8},  {'y', 2},  {'Y', 2}};
constexpr RadixPrefix kPrefixes32[] = {{'x', 16}, {'X', 16}, {'t', 10}, {'T', 10}, {'o', 8}, {'O', 8}};

// Returns 0 for a letter not in the table, and strtoull treats radix 0 as detecting the base from
// the text.
template <std::size_t N>
int radixOf(char letter, const RadixPrefix (&table)[N])
{
    for (const RadixPrefix& p : table)
        if (p.letter == letter) return p.radix;
    return 0;
}

// The steps shared by both forms: a number in a radix, or else a symbol whose value comes
// through the callback table (an unresolved symbol is reported here).
template <std::size_t N>
int evaluate(const char* text, const RadixPrefix (&prefixes)[N], std::uint64_t* value)
{
    const char* at = text;
    bool negative = *at == '-';
    if (negative) ++at;
    int radix = 0;
    // "0x1f" gives radix 16, skips two characters and parses "1f" as 31. "012" has no prefix
    // letter, so one character is skipped and "12" is read with radix 0 as 12. A lone "0" is not
    // skipped and parses as 0.
    if (at[0] == '0' && at[1] != '\0') {
        radix = radixOf(at[1], prefixes);
        at += radix ? 2 : 1;
    }
    bool digit = std::isdigit(static_cast<unsigned char>(*at)) != 0;
    std::uint64_t v = 0;
    if (digit || radix != 0) {
        char* end = nullptr;
        v = std::strtoull(at, &end, radix);
        // For example "0xg": the prefix sets radix 16, but "g" holds no digit, so nothing is
        // consumed.
        if (end == at) {
            Jtdprintf(digit ? "Trelvo -- logic error strtoul() in JtStd_eval()\n"
                            : "Trelvo -- logic error strtoul()[2] in JtStd_eval()\n");
            return 0;
        }
    } else if (!lookupExpression(at, &v)) {
        Jtdprintf("Trelvo -- symbol not found '%s'\n", at);
        return 0;
    }
    *value = negative ? ~v + 1 : v;
    return 1;
}

}  // namespace

int JtStd_eval(const char* text, std::uint64_t* valueOut)
{
    // Backquotes may separate the digit groups of a long number.
    char copy[kTokenCopy + 1];
    std::size_t n = 0;
    // "1`0000" becomes "10000" before it is evaluated.
    for (const char* c = text; *c && c - text < static_cast<std::ptrdiff_t>(kTokenCopy); ++c)
        if (*c != '`') copy[n++] = *c;
    copy[n] = '\0';
    return evaluate(copy, kPrefixes64, valueOut);
}

// Unlike JtStd_eval, this neither strips backquotes nor cuts the text. "0x100000001" yields 1
// after truncation.
int JtStd_eval32(const char* text, std::uint32_t* valueOut)
{
    std::uint64_t value = 0;
    if (!evaluate(text, kPrefixes32, &value)) return 0;
    *valueOut = static_cast<std::uint32_t>(value);
    return 1;
}

bool getStd_junk(const char* text) { return text && *skipWSP(text) != '\0'; }

const char* getStd_range(const char* text, StdRange* r)
{
    char copy[kRangeCopy];
    // Text longer than 127 characters is cut in this copy.
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    // Only the end and count flags are reset; first and firstSet persist, which is what lets an
    // empty range continue at the current address.
    r->lastSet = false;
    r->countSet = false;
    // strtok_r's save pointer lies inside copy, and its offset from copy maps it back to the same
    // position in text.
    auto rest = [&](char* save) { return text + (save - copy); };

    char* save = nullptr;
    char* first = strtok_r(copy, " \t", &save);
    if (!first) {
        if (r->firstSet) return text + std::strlen(text);
        Jtdprintf("Trelvo -- first range specification can not be empty\n");
        return nullptr;
    }
    std::uint64_t value = 0;
    if (!JtStd_eval(first, &value)) return nullptr;
    r->first = value;
    r->firstSet = true;

    char* second = strtok_r(nullptr, " \t", &save);
    if (!second) return rest(save);
    // Both "100 L20" and "100 L 20" work: the count is the rest of the token, or else the next
    // token.
    if (second[0] == 'L' || second[0] == 'l') {
        char* count = second[1] ? second + 1 : strtok_r(nullptr, " \t", &save);
        if (!count) {
            Jtdprintf("Trelvo -- '%s L' specified without token following 'L'\n", first);
            return nullptr;
        }
        if (!JtStd_eval(count, &value)) return nullptr;
        r->count = static_cast<std::uint32_t>(value);
        r->countSet = true;
        return rest(save);
    }
    // If the end fails to evaluate, its message is already printed and the range keeps only the
    // address, yet parsing still succeeds.
    if (JtStd_eval(second, &value)) {
        r->last = value;
        r->lastSet = true;
        // The new first address has already been stored when this is refused.
        if (r->last < r->first) {
            Jtdprintf("Trelvo -- bad range specification -- last < first\n");
            return nullptr;
        }
    }
    return rest(save);
}

std::uint32_t getStd_rangeLimits(std::uint32_t maxBytes, std::uint32_t unitSize, const StdRange* r)
{
    // With neither count nor end set, one unit is shown. For example, count 4 with unit 2 gives 8
    // bytes and so 4 units; an end 0x10 past first with unit 4 gives 4 units. maxBytes caps the
    // bytes before the division, so a cap of 6 with unit 4 gives 1 unit.
    std::uint64_t bytes = unitSize;
    if (r->countSet) bytes = std::uint64_t(r->count) * unitSize;
    else if (r->lastSet) bytes = r->last - r->first;
    if (bytes > maxBytes) bytes = maxBytes;
    return static_cast<std::uint32_t>(bytes / unitSize);
}

}  // namespace trelvo
