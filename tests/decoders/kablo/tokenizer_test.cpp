/*
 * Drives the kablo tokenizer with whole dump texts and checks the node tree it builds. Checks use
 * shape(), which prints a tree as names, quoted values and nested parentheses. It also checks the
 * error and debug text caught by the fixture's capture. The tokenizer works through shared globals
 * such as node_root, node_current, printflags and debugf. Each table case therefore calls SetUp
 * again to clear them before parsing. Cases that check their own output open a local Captured
 * first, so that output is kept apart from the fixture's.
 */
#include "kablo_fixture.h"
#include "settings.h"
#include "tokenizer.h"

#include <chrono>

using namespace kablo;
using kablo_test::Captured;
using kablo_test::KabloTest;
using kablo_test::shape;

using namespace std::string_literals;

// Adds nothing to KabloTest; the name only groups these tests.
class KabloTokenizer : public KabloTest {};

namespace tokenizer_test {
namespace {

// n lines holding the same text.
std::string lines_of(const std::string& line, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += line + "\n";
    return text;
}

// The shape of n elements each inside the one before, the innermost named last.
std::string nested(const std::string& name, int n, const std::string& last = "")
{
    // Traced: nested("d", 2, "x") starts from "x", wraps it to "d(x)" and then to "d(d(x))". With
    // no last name, the first pass gives plain "d".
    std::string inner = last;
    for (int i = 0; i < n; ++i)
        inner = inner.empty() ? name : name + "(" + inner + ")";
    return inner;
}

}  // namespace

TEST_F(KabloTokenizer, BuildsTheTreeOfWellFormedDumps)
{
    // Read from the table: attributes become children unless PF_ATTRS_APART puts them in braces,
    // and namespace prefixes are dropped unless PF_PREFIX keeps them. Text is cleaned, so inner
    // blanks merge and a newline counts as a blank. A later text replaces an earlier one. Zero
    // bytes are skipped, and an unclosed dump keeps what it built. None of these cases may write
    // to the error stream.
    const struct {
        uint32_t flags;
        std::string dump;
        std::string tree;
    } cases[] = {
        {0, "", ""},
        {0, "  \n \t \n", ""},
        {0, "<a><b>x</b><c/></a>", "a(b=\"x\" c)"},
        {0, "<a><c/><d/></a>", "a(c d)"},
        {0, "<a b=\"1\" c = \"2\"></a>", "a(b=\"1\" c=\"2\")"},
        {PF_ATTRS_APART, "<a b=\"1\" c = \"2\"></a>", "a{b=\"1\" c=\"2\"}"},
        {0, "<a=\"v\"><b/>", "a=\"v\" b"},
        {0, "<a = \"v\" ><b/>", "a=\"v\" b"},
        {0, "<ns:a>t</ns:a>", "a=\"t\""},
        {PF_PREFIX, "<ns:a>t</ns:a>", "ns:a=\"t\""},
        {0, "<a:>x</a:>", "a=\"x\""},
        {0, "<x:y:zz>1</x:y:zz>", "zz=\"1\""},
        {0, "<?xml version=\"1.0\"?>\n<!DOCTYPE a [ <!ELEMENT a ANY> <!ATTLIST a b CDATA #IMPLIED> ]>\n<a/>", "a"},
        {0, "<a> x  y </a>", "a=\"x y \""},
        {0, "<a>x\n   y</a>", "a=\"x y\""},
        {0, "<a\xc3\xa9" "b>t\x01u</a\xc3\xa9" "b>", "ab=\"tu\""},
        {0, "\xef\xbb\xbf<a/>", "a"},
        {0, "<a b=\"1\" /><c/>", "a(b=\"1\") c"},
        {0, "<a k=\"v\"><b/>text</a>", "a=\"text\"(k=\"v\" b)"},
        {0, "<a>one<b/>two</a>", "a=\"two\"(b)"},
        {0, "<a b=\"\"/>", "a(b=\"\")"},
        {0, "<a b=\"x/y\" c.d-e_f/g=\"2\"></a>", "a(b=\"x/y\" c.d-e_f/g=\"2\")"},
        {0, "<a>xyz", "a"},
        {0, "<a><b>", "a(b)"},
        {0, "<a><b>x\0y</b><c>z</c></a>"s, "a(b=\"xy\" c=\"z\")"},
        {0, "<a\0b c=\"1\0 2\"/>\0\n<d/>"s, "ab(c=\"1 2\") d"},
    };
    for (const auto& c : cases) {
        // SetUp resets the shared tree and flags, so each case starts from an empty tree.
        SetUp();
        printflags = c.flags;
        parse_text(c.dump);
        EXPECT_EQ(shape(node_root), c.tree) << c.dump;
        EXPECT_EQ(cap.err(), "") << c.dump;
    }
}

TEST_F(KabloTokenizer, ReportsInvalidTransitionsWithAMarkerLine)
{
    // Each message names the line and echoes it with one blank added, because the end of a line is
    // fed to the tokenizer as a blank. A caret line follows, with the caret under the column where
    // the bad character sits, counting from 0. The state numbers are compared as printed.
    const struct {
        std::string dump;
        std::string message;
        std::string tree;  // what was built before the error
    } cases[] = {
        {"< a>", "Invalid transition at line 1: State 10, Char ' '(20)\n< a> \n ^\n", ""},
        {"<a></a >", "Invalid transition at line 1: State 13, Char ' '(20)\n<a></a > \n      ^\n", "a"},
        {"<a />", "Invalid transition at line 1: State 40, Char '/'(2f)\n<a /> \n   ^\n", "a"},
        {"<a=\"v\"/>", "Invalid transition at line 1: State 52, Char '/'(2f)\n<a=\"v\"/> \n      ^\n", "a=\"v\""},
        {"<a b='1'/>", "Invalid transition at line 1: State 71, Char '''(27)\n<a b='1'/> \n     ^\n", "a(b)"},
        {"<a>\n<b c=\"1\n", "Invalid transition at line 3: State 73, Char ' '(20)\n \n^\n", "a(b(c))"},
        {"<a=\"v", "Invalid transition at line 2: State 51, Char ' '(20)\n \n^\n", "a"},
        {"<a><b/><c <d/></a>", "Invalid transition at line 1: State 40, Char '<'(3c)\n<a><b/><c <d/></a> \n          ^\n",
         "a(b c)"},
        {"x", "Invalid transition at line 1: State 01, Char 'x'(78)\nx \n^\n", ""},
        {lines_of("<d>", 1001) + "<e/>\n",
         "Nesting deeper than 1000 elements at line 1001: State 12, Char '>'(3e)\n<d> \n  ^\n", nested("d", 1000)},
        {lines_of("<d>", 999) + "<x a=\"1\">\n<e/>\n",
         "Nesting deeper than 1000 elements at line 1000: State 61, Char '='(3d)\n<x a=\"1\"> \n    ^\n",
         nested("d", 999, "x")},
    };
    for (const auto& c : cases) {
        // Declared before SetUp, so this case's error text is gathered here rather than in the
        // fixture's capture.
        Captured local;
        SetUp();
        parse_text(c.dump);
        EXPECT_EQ(local.err(), c.message) << c.dump;
        EXPECT_EQ(shape(node_root), c.tree) << c.dump;
    }
}

TEST_F(KabloTokenizer, NothingAfterAnErrorReachesTheTree)
{
    // The error at "< c/>" stops the whole dump: neither d on the same line nor e on the next line
    // is added.
    parse_text("<a><b/>< c/><d/>\n<e/>\n");
    EXPECT_EQ(shape(node_root), "a(b)");
}

TEST_F(KabloTokenizer, CallbackMistakesAreReportedAndTokenizingGoesOn)
{
    // Tree-building errors are printed while the tokenizer keeps going. A mismatched close leaves
    // the element open, an extra close leaves no element open, and text with no element is
    // dropped. Later elements are still added.
    const struct {
        std::string dump;
        std::string err;
        std::string tree;
        const char* open;  // element left open, or null
    } cases[] = {
        {"<a></b><c/>", "Error: Closing 'b' but last is 'a'\n", "a(c)", "a"},
        {"<a></a></a><d/>", "Error: ending nothing\n", "a d", nullptr},
        {"<?x?>hello<c/>", "Error: adding data to nothing\n", "c", nullptr},
    };
    for (const auto& c : cases) {
        Captured local;
        SetUp();
        parse_text(c.dump);
        EXPECT_EQ(local.err(), c.err) << c.dump;
        EXPECT_EQ(shape(node_root), c.tree) << c.dump;
        // After a wrong close the open element stays current; in the other cases the current
        // element is cleared.
        if (c.open) {
            ASSERT_NE(node_current, nullptr);
            EXPECT_EQ(node_current->name, c.open);
        } else {
            EXPECT_EQ(node_current, nullptr);
        }
    }
}

TEST_F(KabloTokenizer, ASecondDumpStartsWithNoOpenElement)
{
    parse_text("<a><b>");
    // Releasing the tree must also clear the open element left by the first dump. The text in the
    // second dump then has no element to attach to, and reports that.
    tree_release();
    parse_text("<?x?>text<c/><d/>");
    EXPECT_EQ(shape(node_root), "c d");
    EXPECT_EQ(cap.err(), "Error: adding data to nothing\n");
}

TEST_F(KabloTokenizer, AttributesApartNeedAnElement)
{
    printflags = PF_ATTRS_APART;
    // Called with no element open, each call reports an error instead of adding a node.
    new_parameter();
    new_parameter_data();
    EXPECT_EQ(cap.err(), "Error: adding member of nothing\nError: adding member data to nothing\n");
}

TEST_F(KabloTokenizer, TreeTracesWithDebugBit40)
{
    const struct {
        uint32_t flags;
        std::string out;
    } cases[] = {
        {0, "Adding: /a\nAdding: /a/b\nData: /a/b: 1\nData: /a: t\n"},
        {PF_ATTRS_APART, "Adding: /a\nParameter: /a/b\nParameter Data: /a/b: 1\nData: /a: t\n"},
    };
    for (const auto& c : cases) {
        Captured local;
        SetUp();
        // The trace shows the attribute b as a child path or as a parameter, depending on
        // PF_ATTRS_APART.
        printflags = c.flags;
        debugf = DBG_TREE;
        parse_text("<a b=\"1\">t</a>");
        EXPECT_EQ(local.out(), c.out);
    }
}

TEST_F(KabloTokenizer, LineAndCharacterTraces)
{
    // DBG_LINES prints each line as it is read. The line keeps its newline and println adds
    // another, which is why each line is followed by a blank one.
    debugf = DBG_LINES;
    parse_text("<a/>\n  <b/>\n");
    EXPECT_EQ(cap.out(), "Line[1]: <a/>\n\nLine[2]:   <b/>\n\n");

    Captured local;
    SetUp();
    debugf = DBG_CHARS;
    parse_text("<a/>");
    EXPECT_EQ(local.out(), "State 01, Char '<'(3c) [1.0]\n"
                           "State 10, Char 'a'(61) [1.1]\n"
                           "State 12, Char '/'(2f) [1.2]\n"
                           "State 14, Char '>'(3e) [1.3]\n"
                           "State 20, Char ' '(20) [1.4]\n"
                           "State 20, Char ' '(20) [2.0]\n");
}

TEST_F(KabloTokenizer, TextsLongerThanTheLineBufferGrow)
{
    // A line longer than the buffer arrives in two pieces; the piece end counts as a blank.
    const size_t piece = 524286;
    std::string text(600000, 'x');
    parse_text("<a>" + text + "</a>\n");
    ASSERT_NE(node_root, nullptr);
    ASSERT_TRUE(node_root->value.has_value());
    // The 600000 x's arrive in two pieces with a blank where they join, so the value is one byte
    // longer than the text.
    const std::string& v = *node_root->value;
    ASSERT_EQ(v.size(), text.size() + 1);
    // The first piece starts with "<a>", so it holds piece - 3 x's, and the blank lands at that
    // index.
    EXPECT_EQ(v[piece - 3], ' ');
    EXPECT_EQ(v.find_first_not_of('x'), piece - 3);
    EXPECT_EQ(cap.err(), "");
}

TEST_F(KabloTokenizer, LongSiblingListsAndDeepNestingAreCheap)
{
    // 200000 siblings and 200000 nested opens must both finish within the 20-second bound checked
    // at the end.
    const int n = 200000;
    std::string wide = "<a>";
    for (int i = 0; i < n; ++i)
        wide += "<b/>\n";
    wide += "</a>";
    std::string deep = lines_of("<d>", n);
    auto start = std::chrono::steady_clock::now();
    parse_text(wide);
    int count = 0;
    for (node* c = node_root->child; c; c = c->next)
        ++count;
    EXPECT_EQ(count, n);
    tree_release();
    parse_text(deep);
    int depth = 0;
    for (node* c = node_root; c; c = c->child)
        ++depth;
    // The nesting limit stops the deep dump at 1000 levels; the rest is refused with an error.
    EXPECT_EQ(depth, 1000);  // the rest is refused as too deep
    tree_release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace tokenizer_test
