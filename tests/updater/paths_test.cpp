#include "updater/download.h"
#include "updater/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace pavick;

namespace {

TEST(PavickLocalName, OnlyAPlainNameLandsInTheDownloadDirectory)
{
    struct row {
        const char* name;
        std::optional<std::string> local;
    };
    const row rows[] = {
        {"stage2.sh", "stage2.sh"},
        {"sub/dir/stage2.sh", "stage2.sh"},
        {"sub\\stage2.exe", "stage2.exe"},
        {"/etc/passwd", "passwd"},
        {"..stage2", "..stage2"},
        {"../stage2.sh", std::nullopt},
        {"a/../../x", std::nullopt},
        {"..\\x", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"dir/", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const row& r : rows)
        EXPECT_EQ(local_name(r.name), r.local) << (r.name ? r.name : "(null)");
}

TEST(PavickUrlForDisplay, UserInfoIsLeftOut)
{
    struct row {
        const char* url;
        const char* shown;
    };
    const row rows[] = {
        {"https://user:secret@host:8443/upd", "https://host:8443/upd"},
        {"https://user@host", "https://host"},
        {"https://host/path@x", "https://host/path@x"},
        {"https://a@b@host/u?x=@", "https://host/u?x=@"},
        {"https://host?q=a@b", "https://host?q=a@b"},
        {"no-scheme@host", "no-scheme@host"},
    };
    for (const row& r : rows)
        EXPECT_EQ(url_for_display(r.url), r.shown) << r.url;
}

TEST(PavickCanonicalize, RelativePathsBecomeAbsolute)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    EXPECT_EQ(canonicalize("inst"), here + "/inst");
    EXPECT_EQ(canonicalize("./a/../inst/"), here + "/inst");
    EXPECT_EQ(canonicalize("/x/y/../z"), "/x/z");
    EXPECT_EQ(canonicalize("/"), "/");
    EXPECT_EQ(canonicalize(""), std::nullopt);
    std::string long_path = "/" + std::string(258, 'a');
    EXPECT_EQ(canonicalize(long_path.c_str()), long_path);   // 259 bytes and the NUL fit
    long_path += "a";
    EXPECT_EQ(canonicalize(long_path.c_str()), std::nullopt);
}

}  // namespace
