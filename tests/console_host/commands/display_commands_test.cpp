// The display commands: the exact line layouts, the limits and the moving range.
#include "fake_target.h"
#include "std_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace display_commands_test {
namespace {

// A command, what it prints and where the range address stands afterwards.
struct Shown {
    // The command line typed at the console.
    const char* line;
    std::string printed;
    // The expected trelvo::range.first afterwards, the address a command typed without one
    // continues from.
    std::uint64_t next;
};

class Display : public ::testing::Test {
protected:
    // Maps four readable regions; any other address, such as 0x9000, cannot be read.
    void SetUp() override
    {
        std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
        std::vector<std::uint8_t> bytes(letters.begin(), letters.end());
        // 62 letters and digits padded with 'z' to 512 bytes, enough for requests running up to
        // 0x2200.
        bytes.resize(512, 'z');
        target.map(0x2000, bytes);
        // Bytes on each side of the printable boundaries. The expected line shows 0x20, 0x7E, 0xA0
        // and 0xFF as themselves and the rest as '.'.
        target.map(0x3000, {0x1F, 0x20, 0x7E, 0x7F, 0x9F, 0xA0, 0xFF, 0x00});
        std::vector<std::uint8_t> text(256, 0);
        const char line[] = "Shelf 3\tslot 12 is a drive that has failed twice";
        // std::end includes the terminating NUL, so the copied text ends in a zero byte that stops
        // da.
        std::copy(std::begin(line), std::end(line), text.begin());
        target.map(0x4000, text);
        target.map(0x5000, std::vector<std::uint8_t>(256, 'q'));
    }
    // Command state such as the range is shared across tests, so it is reset after each one.
    void TearDown() override { cmdtest::resetCommandState(); }
    void expectShown(const std::vector<Shown>& cases)
    {
        for (const Shown& c : cases) {
            EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
            EXPECT_EQ(trelvo::range.first, c.next) << c.line;
        }
    }
    cmdtest::FakeTarget target;
};

// A count after L is in display units and read as decimal, so "db 0x2000 L20" shows 20 bytes.
// Values are padded so the quoted characters always start in the same column. Sixteen bytes take
// 48 characters plus one blank, so a lone "41 " is followed by 46 blanks. Words and larger units
// print their bytes little-endian.
TEST_F(Display, LineLayouts)
{
    // A second address ends the range just before it, so 0x2000 to 0x2008 shows two dwords. A zero
    // count or unreadable memory prints nothing. da prints 32 characters per line, shows a tab as
    // '.', and stops at the NUL.
    const struct {
        const char* line;
        std::string printed;
    } cases[] = {
        {"db 0x2000 L20",
         "0x0000000000002000 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  \"ABCDEFGHIJKLMNOP\"\n"
         "0x0000000000002010 51 52 53 54 " + std::string(37, ' ') + "\"QRST\"\n"},
        {"db 0x2000 L1", "0x0000000000002000 41 " + std::string(46, ' ') + "\"A\"\n"},
        {"dw 0x2000 L9",
         "0x0000000000002000 4241 4443 4645 4847 4A49 4C4B 4E4D 504F  \"ABCDEFGHIJKLMNOP\"\n"
         "0x0000000000002010 5251 " + std::string(36, ' ') + "\"QR\"\n"},
        {"dd 0x2000 L5",
         "0x0000000000002000 44434241 48474645 4C4B4A49 504F4E4D  \"ABCDEFGHIJKLMNOP\"\n"
         "0x0000000000002010 54535251 " + std::string(28, ' ') + "\"QRST\"\n"},
        {"dq 0x2000 L3",
         "0x0000000000002000 4847464544434241 504F4E4D4C4B4A49  \"ABCDEFGHIJKLMNOP\"\n"
         "0x0000000000002010 5857565554535251 " + std::string(18, ' ') + "\"QRSTUVWX\"\n"},
        {"dd 0x2000 0x2008",
         "0x0000000000002000 44434241 48474645 " + std::string(19, ' ') + "\"ABCDEFGH\"\n"},
        {"db 0x3000 L8",
         "0x0000000000003000 1F 20 7E 7F 9F A0 FF 00 " + std::string(25, ' ') + "\". ~..\xA0\xFF.\"\n"},
        {"dd 0x2000 L0", ""},
        {"db 0x9000 L4", ""},  // unreadable: no output at all
        {"da 0x4000",
         "0x0000000000004000  \"Shelf 3.slot 12 is a drive that \"\n"
         "0x0000000000004020  \"has failed twice\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
}

TEST_F(Display, AsciiText)
{
    // All zeros, so da there meets a NUL at once.
    target.map(0x6000, std::vector<std::uint8_t>(256, 0));
    std::string full;
    // 256 'q' bytes with no NUL fill eight 32-character lines.
    for (std::uint64_t a = 0x5000; a < 0x5100; a += 32) {
        char address[40];
        // %016llX gives the 16 upper-case digits the command prints.
        std::snprintf(address, sizeof address, "0x%016llX  \"", static_cast<unsigned long long>(a));
        full += address + std::string(32, 'q') + "\"\n";
    }
    // da reads all 256 bytes at once. At 0x3007 only the last of the eight bytes mapped at 0x3000
    // is readable, so nothing prints and the range stays put.
    expectShown({
        {"da 0x6000", "0x0000000000006000  \".\"\n", 0x6001},  // a NUL at the address shows one "."
        {"da 0x5000", full, 0x5100},                                // no NUL: all 256
        {"da 0x3007", "", 0x3007},                                  // 256 bytes cannot be read
    });
}

// The range moves to the byte after what was shown. Typed bare, a command shows one unit of its
// own width there, so "dd" at 0x200B takes four bytes and ends at 0x200F.
TEST_F(Display, RangeMovesPastWhatWasShown)
{
    expectShown({
        {"db 0x2000 L10", "0x0000000000002000 41 42 43 44 45 46 47 48 49 4A " + std::string(19, ' ') +
                              "\"ABCDEFGHIJ\"\n", 0x200A},
        {"db", "0x000000000000200A 4B " + std::string(46, ' ') + "\"K\"\n", 0x200B},
        {"dd", "0x000000000000200B 4F4E4D4C " + std::string(28, ' ') + "\"LMNO\"\n", 0x200F},
        {"dq 0x2000 L2", "0x0000000000002000 4847464544434241 504F4E4D4C4B4A49  \"ABCDEFGHIJKLMNOP\"\n", 0x2010},
    });
}

// Whatever the width or count, one command shows 128 bytes in eight lines of 16, and the range
// ends at 0x2080. "L0x100" shows that a hex count is also accepted.
TEST_F(Display, OneCommandShowsAtMost128Bytes)
{
    const struct {
        const char* line;
        std::size_t lines;
        std::uint64_t next;
    } cases[] = {
        {"db 0x2000 L200", 8, 0x2080},
        {"dw 0x2000 L200", 8, 0x2080},
        {"dd 0x2000 0x2200", 8, 0x2080},
        {"dq 0x2000 L0x100", 8, 0x2080},
    };
    for (const auto& c : cases) {
        std::string printed = cmdtest::typeLine(c.line);
        // Lines are counted by their newlines.
        EXPECT_EQ(static_cast<std::size_t>(std::count(printed.begin(), printed.end(), '\n')), c.lines) << c.line;
        EXPECT_EQ(trelvo::range.first, c.next) << c.line;
    }
}

}  // namespace
}  // namespace display_commands_test
