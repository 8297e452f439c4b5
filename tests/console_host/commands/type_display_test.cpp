// The type display of dt: over the symbol files and memory of a fixture image (layouts,
// values at an address and at an index, a null pointer, an enumeration value without a name,
// bit fields of 8-, 32- and 64-bit units, unprintable characters, a 3x4 array), and over
// hand-made records for the forms the fixture cannot give (a record that holds itself).
#include "callbacks.h"
#include "devices.h"
#include "dt_command.h"
#include "fake_target.h"
#include "startup.h"
#include "std_values.h"
#include "../host/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace type_display_test {
namespace {

// Formats a value the way addresses appear in dt's arguments and output: "0x" followed by
// uppercase hex digits without padding. For example, 0x7040 becomes "0x7040" and
// 0xFFFFF80001000000 keeps all sixteen digits.
std::string hex(std::uint64_t value)
{
    // 24 bytes is enough for "0x", the at most 16 digits of a 64-bit value, and the terminating
    // NUL.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Fixture built on the fixture image: its symbol files and memory supply the types and values.
// Every test reads the array of records that starts at the "shelves" symbol.
class FixtureTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These ASSERTs end the test early if the image target did not come up or the symbol did
        // not resolve. That way no address below is ever computed from a zero base.
        ASSERT_TRUE(target.ready);
        shelves = target.symbol("VERIDADOR!shelves");
        ASSERT_NE(shelves, 0u);
    }
    // Command state is reset after every test, so whatever one test's commands leave behind does
    // not reach the next test.
    void TearDown() override { cmdtest::resetCommandState(); }
    // Prefixes "dt " to the arguments and returns everything the console prints for that one line.
    std::string dt(const std::string& arguments) { return cmdtest::typeLine("dt " + arguments); }
    cmdtest::ImageTarget target{true};
    // Address of the first record. It stays 0 until SetUp resolves it.
    std::uint64_t shelves = 0;
};

// Layout used by both the record name and its typedef. Each member line holds the offset, the name
// padded to a fixed column, and the type. Offsets follow the sizes: grid is 3*4 Int4B, which is
// 0x30 bytes from offset 4, so slot starts at 0x34. Slot is 0xc bytes long, so next starts at
// 0x40. The whole record ends at 0x58.
const char kShelfLayout[] =
    "\n+0x000 signature          : Uint4B"
    "\n+0x004 grid               : [3] [4] Int4B"
    "\n+0x034 slot               : _SLOT"
    "\n+0x040 next               : Ptr64 _SHELF"
    "\n+0x048 state              : _DRIVE_STATE"
    "\n+0x050 serial             : Uint8B"
    "\n";

// Layouts requested without an address print types only, never values.
TEST_F(FixtureTypes, Layouts)
{
    // Each case pairs dt's arguments with the complete text it must print. With -r1, nested
    // records and enumerations are expanded one level, indented by two spaces. With -v, a header
    // with the type's length and element count comes first; _SLOT's count of 5 equals its member
    // lines.
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!_SHELF", kShelfLayout},
        {"VERIDADOR!SHELF", kShelfLayout},  // the typedef names the same record
        {"VERIDADOR!_SHELF -r1",
         "\n+0x000 signature          : Uint4B"
         "\n+0x004 grid               : [3] [4] Int4B"
         "\n+0x034 slot               : _SLOT"
         "\n  +0x000 number             : Uint2B"
         "\n  +0x002 bus                : UChar"
         "\n  +0x003 tag                : Char"
         "\n  +0x004 state              : _DRIVE_STATE"
         "\n  +0x008 flags              : _SLOT_FLAGS"
         "\n+0x040 next               : Ptr64 _SHELF"
         "\n+0x048 state              : _DRIVE_STATE"
         "\n  DRIVE_EMPTY = 0"
         "\n  DRIVE_READY = 1"
         "\n  DRIVE_FAULTED = 3"
         "\n+0x050 serial             : Uint8B"
         "\n"},
        {"VERIDADOR!_SLOT_FLAGS",  // bit-field mode: every member shows position and length
         "\n+0x000 present            : Pos 0, 1 Bit(s)"
         "\n+0x000 speed              : Pos 1, 3 Bit(s)"
         "\n+0x000 lane               : Pos 4, 4 Bit(s)"
         "\n"},
        {"VERIDADOR!_DRIVE_STATE", "\n  DRIVE_EMPTY = 0\n  DRIVE_READY = 1\n  DRIVE_FAULTED = 3\n"},
        {"VERIDADOR!_SLOT -v",
         "\nSymbol Information\n\n Type     : _SLOT\n Length   : 0xc bytes\n Elements : 5\n"
         "\n+0x000 number             : Uint2B"
         "\n+0x002 bus                : UChar"
         "\n+0x003 tag                : Char"
         "\n+0x004 state              : _DRIVE_STATE"
         "\n+0x008 flags              : _SLOT_FLAGS"
         "\n"},
    };
    // The arguments are streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(FixtureTypes, ValuesAtAnAddressAndAnIndex)
{
    // The first record, at the symbol itself. The second record's next pointer must print exactly
    // this text.
    const std::string at = hex(shelves);
    // The -v case reports a record length of 0x58, so the second record starts 0x58 bytes after
    // the first, and its grid's BasePtr lies 4 bytes further on.
    const std::string second = hex(shelves + 0x58);
    // The second record: its pointer leads to the first, its state has no name.
    const std::string secondShelf = "\n+0x000 signature          : 0x464c4854"
                                    "\n+0x004 grid               : [3] [4] (BasePtr: " + hex(shelves + 0x58 + 4) + ") -1"
                                    "\n+0x034 slot               : _SLOT"
                                    "\n+0x040 next               : (Ptr64 _SHELF) " + at +
                                    "\n+0x048 state              : 5 (No matching name)"
                                    "\n+0x050 serial             : 0x2A"
                                    "\n";
    // With an address, each member shows its value. A zero pointer shows "(null)". An enumeration
    // shows the matching name, or the number followed by "(No matching name)". [1] moves one
    // record length ahead. A bare "10" is read as hex 0x10, where the read fails. An unknown type
    // name prints "not found".
    const struct {
        std::string arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!_SHELF " + at,
         "\n+0x000 signature          : 0x464c4853"
         "\n+0x004 grid               : [3] [4] (BasePtr: " + hex(shelves + 4) + ") 0"
         "\n+0x034 slot               : _SLOT"
         "\n+0x040 next               : (Ptr64 _SHELF) (null)"
         "\n+0x048 state              : DRIVE_FAULTED"
         "\n+0x050 serial             : 0x1122334455667788"
         "\n"},
        {"VERIDADOR!_SHELF[1] " + at, secondShelf},  // one record of 0x58 bytes further on
        {"VERIDADOR!_SLOT -r1 " + hex(shelves + 0x34),
         "\n+0x000 number             : 0x7"
         "\n+0x002 bus                : 0x2 '.'"  // a control byte is shown as "."
         "\n+0x003 tag                : 65 'A'"
         "\n+0x004 state              : DRIVE_READY"
         "\n+0x008 flags              : _SLOT_FLAGS"
         "\n  +0x000 present            : 0y0x1"
         "\n  +0x000 speed              : 0y0x5"
         "\n  +0x000 lane               : 0y0x9"
         "\n"},
        {"VERIDADOR!_SLOT_FLAGS " + hex(shelves + 0x58 + 0x3C),
         "\n+0x000 present            : 0y0x0"
         "\n+0x000 speed              : 0y0x2"
         "\n+0x000 lane               : 0y0xf"
         "\n"},
        {"VERIDADOR!_DRIVE_STATE " + hex(shelves + 0x48), " DRIVE_FAULTED\n"},
        {"VERIDADOR!_SHELF -v " + second,
         "\nSymbol Information\n\n Type     : _SHELF\n Length   : 0x58 bytes\n Elements : 6\n"
         " Address  : " + second + "\n\n Data\n" + secondShelf},
        {"VERIDADOR!_SHELF 10",
         "Trelvo -- error from request to jtrace.sys\nBad address\nMemory read error @ 0x10\n\n"},
        {"VERIDADOR!_NOSUCH", "Symbol VERIDADOR!_NOSUCH not found.\n\n"},
    };
    // Same table-driven check as the layout test, with the arguments labelling each failure.
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(FixtureTypes, EnteredValuesShowInTheNextDisplay)
{
    // The e* commands below change target memory, so the write flag is switched on directly before
    // they run.
    trelvo::Jt_writeEnabled = true;
    // Address of the serial member, offset 0x50 in the first record. The dq check at the end also
    // reads it.
    const std::string serial = hex(shelves + 0x50);
    // eq writes a quadword, ed a doubleword (state = 1, which is DRIVE_READY), and ea an ASCII
    // character into the slot's tag at 0x34 + 3. Each prints nothing when it succeeds.
    EXPECT_EQ(cmdtest::typeLine("eq " + serial + " 0x0102030405060708"), "");
    EXPECT_EQ(cmdtest::typeLine("ed " + hex(shelves + 0x48) + " 1"), "");
    EXPECT_EQ(cmdtest::typeLine("ea " + hex(shelves + 0x34 + 3) + " 'Z'"), "");
    // -r1 is needed because the tag is a member of the nested slot and shows only when the slot is
    // expanded.
    std::string shown = dt("VERIDADOR!_SHELF -r1 " + hex(shelves));
    // The value is printed without leading zeros: the 0x0102030405060708 written above comes back
    // as 0x102030405060708.
    EXPECT_NE(shown.find("\n+0x050 serial             : 0x102030405060708\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n+0x048 state              : DRIVE_READY\n"), std::string::npos) << shown;
    // 'Z' comes back as its decimal code 90 followed by the quoted character, the same form as the
    // fixture's 'A'.
    EXPECT_NE(shown.find("\n  +0x003 tag                : 90 'Z'\n"), std::string::npos) << shown;
    // A kernel address has all 16 digits.
    EXPECT_EQ(cmdtest::typeLine("dq " + serial),
              serial + " 0102030405060708 " + std::string(18, ' ') + "\"........\"\n");
}

// Widths come from the symbol file's bit-field records, values from the whole storage unit.
TEST_F(FixtureTypes, BitFieldsThatDoNotFillOneWord)
{
    // Each bit-field type is shown both as a layout and as the global that holds it. _NIBBLES
    // fills one byte: low shows 5 and high shows a, so that byte holds 0xA5. In _WIDE_FIELDS, 20 +
    // 20 bits do not fit one 32-bit unit, so second starts at offset 4. In _STAMP_FIELDS, 40 + 24
    // bits fill one 64-bit unit exactly.
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!_NIBBLES",
         "\n+0x000 low                : Pos 0, 4 Bit(s)"
         "\n+0x000 high               : Pos 4, 4 Bit(s)"
         "\n"},
        {"VERIDADOR!nibbles",
         "\n+0x000 low                : 0y0x5"
         "\n+0x000 high               : 0y0xa"
         "\n"},
        {"VERIDADOR!_WIDE_FIELDS",  // the second field starts a unit of its own
         "\n+0x000 first              : Pos 0, 20 Bit(s)"
         "\n+0x004 second             : Pos 0, 20 Bit(s)"
         "\n"},
        {"VERIDADOR!wide_fields",
         "\n+0x000 first              : 0y0xabcde"
         "\n+0x004 second             : 0y0x12345"
         "\n"},
        {"VERIDADOR!_STAMP_FIELDS",
         "\n+0x000 stamp              : Pos 0, 40 Bit(s)"
         "\n+0x000 origin             : Pos 40, 24 Bit(s)"
         "\n"},
        {"VERIDADOR!stamp_fields",
         "\n+0x000 stamp              : 0y0x123456789a"
         "\n+0x000 origin             : 0y0xbcdef0"
         "\n"},
        {"VERIDADOR!_MIXED_FIELDS",  // an ordinary member behind the bit fields
         "\n+0x000 kind               : Pos 0, 3 Bit(s)"
         "\n+0x000 busy               : Pos 3, 1 Bit(s)"
         "\n+0x004 count              : Uint2B"
         "\n"},
        {"VERIDADOR!mixed_fields",
         "\n+0x000 kind               : 0y0x5"
         "\n+0x000 busy               : 0y0x1"
         "\n+0x004 count              : 0x4242"
         "\n"},
    };
    // As above, each case is labelled by its arguments.
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

// Target bytes that are no printable characters are shown as ".", and a NUL cuts nothing.
TEST_F(FixtureTypes, CharactersOfTheTargetArePrintable)
{
    // Start of the character array. Its address must appear as the array's BasePtr, and +2 is used
    // for a character read directly.
    const std::uint64_t chars = target.symbol("VERIDADOR!odd_chars");
    ASSERT_NE(chars, 0u);
    // These are whole console lines, not dt arguments. A character member prints its number and a
    // quoted form. Values 27, 0xe9, 0 and 127 all print as '.', as 0x1B does, while 0x41 prints
    // 'A'. ",c" prints one character and ",s" a string, which runs past its control bytes.
    const struct {
        std::string line;
        std::string printed;
    } cases[] = {
        {"dt VERIDADOR!cell",
         "\n+0x000 letter             : 27 '.'"
         "\n+0x001 code               : 0xe9 '.'"
         "\n+0x002 none               : 0 '.'"
         "\n+0x003 rubout             : 127 '.'"
         "\n"},
        {"dt VERIDADOR!odd_chars", " [4] (BasePtr: " + hex(chars) + ") 0 '.'\n"},
        {"? *VERIDADOR!odd_chars,c", "'.'\n"},
        {"? *" + hex(chars + 2) + ",c", "'x'\n"},
        {"? *VERIDADOR!odd_text,s", "\"ok.[2J..!\"\n"},
        {"? 0x1B,c", "'.'\n"},
        {"? 0x41,c", "'A'\n"},
    };
    // Each case is labelled by its console line.
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.printed) << c.line;
}

// A record that reaches itself through pointers shows the pointers at any depth.
TEST_F(FixtureTypes, SelfPointersAtTheDeepestLevel)
{
    // -r9 asks for deep expansion, yet the output must equal the plain layout: the two pointer
    // members print their type and are not followed.
    const std::string layout = "\n+0x000 next               : Ptr64 _CHAIN"
                               "\n+0x008 back               : Ptr64 _CHAIN"
                               "\n+0x010 value              : Int4B"
                               "\n";
    EXPECT_EQ(dt("VERIDADOR!_CHAIN -r9"), layout);
}

// Fixture with hand-made type records kept in target.types by id. Names that dt may look up map to
// ids through target.typeNames; RECORD is given no name here.
class MadeTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RECORD (0x40 bytes): count at 0 (Uint4B), link at 8 (a pointer to RECORD).
        target.types[1] = cmdtest::structure("RECORD", 0x40, {2, 3}, 2);
        // member(name, type id, offset). Type id 4 is the 4-byte base type that prints as Uint4B.
        target.types[2] = cmdtest::member("count", 4, 0);
        target.types[3] = cmdtest::member("link", 5, 8);
        target.types[4] = cmdtest::baseType(7, 4);
        // An 8-byte pointer to id 1, so RECORD reaches itself through link.
        target.types[5] = cmdtest::pointerTo(1, 8);
        // 0x100 bytes make four RECORDs of 0x40 bytes. The first byte of each count is 0x10 plus
        // its index, so the record at 0x7000 + 0x40*i has count 0x10 + i; for example, 0x7040
        // holds 0x11.
        std::vector<std::uint8_t> memory(0x100, 0);
        for (int i = 0; i < 4; ++i) memory[i * 0x40] = static_cast<std::uint8_t>(0x10 + i);
        // The memory is mapped at 0x7000; the data symbols below point into it.
        target.map(0x7000, memory);
    }
    void TearDown() override { cmdtest::resetCommandState(); }
    std::string dt(const std::string& arguments) { return cmdtest::typeLine("dt " + arguments); }
    cmdtest::FakeTarget target;
};

TEST_F(MadeTypes, DataSymbols)
{
    target.typeNames["VERIDADOR!g_record"] = 10;
    target.types[10] = cmdtest::dataSymbol("g_record", 1, 6, 0x7040);  // a global at 0x7040
    target.typeNames["VERIDADOR!s_record"] = 11;
    target.types[11] = cmdtest::dataSymbol("s_record", 1, 5, 0x7000);  // a file static
    target.typeNames["local"] = 12;
    target.types[12] = cmdtest::dataSymbol("local", 1, 1, 0);
    target.typeNames["parameter"] = 13;
    target.types[13] = cmdtest::dataSymbol("parameter", 1, 3, 0);
    target.typeNames["LIMIT"] = 14;
    // An entry without a type (kAllOnes) that carries the value -5. It prints as "LIMIT = -5"
    // rather than as a record.
    target.types[14] = cmdtest::dataSymbol("LIMIT", trelvo::kAllOnes, 9, 0, -5);
    // Traced on the memory above: g_record at 0x7040 gives count 0x11. The given 7080 is hex
    // 0x7080, which gives 0x12. [2] moves 2*0x40 to 0x70C0, which gives 0x13. s_record at 0x7000
    // gives 0x10.
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!g_record", "\n+0x000 count              : 0x11\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!g_record 7080",  // the address given wins
         "\n+0x000 count              : 0x12\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!g_record[2]",  // 2 records of 0x40 bytes behind the symbol
         "\n+0x000 count              : 0x13\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!s_record", "\n+0x000 count              : 0x10\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"local 7000", "\n\n"},  // never shown with data: only a line break
        {"parameter", "\n\n"},
        {"LIMIT", "\n LIMIT = -5\n"},
    };
    // Each case is labelled by its arguments.
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(MadeTypes, CountsOfARecordAreBounded)
{
    // 100 members claimed: 60 ids fit the record, and only those are asked for.
    std::vector<std::uint32_t> ids(60, 2);
    target.typeNames["WIDE"] = 20;
    // The record claims 100 members but holds 60 ids; the expected output has exactly 60 member
    // lines.
    target.types[20] = cmdtest::structure("WIDE", 4, ids, 100);
    // An array claiming 20 dimensions: 16 fit.
    target.typeNames["GRID"] = 21;
    // Hand-built array record with element type id 4 (Uint4B) that claims 20 dimensions. The
    // expected output prints 16 dimensions.
    trelvo::JtTypeRecord grid{};
    grid.tag = 15;
    grid.array.elementTypeId = 4;
    grid.array.length = 4;
    grid.array.dimensionCount = 20;
    // Every count slot is set to 1, so however many dimensions are printed, each one reads " [1]".
    for (auto& n : grid.array.counts) n = 1;
    target.types[21] = grid;
    // An enumeration claiming 1000 enumerators.
    target.typeNames["STATE"] = 22;
    // The enumeration claims 1000 enumerators. Every enumerator id leads to id 23, so each printed
    // line is "ONE = 1", and the expected output holds 60 of them.
    trelvo::JtTypeRecord state{};
    state.tag = 12;
    std::strcpy(state.enumeration.name, "STATE");
    state.enumeration.enumeratorCount = 1000;
    for (auto& id : state.enumeration.enumeratorIds) id = 23;
    target.types[22] = state;
    target.types[23] = cmdtest::dataSymbol("ONE", trelvo::kAllOnes, 9, 0, 1);

    // 60 identical lines follow: each of the 60 ids leads to the same count member at offset 0.
    std::string wide = dt("WIDE");
    std::string line = "\n+0x000 count              : Uint4B";
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += line;
    EXPECT_EQ(wide, expected + "\n");

    std::string dims;
    for (int i = 0; i < 16; ++i) dims += " [1]";
    EXPECT_EQ(dt("GRID"), dims + " Uint4B\n");

    std::string ones;
    for (int i = 0; i < 60; ++i) ones += "\n  ONE = 1";
    EXPECT_EQ(dt("STATE"), ones + "\n");
}

TEST_F(MadeTypes, PointersAreReadAtTheirOwnWidth)
{
    // A 32-bit target's record: a 4-byte pointer followed by a word that must not leak into it.
    target.typeNames["PAIR32"] = 30;
    // PAIR32 is 8 bytes: where, at offset 0, is a 4-byte pointer to Uint4B, and tail, at offset 4,
    // is a Uint4B.
    target.types[30] = cmdtest::structure("PAIR32", 8, {31, 32}, 2);
    target.types[31] = cmdtest::member("where", 33, 0);
    target.types[32] = cmdtest::member("tail", 4, 4);
    target.types[33] = cmdtest::pointerTo(4, 4);
    // Little-endian bytes. At 0x9000 the pointer is 0x12345678 and tail is 0xDEADBEEF. At 0x9100
    // the pointer is zero with the same tail. An 8-byte read of the pointer would give
    // 0xDEADBEEF12345678, and a non-null value at 0x9100.
    target.map(0x9000, {0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE});
    target.map(0x9100, {0x00, 0x00, 0x00, 0x00, 0xEF, 0xBE, 0xAD, 0xDE});
    // Without an address, the layout already shows the pointer width as "Ptr32".
    EXPECT_EQ(dt("PAIR32"), "\n+0x000 where              : Ptr32 Uint4B\n+0x004 tail               : Uint4B\n");
    EXPECT_EQ(dt("PAIR32 9000"),
              "\n+0x000 where              : (Ptr32 Uint4B) 0x12345678\n+0x004 tail               : 0xdeadbeef\n");
    EXPECT_EQ(dt("PAIR32 9100"),
              "\n+0x000 where              : (Ptr32 Uint4B) (null)\n+0x004 tail               : 0xdeadbeef\n");
}

TEST_F(MadeTypes, EndlessPointerChainIsRefused)
{
    target.typeNames["LOOP"] = 40;
    // A pointer type whose target is itself never reaches a non-pointer type. dt must stop with
    // the failure message, and the type requests must stay below 100.
    target.types[40] = cmdtest::pointerTo(40, 8);  // a pointer to itself
    EXPECT_EQ(dt("LOOP"), "Trelvo: Failed to get type information.\n\n");
    EXPECT_LT(target.typeRequests, 100);
}

TEST_F(MadeTypes, RecordThatHoldsItselfIsNotExpandedAgain)
{
    // A damaged symbol file (or a hostile server): NEST's 60 members are each a NEST.
    std::vector<std::uint32_t> ids(60, 61);
    // All 60 members of NEST are of type NEST at offset 0. With -r9, each member prints only its
    // type name, and the type requests must stay below 200.
    target.typeNames["NEST"] = 60;
    target.types[60] = cmdtest::structure("NEST", 8, ids, 60);
    target.types[61] = cmdtest::member("inner", 60, 0);
    std::string line;
    for (int i = 0; i < 60; ++i) line += "\n+0x000 inner              : NEST";
    EXPECT_EQ(dt("NEST -r9"), line + "\n");
    EXPECT_LT(target.typeRequests, 200);
}

TEST_F(MadeTypes, CtrlCStopsTheExpansion)
{
    // MANY has 60 members, all the Uint4B count, so showing it takes several type requests.
    std::vector<std::uint32_t> ids(60, 2);
    target.typeNames["MANY"] = 70;
    target.types[70] = cmdtest::structure("MANY", 4, ids, 60);
    // The fifth type request finds a Ctrl-C pending.
    hosttest::Answer serve = target.back.answer;
    // Counts the requests that go through the wrapper below.
    int served = 0;
    // The wrapper sets the Ctrl-C flag on the fifth request and still serves that request. The
    // expansion therefore sees a pending Ctrl-C part way through; it prints only "^C" between line
    // breaks and sends fewer than 10 requests.
    target.back.answer = [&](const hosttest::Request& r, std::uint8_t* reply) {
        if (++served == 5) trelvo::ctrlCFlag = 1;
        return serve(r, reply);
    };
    EXPECT_EQ(dt("MANY"), "\n^C\n\n");
    EXPECT_LT(served, 10);
}

TEST_F(MadeTypes, BitFieldWidthsFromAnInstanceThatDoesNotSendThem)
{
    // Records without widths: each runs to the next field of its unit, the last to the unit's end.
    target.typeNames["FLAGS16"] = 80;
    target.types[80] = cmdtest::structure("FLAGS16", 4, {81, 82, 83}, 3);
    // The fourth argument is the bit position, and no widths are given. low runs from 0 up to high
    // at 6, so it is 6 bits. high runs to the end of its 16-bit unit, so it is 10 bits. next
    // starts a unit of its own at offset 2 and covers all 16 bits.
    target.types[81] = cmdtest::member("low", 84, 0, 0);
    target.types[82] = cmdtest::member("high", 84, 0, 6);
    target.types[83] = cmdtest::member("next", 84, 2, 0);
    target.types[84] = cmdtest::baseType(7, 2);
    // The unit at 0xA000 is 0xFFC5 and the one at 0xA002 is 0x1234. low is 0xFFC5 & 0x3F = 0x5,
    // high is 0xFFC5 >> 6 = 0x3ff, and next is 0x1234.
    target.map(0xA000, {0xC5, 0xFF, 0x34, 0x12});
    EXPECT_EQ(dt("FLAGS16"),
              "\n+0x000 low                : Pos 0, 6 Bit(s)"
              "\n+0x000 high               : Pos 6, 10 Bit(s)"
              "\n+0x002 next               : Pos 0, 16 Bit(s)"
              "\n");
    EXPECT_EQ(dt("FLAGS16 A000"),
              "\n+0x000 low                : 0y0x5"
              "\n+0x000 high               : 0y0x3ff"
              "\n+0x002 next               : 0y0x1234"
              "\n");
}

TEST_F(MadeTypes, FailedFetchAndCtrlC)
{
    target.typeNames["BROKEN"] = 50;
    // Member id 99 has no type record, so the fetch fails and dt prints the failure message
    // without any layout.
    target.types[50] = cmdtest::structure("BROKEN", 8, {2, 99}, 2);  // no record for id 99
    EXPECT_EQ(dt("BROKEN"), "Trelvo: Failed to get type information.\n\n");
    // RECORD was given no name in SetUp. It is mapped here so that dt can find it.
    target.typeNames["RECORD"] = 1;
    // A pending Ctrl-C is set. Going through the console clears it, so the full layout prints.
    trelvo::ctrlCFlag = 1;
    std::string printed = cmdtest::typeLine("dt RECORD");  // the console clears a pending Ctrl-C
    EXPECT_EQ(printed, "\n+0x000 count              : Uint4B\n+0x008 link               : Ptr64 RECORD\n");
    // Called directly, without the console, the pending Ctrl-C is still seen, and only "^C" is
    // printed.
    trelvo::ctrlCFlag = 1;
    ::testing::internal::CaptureStdout();
    trelvo::JtStdDt("RECORD");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n^C\n\n");
}

}  // namespace
}  // namespace type_display_test
