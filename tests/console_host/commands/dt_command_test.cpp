// The dt command's arguments: the options it accepts, the errors and the usage, and the
// hexadecimal address texts.
#include "dt_command.h"
#include "fake_target.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dt_command_test {
namespace {

// Printed after most refused command lines, and alone for -h.
const char kUsage[] =
    "\n"
    " dt - Dump symbolic type information.\n"
    "\n"
    "[Usage]\n"
    "  dt [<mod-name>!]<name> [<address>] [-r[0-9]]\n"
    "\n"
    "  [<module>!]<name>\n"
    "                 module : name of module, optional.\n"
    "                 name: A type name or a global symbol.\n"
    "  [<address>]  Memory address containing the type.\n"
    "  -r[0-9]        Recursively dump the subtypes (fields) upto 9 levels.\n"
    "  -v             Verbose output.\n"
    "\n";

// A text is an address when it has one to 16 hex digits, in either case, after an optional
// lower-case "0x"; 17 digits would not fit in 64 bits.
TEST(HexAddress, DigitsAfterALowerCasePrefix)
{
    const struct {
        const char* text;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {"ffff0000", true, 0xFFFF0000},
        {"0x8000", true, 0x8000},
        {"0xFfFf", true, 0xFFFF},
        {"1234567812345678", true, 0x1234567812345678ULL},
        {"0x1234567812345678", true, 0x1234567812345678ULL},
        {"12345678123456789", false, 0},  // 17 digits
        {"0X10", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"12g4", false, 0},
        {"-10", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trelvo::isHexAddress(c.text), c.ok) << c.text;
        // Starting at 7 shows that a failed parse writes all ones rather than leaving the value
        // alone.
        std::uint64_t value = 7;
        EXPECT_EQ(trelvo::parseHexAddress(c.text, &value), c.ok ? 1 : 0) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : ~std::uint64_t(0)) << c.text;
    }
    std::uint64_t value = 7;
    // A null text fails the same way and also sets all ones.
    EXPECT_EQ(trelvo::parseHexAddress(nullptr, &value), 0);
    EXPECT_EQ(value, ~std::uint64_t(0));
}

class DtArguments : public ::testing::Test {
protected:
    // Both names lead to type 1, whose member list holds type 2, the member "units" of type 3 at
    // offset 0. Type 3 is the 4-byte base type printed as Uint4B.
    void SetUp() override
    {
        // A structure of one 32-bit member, readable at 0x8000 and 0x8010.
        target.typeNames["VERIDADOR!ADM_DATA"] = 1;
        target.typeNames["ADM_DATA"] = 1;
        target.types[1] = cmdtest::structure("_ADM_DATA", 4, {2}, 1);
        target.types[2] = cmdtest::member("units", 3, 0);
        target.types[3] = cmdtest::baseType(7, 4);
        // Little-endian words holding 5 and 6.
        target.map(0x8000, {5, 0, 0, 0});
        target.map(0x8010, {6, 0, 0, 0});
    }
    void TearDown() override { cmdtest::resetCommandState(); }
    // JtStdDt returns 0 for a refused line and 1 once it has gone on to the lookup, whether or not
    // that lookup succeeds.
    std::string dt(const char* arguments, int* result)
    {
        ::testing::internal::CaptureStdout();
        *result = trelvo::JtStdDt(arguments);
        return ::testing::internal::GetCapturedStdout();
    }
    cmdtest::FakeTarget target;
};

// An empty line prints a short notice without usage, while blanks or an option alone print usage.
// Any -h option prints usage only, and -r needs one digit from 0 to 9. The address follows the
// isHexAddress rules, and a second address is a syntax error.
TEST_F(DtArguments, RefusedCommandLines)
{
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"", "Please specify symbol name.\n"},
        {"   ", std::string("Please specify symbol name\n") + kUsage},
        {"-v", std::string("Please specify symbol name\n") + kUsage},
        {"ADM_DATA -hx", kUsage},
        {"-h ADM_DATA", kUsage},
        {"ADM_DATA -r10", std::string("\nError: Invalid level or missing. Please specify between 0 to 9.\n") + kUsage},
        {"ADM_DATA -r", std::string("\nError: Level Missing.\n") + kUsage},
        {"ADM_DATA -x", std::string("\nError: Invalid Option.\n") + kUsage},
        {"ADM_DATA 0X10", std::string("\nError: Invalid Command Syntax.\n") + kUsage},
        {"ADM_DATA 0x12345678123456789", std::string("\nError: Invalid Command Syntax.\n") + kUsage},
        {"ADM_DATA 8000 8010", std::string("\nError: Invalid Command Syntax.\n") + kUsage},
    };
    for (const auto& c : cases) {
        int result = 1;
        EXPECT_EQ(dt(c.arguments, &result), c.printed) << c.arguments;
        EXPECT_EQ(result, 0) << c.arguments;
    }
    // None of these lines reached the type lookup.
    EXPECT_EQ(target.typeRequests, 0);
}

// Options may come before or after the name. Without an address the layout shows member types;
// with one it shows values in hex. The index row reads 0x8000 + 4 × 4 = 0x8010, which holds 6. -v
// adds the symbol summary, showing the address only when one is given. A read error, an unknown
// name or an unfinished index still returns 1.
TEST_F(DtArguments, AcceptedCommandLines)
{
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"ADM_DATA", "\n+0x000 units              : Uint4B\n"},
        {"-r2 VERIDADOR!ADM_DATA", "\n+0x000 units              : Uint4B\n"},
        {"VERIDADOR!ADM_DATA 0x8000 -r2", "\n+0x000 units              : 0x5\n"},
        {"ADM_DATA 8010", "\n+0x000 units              : 0x6\n"},  // no prefix needed here
        {"ADM_DATA[4] 8000", "\n+0x000 units              : 0x6\n"},  // 4 records of 4 bytes on
        {"ADM_DATA 8000 -v",
         "\nSymbol Information\n\n Type     : _ADM_DATA\n Length   : 0x4 bytes\n Elements : 1\n"
         " Address  : 0x8000\n\n Data\n\n+0x000 units              : 0x5\n"},
        {"ADM_DATA -v",
         "\nSymbol Information\n\n Type     : _ADM_DATA\n Length   : 0x4 bytes\n Elements : 1\n"
         "\n+0x000 units              : Uint4B\n"},
        {"ADM_DATA 9000", "Memory read error @ 0x9000\n\n"},
        {"NOSUCH", "Symbol NOSUCH not found.\n\n"},
        {"ADM_DATA[", "Couldn't resolve error\n\n"},
        {"ADM_DATA[2", "Couldn't resolve error\n\n"},
    };
    for (const auto& c : cases) {
        int result = 0;
        EXPECT_EQ(dt(c.arguments, &result), c.printed) << c.arguments;
        EXPECT_EQ(result, 1) << c.arguments;
    }
}

// Only the first ten tokens are read. The name and nine "-v" make ten, so "8000" is dropped and no
// address or data appears.
TEST_F(DtArguments, TokensBeyondTheTenthAreIgnored)
{
    int result = 0;
    EXPECT_EQ(dt("ADM_DATA -v -v -v -v -v -v -v -v -v 8000", &result),
              "\nSymbol Information\n\n Type     : _ADM_DATA\n Length   : 0x4 bytes\n Elements : 1\n"
              "\n+0x000 units              : Uint4B\n");
}

}  // namespace
}  // namespace dt_command_test
