/*
 * Checks the kablo text helpers one at a time. Each test feeds fixed inputs to a single helper and
 * compares the result. Most tests walk a table of input and expected output, printing the input
 * when a case fails. Helpers that edit a string in place work on a copy of the case, so the table
 * is never changed. Tests that read errno or the shared spid_marker set it before each call. The
 * spid test puts the marker back to a blank when it ends.
 */
#include "kablo_fixture.h"
#include "settings.h"
#include "text.h"

#include <cerrno>
#include <string>
#include <unistd.h>

using namespace kablo;

TEST(KabloClean, TidiesWhiteSpaceAndDropsUnprintables)
{
    // The cases show how clean treats text. Runs of blanks and tabs become one blank and both ends
    // are trimmed. Control bytes, DEL and every byte from 0x80 up are dropped, so the two bytes of
    // a UTF-8 letter vanish along with a leading byte-order mark. Dropping comes before blanks are
    // merged, so "a \x01 b" ends as "a b".
    const struct {
        std::string in, out;
    } cases[] = {
        {"  a \t b  ", "a b"},
        {"a\x01" "b", "ab"},
        {" \t ", ""},
        {"a \x01 b", "a b"},
        {"x\xc3\xa9y\x7f", "xy"},
        {"\r\nline\r\n", "line"},
        {"\xef\xbb\xbf<a/>", "<a/>"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        clean(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(KabloCmap, NamesEveryKindOfByte)
{
    // The table covers each printable form cmap gives. Control bytes show as a caret and a letter,
    // 0x7f as DEL, and bytes with the top bit set get an M- prefix in front of the name of their
    // low seven bits. For example, 0xe1 gives "M-a" and 0xff gives "M-DEL".
    const struct {
        unsigned char c;
        const char* name;
    } cases[] = {
        {0x01, "^A"}, {0x00, "^@"}, {0x09, "^I"}, {0x7f, "DEL"}, {0x80, "M-^@"},
        {0xe1, "M-a"}, {0xff, "M-DEL"}, {'x', "x"}, {' ', " "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(cmap(c.c), c.name) << int(c.c);
}

TEST(KabloText, CountsBytes)
{
    // count counts each separator byte, empty fields included, so "a,b,,c" holds three commas.
    EXPECT_EQ(count("a,b,,c", ','), 3);
    EXPECT_EQ(count("", ','), 0);
}

TEST(KabloUnescape, DecodesAmpersandEscapes)
{
    // Traced through the first case: &c gives ':', &s a blank, &a '&', and an unknown letter such
    // as &z gives '?'. A lone '&' at the end also becomes '?', and "&&" collapses to a single '?'.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a&cb&sc&ad&z", "a:b c&d?"},
        {"x&", "x?"},
        {"&&", "?"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        unescape(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(KabloSplit, CutsIntoFieldsAndKeepsTheRest)
{
    using F = std::vector<std::string>;
    // split always returns exactly the asked number of fields. The last field keeps the rest of
    // the text with its separators, missing fields come back empty, a leading separator gives an
    // empty first field, and asking for zero fields gives an empty vector.
    EXPECT_EQ(split("a b c", ' ', 2), (F{"a", "b c"}));
    EXPECT_EQ(split("a", ' ', 2), (F{"a", ""}));
    EXPECT_EQ(split(" a b", ' ', 2), (F{"", "a b"}));
    EXPECT_EQ(split("a,,b", ',', 3), (F{"a", "", "b"}));
    EXPECT_EQ(split("a,b", ',', 4), (F{"a", "b", "", ""}));
    EXPECT_TRUE(split("a b", ' ', 0).empty());
}

TEST(KabloAtox, ReadsNumbersAsDocumented)
{
    // Read from the table: a 0x or 0X prefix switches to base 16 whatever base is passed, and a
    // minus sign may come before it. Reading stops at the first byte that is not a digit of the
    // base, so "19" in base 8 is 1. A leading blank stops reading at once. Results wrap to 32
    // bits, so 4294967297 gives 1 and ffffffff gives -1.
    const struct {
        const char* text;
        int base;
        int32_t value;
    } cases[] = {
        {"1f", 16, 31},         {"0X1F", 10, 31},        {"-12", 10, -12},      {"-12g", 16, -18},
        {"12.5", 10, 12},       {" 7", 10, 0},           {"", 10, 0},           {"z", 36, 35},
        {"19", 8, 1},           {"4294967297", 10, 1},   {"-0x10", 10, -16},   {"ffffffff", 16, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atox(c.text, c.base), c.value) << c.text << " base " << c.base;
    EXPECT_EQ(atox(nullptr, 10), 0);
}

TEST(KabloScat, CutsAt511AndAllowsItsOwnBuffer)
{
    // 300 + 300 bytes exceed the limit, so the result keeps only the first 511 bytes of the joined
    // text.
    std::string a(300, 'a'), b(300, 'b');
    std::string joined = scat(a.c_str(), b.c_str());
    EXPECT_EQ(joined, (a + b).substr(0, 511));
    // The inner result is passed straight back in as the first argument, so scat must handle its
    // own buffer as input.
    EXPECT_STREQ(scat(scat("ab", "cd"), "ef"), "abcdef");
}

TEST(KabloStringList, AppendsCopiesInOrder)
{
    StringList list;
    std::string word = "first";
    // The list keeps its own copy: changing word afterwards leaves "first" in place.
    q_push(&list, word.c_str());
    word = "changed";
    q_push(&list, "second");
    // A null list is ignored, and the call must not crash.
    q_push(nullptr, "ignored");
    EXPECT_EQ(list, (StringList{"first", "second"}));
    q_delete(&list);
    EXPECT_TRUE(list.empty());
}

TEST(KabloMyFopen, OpensDescriptorsByNumber)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A name of '@' followed by a number opens that already open descriptor instead of a file,
    // here the write end of the pipe.
    std::string name = "@" + std::to_string(fds[1]);
    FILE* f = my_fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileno(f), fds[1]);
    std::fputs("hi", f);
    std::fclose(f);
    char buf[8] = {};
    // fclose flushes "hi" and closes the write end, so read returns the two bytes and then would
    // see end of file.
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "hi");
    close(fds[0]);
}

TEST(KabloMyFopen, RefusesBadNames)
{
    const struct {
        const char* path;
        const char* mode;
    } cases[] = {{"@1x", "w"}, {"", "w"}, {nullptr, "w"}, {"@1", ""}, {"@1", nullptr}, {"@-1", "w"}};
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(my_fopen(c.path, c.mode), nullptr) << (c.path ? c.path : "(null)");
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(KabloMyFopen, OpensFilesByName)
{
    kablo_test::TempDir tmp;
    std::string p = tmp.write("f.txt", "content");
    FILE* f = my_fopen(p.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "content");
    std::fclose(f);
    errno = 0;
    // A plain path is handed to the normal open, so a missing directory shows up as ENOENT rather
    // than EINVAL.
    EXPECT_EQ(my_fopen((tmp.path() + "/missing/x").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(KabloSpid, OnlyAAndBCount)
{
    const struct {
        char marker;
        const char* own;
        const char* peer;
    } cases[] = {{' ', nullptr, nullptr}, {'A', "A", "B"}, {'B', "B", "A"}, {'a', nullptr, nullptr}, {'C', nullptr, nullptr}};
    for (const auto& c : cases) {
        spid_marker = c.marker;
        EXPECT_STREQ(my_spid(), c.own) << c.marker;
        EXPECT_STREQ(peer_spid(), c.peer) << c.marker;
    }
    spid_marker = ' ';
    // peer_of_spid looks only at the first character of its argument, so "Bxyz" has the peer "A".
    EXPECT_STREQ(peer_of_spid("Bxyz"), "A");
    EXPECT_STREQ(peer_of_spid("C"), nullptr);
    EXPECT_STREQ(peer_of_spid(nullptr), nullptr);
}
