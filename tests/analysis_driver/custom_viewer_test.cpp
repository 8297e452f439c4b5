/*
 * Tests for the custom-command tokenizer, the custom command file runner and the viewer file
 * reader, all run in the StepTest fixture's scratch installation. custom_tokenize splits one line
 * into words and returns a state code, and custom_error_text turns that code into a message.
 * do_custom resolves a command file name, feeds each line through the tokenizer and runs the good
 * lines. do_viewer walks a viewers file section by section. The tests judge results by files the
 * tools write under logs and by captured standard output.
 */
#include "analysis_driver/custom_file.h"
#include "analysis_driver/perform.h"
#include "analysis_driver/viewer_file.h"
#include "step_fixture.h"

using namespace hessel;

namespace custom_viewer_test {
namespace {

// Keeps only each word's text, so a row can be compared with a plain list of strings.
std::vector<std::string> texts(const std::vector<command_word>& words)
{
    std::vector<std::string> out;
    for (const command_word& w : words)
        out.push_back(w.text);
    return out;
}

TEST_F(StepTest, CustomLineTokenizer)
{
    struct row {
        const char* line;
        int state;
        std::vector<std::string> words;
    };
    // Words are compared only for CS_DONE rows, so the word lists of failing rows are never
    // checked. The rows show that '#' starts a comment only at the start of a word ("a#b"
    // survives), that a quoted "" gives an empty word, and that quoted and unquoted pieces join
    // into one word (al"so" gives "also").
    const row rows[] = {
        {"tool \"a b\" c\\ d # the rest is a comment", CS_DONE, {"tool", "a b", "c d"}},
        {"tool \"open", CS_OPEN_QUOTE, {"tool"}},
        {"tool end\\", CS_LAST_ESCAPE, {"tool"}},
        {"   ", CS_DONE, {}},
        {"# only a comment", CS_DONE, {}},
        {"a#b \"x#y\"", CS_DONE, {"a#b", "x#y"}},
        {"\"\" x", CS_DONE, {"", "x"}},
        {"\"say \\\"hi\\\"\" al\"so\"", CS_DONE, {"say \"hi\"", "also"}},
    };
    for (const row& r : rows) {
        std::vector<command_word> words;
        EXPECT_EQ(custom_tokenize(command_word{r.line, {}}, words), r.state) << r.line;
        if (r.state == CS_DONE) {
            EXPECT_EQ(texts(words), r.words) << r.line;
        }
    }
    EXPECT_STREQ(custom_error_text(CS_OPEN_QUOTE), "Quoted string is not closed");
    EXPECT_STREQ(custom_error_text(CS_LAST_ESCAPE), "Escape character is last character on line");
    // The success code maps to an empty string, not to a null pointer, since EXPECT_STREQ would
    // fail on null.
    EXPECT_STREQ(custom_error_text(CS_DONE), "");
}

// Blanks and "#" that came out of an escaped value (a collection's name, say) never
// cut the line; plain blanks in a value do.
TEST_F(StepTest, CustomLineKeepsEscapedCharactersInTheirWord)
{
    // DIR's value goes through escape before it is stored and WORDS is stored raw. That difference
    // alone decides that "logs #1" stays one word while "one two" splits in two.
    var_set("DIR", escape("logs #1").c_str());
    var_set("WORDS", "one two");
    std::vector<command_word> words;
    EXPECT_EQ(custom_tokenize(expand_marked("tool $(DIR) $(WORDS)"), words), CS_DONE);
    EXPECT_EQ(texts(words), (std::vector<std::string>{"tool", "logs #1", "one", "two"}));
}

TEST_F(StepTest, CustomFileRunsEachLine)
{
    // A malformed line is reported and skipped while later lines still run, so all four files are
    // expected despite two errors. The $(OUT) line also shows one value expanding into two
    // arguments.
    write("tools/cmds.txt",
          "mark.sh \"two words.txt\" plain.txt\n"
          "\n"
          "# a comment line\n"
          "mark.sh \"open\n"
          "mark.sh $(OUT) # two files from one value\n"
          "mark.sh last\\\n");
    var_set("OUT", "a.txt b.txt");
    std::string out = stdout_of([&] { do_custom("cmds.txt", ""); });
    // Each message quotes the raw line, trailing backslash included, followed by the tokenizer's
    // text.
    EXPECT_EQ(out, "ERROR: Can't perform custom command 'mark.sh \"open': Quoted string is not closed\n"
                   "ERROR: Can't perform custom command 'mark.sh last\\': Escape character is last character on line\n");
    for (const char* f : {"two words.txt", "plain.txt", "a.txt", "b.txt"})
        EXPECT_EQ(read(std::string("logs/") + f), "ran\n") << f;
}

// A relative name is looked for in the user directory, then the tools directory; never in
// the collection.
TEST_F(StepTest, CustomFileComesFromTheInstallation)
{
    ASSERT_EQ(mkdir(file("user").c_str(), 0755), 0);
    write("tools/cmds.txt", "mark.sh from-tools.txt\n");
    put("cmds.txt", "mark.sh from-collection.txt\n");
    // With an empty user directory argument, only the tools copy is found.
    do_custom("cmds.txt", "");
    write("user/cmds.txt", "mark.sh from-user.txt\n");
    do_custom("cmds.txt", file("user").c_str());
    EXPECT_TRUE(exists("from-tools.txt"));
    EXPECT_TRUE(exists("from-user.txt"));
    EXPECT_FALSE(exists("from-collection.txt"));
    // A name found in neither place produces no output at all.
    std::string out = stdout_of([&] { do_custom("none.txt", ""); });
    EXPECT_EQ(out, "");
}

TEST_F(StepTest, ViewerFile)
{
    script("show.sh", "echo \"$*\" >> viewer.log\n");
    script("pre.sh", "echo pre >> viewer.log\nexec \"$@\"\n");
    put("a.txt");
    put("b.txt");
    ASSERT_EQ(mkdir(log("only.dir").c_str(), 0755), 0);
    // Keywords match in any letter case, and lines before the first viewer are ignored. The
    // expected log shows several things: the first run gets both .txt matches in one call; *.dir
    // matches nothing in the collection; nothing runs after enable:0; the second viewer logs
    // nothing after its missing tool; and the third run's pre.sh wrapper logs "pre" before
    // show.sh, reached through $(TOOLPATH).
    write("tools/viewers.txt",
          "ignored:before the first viewer\n"
          "VIEWER:first\n"
          "RUN::show.sh:-x &s1:*.txt\n"
          "wait:0\n"
          "run::show.sh:dirs:*.dir\n"
          "run::show.sh:second run:a.txt\n"
          "enable:0\n"
          "run::show.sh:after disable:*.txt\n"
          "viewer:second\n"
          "run::missing.sh::*.txt\n"
          "run::show.sh:never:*.txt\n"
          "viewer:third\n"
          "Run:pre.sh:$(TOOLPATH)/show.sh:third:b.txt\n");
    do_viewer(file("tools/viewers.txt").c_str());
    EXPECT_EQ(read("logs/viewer.log"), "-x  1 a.txt b.txt\nsecond run a.txt\npre\nthird b.txt\n");
}

TEST_F(StepTest, LaunchViewerStepTakesTheFileFromTheInstallation)
{
    script("show.sh", "echo \"$*\" >> viewer.log\n");
    put("a.txt");
    write("tools/viewers.txt", "viewer:v\nrun::show.sh:from tools:a.txt\n");
    put("collection-viewers.txt", "viewer:v\nrun::show.sh:from collection:a.txt\n");
    // Only the tools copy of the viewers file is found. The name that exists only in the
    // collection logs nothing.
    do_perform("perform:::_launchviewer:::viewers.txt:", 0, nullptr, "");
    do_perform("perform:::_launchviewer:::collection-viewers.txt:", 0, nullptr, "");
    EXPECT_EQ(read("logs/viewer.log"), "from tools a.txt\n");
}

}  // namespace
}  // namespace custom_viewer_test
