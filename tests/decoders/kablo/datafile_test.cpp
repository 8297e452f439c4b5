/*
 * Checks how read_cfgfile turns data-file text into code tables, name maps, rules in filters and
 * hash tables, and what it writes to the error stream for bad lines. Most tests pass their lines
 * to the fixture's load_data, which saves them to a temporary file and reads that file; the tests
 * then query the results with the table lookups. The fixture's SetUp and TearDown release the tree
 * and the data-file state, so each test starts with every table, rule list and hash table empty.
 * Standalone tests cover decode_boolean and hash_val, which need no data file.
 */
#include "datafile.h"
#include "hash_tables.h"
#include "kablo_fixture.h"
#include "node.h"
#include "rules.h"
#include "settings.h"
#include "tables.h"

using namespace kablo;
using kablo_test::KabloTest;

// Adds nothing to KabloTest; it only groups these tests under one name.
class KabloDataFile : public KabloTest {};

TEST_F(KabloDataFile, CommentsAndEmptyLinesGiveNothing)
{
    // The return is 1 even though no line yields anything: empty lines, lines of blanks, and lines
    // starting with '#' after leading blanks or tabs are all skipped.
    EXPECT_EQ(load_data("# a comment\n\n   \n\t# indented comment\n"), 1);
    for (int t = 0; t < T_TABLE_COUNT; ++t) {
        // configmaps[t].name goes into the failure message so that a failing table can be told
        // apart.
        EXPECT_TRUE(code_list(TableId(t)).empty()) << configmaps[t].name;
        EXPECT_TRUE(name_map(TableId(t)).empty()) << configmaps[t].name;
    }
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(num_hashes(), 0);
    EXPECT_EQ(cap.err(), "");
}

TEST_F(KabloDataFile, LoadsRowsOfEveryForm)
{
    // Each row is a table name, a text and a number. In a text, "&s" stands for a blank and "&c"
    // for a colon. The number is read as hex, so "1f" gives 31 and "1z" stops at the 'z' and gives
    // 1.
    load_data("lunstate Hot&sSpare 1f\n"
              "spid A\n"
              "spid\n"
              "reportalias all sp,disks, luns\n"
              "reportname x 0x20000001\n"
              "diskstate Ok 1z\n"
              "marker neg -5\n"
              "reportalias e&cx a&sb c\n");
    ASSERT_EQ(code_list(T_LUNSTATE).size(), 1u);
    EXPECT_EQ(code_list(T_LUNSTATE)[0].text, "Hot Spare");
    EXPECT_EQ(code_list(T_LUNSTATE)[0].number, 31);
    // "spid A" has no number and gets 0; the bare "spid" still adds a row, with empty text and
    // number 0.
    ASSERT_EQ(code_list(T_SPID).size(), 2u);
    EXPECT_EQ(code_list(T_SPID)[0].text, "A");
    EXPECT_EQ(code_list(T_SPID)[0].number, 0);
    EXPECT_EQ(code_list(T_SPID)[1].text, "");
    EXPECT_EQ(code_list(T_SPID)[1].number, 0);
    // A reportalias row maps its first word to the rest of the line, commas and inner blanks
    // included.
    EXPECT_STREQ(txtmap_find_name(T_REPORTALIAS, "all"), "sp,disks, luns");
    // "e&cx" is stored as the key "e:x" and "a&sb c" as the value "a b c".
    EXPECT_STREQ(txtmap_find_name(T_REPORTALIAS, "e:x"), "a b c");
    EXPECT_EQ(txtlist_find_name(T_REPORTNAME, "x"), 0x20000001);
    EXPECT_EQ(txtlist_find_name(T_DISKSTATE, "Ok"), 1);
    EXPECT_EQ(txtlist_find_name(T_MARKER, "neg"), -5);
    EXPECT_EQ(cap.err(), "");
}

TEST_F(KabloDataFile, ZeroBytesAreDroppedWithoutEndingTheLine)
{
    using namespace std::string_literals;
    // The s suffix makes a std::string, so the embedded zero bytes reach the file instead of
    // ending the literal. "Hot\0&sSpare" still becomes "Hot Spare", and "1\0f" still reads as hex
    // 1f, which is 31.
    load_data("lunstate Hot\0&sSpare 1\0f\nspid A\n"s);
    ASSERT_EQ(code_list(T_LUNSTATE).size(), 1u);
    EXPECT_EQ(code_list(T_LUNSTATE)[0].text, "Hot Spare");
    EXPECT_EQ(code_list(T_LUNSTATE)[0].number, 31);
    ASSERT_EQ(code_list(T_SPID).size(), 1u);
    EXPECT_EQ(cap.err(), "");
}

// Reads the data file whose path KABLO_DATA_FILE names and compares its flag rows, in file order,
// with the expected names and bit values.
TEST_F(KabloDataFile, ShippedFlagNames)
{
    ASSERT_EQ(read_cfgfile(KABLO_DATA_FILE), 1);
    std::vector<std::pair<std::string, int32_t>> flags;
    for (const CodeRow& row : code_list(T_FLAG))
        flags.emplace_back(row.text, row.number);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"visited", 0x1},   {"hidden", 0x2},          {"selected", 0x4},
        {"embedded", 0x10}, {"report-flagged", 0x20}, {"key child", 0x80000}};
    EXPECT_EQ(flags, expected);
}

TEST_F(KabloDataFile, WrongArgumentCountsAreReportedWithTheirLineNumbers)
{
    load_data("# rules\n"
              "\n"
              "index Lun\n"
              "hide a b c\n"
              "select a b\n"
              "hash a b\n"
              "key a b c\n"
              "foo bar\n"
              "index Lun Number\n");
    // Each message names the command, the argument count it accepts and the line number, then
    // repeats the line indented by four blanks; a line with an unknown first word gets its own
    // message.
    EXPECT_EQ(cap.err(), "The 'index' command takes 2 arguments at line 3:\n    index Lun\n"
                         "The 'hide' command takes 1 or 2 arguments at line 4:\n    hide a b c\n"
                         "The 'select' command takes 1 argument at line 5:\n    select a b\n"
                         "The 'hash' command takes 3 arguments at line 6:\n    hash a b\n"
                         "The 'key' command takes 2 arguments at line 7:\n    key a b c\n"
                         "Unrecognized command 'foo' at line 8:\n    foo bar\n");
    // Only the last line made a rule; the rejected lines add nothing to filters.
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].kind, RuleKind::index);
}

TEST_F(KabloDataFile, MessagesShowTheCleanedLine)
{
    // Leading blanks, runs of tabs and trailing blanks are squeezed out of the echoed line,
    // leaving "index Lun".
    load_data("  index\t\tLun   \n");
    EXPECT_EQ(cap.err(), "The 'index' command takes 2 arguments at line 1:\n    index Lun\n");
}

TEST_F(KabloDataFile, LongLinesAreReadInPiecesThatCountAsLines)
{
    std::string comment = "#" + std::string(4093, 'a');  // exactly one piece
    load_data(comment + "index x\nbogus\n");
    EXPECT_EQ(cap.err(), "The 'index' command takes 2 arguments at line 2:\n    index x\n"
                         "Unrecognized command 'bogus' at line 3:\n    bogus\n");
}

// Rules come out in file order. The hashtable and reportname lines are table rows and make no
// rule, so 13 lines give 10 rules.
TEST_F(KabloDataFile, MakesRulesInFileOrder)
{
    load_data("hashtable luns 0\n"
              "hashtable ports 1\n"
              "index a.b.c Number\n"
              "hide ..x..y.\n"
              "hide a v\n"
              "select top.b\n"
              "replace a.b c\n"
              "report a disks\n"
              "mark a sp\n"
              "hash Port WWN ports\n"
              "embed a b\n"
              "key a b\n"
              "reportname r 1\n");
    struct expected {
        RuleKind kind;
        std::vector<std::string> path;
        bool has_text;
        std::string text;
        int table;
    };
    // A dotted path is stored last part first, with empty parts dropped: "a.b.c" becomes c, b, a
    // and "..x..y." becomes y, x. "replace" yields RuleKind::rename. A hash rule's table is the
    // number of the hashtable row it names, 1 for "ports"; -1 means no table.
    const expected rules[] = {
        {RuleKind::index, {"c", "b", "a"}, true, "Number", -1},
        {RuleKind::hide, {"y", "x"}, false, "", -1},
        {RuleKind::hide, {"a"}, true, "v", -1},
        {RuleKind::select, {"b", "top"}, false, "", -1},
        {RuleKind::rename, {"b", "a"}, true, "c", -1},
        {RuleKind::report, {"a"}, true, "disks", -1},
        {RuleKind::marker, {"a"}, true, "sp", -1},
        {RuleKind::hash, {"Port"}, true, "WWN", 1},
        {RuleKind::embed, {"a"}, true, "b", -1},
        {RuleKind::key, {"a"}, true, "b", -1},
    };
    ASSERT_EQ(filters.size(), std::size(rules));
    for (size_t i = 0; i < std::size(rules); ++i) {
        EXPECT_EQ(filters[i].kind, rules[i].kind) << i;
        EXPECT_EQ(filters[i].path, rules[i].path) << i;
        EXPECT_EQ(filters[i].has_text, rules[i].has_text) << i;
        EXPECT_EQ(filters[i].text, rules[i].text) << i;
        EXPECT_EQ(filters[i].hash_table, rules[i].table) << i;
    }
    // Each hashtable row makes one hash table, so two rows give 2.
    EXPECT_EQ(num_hashes(), 2);
    EXPECT_EQ(cap.err(), "");
}

// "nosuch" names no hashtable row and "far" carries the number 7; neither of those hash lines
// makes a rule, and no message is written.
TEST_F(KabloDataFile, HashNamingNoTableMakesNothingSilently)
{
    load_data("hashtable luns 0\n"
              "hashtable far 7\n"
              "hash a b nosuch\n"
              "hash a b far\n"
              "hash a b luns\n");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].hash_table, 0);
    EXPECT_EQ(cap.err(), "");
}

TEST_F(KabloDataFile, CommandsMayNameTablesOfLaterRows)
{
    // The hash line comes before its hashtable row yet still gets table 0, so rows from later
    // lines are visible when the rule is made.
    load_data("hash a b luns\nhashtable luns 0\n");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].hash_table, 0);
}

TEST_F(KabloDataFile, MissingFileIsReportedAndLeavesEverythingEmpty)
{
    // This earlier load leaves a name row, a rule and a hash table, so the checks below show that
    // the failed read clears them.
    load_data("reportname a 1\nhide x\nhashtable h 0\n");
    std::string missing = tmp.path() + "/none.dat";
    EXPECT_EQ(read_cfgfile(missing.c_str()), 0);
    // The message is the path, a colon and the system's error text for the missing file.
    EXPECT_EQ(cap.err(), missing + ": No such file or directory\n");
    EXPECT_TRUE(code_list(T_REPORTNAME).empty());
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(num_hashes(), 0);
}

// Every table is found by its own configmaps name; "index" is a command, not a table, so it gives
// null, and so does a null name.
TEST_F(KabloDataFile, CfgmapFindKnowsEveryTable)
{
    for (int t = 0; t < T_TABLE_COUNT; ++t)
        EXPECT_EQ(cfgmap_find(configmaps[t].name), &configmaps[t]);
    EXPECT_EQ(cfgmap_find("dayname"), &configmaps[T_DAYNAME]);
    EXPECT_EQ(cfgmap_find("index"), nullptr);
    EXPECT_EQ(cfgmap_find(nullptr), nullptr);
}

TEST_F(KabloDataFile, LookupsTakeTheFirstMatchingRow)
{
    // "c" is hex for 12, so Ready and Again share the number 12 and Zero has 0; the two
    // reportalias rows share the key "a".
    load_data("diskstate Ready c\n"
              "diskstate Again c\n"
              "diskstate Zero 0\n"
              "reportalias a one\n"
              "reportalias a two\n");
    // get_tag_default reads leading decimal digits, so "12" and "12abc" find Ready, and "-12"
    // finds it as well. Text with no leading digit, a blank before the digits, null, or a number
    // with no row all give the default.
    const struct {
        const char* text;
        const char* dflt;
        const char* result;
    } tags[] = {
        {"12", "d", "Ready"}, {"-12", "d", "Ready"}, {"12abc", "d", "Ready"}, {"0", "d", "Zero"},
        {"abc", "d", "d"},    {"", "d", "d"},        {nullptr, "d", "d"},     {"-", "d", "d"},
        {"13", "d", "d"},     {"x12", "d", "d"},     {" 12", "d", "d"},
    };
    for (const auto& t : tags)
        EXPECT_STREQ(get_tag_default(t.text, T_DISKSTATE, t.dflt), t.result) << (t.text ? t.text : "(null)");
    // get_dtag falls back to the text itself when no row matches.
    EXPECT_STREQ(get_dtag("12", T_DISKSTATE), "Ready");
    EXPECT_STREQ(get_dtag("99", T_DISKSTATE), "99");
    EXPECT_STREQ(get_dtag("word", T_DISKSTATE), "word");
    // By name the second row is found too, but by the number 12 the first row, Ready, wins. Names
    // are matched case-sensitively, and a miss gives -1.
    EXPECT_EQ(txtlist_find_name(T_DISKSTATE, "Again"), 12);
    EXPECT_EQ(txtlist_find_name(T_DISKSTATE, "ready"), -1);
    EXPECT_STREQ(txtlist_find_value(T_DISKSTATE, 12), "Ready");
    EXPECT_EQ(txtlist_find_value(T_DISKSTATE, 5), nullptr);
    // Of two rows with the key "a", the first is returned.
    EXPECT_STREQ(txtmap_find_name(T_REPORTALIAS, "a"), "one");
    EXPECT_EQ(txtmap_find_name(T_REPORTALIAS, "b"), nullptr);
    // A table id past the last table gives null.
    EXPECT_EQ(txtlist_find_value(T_TABLE_COUNT, 0), nullptr);
}

// Only yes, true, enabled and 1, in any case, give 1; any other text, including one with a
// trailing blank, empty text or null, gives 0.
TEST(KabloBoolean, KnowsItsEightWordsInAnyCase)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"YES", 1},   {"true", 1},    {"Enabled", 1}, {"1", 1},   {"no", 0},     {"FALSE", 0},
                 {"off", 0},   {"maybe", 0},   {"", 0},        {nullptr, 0}, {"yes ", 0}, {"DISABLED", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(decode_boolean(c.text), c.value) << (c.text ? c.text : "(null)");
}

// Each byte is taken as a signed char: the running value is multiplied by 31 and the byte added,
// so "ab" gives 97 * 31 + 98 = 3105. Empty text and null both give 0.
TEST(KabloHashVal, MultipliesBy31OverSignedBytes)
{
    EXPECT_EQ(hash_val(""), 0);
    EXPECT_EQ(hash_val(nullptr), 0);
    EXPECT_EQ(hash_val("a"), 97);
    EXPECT_EQ(hash_val("ab"), 97 * 31 + 98);
    EXPECT_EQ(hash_val("\xff"), 0x7fffffff);  // -1 with the top bit cleared
}

// hash_add puts each entry in front of older ones with the same key, so hash_find returns the
// newest and hash_dump lists it first. The table numbers 2 and -1, outside the two tables made
// here, find nothing.
TEST_F(KabloDataFile, HashTablesFindTheNewestEntryAndCheckTheirNumber)
{
    load_data("hashtable luns 0\nhashtable disks 1\n");
    node older, newer;
    older.value = "old";
    newer.value = "red";
    hash_add(hash_table_at(0), "k1", &older);
    hash_add(hash_table_at(0), "k1", &newer);
    EXPECT_EQ(hash_find(0, "k1"), &newer);
    EXPECT_EQ(hash_find(1, "k1"), nullptr);
    EXPECT_EQ(hash_find(2, "k1"), nullptr);
    EXPECT_EQ(hash_find(-1, "k1"), nullptr);
    EXPECT_EQ(hash_find(0, "k2"), nullptr);
    hash_add(hash_table_at(5), "k1", &newer);  // no such table: nothing happens

    char* buf = nullptr;
    size_t len = 0;
    // The dump goes to a memory stream, which is closed before buf and len are read so that both
    // hold everything written.
    FILE* f = open_memstream(&buf, &len);
    hash_dump(f, hash_table_at(0));
    std::fclose(f);
    EXPECT_EQ(std::string(buf, len), "  k1: red\n  k1: old\n");
    std::free(buf);
    // After hash_tables_empty, the entry added above is no longer found.
    hash_tables_empty();
    EXPECT_EQ(hash_find(0, "k1"), nullptr);
}

TEST_F(KabloDataFile, HashAddTracesWithDebugBit20)
{
    load_data("hashtable luns 0\n");
    node n;
    n.value = "v";
    // Setting debugf to DBG_HASH_ADD makes hash_add write a trace line to standard output, which
    // the fixture captures.
    debugf = DBG_HASH_ADD;
    hash_add(hash_table_at(0), "a", &n);
    EXPECT_EQ(cap.out(), "DEBUG: Created hash of a index 4 as v\n");  // 97 % 31
}
