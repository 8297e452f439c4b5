// The printf dialect that debugger extensions speak to their host.
//
// Extension code was written for a platform where "long" is 32 bits, so "%lx" takes a 32-bit
// argument here too; "%I64x" and "%llx" take 64 bits, "%I32x" 32 bits, "%I" and "%p" the
// pointer width the host defines, "%hx" 16 bits, "%S" and "%ws" a 16-bit-character text.
//
// How "%p" looks: with 32-bit pointers eight upper-case digits ("%08X", flags ignored); with
// 64-bit pointers exactly what "%I64x" with the same flags, width and precision prints (lower-case
// digits, no padding unless asked). So a format whose "%p" was rewritten to "%I64x" (as the
// 64-bit-target redirect file does) prints the same text as the format itself.
// Every routine that formats for an extension goes through this one formatter: it never writes
// past its buffer, clamps widths and precisions, and refuses "%n".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace msfmt {

enum class PointerWidth { Bits32, Bits64 };

struct Options {
    PointerWidth pointer = PointerWidth::Bits64;
};

// Widths and precisions beyond this are clamped.
constexpr int kMaxFieldWidth = 512;

// Formats into buffer (always terminated when size > 0); the text is cut at size - 1
// characters. Returns the number of characters stored, without the terminator.
std::size_t vformat(char* buffer, std::size_t size, const char* format, va_list args,
                    Options options = {});
std::size_t format(char* buffer, std::size_t size, const char* format, ...);

// The whole text, uncut.
std::string vformatString(const char* format, va_list args, Options options = {});
std::string formatString(const char* format, ...);

// An argument that says what it is, for formats that did not come from our own code (a trace
// record's format text in the target): each conversion takes the next argument only when it is
// of the kind the conversion needs, so a text conversion never reads a number as an address.
// Numbers serve the integer, character and pointer conversions and "*" (low 32 bits where the
// conversion is 32 bits wide); texts serve "%s"; 16-bit texts serve "%S", "%ws" and "%ls".
// Texts end at their view's end or at a NUL inside it. A conversion whose argument is missing
// or of another kind (floating-point conversions have none) is shown as written and uses up
// that argument.
struct Arg {
    enum class Kind { Number, Text, WideText };
    Kind kind = Kind::Number;
    std::uint64_t number = 0;
    std::string_view text{};
    std::u16string_view wide{};

    static Arg num(std::uint64_t value) { return {Kind::Number, value, {}, {}}; }
    static Arg str(std::string_view value) { return {Kind::Text, 0, value, {}}; }
    static Arg wstr(std::u16string_view value) { return {Kind::WideText, 0, {}, value}; }
};

std::size_t formatArgs(char* buffer, std::size_t size, const char* format, std::span<const Arg> args,
                       Options options = {});
std::string formatArgsString(const char* format, std::span<const Arg> args, Options options = {});

}  // namespace msfmt
