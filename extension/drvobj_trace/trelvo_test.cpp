// !trelvo_test: the host's virtual, physical and I/O-space paths tried from inside the extension,
// and five data areas of known content that an engineer can look at, overwrite and restore.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/raw_access.h"
#include "framework/state.h"
#include "framework/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The data areas keep their names in the library's data, where the host finds them by symbol.
extern "C" {
// Twenty-six letters plus the terminator fill all 27 bytes.
char trelvo_ascii[27] = "abcDEFghiJKLmnoPQRstuVWXyz";
// The same letters as 16-bit units, ended by a zero.
std::uint16_t trelvo_unicode[27] = {'a', 'b', 'c', 'D', 'E', 'F', 'g', 'h', 'i', 'J', 'K', 'L', 'm', 'n',
                                    'o', 'P', 'Q', 'R', 's', 't', 'u', 'V', 'W', 'X', 'y', 'z', 0};
// Each numeric area holds its type's zero, a value with the high bit set, and all ones.
std::uint8_t trelvo_bytes[3] = {0x00, 0x80, 0xFF};
std::uint16_t trelvo_short_int[3] = {0x0000, 0x8008, 0xFFFF};
std::uint32_t trelvo_int[3] = {0x00000000, 0x80402010, 0xFFFFFFFF};
}

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!trelvo_test [-a addr] [-c <count>] [-d data] [-r [<type>]] [-w [<type>]]\n"
     " [-f] [-h] [-s [{a|b|i|s|u}]] [-V]\n"
     "  -a <addr> -- address to read/write\n"
     "  -c <count> -- number of bytes to read/write\n"
     "  -d <data> -- data to write\n"
     "  -f -- restore test data areas to original values\n"
     "  -h -- display usage message\n"
     "  -r [<type>] -- read using access <type>\n"
     "  -s -- display all <area>s if no value supplied\n"
     "     a -- display ascii <area>\n"
     "     b -- display byte <area>\n"
     "     i -- display int <area>\n"
     "     s -- display short int <area>\n"
     "     u -- display unicode <area>\n"
     "  -V -- display module version information\n"
     "  -w [<type>] -- write using access <type>\n"
     "\n"
     "  <area> names: trelvo_{ascii|bytes|int|short_int|unicode}\n"
     "  <type> values:\n"
     "     i -- io space\n"
     "     p -- physical addr\n"
     "     v -- jtrace.sys virtual addr (default)\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCommand = "trelvo_test";
constexpr std::uint32_t kTransferSize = 256;  // the most one read moves
constexpr std::size_t kAsciiShown = 128;

// Each member has the size of its area, so copying a whole area in either direction fits exactly.
struct Pristine {
    char ascii[sizeof trelvo_ascii];
    std::uint16_t unicode[std::size(trelvo_unicode)];
    std::uint8_t bytes[sizeof trelvo_bytes];
    std::uint16_t shortInt[std::size(trelvo_short_int)];
    std::uint32_t integer[std::size(trelvo_int)];
};

Pristine pristineAreas() {
    Pristine p;
    std::memcpy(p.ascii, trelvo_ascii, sizeof p.ascii);
    std::memcpy(p.unicode, trelvo_unicode, sizeof p.unicode);
    std::memcpy(p.bytes, trelvo_bytes, sizeof p.bytes);
    std::memcpy(p.shortInt, trelvo_short_int, sizeof p.shortInt);
    std::memcpy(p.integer, trelvo_int, sizeof p.integer);
    return p;
}
// Taken before any command can change the areas.
const Pristine kPristine = pristineAreas();

// Copies every area back from kPristine. Used by -f and by the reset hook.
void restoreAreas() {
    std::memcpy(trelvo_ascii, kPristine.ascii, sizeof trelvo_ascii);
    std::memcpy(trelvo_unicode, kPristine.unicode, sizeof trelvo_unicode);
    std::memcpy(trelvo_bytes, kPristine.bytes, sizeof trelvo_bytes);
    std::memcpy(trelvo_short_int, kPristine.shortInt, sizeof trelvo_short_int);
    std::memcpy(trelvo_int, kPristine.integer, sizeof trelvo_int);
}
const ResetHook resetAreas(&restoreAreas);

enum Access { kVirtual = 1, kPhysical = 2, kIoSpace = 3, kInvalid = 4 };

Access accessType(const char* value) {
    // No value, or one starting with '-', means virtual. Only the first letter counts, so "phys"
    // means physical.
    char c = value ? value[0] : '\0';
    switch (c) {
    case '\0':
    case '-':
    case 'v': return kVirtual;
    case 'p': return kPhysical;
    case 'i': return kIoSpace;
    default: return kInvalid;
    }
}

// strtoul as the console host's platform reads it: 32 bits, held at the largest value.
bool parseNumber(const char* text, int base, std::uint32_t& value) {
    if (!text)
        return false;
    char* end = nullptr;
    // For example, 0x1FFFFFFFF is held at 0xFFFFFFFF. Text with no digits returns false, and the
    // caller's have flag stays false.
    unsigned long long v = std::strtoull(text, &end, base);
    if (end == text)
        return false;
    value = static_cast<std::uint32_t>(std::min<unsigned long long>(v, 0xFFFFFFFFull));
    return true;
}

template <class T>
void showValues(const char* title, const char* format, const T* values, std::size_t n) {
    out("%s =", title);
    for (std::size_t i = 0; i < n; ++i)
        out(format, i == 0 ? "" : ",", static_cast<unsigned>(values[i]));
    out("\n");
}

void showArea(char which) {
    switch (which) {
    case 'a': {
        char text[kAsciiShown] = {};
        // The length stops at the area's size or one below the output size, so the zero-filled
        // text keeps a terminator.
        std::size_t n = strnlen(trelvo_ascii, std::min(sizeof trelvo_ascii, kAsciiShown - 1));
        printableCopy(text, trelvo_ascii, n);
        out("trelvo_ascii = \"%s\"\n", static_cast<const char*>(text));
        break;
    }
    case 'b': showValues("trelvo_bytes", "%s 0x%02X", trelvo_bytes, std::size(trelvo_bytes)); break;
    case 'i': showValues("trelvo_int", "%s 0x%08X", trelvo_int, std::size(trelvo_int)); break;
    case 's': showValues("trelvo_short_int", "%s 0x%04X", trelvo_short_int, std::size(trelvo_short_int)); break;
    case 'u': out("trelvo_unicode = /FUT/\n"); break;
    }
}

// count defaults to one 32-bit word. Read and write share one access type, so the last -r or -w
// given sets it for both.
struct Run {
    std::uint32_t address = 0, count = 4, data = 0;
    bool haveAddress = false, haveCount = false, haveData = false, read = false, write = false;
    Access access = kVirtual;
};

// False when the command ends here.
bool doRead(const Run& run) {
    if (!run.haveAddress) {
        out("-r requires -a which was not specified\n");
        printUsage(kCommand);
        return false;
    }
    // Larger counts would overrun the 256-byte buffer.
    if (run.count > kTransferSize) {
        out("-r supports counts of at most %d, found (%d)\n", static_cast<int>(kTransferSize), static_cast<int>(run.count));
        return false;
    }
    std::uint8_t buffer[kTransferSize] = {};
    std::uint32_t moved = 0;
    bool ok = false;
    switch (run.access) {
    case kVirtual:
        // A virtual read succeeds only when the host call succeeds and moves every byte.
        ok = host::readMemory(run.address, buffer, run.count, &moved) && moved == run.count;
        break;
    case kPhysical:
        moved = ReadPhysical(run.address, buffer, run.count);
        ok = moved == run.count;
        break;
    case kIoSpace: {
        // I/O space reads one port value of 1, 2 or 4 bytes into a 32-bit value, which is then
        // copied to the start of the buffer.
        if (run.count != 1 && run.count != 2 && run.count != 4) {
            out("-r i only supports counts of 1, 2 and 4, found (%d)\n", static_cast<int>(run.count));
            return false;
        }
        std::uint32_t value = 0;
        moved = ReadIoSpace(run.address, run.count, &value);
        std::memcpy(buffer, &value, sizeof value);
        ok = moved == run.count;
        break;
    }
    default:
        out("logic error in do_read, switch (%d)\n", static_cast<int>(run.access));
        return false;
    }
    out("count = %d; xfercount = %d, addr = 0x%08X:\n", static_cast<int>(run.count), static_cast<int>(moved), run.address);
    if (!ok) {
        out("returned failure\n");
        // A failed transfer still returns true, so a -w given with it still runs.
        return true;
    }
    // Only whole words are shown. Counts below 4 print no data lines, and a count of 10 prints
    // data[0] and data[1].
    for (std::uint32_t i = 0; i < run.count / 4; ++i) {
        std::uint32_t word;
        std::memcpy(&word, buffer + 4 * i, sizeof word);
        out("data[%d] 0x%08X\n", static_cast<int>(i), word);
    }
    out("returned success\n");
    return true;
}

void doWrite(const Run& run) {
    if (!run.haveAddress)
        out("-w requires -a which was not specified\n");
    if (!run.haveData)
        out("-w requires -d which was not specified\n");
    if (!run.haveAddress || !run.haveData) {
        printUsage(kCommand);
        return;
    }
    if (run.count != 1 && run.count != 2 && run.count != 4) {
        out("-w unly supports counts of 1, 2 and 4, found (%d)\n", static_cast<int>(run.count));
        return;
    }
    std::uint8_t bytes[4];
    // The first count bytes of data in memory order are what gets written. On a little-endian
    // host, -d 0x1234 with -c 2 writes 34 then 12.
    std::memcpy(bytes, &run.data, sizeof bytes);
    std::uint32_t moved = 0;
    bool ok = false;
    switch (run.access) {
    case kVirtual:
        ok = host::writeMemory(run.address, bytes, run.count, &moved) && moved == run.count;
        break;
    case kPhysical:
        moved = WritePhysical(run.address, bytes, run.count);
        ok = moved == run.count;
        break;
    case kIoSpace:
        // I/O space takes the value itself rather than the byte copy.
        moved = WriteIoSpace(run.address, run.count, run.data);
        ok = moved == run.count;
        break;
    default:
        out("logic error in do_write, switch (%d)\n", static_cast<int>(run.access));
        return;
    }
    out("count = %d; xfercount = %d, addr = 0x%08X\n", static_cast<int>(run.count), static_cast<int>(moved), run.address);
    if (!ok) {
        out("returned failure\n");
        return;
    }
    out("data[%d] 0x%08X\n", 0, run.data);
    out("returned success\n");
}

}  // namespace

namespace cmd {

void trelvo_test(const Call& call) {
    static const char kLetters[] = "a:c:d:fhr::s::Vw::";
    Run run;
    resetOptionParser();
    // Switches act in the order they come. -f, -s, -h and -V take effect during parsing, while -r
    // and -w run only after all switches are read.
    for (int c; (c = strOpt(call.args, kLetters)) != -1;) {
        switch (c) {
        case 'a':
            if (run.haveAddress) {
                out("-a specified more than once\n");
                return;
            }
            // A value that does not parse leaves haveAddress false, so -r or -w later report the
            // address as missing.
            run.haveAddress = parseNumber(optValue, 16, run.address);
            break;
        case 'c':
            if (run.haveCount) {
                out("-c specified more than once\n");
                return;
            }
            // A bad -c leaves haveCount false, and count is set back to 4 after parsing.
            run.haveCount = parseNumber(optValue, 0, run.count);
            break;
        case 'd':
            if (run.haveData) {
                out("-d specified more than once\n");
                return;
            }
            run.haveData = parseNumber(optValue, 0, run.data);
            break;
        case 'r':
        case 'w': {
            bool& given = c == 'r' ? run.read : run.write;
            if (given) {
                out("-%c specified more than once\n", c);
                return;
            }
            given = true;
            run.access = accessType(optValue);
            break;
        }
        case 'f':
            restoreAreas();
            out("data area refreshed\n");
            break;
        case 's':
            if (!optValue) {
                // With no value, all five areas are shown in this order.
                for (char area : {'a', 'b', 'u', 's', 'i'})
                    showArea(area);
            } else if (std::strchr("abisu", optValue[0]) && optValue[0]) {
                showArea(optValue[0]);
            } else {
                out("unknown value for -s '%c' (0%03o)\n", static_cast<int>(optValue[0]),
                    static_cast<unsigned>(static_cast<unsigned char>(optValue[0])));
                printUsage(kCommand);
            }
            break;
        case 'h': printUsage(kCommand); break;
        case 'V': out("%s: console-host self-test, built %s %s, version %d\n", kCommand, __DATE__, __TIME__, 1300); break;
        case ':':
        case '?': reportSwitch(c, kCommand); return;
        default: reportSwitch(c, nullptr); return;
        }
    }
    if (!run.haveCount)
        run.count = 4;
    // The read runs before the write when both are given; a read that stops early skips the write.
    if (run.read && !doRead(run))
        return;
    if (run.write)
        doWrite(run);
}

}  // namespace cmd
}  // namespace brendl
