/*
 * Tests make_temp_dir, which fills a trailing XXXXXX template under the directory named by
 * TEMPPATH or, when that is unset, by VEDRIX_CACHE_DIR, along with its mkdtemp_dir helper and the
 * ramdisk steps. Failures give an empty optional.
 */
#include "analysis_driver/temp_dir.h"
#include "analysis_driver/variables.h"
#include "driver_fixture.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace hessel;

namespace {

bool is_dir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using TempDirTest = DriverTest;

TEST_F(TempDirTest, MadeUnderTempPathVariable)
{
    std::string base = file("my temp");
    mkdir(base.c_str(), 0755);
    // Stored escaped because the base holds a blank.
    var_set("TEMPPATH", escape(base.c_str()).c_str());
    std::optional<std::string> made = make_temp_dir("Vedrix_Cache_XXXXXX");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->substr(0, base.size() + 14), base + "/Vedrix_Cache_");
    // The base, then "/Vedrix_Cache_" (14 characters), then six characters in place of the X's: 20
    // in all.
    EXPECT_EQ(made->size(), base.size() + 20);
    EXPECT_TRUE(is_dir(*made));
    std::optional<std::string> second = make_temp_dir("Vedrix_Cache_XXXXXX");
    ASSERT_TRUE(second);
    EXPECT_NE(*made, *second);
}

TEST_F(TempDirTest, EnvironmentGivesTheBaseWithoutTempPath)
{
    const char* old = getenv("VEDRIX_CACHE_DIR");
    std::string saved = old ? old : "";
    setenv("VEDRIX_CACHE_DIR", dir.path.c_str(), 1);
    std::optional<std::string> made = make_temp_dir("t_XXXXXX");
    // The environment is put back before any assertion, so a failing check cannot leave the
    // variable changed for later tests.
    if (old)
        setenv("VEDRIX_CACHE_DIR", saved.c_str(), 1);
    else
        unsetenv("VEDRIX_CACHE_DIR");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->substr(0, dir.path.size() + 3), dir.path + "/t_");
}

TEST_F(TempDirTest, FailuresGiveNone)
{
    EXPECT_EQ(make_temp_dir(""), std::nullopt);
    std::string p = file("short_XXXX");
    errno = 0;
    EXPECT_EQ(mkdtemp_dir(p), std::nullopt);
    // Four X's are too few for the template, and mkdtemp_dir reports it with EINVAL.
    EXPECT_EQ(errno, EINVAL);
    std::string tiny = "XXXXX";
    EXPECT_EQ(mkdtemp_dir(tiny), std::nullopt);

    var_set("TEMPPATH", file("absent").c_str());
    std::string out = stdout_of([] { EXPECT_EQ(make_temp_dir("x_XXXXXX"), std::nullopt); });
    // Only the part before the system's error text is compared; the message names the template
    // with its X's still in place.
    EXPECT_EQ(out.substr(0, out.find(": No such")),
              "ERROR: Can't make temporary directory " + file("absent") + "/x_XXXXXX");
}

TEST_F(TempDirTest, RamdiskSteps)
{
    EXPECT_EQ(stdout_of([] { create_ramdisk(); }), "ERROR: Ramdisk functionality is not supported on Windows!\n");
    write("ramdisk.name", "x");
    driver.settings["ramdisk_name"] = file("ramdisk.name");
    destroy_ramdisk();
    struct stat st;
    EXPECT_NE(stat(file("ramdisk.name").c_str(), &st), 0);
}

}  // namespace
