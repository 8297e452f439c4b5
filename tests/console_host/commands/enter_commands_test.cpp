// The enter commands: the bytes each one writes, quoting and escapes of ea, the limits, and
// the write gate.
#include "callbacks.h"
#include "fake_target.h"
#include "std_values.h"

#include <gtest/gtest.h>

namespace enter_commands_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test starts with writes enabled, one symbol the fake target resolves and 64 bytes of 0xEE
// at 0x1000; TearDown restores the command globals, clearing the write flag and the remembered
// range again.
class Enter : public ::testing::Test {
protected:
    void SetUp() override
    {
        trelvo::Jt_writeEnabled = true;
        target.symbols["VERIDADOR!ntfePanic"] = 0xFFFFF80001002060ULL;
        // The mapped block is what lets the display test read a byte back at 0x1000 and at 0x1002.
        target.map(0x1000, Bytes(64, 0xEE));
    }
    void TearDown() override { cmdtest::resetCommandState(); }
    cmdtest::FakeTarget target;
};

TEST_F(Enter, BytesWritten)
{
    // Each value is cut to its unit: eb turns 0x1FF into FF, ew turns 0x12345 into 45 23. For ea,
    // double quotes add a NUL, single quotes add none, unquoted text runs to the line's end spaces
    // included, and text after a closing quote is dropped. An escape keeps only the low byte of
    // its number, so backslash x4142 gives 0x42 and octal 7777 (4095) gives 0xFF; backslash x with
    // no digits gives 0, and an unknown escape gives its own letter.
    const struct {
        const char* line;
        Bytes bytes;
    } cases[] = {
        {"eb 0x1000 1 2 0x41", {0x01, 0x02, 0x41}},
        {"eb 0x1000 0x1FF -1", {0xFF, 0xFF}},
        {"ew 0x1000 0x12345", {0x45, 0x23}},
        {"ew 0x1000 1 0t10", {0x01, 0x00, 0x0A, 0x00}},
        {"ed 0x1000 0x1122334455667788", {0x88, 0x77, 0x66, 0x55}},
        {"e 0x1000 1", {0x01, 0x00, 0x00, 0x00}},
        {"edx 0x1000 0o17", {0x0F, 0x00, 0x00, 0x00}},
        {"eq 0x1000 0x1122334455667788", {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"eq 0x1000 0y11", {0x03, 0, 0, 0, 0, 0, 0, 0}},
        {"eb VERIDADOR!ntfePanic 0x5A", {0x5A}},
        {"ea 0x1000 \"AB\"", {0x41, 0x42, 0x00}},
        {"ea 0x1000 'AB'", {0x41, 0x42}},
        {"ea 0x1000 AB", {0x41, 0x42}},
        {"ea 0x1000 A B", {0x41, 0x20, 0x42}},
        {"ea 0x1000 \"\\x41\\x42\"", {0x41, 0x42, 0x00}},
        {"ea 0x1000 \"\\101\\n\"", {0x41, 0x0A, 0x00}},
        {"ea 0x1000 \"a\\\"b\"", {0x61, 0x22, 0x62, 0x00}},
        {"ea 0x1000 'it\"s'", {0x69, 0x74, 0x22, 0x73}},
        {"ea 0x1000 \"it's\"", {0x69, 0x74, 0x27, 0x73, 0x00}},
        {"ea 0x1000 AB\"C'D", {0x41, 0x42, 0x22, 0x43, 0x27, 0x44}},
        {"ea 0x1000 \"A\"tail", {0x41, 0x00}},
        {"ea 0x1000 'A'\"tail", {0x41}},
        {"ea 0x1000 \"\"", {0x00}},
        {"ea 0x1000 \"\\a\\b\\f\\r\\t\\v\"", {0x07, 0x08, 0x0C, 0x0D, 0x09, 0x0B, 0x00}},
        {"ea 0x1000 \"\\q\\\\\\'\"", {0x71, 0x5C, 0x27, 0x00}},
        {"ea 0x1000 \"\\x\"", {0x00, 0x00}},
        {"ea 0x1000 \"\\x4142z\"", {0x42, 0x7A, 0x00}},
        {"ea 0x1000 \"\\7777\"", {0xFF, 0x00}},
        {"ea 0x1000 \"\\0\"", {0x00, 0x00}},
        {"ea 0x1000 \"ab\\", {0x61, 0x62}},  // a backslash at the very end ends the text
        {"ea 0x1000 \"open", {0x6F, 0x70, 0x65, 0x6E}},
    };
    for (const auto& c : cases) {
        // Cleared per case so writes[0] belongs to the current line.
        target.writes.clear();
        EXPECT_EQ(cmdtest::typeLine(c.line), "") << c.line;
        ASSERT_EQ(target.writes.size(), 1u) << c.line;
        EXPECT_EQ(target.writes[0].bytes, c.bytes) << c.line;
        // A successful enter leaves range.first just past its last byte: three bytes at 0x1000
        // make it 0x1003.
        EXPECT_EQ(trelvo::range.first, target.writes[0].address + c.bytes.size()) << c.line;
    }
}

// Each line is parsed in full before anything is written: in the fifth case the 1 is valid, yet
// the unknown symbol after it stops the whole write. A bad address prints its lookup failure and
// then the address error.
TEST_F(Enter, RefusedCommandsWriteNothing)
{
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"eb", "Trelvo -- address required for e* commands\n"},
        {"eb 0x2000", "Trelvo -- value to write into memory is required for e* commands\n"},
        {"ea 0x2000", "Trelvo -- value to write into memory is required for e* commands\n"},
        {"eb nosuch 1", "Trelvo -- symbol not found 'nosuch'\nTrelvo -- invalid address format\n"},
        {"eb 0x1000 1 nosuch 2", "Trelvo -- symbol not found 'nosuch'\n"},
        {"ew 0x1000 0x", "Trelvo -- logic error strtoul()[2] in JtStd_eval()\n"},
        {"eq 0x1000 1 0xg", "Trelvo -- logic error strtoul()[2] in JtStd_eval()\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
    EXPECT_TRUE(target.writes.empty());
}

TEST_F(Enter, AtMost128ValuesOrBytes)
{
    auto values = [](int n) {
        std::string line = "eb 0x1000";
        for (int i = 0; i < n; ++i) line += " 1";
        return line;
    };
    // Up to 128 values, or 128 bytes of text counting the NUL double quotes add, are accepted; one
    // more prints the overflow and writes nothing.
    const char kOverflow[] = "Trelvo -- e* command output buffer overflow\n";
    EXPECT_EQ(cmdtest::typeLine(values(129)), kOverflow);
    EXPECT_EQ(cmdtest::typeLine("ea 0x1000 \"" + std::string(128, 'x') + "\""), kOverflow);  // and its NUL
    EXPECT_EQ(cmdtest::typeLine("ea 0x1000 " + std::string(129, 'x')), kOverflow);
    EXPECT_TRUE(target.writes.empty());

    EXPECT_EQ(cmdtest::typeLine(values(128)), "");
    EXPECT_EQ(cmdtest::typeLine("ea 0x1000 \"" + std::string(127, 'x') + "\""), "");
    // The limit counts values, not bytes: 128 quads make one 1024-byte write.
    std::string quads = "eq 0x1000";
    for (int i = 0; i < 128; ++i) quads += " -1";
    EXPECT_EQ(cmdtest::typeLine(quads), "");
    ASSERT_EQ(target.writes.size(), 3u);
    EXPECT_EQ(target.writes[0].bytes, Bytes(128, 1));
    EXPECT_EQ(target.writes[1].bytes.size(), 128u);
    EXPECT_EQ(target.writes[2].bytes, Bytes(1024, 0xFF));
}

TEST_F(Enter, WritesDisabledRefuseBeforeAnythingIsParsed)
{
    // With the gate closed, even a line with no address or with unknown symbols prints only the
    // gate message, and range.first is never set.
    trelvo::Jt_writeEnabled = false;
    for (const char* line : {"eb 0x1000 1", "ea", "eq nosuch junk", "e"})
        EXPECT_EQ(cmdtest::typeLine(line), "Trelvo -- Write not enabled\n") << line;
    EXPECT_TRUE(target.writes.empty());
    EXPECT_EQ(trelvo::range.first, 0u);
}

TEST_F(Enter, FailedWriteIsReported)
{
    // The fake target now answers every write with 0 and records none.
    target.writeFails = true;
    EXPECT_EQ(cmdtest::typeLine("eb 0x1000 1 2"), "Trelvo -- write to memory failed\n");
    EXPECT_EQ(trelvo::range.first, 0x1000u);  // the address stays where it was given
}

TEST_F(Enter, AddressOfAnEnterIsWhereTheNextDisplayStarts)
{
    // No display has been given an address yet: an enter's address does not count as one.
    EXPECT_EQ(cmdtest::typeLine("eb 0x1000 1 2"), "");
    EXPECT_EQ(cmdtest::typeLine("db"),
              "Trelvo -- first range specification can not be empty\nTrelvo -- invalid range specification\n");
    EXPECT_EQ(cmdtest::typeLine("db 0x1000 L1"), "0x0000000000001000 EE " + std::string(46, ' ') + "\"\xEE\"\n");
    EXPECT_EQ(cmdtest::typeLine("eb 0x1000 1 2"), "");
    EXPECT_EQ(cmdtest::typeLine("db"), "0x0000000000001002 EE " + std::string(46, ' ') + "\"\xEE\"\n");
    // The address is taken before the values, so a bad value still moves range.first to 0x1010.
    EXPECT_EQ(cmdtest::typeLine("eb 0x1010 nosuch"), "Trelvo -- symbol not found 'nosuch'\n");
    EXPECT_EQ(trelvo::range.first, 0x1010u);
}

}  // namespace
}  // namespace enter_commands_test
