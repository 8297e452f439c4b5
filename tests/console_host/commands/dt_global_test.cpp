// dt on global variables in the program itself, local role over the fixture image: the
// variable's type and contents at the variable's own address.
#include "../host/support.h"
#include "regex_text.h"

#include <gtest/gtest.h>

namespace dt_global_test {
namespace {

using hosttest::TempDir;

TEST(DtGlobal, VariableShownAtItsAddress)
{
    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
        "? VERIDADOR!shelves\n"
        "dt VERIDADOR!shelves -v\n"
        "? VERIDADOR!CacheMemVA\n"
        "dt VERIDADOR!CacheMemVA -v\n"
        "dt VERIDADOR!CacheMemVA\n"
        "q\n");
    EXPECT_EQ(r.status, 0);
    std::string out = hosttest::normalised(r.out);
    testkit::RegexMatch m;
    ASSERT_TRUE(testkit::regexSearch(out, R"(> (0x[0-9A-F]{16})\n(?:.|\n)*> (0x[0-9A-F]{16})\n)", &m))
        << out;
    const std::string shelves = m[1], cacheMemVA = m[2];
    // An array of two records: its layout, then the records' base address; a 32-bit word: its value.
    EXPECT_EQ(out, std::string(hosttest::kConsoleStart) +
                     "Trelvo -- no initialization file '_trelvo.ini'\n"
                     "> " + shelves + "\n"
                     "> \nSymbol Information\n\n"
                     " Type     : [2] _SHELF\n"
                     " Address  : " + shelves + "\n\n"
                     " Data\n"
                     " [2] (_SHELF) (BasePtr: " + shelves + ")\n"
                     "> " + cacheMemVA + "\n"
                     "> \nSymbol Information\n\n"
                     " Type     : Uint4B\n"
                     " Address  : " + cacheMemVA + "\n\n"
                     " Data\n"
                     " 0x10000000\n"
                     ">  0x10000000\n"
                     "> Trelvo -- Exiting...\n");
}

}  // namespace
}  // namespace dt_global_test
