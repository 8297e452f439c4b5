/*
 * Parses the dt command line into a short array of DtEntry option records and hands them to
 * JtGetSymbolType, which does the type display. Tokens are classified in order: "-h" prints the
 * usage, "-r" and "-v" become option entries, the first plain word is the symbol and a second
 * plain word must be a hex address. Any rejected input goes through refuse, which prints the
 * reason, flushes the console and shows the usage. The hexadecimal readers, hexDigits and
 * parseHexAddress, are shared with other callers through isHexAddress and parseHexAddress.
 */
#include "dt_command.h"

#include "output.h"
#include "type_display.h"
#include "util/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace trelvo {
namespace {

// Sixteen hex digits are exactly 64 bits, so parseHexAddress never loses high bits.
constexpr int kMaxHexDigits = 16;

const char* const kUsage[] = {
    "",
    " dt - Dump symbolic type information.",
    "",
    "[Usage]",
    "  dt [<mod-name>!]<name> [<address>] [-r[0-9]]",
    "",
    "  [<module>!]<name>",
    "                 module : name of module, optional.",
    "                 name: A type name or a global symbol.",
    "  [<address>]  Memory address containing the type.",
    "  -r[0-9]        Recursively dump the subtypes (fields) upto 9 levels.",
    "  -v             Verbose output.",
    "",
};

// Errors go to standard output only, not into the log; the usage goes through the output.
int refuse(const char* message)
{
    // The message is written straight to stdout, bypassing Jtdprintf, so it does not reach the
    // log.
    std::fputs(message, stdout);
    consoleWritten();
    JtStdDt_usage();
    return 0;
}

void setEntry(DtEntry* entry, const char* name, const char* value)
{
    // snprintf truncates to the 127 characters that fit and always terminates the field.
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    std::snprintf(entry->value, sizeof entry->value, "%s", value);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits behind an optional "0x" prefix; null when there are none.
const char* hexDigits(const char* text)
{
    if (!text || !*text) return nullptr;
    // Only a lower-case "0x" is stripped; "0X1F" fails because 'X' is no hex digit. A bare "0x"
    // leaves zero digits and is refused below.
    if (text[0] == '0' && text[1] == 'x') text += 2;
    std::size_t n = std::strlen(text);
    if (n == 0 || n > kMaxHexDigits) return nullptr;
    for (const char* c = text; *c; ++c)
        if (hexDigit(*c) < 0) return nullptr;
    return text;
}

}  // namespace

void JtStdDt_usage()
{
    for (const char* line : kUsage) Jtdprintf("%s\n", line);
}

bool isHexAddress(const char* text) { return hexDigits(text) != nullptr; }

int parseHexAddress(const char* text, std::uint64_t* valueOut)
{
    *valueOut = ~std::uint64_t(0);
    const char* digits = hexDigits(text);
    if (!digits) return 0;
    std::uint64_t value = 0;
    // Each digit shifts the value one nibble left, e.g. "0x1F": 0 then 1 then 1*16+15 = 31.
    for (const char* c = digits; *c; ++c) value = value << 4 | static_cast<std::uint64_t>(hexDigit(*c));
    *valueOut = value;
    return 1;
}

int JtStdDt(const char* text)
{
    // A null or empty line is refused without the usage; a line of only blanks goes through refuse
    // below and does show it.
    if (!text || !*text) {
        std::fputs("Please specify symbol name.\n", stdout);
        consoleWritten();
        return 0;
    }
    if (!*skipWSP(text)) return refuse("Please specify symbol name\n");

    auto entries = std::make_unique<DtEntry[]>(kMaxDtEntries);
    int count = 0;
    bool symbol = false, address = false;
    // strtok_r writes NULs into its input, so it works on a copy rather than the caller's text.
    std::string copy = text;
    char* save = nullptr;
    int tokens = 0;
    // At most kMaxDtEntries tokens are examined and each adds at most one entry, so entries never
    // overflows; later tokens are ignored.
    for (char* token = strtok_r(copy.data(), " \t", &save); token && tokens < kMaxDtEntries;
         token = strtok_r(nullptr, " \t", &save), ++tokens) {
        // The comparisons match prefixes, so "-help" acts as "-h" and "-verbose" as "-v".
        if (std::strncmp(token, "-h", 2) == 0) {
            JtStdDt_usage();
            return 0;
        }
        if (std::strncmp(token, "-r", 2) == 0) {
            if (!token[2]) return refuse("\nError: Level Missing.\n");
            // The level text is read as decimal; "-r12" is refused, while "-r5" is stored as the
            // value "5".
            if (std::strtol(token + 2, nullptr, 10) > kMaxDtLevel) {
                char message[96];
                std::snprintf(message, sizeof message,
                              "\nError: Invalid level or missing. Please specify between 0 to %d.\n", kMaxDtLevel);
                return refuse(message);
            }
            setEntry(&entries[count++], "-r", token + 2);
        } else if (std::strncmp(token, "-v", 2) == 0) {
            setEntry(&entries[count++], "-v", "");
        } else if (token[0] == '-') {
            return refuse("\nError: Invalid Option.\n");
        } else if (!symbol) {
            symbol = true;
            setEntry(&entries[count++], "-symname", token);
        } else {
            // A second address, or a second plain word that is not 1 to 16 hex digits, is a syntax
            // error.
            if (address || !isHexAddress(token)) return refuse("\nError: Invalid Command Syntax.\n");
            address = true;
            setEntry(&entries[count++], "-address", token);
        }
    }
    if (!symbol) return refuse("Please specify symbol name\n");
    JtGetSymbolType(count, entries.get());
    Jtdprintf("\n");
    return 1;
}

}  // namespace trelvo
