/*
 * Checks the variable table and the text helpers built on it, each test working in a DriverTest
 * fixture and comparing results with a table of expected strings. var_set and var_get store and
 * read values, and var_expand substitutes $(NAME) references, reporting any self-reference on
 * stdout. escape and unescape encode characters as & codes. expand_value, expand_words and
 * expand_command_words combine expansion with decoding, and find_program resolves a tool name
 * against the TOOLPATH variable. Output printed while a call runs is collected by stdout_of and
 * compared as well.
 */
#include "analysis_driver/variables.h"
#include "driver_fixture.h"

#include <sys/stat.h>

using namespace hessel;

namespace {

using VariablesTest = DriverTest;

// Traced: "$(B)" expands B's value "$(A)y" to "xy", so the first row gives "xy-x". An unset name
// and an empty value both give nothing. "$(A-B)" and "$()" are left as written because neither is
// read as a reference.
TEST_F(VariablesTest, ExpansionReplacesReferences)
{
    var_set("A", "x");
    var_set("B", "$(A)y");
    var_set("EMPTY", "");
    struct row {
        const char* text;
        const char* expanded;
    };
    const row rows[] = {
        {"$(B)-$(A)", "xy-x"},
        {"no reference", "no reference"},
        {"[$(UNSET)]", "[]"},
        {"$(A-B) stays", "$(A-B) stays"},
        {"$(EMPTY)$(A)$(A)", "xx"},
        {"$()", "$()"},
        {"", ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(var_expand(r.text), r.expanded) << r.text;
    EXPECT_EQ(var_expand(nullptr), "");
}

// A value's own references are expanded, but text formed where a substitution meets its neighbours
// is not scanned again. Here "$(" from OPEN followed by "A)" makes "$(A)", which stays in the
// result.
TEST_F(VariablesTest, SubstitutedTextIsNeverScannedAgain)
{
    var_set("OPEN", "$(");
    var_set("NAME", "A)");
    var_set("A", "should not appear");
    EXPECT_EQ(var_expand("$(OPEN)A)"), "$(A)");
    EXPECT_EQ(var_expand("$(OPEN)$(NAME)"), "$(A)");
}

// The reference that recurs expands to nothing, and one ERROR line names the variable where
// expansion started. SELF gives "a" + "" + "b", and P, reached again through Q, gives "<>".
TEST_F(VariablesTest, SelfReferenceEndsWithAnError)
{
    var_set("SELF", "a$(SELF)b");
    var_set("P", "$(Q)");
    var_set("Q", "<$(P)>");
    std::string out = stdout_of([] {
        EXPECT_EQ(var_expand("$(SELF)"), "ab");
        EXPECT_EQ(var_expand("$(P)"), "<>");
    });
    EXPECT_EQ(out, "ERROR: Variable 'SELF' refers to itself.\nERROR: Variable 'P' refers to itself.\n");
}

// A later set replaces the value and an empty name is not stored. A null value reads back as
// empty, and reading an empty or null name gives "".
TEST_F(VariablesTest, SetAndGet)
{
    var_set("V", "1");
    var_set("V", "2");
    var_set("", "ignored");
    var_set("N", nullptr);
    EXPECT_EQ(var_get("V"), "2");
    EXPECT_EQ(var_get("N"), "");
    EXPECT_EQ(var_get(""), "");
    EXPECT_EQ(var_get(nullptr), "");
}

// Traced from the rows: '&' becomes "&a", ':' becomes "&c" and a blank becomes "&s". '$', '*',
// '?', '[' and control characters become "&x" with two upper-case hex digits. Backslash, ']' and
// '(' pass unchanged.
TEST_F(VariablesTest, EscapeRoundTrips)
{
    struct row {
        const char* plain;
        const char* escaped;
    };
    const row rows[] = {
        {"C:\\My Logs", "C&c\\My&sLogs"},
        {"a&b", "a&ab"},
        {"plain", "plain"},
        {"/logs/$(HOME)/*.txt", "/logs/&x24(HOME)/&x2A.txt"},
        {"a?b[c]\td\ne\r", "a&x3Fb&x5Bc]&x09d&x0Ae&x0D"},
        {"", ""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(escape(r.plain), r.escaped) << r.plain;
        // unescape is given its own copy of the escaped text.
        std::string back = r.escaped;
        EXPECT_EQ(unescape(back), r.plain) << r.escaped;
    }
    EXPECT_EQ(escape(nullptr), "");
}

TEST_F(VariablesTest, UnescapeLeavesOtherAmpersands)
{
    struct row {
        const char* text;
        const char* decoded;
    };
    // Decoding is one left-to-right pass over known codes only. In "&as" the "&a" becomes '&' and
    // the 's' after it stays plain. In "&&s" the first '&' stays and "&s" becomes a blank. A
    // trailing '&' and "&x41" are kept.
    const row rows[] = {{"&b&&", "&b&&"}, {"end&", "end&"}, {"&x41", "&x41"}, {"&as", "&s"}, {"&&s", "& "}};
    for (const row& r : rows) {
        std::string s = r.text;
        EXPECT_EQ(unescape(s), r.decoded) << r.text;
    }
}

// The escaped ':' and blank survive expansion and are decoded only afterwards.
TEST_F(VariablesTest, ExpandValueDecodesAfterExpansion)
{
    var_set("DIRECTORY", escape("/cases/a b:c").c_str());
    EXPECT_EQ(expand_value("$(DIRECTORY)/x"), "/cases/a b:c/x");
}

// A blank decoded from "&s" stays inside its word. Only blanks written plainly split words, and
// blank-only text gives no words.
TEST_F(VariablesTest, ExpandWordsSplitsOnlyPlainBlanks)
{
    var_set("P", "a&sb c");
    EXPECT_EQ(expand_words("$(P) -x"), (arg_array{"a b", "c", "-x"}));
    EXPECT_EQ(expand_words("  "), arg_array{});
}

TEST_F(VariablesTest, EscapedPathCannotChangeTheWords)
{
    // A log collection whose name holds blanks, a wildcard and a reference.
    var_set("HOME", "/home/user");
    var_set("DIRECTORY", escape("/cases/my case*$(HOME)").c_str());
    // Each word carries its text and a literal flag for every character.
    std::vector<command_word> words = expand_command_words("tool $(DIRECTORY)/*.log");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].text, "/cases/my case*$(HOME)/*.log");
    std::string marks;
    // Counting along the text, the blank at index 9 and the '*' and '$' at 14 and 15 came from
    // escape codes, so they are flagged. The escaped "$(HOME)" is never expanded.
    for (bool b : words[1].literal)
        marks += b ? 'L' : '.';
    // blank, "*" and "$" came from the escape; the trailing "*" is the configuration's own
    //                "/cases/my case*$(HOME)/*.log"
    EXPECT_EQ(marks, ".........L....LL............");
}

TEST_F(VariablesTest, FixSlashesTurnsBackslashes)
{
    std::string p = "a\\b\\c/d";
    EXPECT_EQ(fix_slashes(p), "a/b/c/d");
}

// The rows show which names resolve. A bare name is found in the TOOLPATH directory as given or
// with ".pl" or ".jar" added, and an absolute path gains ".exe". A name present only in the
// working directory, even "./evil", fails with an ERROR line.
TEST_F(VariablesTest, FindProgramLooksInToolsDirectoryOnly)
{
    mkdir(file("tools").c_str(), 0755);
    mkdir(file("incident").c_str(), 0755);
    write("tools/kablo.pl", "");
    write("tools/plain", "");
    write("tools/viewer.jar", "");
    write("incident/evil", "");
    write("abs.exe", "");
    // The directory is stored in escaped form, as other path values are.
    var_set("TOOLPATH", escape(file("tools").c_str()).c_str());
    // Moving into incident puts "evil" in the working directory, where the search must not look.
    ASSERT_EQ(chdir(file("incident").c_str()), 0);

    struct row {
        std::string name;
        std::optional<std::string> found;
    };
    const row rows[] = {
        {"kablo", file("tools/kablo.pl")},
        {"plain", file("tools/plain")},
        {"viewer", file("tools/viewer.jar")},
        {file("abs"), file("abs.exe")},
        {"evil", std::nullopt},
        {"./evil", std::nullopt},
    };
    for (const row& r : rows) {
        std::optional<std::string> found;
        std::string out = stdout_of([&] { found = find_program(r.name.c_str()); });
        EXPECT_EQ(found, r.found) << r.name;
        EXPECT_EQ(out, r.found ? "" : "ERROR: Can't find program '" + r.name + "'.\n");
    }
}

}  // namespace
