/*
 * Helpers for text: printf into strings, field and word splitting, integer parsing with an
 * optional hex prefix, flag bits, line cleanup, three-column layout, the effective user's name and
 * printable names of characters. None keeps state between calls; those returning std::string&
 * change their argument in place and return it for chaining.
 */
#include "analysis_driver/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace hessel {
namespace {

bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// Zero becomes one blank, and a negative gap gives as many blanks as its magnitude; e.g. -3 gives
// three.
std::string blanks(int gap)
{
    if (gap == 0)
        gap = 1;
    return std::string(static_cast<size_t>(gap < 0 ? -gap : gap), ' ');
}

}  // namespace

std::string vformat_text(const char* fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    // The first vsnprintf only measures, on a copy, because a va_list can be read only once; n <=
    // 0 covers both an empty result and a format error.
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    // One extra byte holds the terminator vsnprintf writes; the resize then drops it.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string format_text(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string out = vformat_text(fmt, ap);
    va_end(ap);
    return out;
}

std::vector<std::string> split(std::string_view text, char separator, int n)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    // Trace of split("a:", ':', 3): the first field is "a", then pos 2 reaches the end, so two
    // empty fields follow.
    for (int i = 0; i < n; ++i) {
        if (pos >= text.size()) {
            fields.emplace_back();
            continue;
        }
        size_t end = text.find(separator, pos);
        if (end == std::string_view::npos)
            end = text.size();
        fields.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

std::vector<std::string> split_words(const char* text)
{
    std::vector<std::string> words;
    if (!text)
        return words;
    const char* p = text;
    while (*p) {
        while (*p && is_separator(*p))
            ++p;
        const char* start = p;
        while (*p && !is_separator(*p))
            ++p;
        if (p > start)
            words.emplace_back(start, p);
    }
    return words;
}

int32_t atox(const char* text, int base)
{
    if (!text)
        return 0;
    const char* p = text;
    while (is_separator(*p))
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // The hex prefix is checked after the sign and overrides base; e.g. "  -0x1F" skips the
    // blanks, sets negative, reads 31 in base 16 and returns -31.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint32_t value = 0;
    for (; *p; ++p) {
        int d = digit_value(*p);
        // The first character that is not a digit of the base ends the number; nothing is reported
        // as an error.
        if (d < 0 || d >= base)
            break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

void setflag(uint32_t* word, int on, uint32_t bits)
{
    if (!word)
        return;
    if (on)
        *word |= bits;
    else
        *word &= ~bits;
}

std::string& strip_eol(std::string& text)
{
    size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos)
        text.erase(cut);
    return text;
}

std::string& clean_line(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes 0x20 to 0x7F are kept, tab becomes a blank, and the rest are dropped, CR and LF
        // included.
        if (c == '\t')
            out += ' ';
        else if (c >= 0x20 && c <= 0x7F)
            out += ch;
    }
    text.swap(out);
    return text;
}

std::string& str_lower(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* str_or_empty(const char* text)
{
    return text ? text : "";
}

std::string copy_prefix(const char* text, size_t n)
{
    if (!text)
        return {};
    return std::string(text, strnlen(text, n));
}

std::string make_rule(char c, int n)
{
    return std::string(n > 0 ? static_cast<size_t>(n) : 0, c);
}

std::string format_columns(const char* left, const char* centre, const char* right, int width)
{
    const char* l = str_or_empty(left);
    const char* c = str_or_empty(centre);
    const char* r = str_or_empty(right);
    int nl = static_cast<int>(strlen(l));
    int nc = static_cast<int>(strlen(c));
    int nr = static_cast<int>(strlen(r));
    // The left part gets half the width and the centre sits on the midpoint; e.g. width 20 with
    // "ab", "xyz", "r": gap1 = 10-2-2 = 6, gap2 = 10-1-1 = 8, total 20.
    int gap1 = width / 2 - nl - (nc + 1) / 2;
    int gap2 = (width + 1) / 2 - nc / 2 - nr;
    return std::string(l) + blanks(gap1) + c + blanks(gap2) + r;
}

std::string get_username()
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r fills the local buffer instead of static storage; a failed lookup, no entry or an
    // empty name gives unknown_user.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) != 0 || !found || !found->pw_name[0])
        return "unknown_user";
    return copy_prefix(found->pw_name, 255);
}

std::string cmap(int c)
{
    std::string out;
    unsigned v = static_cast<unsigned>(c) & 0xFF;
    // The high bit becomes an M- prefix and the rest is named as a 7-bit character; e.g. 0x81
    // gives "M-^A" and 0xFF gives "M-DEL".
    if (v & 0x80) {
        out = "M-";
        v &= 0x7F;
    }
    if (v == 127)
        out += "DEL";
    else if (v >= 32)
        out += static_cast<char>(v);
    else {
        out += '^';
        out += static_cast<char>(v + 64);
    }
    return out;
}

}  // namespace hessel
