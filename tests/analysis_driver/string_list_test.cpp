/*
 * Exercises the driver's string_list queue and arg_array helpers: insertion, removal in order,
 * joining, splitting on blanks, reading a file one line per entry, and printing or expanding
 * entries through the variable store.
 */
#include "analysis_driver/string_list.h"
#include "analysis_driver/variables.h"
#include "driver_fixture.h"

using namespace hessel;

namespace {

TEST(StringList, JoinPutsSeparatorBeforeEachText)
{
    string_list l;
    q_insert(l, "a");
    q_insert(l, "b");
    // A null separator acts as one blank, and the separator precedes every entry, the first
    // included.
    EXPECT_EQ(q_join(l, nullptr), " a b");
    EXPECT_EQ(q_join(l, ", "), ", a, b");
    EXPECT_EQ(q_join(string_list{}, nullptr), "");
}

TEST(StringList, RemoveUntilEmptyThenInsert)
{
    string_list l;
    q_insert(l, "x");
    q_insert(l, "y");
    // A null text is ignored, so the count stays 2.
    q_insert(l, nullptr);
    EXPECT_EQ(q_count(l), 2);
    EXPECT_EQ(q_remove(l), "x");
    EXPECT_EQ(q_remove(l), "y");
    EXPECT_EQ(q_remove(l), std::nullopt);
    EXPECT_EQ(q_check(l), nullptr);
    q_insert(l, "new");
    EXPECT_EQ(q_count(l), 1);
    EXPECT_STREQ(q_check(l), "new");
}

TEST(StringList, SplitAppendsWords)
{
    string_list l;
    q_insert(l, "first");
    q_split(l, "  two\tthree\r\nfour ");
    EXPECT_EQ(q_argv(l), (arg_array{"first", "two", "three", "four"}));
}

TEST(ArgumentArrays, SplitJoinAndCopyToList)
{
    arg_array a = argv_split(" prog  -x\targ ");
    EXPECT_EQ(a, (arg_array{"prog", "-x", "arg"}));
    EXPECT_EQ(argv_join(a), "prog -x arg");
    EXPECT_EQ(argv_join(arg_array{}), "");
    string_list l;
    argv_to_q(a, l);
    EXPECT_EQ(q_argv(l), a);
}

TEST_F(DriverTest, ReadSplitsLongLinesAndCutsEndings)
{
    std::string longline(5000, 'x');
    write("lines.txt", "one\r\n\ntwo\n" + longline + "\nlast");
    string_list l;
    EXPECT_EQ(q_read(l, file("lines.txt").c_str()), 0);
    // Lines longer than the read buffer are split: 5000 characters give 4095 and then 905, and CR
    // LF endings are cut.
    arg_array want = {"one", "", "two", std::string(4095, 'x'), std::string(905, 'x'), "last"};
    EXPECT_EQ(q_argv(l), want);
    EXPECT_EQ(q_read(l, file("missing").c_str()), -1);
    EXPECT_EQ(q_read(l, nullptr), -1);
}

TEST_F(DriverTest, PrintAndExpandUseVariables)
{
    // &c and &s stand for the colon and the blank in the stored value, as the expected text shows
    // once the variable is expanded.
    var_set("WHERE", "C&c\\My&sLogs");
    string_list l;
    q_insert(l, "in $(WHERE)");
    FILE* out = fopen(file("out").c_str(), "w");
    q_print(l, out, 1);
    q_print(l, out, 0);
    fclose(out);
    EXPECT_EQ(read("out"), "in C:\\My Logs\nin $(WHERE)\n");

    arg_array a = {"$(WHERE)", "plain"};
    argv_expand(a);
    EXPECT_EQ(a, (arg_array{"C:\\My Logs", "plain"}));
}

}  // namespace
