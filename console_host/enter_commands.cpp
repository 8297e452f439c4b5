/*
 * Implements the e* enter commands, which write values into target memory. JtStdEnter checks that
 * writes are enabled, evaluates the address into range.first and dispatches by format index
 * through kEnterRows. Each routine gathers all bytes of the command into one EnterBuffer and only
 * then calls writeCollected, so a bad value anywhere means nothing is written. After a write,
 * range.first moves past the bytes actually written, so a following command continues there.
 */
#include "enter_commands.h"

#include "callbacks.h"
#include "output.h"
#include "std_commands.h"
#include "std_values.h"
#include "util/strings.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace trelvo {
namespace {

constexpr std::size_t kMaxEnterBytes = 128;
constexpr std::size_t kMaxEnterValues = 128;

// Collected bytes of one command, never more than the limit.
struct EnterBuffer {
    // Sized for 128 values of up to 8 bytes each, the numeric commands' worst case; the ASCII form
    // stops at kMaxEnterBytes.
    std::uint8_t bytes[kMaxEnterBytes * 8];
    std::size_t length = 0;
};

int overflow()
{
    Jtdprintf("Trelvo -- e* command output buffer overflow\n");
    return 0;
}

int writeCollected(const EnterBuffer& b)
{
    std::uint32_t written = 0;
    // The write goes to range.first, the address JtStdEnter evaluated just before dispatch.
    if (!ExtensionApis.WriteProcessMemory(range.first, b.bytes, static_cast<std::uint32_t>(b.length), &written)) {
        Jtdprintf("Trelvo -- write to memory failed\n");
        return 0;
    }
    // The address advances by the count the write reports, which may be less than b.length.
    range.first += written;
    return 1;
}

// Values of unit bytes each, little-endian; nothing is written unless all were accepted.
int enterValues(const char* text, std::size_t unit)
{
    EnterBuffer b;
    std::string copy = text;
    char* save = nullptr;
    std::size_t values = 0;
    for (char* token = strtok_r(copy.data(), " \t", &save); token; token = strtok_r(nullptr, " \t", &save)) {
        std::uint64_t value = 0;
        // Only the 8-byte form evaluates 64-bit values; the other widths evaluate 32 bits and keep
        // the low unit bytes.
        if (unit == 8) {
            if (!JtStd_eval(token, &value)) return 0;
        } else {
            std::uint32_t value32 = 0;
            if (!JtStd_eval32(token, &value32)) return 0;
            value = value32;
        }
        // The 129th value is refused before any of its bytes are stored, so the buffer cannot be
        // overrun.
        if (++values > kMaxEnterValues) return overflow();
        // Least significant byte first: with unit 2, 0x1234 stores 34 then 12, and 0x12345 stores
        // 45 23, dropping the rest.
        for (std::size_t i = 0; i < unit; ++i) b.bytes[b.length++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return writeCollected(b);
}

// The byte of the escape at *at (behind the backslash); *at moves behind the escape.
std::uint8_t escapeByte(const char** at)
{
    static const char kLetters[] = "abfnrtv";
    static const std::uint8_t kBytes[] = {7, 8, 12, 10, 13, 9, 11};
    char c = **at;
    // The check on c is needed because strchr finds the terminator of kLetters when c is NUL.
    if (const char* l = std::strchr(kLetters, c); l && c) {
        ++*at;
        return kBytes[l - kLetters];
    }
    // oct2i and hex2i advance *at themselves past the digits they read.
    if (c >= '0' && c <= '7') return static_cast<std::uint8_t>(oct2i(at));
    if (c == 'x') {
        ++*at;
        return static_cast<std::uint8_t>(hex2i(at));
    }
    // Any other escaped character stands for itself, so "\\" gives a backslash and "\"" a quote
    // that does not end the text.
    ++*at;
    return static_cast<std::uint8_t>(c);
}

struct EnterRow {
    int index;
    int (*routine)(const char* text);
};
const EnterRow kEnterRows[] = {{kFormatAscii, JtStdE_ascii},
                               {kFormatByte, JtStdE_byte},
                               {kFormatInt, JtStdE_int},
                               {kFormatShort, JtStdE_short},
                               {kFormatQuad, JtStdE_quad}};

}  // namespace

int JtStdE_byte(const char* text) { return enterValues(text, 1); }
int JtStdE_short(const char* text) { return enterValues(text, 2); }
int JtStdE_int(const char* text) { return enterValues(text, 4); }
int JtStdE_quad(const char* text) { return enterValues(text, 8); }

int JtStdE_ascii(const char* text)
{
    if (!text || !*text) return 0;
    // Without a leading quote the whole rest of the line, blanks included, is written.
    char quote = *text == '"' || *text == '\'' ? *text : '\0';
    const char* at = quote ? text + 1 : text;
    EnterBuffer b;
    auto store = [&](std::uint8_t byte) {
        // The ASCII form is limited to kMaxEnterBytes bytes, including a terminating NUL.
        if (b.length == kMaxEnterBytes) return false;
        b.bytes[b.length++] = byte;
        return true;
    };
    while (*at) {
        char c = *at;
        if (quote && c == quote) {
            // A double-quoted text ends in a NUL byte; a single-quoted one does not.
            if (quote == '"' && !store(0)) return overflow();
            break;
        }
        std::uint8_t byte = static_cast<std::uint8_t>(c);
        ++at;
        if (c == '\\') {
            // A backslash at the very end is dropped and ends the text.
            if (!*at) break;
            byte = escapeByte(&at);
        }
        if (!store(byte)) return overflow();
    }
    return writeCollected(b);
}

int JtStdEnter(int formatIndex, const char* text)
{
    if (!Jt_writeEnabled) {
        Jtdprintf("Trelvo -- Write not enabled\n");
        return 0;
    }
    // The values are taken from the whole line: 128 of them do not fit a short copy.
    const char* at = skipWSP(text ? text : "");
    const char* end = skipToWSP(at);
    if (end == at) {
        Jtdprintf("Trelvo -- address required for e* commands\n");
        return 0;
    }
    std::string address(at, end);
    // The evaluated address lands in range.first directly, which writeCollected then uses.
    if (!JtStd_eval(address.c_str(), &range.first)) {
        Jtdprintf("Trelvo -- invalid address format\n");
        return 0;
    }
    const char* values = skipWSP(end);
    if (!*values) {
        Jtdprintf("Trelvo -- value to write into memory is required for e* commands\n");
        return 0;
    }
    for (const EnterRow& row : kEnterRows)
        if (row.index == formatIndex) return row.routine(values);
    // A format index with no row returns 0 without any message.
    return 0;
}

}  // namespace trelvo
