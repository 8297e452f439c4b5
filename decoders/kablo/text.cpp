/*
 * Text helpers that edit a std::string in place or return pointers into function-local static
 * buffers (cmap, scat, my_spid), so the next call to the same function overwrites an earlier
 * result. read_piece pulls a line byte by byte, open_input and my_fopen choose between a named
 * file and an open descriptor, and both SP ids come from the one spid_marker setting.
 */
#include "text.h"

#include "settings.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kablo {

namespace {
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

void clean(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // gap is set only once something has been kept, and a blank is written only before the next
    // kept byte, so leading and trailing runs vanish: "  x\t\ty \n" becomes "x y".
    bool gap = false;
    for (char c : text) {
        if (is_white(c)) {
            gap = !out.empty();
        } else if (c >= '!' && c <= '~') {
            if (gap)
                out += ' ';
            gap = false;
            out += c;
        }
    }
    text.swap(out);
}

const char* cmap(unsigned char c)
{
    // Six bytes hold the longest form, "M-DEL" plus its terminator.
    static char buf[6];
    char* p = buf;
    if (c & 0x80) {
        *p++ = 'M';
        *p++ = '-';
        c &= 0x7f;
    }
    if (c == 0x7f) {
        std::strcpy(p, "DEL");
        return buf;
    }
    if (c < 0x20) {
        *p++ = '^';
        // A control byte maps to the character 0x40 above it: 0x01 prints "^A" and 0x81 prints
        // "M-^A".
        c = static_cast<unsigned char>(c + 0x40);
    }
    *p++ = static_cast<char>(c);
    *p = '\0';
    return buf;
}

int count(std::string_view text, char c)
{
    int n = 0;
    for (char t : text)
        n += (t == c);
    return n;
}

void unescape(std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) {
            out += '?';
            break;
        }
        switch (text[++i]) {
        case 'c': out += ':'; break;
        case 's': out += ' '; break;
        case 'a': out += '&'; break;
        default: out += '?'; break;
        }
    }
    text.swap(out);
}

std::vector<std::string> split(std::string_view text, char sep, int n)
{
    std::vector<std::string> fields;
    if (n <= 0)
        return fields;
    // At most n-1 separators are cut: split("a:b:c", ':', 2) gives {"a", "b:c"}, and split("a",
    // ':', 3) gives {"a", "", ""} after the resize.
    while (static_cast<int>(fields.size()) < n - 1) {
        size_t at = text.find(sep);
        if (at == std::string_view::npos)
            break;
        fields.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    fields.emplace_back(text);
    fields.resize(n);
    return fields;
}

int32_t atox(const char* text, int base)
{
    if (!text)
        return 0;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    // The prefix is checked after the sign and overrides the base argument, so atox("-0x10", 10)
    // gives -16.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    uint32_t value = 0;
    for (;; ++text) {
        char c = *text;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else
            break;
        // Letters count as digits 10 to 35, so the base decides where reading stops: atox("12a",
        // 10) gives 12 and atox("12a", 16) gives 298.
        if (digit >= base)
            break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

const char* scat(const char* a, const char* b)
{
    static char buf[512];
    // a or b may be this buffer itself.
    std::string joined = std::string(a ? a : "") + (b ? b : "");
    size_t n = joined.size() < sizeof buf - 1 ? joined.size() : sizeof buf - 1;
    std::memcpy(buf, joined.data(), n);
    buf[n] = '\0';
    return buf;
}

void q_push(StringList* list, const char* text)
{
    if (list && text)
        list->emplace_back(text);
}

void q_delete(StringList* list)
{
    if (list)
        list->clear();
}

bool read_piece(FILE* f, std::string& line, size_t max)
{
    line.clear();
    int c = 0;
    // The length test comes before getc so that no byte is read and lost once the piece is full;
    // the rest of the line comes with the next call.
    while (line.size() < max && (c = getc_unlocked(f)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return !line.empty();
}

FILE* open_input(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

FILE* my_fopen(const char* path, const char* mode)
{
    if (!path || !*path || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    // A path without a leading '@' goes to fopen unchanged. After '@' every character must be a
    // decimal digit, and the number is handed to fdopen as a descriptor, so "@3" opens descriptor
    // 3.
    if (path[0] != '@')
        return std::fopen(path, mode);
    for (const char* p = path + 1; *p; ++p) {
        if (*p < '0' || *p > '9') {
            errno = EINVAL;
            return nullptr;
        }
    }
    return fdopen(atox(path + 1, 10), mode);
}

const char* my_spid()
{
    static char buf[2];
    if (spid_marker != 'A' && spid_marker != 'B')
        return nullptr;
    buf[0] = spid_marker;
    buf[1] = '\0';
    return buf;
}

const char* peer_of_spid(const char* id)
{
    if (!id)
        return nullptr;
    if (id[0] == 'A')
        return "B";
    if (id[0] == 'B')
        return "A";
    return nullptr;
}

const char* peer_spid() { return peer_of_spid(my_spid()); }

}  // namespace kablo
