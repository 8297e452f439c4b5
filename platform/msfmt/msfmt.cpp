/*
 * Implements the printf dialect: run walks the format once, copies literal text through, and for
 * each conversion parses flags, width, precision and a size prefix, then rebuilds a standard
 * printf spec with clamped numbers that emit hands to snprintf. Arguments come from a Source with
 * one shared interface: VaArgs reads a va_list unchecked, and TaggedArgs reads a span of kinded
 * Arg values, so one parser serves both sets of entry points. Output goes through a Sink that
 * either fills a fixed buffer, cutting and terminating it, or appends to a string. A conversion
 * whose argument cannot be had is echoed as written, and %n uses up its argument without writing
 * through it.
 */
#include "msfmt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace msfmt {
namespace {

// Default, Bits32, Short and Char all read a 32-bit argument; Short and Char then mask it, and
// only Bits64 reads 64 bits.
enum class Size { Default, Char, Short, Bits32, Bits64 };

// Appends to a fixed buffer or to a growing string; never past the buffer.
struct Sink {
    // Fixed-buffer mode: size counts the terminator, and used counts the characters stored so far,
    // which never exceeds size - 1.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    // When set, output is appended here and the buffer fields are ignored.
    std::string* text = nullptr;

    void put(const char* s, std::size_t n) {
        if (text) {
            text->append(s, n);
            return;
        }
        // A zero-sized buffer is never touched, not even for a terminator.
        if (size == 0)
            return;
        // Because used stays at most size - 1, room cannot wrap. Example: size 4, used 2, n 5
        // gives room 1 and take 1, so the buffer holds three characters plus the terminator.
        std::size_t room = size - 1 - used;
        std::size_t take = std::min(n, room);
        std::memcpy(buffer + used, s, take);
        used += take;
        // Terminating after every piece keeps the buffer a valid string even when formatting stops
        // partway.
        buffer[used] = '\0';
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
};

// A 16-bit-character text reduced to 8 bits: characters above 0xFF become '?'.
std::string narrow(const std::uint16_t* wide, int precision) {
    std::string out;
    if (!wide)
        return "(null)";
    // The precision counts 16-bit characters, and reading also stops at the first zero unit.
    for (std::size_t i = 0; wide[i] && (precision < 0 || i < static_cast<std::size_t>(precision)); ++i)
        out.push_back(wide[i] < 0x100 ? static_cast<char>(wide[i]) : '?');
    return out;
}

// Where the conversions take their arguments from: the caller's va_list, unchecked, or a list
// of tagged arguments, each checked against the kind its conversion needs.
struct VaArgs {
    // A va_copy made by the caller. Each method advances it by one argument of the type it assumes
    // and always reports success.
    va_list ap;

    bool integer(int& v) {
        v = va_arg(ap, int);
        return true;
    }
    bool bits32(unsigned& v) {
        v = va_arg(ap, unsigned);
        return true;
    }
    bool bits64(std::uint64_t& v) {
        v = va_arg(ap, std::uint64_t);
        return true;
    }
    bool real(double& v) {
        v = va_arg(ap, double);
        return true;
    }
    // A precision bounds the read too: the text need not be terminated within it.
    bool text(std::string& v, int precision) {
        const char* s = va_arg(ap, const char*);
        if (!s)
            v = "(null)";
        else
            v.assign(s, precision >= 0 ? strnlen(s, static_cast<std::size_t>(precision)) : std::strlen(s));
        return true;
    }
    bool wideText(std::string& v, int precision) {
        v = narrow(va_arg(ap, const std::uint16_t*), precision);
        return true;
    }
    // Reads one pointer-sized argument, the size of the pointer %n would take.
    void skip() { (void)va_arg(ap, void*); }
};

struct TaggedArgs {
    std::span<const Arg> list;
    std::size_t next = 0;

    // The next argument when it is of this kind; a mismatched one is used up all the same, so
    // the conversions after it keep their arguments.
    const Arg* take(Arg::Kind kind) {
        if (next >= list.size())
            return nullptr;
        const Arg& a = list[next++];
        return a.kind == kind ? &a : nullptr;
    }
    bool integer(int& v) {
        const Arg* a = take(Arg::Kind::Number);
        if (a)
            v = static_cast<int>(static_cast<std::uint32_t>(a->number));
        return a != nullptr;
    }
    bool bits32(unsigned& v) {
        const Arg* a = take(Arg::Kind::Number);
        if (a)
            v = static_cast<std::uint32_t>(a->number);
        return a != nullptr;
    }
    bool bits64(std::uint64_t& v) {
        const Arg* a = take(Arg::Kind::Number);
        if (a)
            v = a->number;
        return a != nullptr;
    }
    bool real(double&) {
        // The argument is still used up so later conversions stay aligned, and returning false
        // makes run echo this conversion.
        take(Arg::Kind::Number);
        return false;  // no kind carries a floating-point value
    }
    bool text(std::string& v, int) {
        const Arg* a = take(Arg::Kind::Text);
        if (a)
            v.assign(a->text.data(), std::min(a->text.size(), a->text.find('\0')));
        return a != nullptr;
    }
    bool wideText(std::string& v, int precision) {
        const Arg* a = take(Arg::Kind::WideText);
        if (!a)
            return false;
        std::u16string_view w = a->wide.substr(0, std::min(a->wide.size(), a->wide.find(u'\0')));
        if (precision >= 0)
            w = w.substr(0, static_cast<std::size_t>(precision));
        v.clear();
        for (char16_t c : w)
            v.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return true;
    }
    // take advances past the next argument whatever its kind, so %n always uses up one argument.
    void skip() { take(Arg::Kind::Number); }
};

// Returns false when the text is neither "*" nor a digit, and value is then left as it was. taken
// is false only when a "*" argument is missing, and negative is set only by "*".
template <class Source>
bool readNumber(const char*& p, Source& args, int& value, bool& negative, bool& taken) {
    negative = false;
    taken = true;
    if (*p == '*') {
        ++p;
        taken = args.integer(value);
        if (!taken)
            value = 0;
        if (value < 0) {
            negative = true;
            // -INT_MIN does not exist: anything past the limit is the limit.
            value = value < -kMaxFieldWidth ? kMaxFieldWidth : -value;
        }
        return true;
    }
    if (*p < '0' || *p > '9')
        return false;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        // Saturating at 1000000 keeps a long run of digits from overflowing; run then clamps the
        // result to kMaxFieldWidth.
        v = std::min<long>(v * 10 + (*p - '0'), 1000000);
        ++p;
    }
    value = static_cast<int>(v);
    return true;
}

// The order of tests matters: I64 and I32 before a bare I, ll before l, and hh before h. "l" and
// "w" mean 32 bits, as this dialect's long is 32 bits.
Size readSize(const char*& p, PointerWidth pointer) {
    Size pointerSize = pointer == PointerWidth::Bits64 ? Size::Bits64 : Size::Bits32;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        p += 3;
        // "%I64lx" is one 64-bit conversion too: the trace formats write it so.
        if (p[0] == 'l')
            ++p;
        return Size::Bits64;
    }
    if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        p += 3;
        return Size::Bits32;
    }
    if (p[0] == 'I') {
        ++p;
        return pointerSize;
    }
    if (p[0] == 'l' && p[1] == 'l') {
        p += 2;
        return Size::Bits64;
    }
    if (p[0] == 'h' && p[1] == 'h') {
        p += 2;
        return Size::Char;
    }
    switch (*p) {
    case 'l':
    case 'w':
        ++p;
        return Size::Bits32;
    case 'h':
        ++p;
        return Size::Short;
    case 'L':
    case 'q':
        ++p;
        return Size::Bits64;
    case 'z':
    case 't':
    case 'j':
        ++p;
        return pointerSize;
    default:
        return Size::Default;
    }
}

// spec is built here from checked flags, clamped numbers and one known conversion letter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void emit(Sink& sink, const std::string& spec, auto value) {
    // A first pass into a 128-byte stack buffer covers most conversions. When snprintf reports a
    // longer result, for example a long text or a wide field, a second pass writes into a string
    // of the exact size. A negative result drops the conversion silently.
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        sink.put(small, static_cast<std::size_t>(n));
        return;
    }
    // The extra byte is for the terminator snprintf writes; only n characters are passed to the
    // sink.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    sink.put(big.data(), static_cast<std::size_t>(n));
}
#pragma GCC diagnostic pop

// A conversion whose argument is missing or of another kind is shown as written.
template <class Source>
void run(Sink& sink, const char* format, Source& args, Options options) {
    const char* p = format;
    while (*p) {
        // Literal text up to the next '%' goes to the sink in one piece.
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            sink.put(p, std::strlen(p));
            return;
        }
        sink.put(p, static_cast<std::size_t>(percent - p));
        p = percent + 1;

        std::string flags;
        // Flags are kept in the order given, duplicates included, and passed to snprintf as they
        // are.
        while (*p && std::strchr("-+ #0", *p))
            flags.push_back(*p++);
        int width = -1, precision = -1;
        bool negative = false, ok = true, taken = true;
        // A negative "*" width turns into the '-' flag, as in printf.
        if (readNumber(p, args, width, negative, taken)) {
            ok = ok && taken;
            if (negative)
                flags.push_back('-');
            width = std::min(width, kMaxFieldWidth);
        } else {
            width = -1;
        }
        if (*p == '.') {
            ++p;
            bool neg = false;
            // A "." with no digits after it means precision 0, as in printf.
            if (!readNumber(p, args, precision, neg, taken))
                precision = 0;
            ok = ok && taken;
            // A negative "*" precision counts as no precision at all.
            if (neg)
                precision = -1;
            else
                precision = std::min(precision, kMaxFieldWidth);
        }
        Size size = readSize(p, options.pointer);
        char conv = *p;
        // When the format ends inside a conversion, output stops there and the partial conversion
        // is not shown.
        if (!conv)
            return;
        ++p;

        // The spec is rebuilt from the parsed parts, so the format's own size prefix never reaches
        // snprintf; each case appends the length modifier that fits the value it passes.
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);

        switch (conv) {
        case '%':
            sink.put("%", 1);
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            bool isSigned = conv == 'd' || conv == 'i';
            // A signed 64-bit value is shown by reinterpreting the bits. Example:
            // 0xFFFFFFFFFFFFFFFF printed with %I64d gives -1.
            if (size == Size::Bits64) {
                std::uint64_t v = 0;
                if (!(ok = ok && args.bits64(v)))
                    break;
                if (isSigned)
                    emit(sink, spec + "lld", static_cast<long long>(v));
                else
                    emit(sink, spec + "ll" + conv, static_cast<unsigned long long>(v));
                break;
            }
            unsigned v = 0;
            if (!(ok = ok && args.bits32(v)))
                break;
            // Example: %hhd with 0x1FF masks to 0xFF, which int8 reinterprets as -1. %hx with
            // 0x12345 prints 2345.
            if (size == Size::Short)
                v &= 0xFFFFu;
            else if (size == Size::Char)
                v &= 0xFFu;
            if (isSigned) {
                int s = static_cast<int>(v);
                if (size == Size::Short)
                    s = static_cast<std::int16_t>(v);
                else if (size == Size::Char)
                    s = static_cast<std::int8_t>(v);
                emit(sink, spec + "d", s);
            } else {
                emit(sink, spec + conv, v);
            }
            break;
        }
        case 'p':
            // With 64-bit pointers the spec is the same as %I64x would build. With 32-bit pointers
            // the text is a fixed %08X, and flags, width and precision are dropped.
            if (options.pointer == PointerWidth::Bits64) {
                std::uint64_t v = 0;
                if ((ok = ok && args.bits64(v)))
                    emit(sink, spec + "llx", static_cast<unsigned long long>(v));
            } else {
                unsigned v = 0;
                if ((ok = ok && args.bits32(v)))
                    emit(sink, std::string("%08X"), v);
            }
            break;
        case 'c':
        case 'C': {
            unsigned v = 0;
            if (!(ok = ok && args.bits32(v)))
                break;
            // %lc and %wc are wide characters too; a wide value above 0xFF prints as '?', while a
            // narrow one keeps only its low byte.
            bool wide = conv == 'C' || size == Size::Bits32;
            char c = wide && v > 0xFF ? '?' : static_cast<char>(v & 0xFF);
            emit(sink, spec + "c", static_cast<int>(static_cast<unsigned char>(c)));
            break;
        }
        case 's':
        case 'S': {
            // %ls and %ws take the 16-bit text path as %S does.
            bool wide = conv == 'S' || size == Size::Bits32;
            std::string text;
            if ((ok = ok && (wide ? args.wideText(text, precision) : args.text(text, precision))))
                emit(sink, spec + "s", text.c_str());
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            double v = 0;
            // TaggedArgs::real always fails, so with tagged arguments a floating-point conversion
            // is echoed.
            if ((ok = ok && args.real(v)))
                emit(sink, spec + conv, v);
            break;
        }
        case 'n':
            // Writing through an argument is never done for a format that came from elsewhere.
            args.skip();
            break;
        default:
            // Unknown conversions are shown as written.
            sink.put(percent, static_cast<std::size_t>(p - percent));
            break;
        }
        // The echo runs from '%' through the conversion letter. Example: %5s with a missing
        // argument appears as %5s.
        if (!ok)
            sink.put(percent, static_cast<std::size_t>(p - percent));
    }
}

}  // namespace

// Works on a va_copy, so the caller's list is not advanced. A zero size leaves the buffer
// untouched and returns 0.
std::size_t vformat(char* buffer, std::size_t size, const char* format, va_list args, Options options) {
    Sink sink;
    sink.buffer = buffer;
    sink.size = size;
    if (size)
        buffer[0] = '\0';
    VaArgs copy;
    va_copy(copy.ap, args);
    run(sink, format ? format : "", copy, options);
    va_end(copy.ap);
    // Returns the count actually stored, which is less than the full text's length when the text
    // was cut.
    return sink.used;
}

std::size_t format(char* buffer, std::size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::size_t n = vformat(buffer, size, fmt, args);
    va_end(args);
    return n;
}

std::string vformatString(const char* format, va_list args, Options options) {
    std::string text;
    Sink sink;
    sink.text = &text;
    VaArgs copy;
    va_copy(copy.ap, args);
    run(sink, format ? format : "", copy, options);
    va_end(copy.ap);
    return text;
}

std::string formatString(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformatString(fmt, args);
    va_end(args);
    return text;
}

}  // namespace msfmt

namespace msfmt {

// Same parsing as vformat, but every argument is checked against the kind its conversion needs,
// starting from the first element of args.
std::size_t formatArgs(char* buffer, std::size_t size, const char* format, std::span<const Arg> args,
                       Options options) {
    Sink sink;
    sink.buffer = buffer;
    sink.size = size;
    if (size)
        buffer[0] = '\0';
    TaggedArgs source{args};
    run(sink, format ? format : "", source, options);
    return sink.used;
}

std::string formatArgsString(const char* format, std::span<const Arg> args, Options options) {
    std::string text;
    Sink sink;
    sink.text = &text;
    TaggedArgs source{args};
    run(sink, format ? format : "", source, options);
    return text;
}

}  // namespace msfmt
