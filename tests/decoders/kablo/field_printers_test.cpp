/*
 * Checks the printers that write a label, a colon and a value starting at a column, and the
 * conversion between disk address texts and index numbers. Each printer runs through printed,
 * which returns what it wrote to a memory stream. Before each test, the KabloFieldPrinters fixture
 * loads two diskstate rows and parses one small dump, so the printers read real child nodes and
 * decode through T_DISKSTATE.
 */
#include "disk_address.h"
#include "field_printers.h"
#include "kablo_fixture.h"
#include "tokenizer.h"

using namespace kablo;
using kablo_test::blanks;
using kablo_test::KabloTest;
using kablo_test::printed;

// "Name:" takes five columns, so column 10 leaves 5 blanks and columns 5 and 6 each leave 1. A
// label past the column, as at 3, still gets 2. An empty or null label leaves one less than the
// column.
TEST(KabloLabelFill, StartsTheValueAtTheColumnAndNeverRightAfterTheColon)
{
    const struct {
        const char* label;
        int column, fill;
    } cases[] = {{"Name", 10, 5}, {"Name", 5, 1}, {"Name", 6, 1}, {"Name", 3, 2}, {"", 10, 9}, {nullptr, 4, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(label_fill(c.label, c.column), c.fill) << (c.label ? c.label : "(null)") << " " << c.column;
}

TEST(KabloStringPrint, LabelColonFillText)
{
    EXPECT_EQ(printed([](FILE* f) { string_print(f, nullptr, "Name", 10, "x"); }), "Name:" + blanks(5) + "x\n");
    EXPECT_EQ(printed([](FILE* f) { string_print(f, nullptr, "Name", 5, "x"); }), "Name: x\n");
    // An empty label prints a single blank in place of "label:", then the 9 blanks of fill.
    EXPECT_EQ(printed([](FILE* f) { string_print(f, nullptr, "", 10, "x"); }), " " + blanks(9) + "x\n");
    // A null text prints nothing, label included.
    EXPECT_EQ(printed([](FILE* f) { string_print(f, nullptr, "Name", 10, nullptr); }), "");
}

class KabloFieldPrinters : public KabloTest {
protected:
    void SetUp() override
    {
        KabloTest::SetUp();
        load_data("diskstate a 1\ndiskstate b 2\n");
        // The dump mixes an empty element with a self-closing one, and Item siblings among which
        // are an empty one and a 9 that has no diskstate row. It also has a nested Outer/Inner
        // pair and Row elements, one of which has an empty Id.
        parse_text("<n>"
                   "<Empty></Empty><Empty2 v=\"\"/>"
                   "<Item>1</Item><Item></Item><Item>2</Item><Other/><Item>9</Item>"
                   "<On>Enabled</On><Odd>maybe</Odd>"
                   "<Outer><Inner>deep</Inner></Outer>"
                   "<Row><Id>r1</Id></Row><Row><Id></Id></Row><Row><Id>r3</Id></Row>"
                   "</n>");
        n = node_root;
    }
    const node* n = nullptr;
};

// child_print_nested looks up name2 under the child name1, or directly when name1 is null. A key
// that is found but empty still prints the label, while a missing name or a null name2 prints
// nothing.
TEST_F(KabloFieldPrinters, NestedPrintsTheKeyOfAChildOrGrandchild)
{
    const struct {
        const char* name1;
        const char* name2;
        std::string out;
    } cases[] = {
        {"Outer", "Inner", "Deep:" + blanks(5) + "deep\n"},
        {nullptr, "Empty2", "Deep:" + blanks(5) + "\n"},
        {nullptr, "Item", "Deep:" + blanks(5) + "1\n"},
        {"Outer", ".", "Deep:" + blanks(5) + "\n"},
        {"Missing", "Inner", ""},
        {"Outer", "Missing", ""},
        {"Outer", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed([&](FILE* f) { child_print_nested(f, n, c.name1, c.name2, "Deep", 10); }), c.out)
            << (c.name1 ? c.name1 : "(null)") << "/" << (c.name2 ? c.name2 : "(null)");
    // With an empty label and column 4, the line starts with one blank and 3 blanks of fill.
    EXPECT_EQ(printed([&](FILE* f) { child_print_nested(f, n, "Outer", "Inner", "", 4); }), " " + blanks(3) + "deep\n");
}

// The child's text is read as a number and decoded through the table: Item's first value, 1, gives
// "a". "Enabled" has no row, so the default prints, or an empty value when the default is null. An
// empty or missing child prints nothing.
TEST_F(KabloFieldPrinters, DecodePrintsOnlyNonEmptyKeys)
{
    const struct {
        const char* name;
        const char* dflt;
        std::string out;
    } cases[] = {
        {"Item", "?", "State:" + blanks(4) + "a\n"},
        {"Empty", "?", ""},
        {"Missing", "?", ""},
        {"On", "Unknown", "State:" + blanks(4) + "Unknown\n"},
        {"On", nullptr, "State:" + blanks(4) + "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed([&](FILE* f) { child_print_decode_dflt(f, n, c.name, "State", 10, T_DISKSTATE, c.dflt); }),
                  c.out)
            << c.name;
}

TEST_F(KabloFieldPrinters, ListDecodeJoinsTheNamedSiblings)
{
    // Items 1, empty, 2 and 9 (no row): the empty one is passed over, 9 decodes to nothing.
    EXPECT_EQ(printed([&](FILE* f) { child_print_list_decode(f, n, "Item", "Items", 10, T_DISKSTATE); }),
              "Items:" + blanks(4) + "a b \n");
    // With no matching children, a null label still ends the line, while a label suppresses the
    // whole line; a null node prints nothing.
    EXPECT_EQ(printed([&](FILE* f) { child_print_list_decode(f, n, "Missing", nullptr, 10, T_DISKSTATE); }), "\n");
    EXPECT_EQ(printed([&](FILE* f) { child_print_list_decode(f, n, "Missing", "Items", 10, T_DISKSTATE); }), "");
    EXPECT_EQ(printed([&](FILE* f) { child_print_list_decode(f, nullptr, "Item", nullptr, 10, T_DISKSTATE); }), "");
    // With a null label the column is not used: the values follow a single blank.
    EXPECT_EQ(printed([&](FILE* f) { child_print_list_decode(f, n, "Item", nullptr, 10, T_DISKSTATE); }),
              " a b \n");
}

// For each Row the Id child is printed, and the empty one is skipped. A null name2 prints the
// matching siblings' own values, undecoded, again skipping the empty Item.
TEST_F(KabloFieldPrinters, NestedListSkipsEmptyItems)
{
    EXPECT_EQ(printed([&](FILE* f) { child_print_nested_list(f, n, "Row", "Id", "Rows", 8); }),
              "Rows:" + blanks(3) + "r1 r3\n");
    EXPECT_EQ(printed([&](FILE* f) { child_print_nested_list(f, n, "Item", nullptr, "Items", 8); }),
              "Items:" + blanks(2) + "1 2 9\n");
    EXPECT_EQ(printed([&](FILE* f) { child_print_nested_list(f, n, "None", "Id", "Rows", 8); }), "");
}

// "Enabled" reads as true and "maybe" as false. A missing or empty child prints nothing unless a
// default is given, which then prints for the missing one.
TEST_F(KabloFieldPrinters, BooleanPicksTrueFalseOrAbsentText)
{
    const struct {
        const char* name;
        const char* dflt;
        std::string out;
    } cases[] = {
        {"On", nullptr, "Flag:" + blanks(1) + "YES\n"},
        {"Odd", nullptr, "Flag:" + blanks(1) + "NO\n"},
        {"Missing", nullptr, ""},
        {"Empty", nullptr, ""},
        {"Missing", "absent", "Flag:" + blanks(1) + "absent\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed([&](FILE* f) { child_print_boolean_dflt(f, n, c.name, "Flag", 6, "YES", "NO", c.dflt); }),
                  c.out)
            << c.name;
}

// An address is bus.enclosure.disk and becomes bus * 65536 + enclosure * 4096 + disk, so "0.1.5"
// gives 4101. A letter before the disk number (a, B and F here; G is rejected) adds its place in
// the alphabet times 256, so "a1" gives 257 and "B14" gives 526. Leading blanks are skipped, and a
// blank or newline may end the text. Empty parts read as 0, so ".." gives 0, while a missing part
// or other characters give -1.
TEST(KabloDiskAddress, ReadsAddressTexts)
{
    const struct {
        const char* text;
        int32_t index;
    } cases[] = {
        {"0.1.5", 4101},   {" 1.2.B14 rest", 74254}, {"0.1", -1},     {"0.x.1", -1},      {"", -1},
        {"  \t", -1},      {"..", 0},                {"0.0.a1", 257}, {"0.0.G1", -1},     {"2.3.4\n", 2 * 65536 + 3 * 4096 + 4},
        {"0.0.5x", -1},    {nullptr, -1},            {"1.", -1},      {"0.0.F", 6 * 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dot2idx(c.text), c.index) << (c.text ? c.text : "(null)");
}

TEST(KabloDiskAddress, PrintsIndexes)
{
    EXPECT_STREQ(idx2cfg(4101), "Bus 0 Enclosure 1 Disk 5");
    // Printing reverses the sum: 74254 is bus 1, enclosure 2 and 526 = 2 * 256 + 14, shown as B14.
    // -1 prints as empty text.
    EXPECT_STREQ(idx2cfg(74254), "Bus 1 Enclosure 2 Disk B14");
    EXPECT_STREQ(idx2cfg(-1), "");
    // 0x123456 splits into bus 0x12, of which 2 is shown, enclosure 3, and disk 0x456 = 4 * 256 +
    // 86, shown as D86.
    EXPECT_STREQ(idx2cfg(0x123456), "Bus 2 Enclosure 3 Disk D86");  // four bits of bus kept
    // idx2cfgenc stops after the enclosure.
    EXPECT_STREQ(idx2cfgenc(4101), "Bus 0 Enclosure 1");
    EXPECT_STREQ(idx2cfgenc(-1), "");
}
