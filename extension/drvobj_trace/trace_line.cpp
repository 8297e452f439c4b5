#include "drvobj_trace/trace_line.h"

#include "framework/state.h"

#include <cstdarg>
#include <cstring>

namespace brendl::trace {
namespace {

char line[kTraceLineSize64] = {};
std::size_t used = 0;
std::size_t room = kTraceLineSize;

const ResetHook resetLine([] {
    line[0] = '\0';
    used = 0;
    room = kTraceLineSize;
});

bool isFlag(char c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void traceLineStart(std::size_t size) {
    line[0] = '\0';
    used = 0;
    // Room is held to the buffer, so a size above 768 gives 768.
    room = size < sizeof line ? size : sizeof line;
}

void jtrace_line_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Each append writes at line + used with only the remaining room, so pieces join in call
    // order.
    used += msfmt::vformat(line + used, room - used, format, args);
    va_end(args);
}

void traceLineAppendArgs(const char* format, std::span<const msfmt::Arg> args) {
    used += msfmt::formatArgs(line + used, room - used, format, args);
}

const char* traceLineText() { return line; }
std::size_t traceLineLength() { return used; }

std::string cleanTraceText(const char* bytes, std::size_t size) {
    std::size_t n = 0;
    // The last byte counts as a terminator even when it is not 0: a 96-byte read without a NUL
    // gives 95 characters, and size 0 gives an empty text.
    std::size_t limit = size == 0 ? 0 : size - 1;
    while (n < limit && bytes[n])
        ++n;
    std::string text(bytes, n);
    // Only the first carriage return is handled: "abc\r" becomes "abc", "a\rb\r" becomes "a b\r".
    std::size_t cr = text.find('\r');
    if (cr != std::string::npos) {
        if (cr + 1 == text.size())
            text.erase(cr);
        else
            text[cr] = ' ';
    }
    return text;
}

void cutBlanksAfterNewline(std::string& text) {
    std::size_t nl = text.find('\n');
    if (nl == std::string::npos || nl + 1 == text.size())
        return;
    // "x\n   " becomes "x\n"; "x\n y" is left as is.
    if (text.find_first_not_of(' ', nl + 1) == std::string::npos)
        text.erase(nl + 1);
}

TraceFormat examineTraceFormat(const std::string& text) {
    TraceFormat f;
    std::string& outText = f.text;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '%') {
            outText.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            outText += "%%";
            i += 2;
            continue;
        }
        // A fifth conversion ends the text with "#\n", so the formatter never sees more
        // conversions than the four arguments: "%d %d %d %d %d" becomes "%d %d %d %d #\n".
        if (f.conversions == kTraceConversions) {
            outText += "#\n";
            return f;
        }
        // flags, width, precision, "h", a wide mark, the letter
        std::size_t p = i + 1;
        std::string spec = "%";
        while (p < text.size() && isFlag(text[p]))
            spec.push_back(text[p++]);
        while (p < text.size() && isDigit(text[p]))
            spec.push_back(text[p++]);
        if (p < text.size() && text[p] == '.') {
            spec.push_back(text[p++]);
            while (p < text.size() && isDigit(text[p]))
                spec.push_back(text[p++]);
        }
        // "h" is kept only for the numeric letters; the w, l and L marks are dropped from the spec
        // and only make a "%s" wide.
        bool shortSize = p < text.size() && text[p] == 'h';
        if (shortSize)
            ++p;
        bool wideMark = p < text.size() && (text[p] == 'w' || text[p] == 'l' || text[p] == 'L');
        if (wideMark)
            ++p;
        char letter = p < text.size() ? text[p] : '\0';
        ConversionKind kind = ConversionKind::Number;
        switch (letter) {
        case 'c':
        case 'C':
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            spec += shortSize ? "h" : "";
            spec.push_back(letter);
            break;
        case 'n':
        case 'p':
            // "%n" and "%p" print their argument as hex, e.g. "%08p" becomes "%08x", so "%n" never
            // writes.
            spec += shortSize ? "hx" : "x";
            break;
        case 's':
        case 'S':
            // "%S", "%ls" and "%ws" all become "%ws" as WideText.
            kind = letter == 'S' || wideMark ? ConversionKind::WideText : ConversionKind::Text;
            spec += kind == ConversionKind::WideText ? "ws" : "s";
            break;
        // An unknown letter ends the scan with text only partly rewritten; a "%" that ends the
        // text gives letter 0.
        default:
            f.unknown = true;
            f.letter = letter;
            return f;
        }
        f.kinds[f.conversions++] = kind;
        outText += spec;
        i = p + 1;
    }
    return f;
}

msfmt::Arg textArgument(const char* bytes, bool wide, std::u16string& wideStore, std::uint32_t size) {
    if (!wide)
        return msfmt::Arg::str(std::string_view(bytes, size - 1));
    // Wide text takes (size - 2) / 2 little-endian code units, 47 for 96 bytes; the narrow view
    // spans size - 1 bytes.
    wideStore.assign((size - 2) / 2, u'\0');
    for (std::size_t i = 0; i < wideStore.size(); ++i)
        wideStore[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return msfmt::Arg::wstr(wideStore);
}

}  // namespace brendl::trace
