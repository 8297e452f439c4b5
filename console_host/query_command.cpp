// The ? command: a value, or what is stored at it, in one of the printf-style formats.
#include "std_commands.h"

#include "callbacks.h"
#include "host_build.h"
#include "output.h"
#include "std_values.h"
#include "util/strings.h"

#include <cstdio>
#include <cstring>

namespace trelvo {
namespace {

constexpr std::size_t kQueryCopy = 128;
constexpr std::uint32_t kTextSize = 128;

enum class Kind { Signed64, Hex64, Int32, Float32, Char, Text, LengthModifier };

struct QueryFormat {
    const char* letters;
    Kind kind;
    std::uint32_t size;
    const char* format;
};
const QueryFormat kFormats[] = {
    {"D", Kind::Signed64, 8, "%I64d\n"},
    {"Ee", Kind::Float32, 4, "%e\n"},
    {"Gg", Kind::Float32, 4, "%g\n"},
    {"IX", Kind::Hex64, 8, "0x%016I64X\n"},
    {"Lhl", Kind::LengthModifier, 0, nullptr},
    {"c", Kind::Char, 1, "'%c'\n"},
    {"di", Kind::Int32, 4, "%d\n"},
    {"f", Kind::Float32, 4, "%f\n"},
    {"o", Kind::Int32, 4, "0o%011o\n"},
    {"s", Kind::Text, kTextSize, "\"%s\"\n"},
    {"u", Kind::Int32, 4, "%u\n"},
    {"x", Kind::Int32, 4, "0x%08X\n"},
};

const QueryFormat* findFormat(char letter)
{
    // A build of 32-bit values reads D, I and X as d, i and x.
    if (!hostBuild().wideQueryLetters && letter != '\0' && std::strchr("DIX", letter))
        letter = static_cast<char>(letter - 'A' + 'a');
    for (const QueryFormat& f : kFormats)
        if (letter != '\0' && std::strchr(f.letters, letter)) return &f;
    return nullptr;
}

void printValue(const QueryFormat& f, std::uint64_t value)
{
    switch (f.kind) {
    case Kind::Signed64:
    case Kind::Hex64: Jtdprintf(f.format, value); break;
    case Kind::Char: Jtdprintf(f.format, static_cast<int>(printableAscii(static_cast<std::uint8_t>(value)))); break;
    default: Jtdprintf(f.format, static_cast<std::uint32_t>(value)); break;
    }
}

void printStored(const QueryFormat& f, const std::uint8_t* bytes)
{
    std::uint32_t word = 0;
    std::uint64_t quad = 0;
    switch (f.kind) {
    case Kind::Float32: {
        float number = 0;
        std::memcpy(&number, bytes, sizeof number);
        Jtdprintf(f.format, static_cast<double>(number));
        break;
    }
    case Kind::Text: {
        // Cut at the first NUL and at 127 characters; the rest shown as printable characters.
        char text[kTextSize];
        std::size_t length = strnlen(reinterpret_cast<const char*>(bytes), kTextSize - 1);
        dotNonAscii(text, reinterpret_cast<const char*>(bytes), length);
        text[length] = '\0';
        Jtdprintf(f.format, text);
        break;
    }
    case Kind::Char: Jtdprintf(f.format, static_cast<int>(printableAscii(bytes[0]))); break;
    case Kind::Int32:
        std::memcpy(&word, bytes, sizeof word);
        Jtdprintf(f.format, word);
        break;
    default:
        std::memcpy(&quad, bytes, sizeof quad);
        Jtdprintf(f.format, quad);
        break;
    }
}

}  // namespace

int JtStdQM(const char* text)
{
    char copy[kQueryCopy];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    char* at = copy;
    bool stored = *at == '*';
    if (stored) at = skipWSP(at + 1);

    char* save = nullptr;
    char* expression = strtok_r(at, ",", &save);
    if (expression) trimWSP(expression);
    if (!expression || !*expression) {
        Jtdprintf("Trelvo -- symbol name not specified\n");
        return 0;
    }
    const char* letters = strtok_r(nullptr, " \t", &save);
    char letter = letters ? letters[0] : 'X';

    std::uint64_t value = 0;
    if (!JtStd_eval(expression, &value)) return 0;
    const QueryFormat* f = findFormat(letter);
    if (!f) {
        Jtdprintf("Trelvo -- unknown format specifier\n");
        return 0;
    }
    if (f->kind == Kind::LengthModifier) {
        Jtdprintf("Trelvo -- length modifiers are unsupported\n");
        return 0;
    }
    if (!stored) {
        // A value is neither a host text nor a floating-point number.
        if (f->kind == Kind::Text || f->kind == Kind::Float32) {
            Jtdprintf("Trelvo -- format '%c' needs '*' before the expression\n", letter);
            return 0;
        }
        printValue(*f, value);
        return 1;
    }
    std::uint8_t bytes[kTextSize] = {};
    if (!ExtensionApis.ReadProcessMemory(value, bytes, f->size, nullptr)) {
        Jtdprintf("Trelvo -- failure executing '?' command\n");
        return 0;
    }
    printStored(*f, bytes);
    return 1;
}

}  // namespace trelvo
