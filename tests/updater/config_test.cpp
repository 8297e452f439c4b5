/*
 * Tests the updater's configuration reader and its helpers against files written into the
 * fixture's directory. config_read turns one file into an updater_config. Its flags word records
 * whether the file was named and opened, whether an integrity line was seen and matched, and
 * whether an engine line was seen and accepted. config_validate turns those bits, masked by the
 * required set, into the first error message and a 0 or 1 result. clean and unescape are checked
 * on their own, and the stats tests write a stats file through ResetUpdateCheckTime and StatsWrite
 * and read it back with config_read.
 */
#include "analysis_driver/hash_table.h"
#include "updater/config.h"
#include "updater/stats.h"
#include "updater_fixture.h"

#include <ctime>

using namespace pavick;

namespace {

class PavickConfig : public UpdaterTest {};

// Digests worked out by hand with md5sum over "<n><line>" for the hashed lines.
TEST_F(PavickConfig, IntegrityDigestCoversNumberedLines)
{
    struct row {
        const char* text;
        uint32_t integrity_bits;
    };
    // In each row CFG_INTEGRITY means an integrity line was seen and CFG_INTEGRITY_OK means its
    // digest matched. The last row has no integrity line and expects neither bit.
    const row rows[] = {
        // "#" lines are skipped, a blank line counts with its number, an indented "#" is hashed
        {"# comment\nupdater.engine::v2.0:\n\n #indented\nintegrity::f9e1473c82821eea6782463bddf732fc:\n"
         "vedrix.version::1.0:\n",
         CFG_INTEGRITY | CFG_INTEGRITY_OK},
        // CR LF line ends, the integrity line first and extra comments give the same digest
        {"integrity::f9e1473c82821eea6782463bddf732fc:\r\nupdater.engine::v2.0:\r\n\r\n #indented\r\n# more\r\n"
         "vedrix.version::1.0:\r\n",
         CFG_INTEGRITY | CFG_INTEGRITY_OK},
        // without the blank line the numbers shift
        {"updater.engine::v2.0:\n #indented\nvedrix.version::1.0:\nintegrity::f9e1473c82821eea6782463bddf732fc:\n",
         CFG_INTEGRITY},
        {"updater.engine::v2.0:\n #indented\nvedrix.version::1.0:\nintegrity::c72eeccc86fd7d55e7d5f72724256df3:\n",
         CFG_INTEGRITY | CFG_INTEGRITY_OK},
        // upper-case digits never match
        {"updater.engine::v2.0:\n #indented\nvedrix.version::1.0:\nintegrity::C72EECCC86FD7D55E7D5F72724256DF3:\n",
         CFG_INTEGRITY},
        {"updater.engine::v2.0:\n", 0},
    };
    // Each row overwrites the same file, so every read sees only that row's text. Only the two
    // integrity bits are compared, so the engine and version lines' own flags do not matter here.
    for (const row& r : rows) {
        write("c.cfg", r.text);
        updater_config c = config_read(file("c.cfg").c_str());
        EXPECT_EQ(c.flags & (CFG_INTEGRITY | CFG_INTEGRITY_OK), r.integrity_bits) << r.text;
    }
}

TEST_F(PavickConfig, KeysAreStoredByTheirKind)
{
    // Each line splits at colons into key, second field and value. Stats-style lines such as
    // invocations and update.lastcheck carry their number in the second field. In values &c stands
    // for a colon, &s for a blank and &a for an ampersand; an unknown escape such as &x is kept as
    // written. stage2.file and update.size go into tables keyed by the second field, so the later
    // x86 line wins and the size lands under the empty key.
    write("c.cfg",
          "updater.url::https&c//host/a&sb&a&x:\n"
          "updater.control::c&cd:\n"
          "architecture: :x86:\n"
          "mode::o:extra:dropped\n"
          "network.timeout::12:\n"
          "build.id::B&s7:\n"
          "build.comment::a&&cb:\n"
          "stage2.file:x86:s2.exe:\n"
          "stage2.file:x86:s3.exe:\n"
          "update.size::99:\n"
          "invocations:4:\n"
          "update.lastcheck:123456:\n"
          "vedrix.version :: 9:\n"
          "\t signaturefile::\x01sig\x7f.txt:  \r\n");
    updater_config c = config_read(file("c.cfg").c_str());
    EXPECT_EQ(c.url, "https://host/a b&&x");
    EXPECT_EQ(c.control, "c&cd");           // not decoded
    EXPECT_EQ(c.architecture, "x86");         // the second field means nothing here
    EXPECT_EQ(c.mode, "o");
    EXPECT_EQ(c.timeout, 12);
    EXPECT_EQ(c.build_id, "B 7");
    EXPECT_EQ(c.build_comment, "a&:b");
    EXPECT_STREQ(hessel::h_get(c.stage2_files, "x86"), "s3.exe");
    EXPECT_STREQ(hessel::h_get(c.update_sizes, ""), "99");
    EXPECT_EQ(c.invocations, 4);
    EXPECT_EQ(c.lastcheck, 123456);
    EXPECT_EQ(c.version, std::nullopt);   // the blank before ":" is part of the key
    // The line's leading tab and blanks, the control bytes inside the value and the trailing
    // blanks and CR are all dropped before the value is stored.
    EXPECT_EQ(c.signature_file, "sig.txt");
    EXPECT_EQ(c.flags & CFG_VERSION, 0u);
}

TEST_F(PavickConfig, FlagWordFollowsTheFile)
{
    struct row {
        const char* text;
        uint32_t bits;
    };
    // CFG_ENGINE marks an engine line and CFG_ENGINE_OK an exact v2.0 value. A blank before the
    // closing colon or an upper-case V leaves only CFG_ENGINE.
    const row rows[] = {
        {"updater.enable::1:\nstats.enable::2:\ndebug.enable::0:\n", CFG_UPDATER_ENABLE | CFG_STATS_ENABLE},
        {"debug.enable::1:\ndebug.enable::0:\n", 0},   // a later zero clears
        {"updater.engine::v2.0:\n", CFG_ENGINE | CFG_ENGINE_OK},
        {"updater.engine::v2.0 :\n", CFG_ENGINE},
        {"updater.engine::V2.0:\n", CFG_ENGINE},
        {"vedrix.version::1:\n", CFG_VERSION},
    };
    // CFG_NAMED and CFG_OPENED are checked apart from the rows, since every row's file exists and
    // must set both.
    const uint32_t shown = CFG_UPDATER_ENABLE | CFG_STATS_ENABLE | CFG_DEBUG_ENABLE | CFG_ENGINE | CFG_ENGINE_OK |
                           CFG_VERSION;
    for (const row& r : rows) {
        write("c.cfg", r.text);
        updater_config c = config_read(file("c.cfg").c_str());
        EXPECT_EQ(c.flags & shown, r.bits) << r.text;
        EXPECT_EQ(c.flags & (CFG_NAMED | CFG_OPENED), CFG_NAMED | CFG_OPENED);
    }
    // A file that does not exist is named but not opened and leaves ENOENT in error. An empty or
    // null name sets no flags at all.
    EXPECT_EQ(config_read(file("absent.cfg").c_str()).flags, CFG_NAMED);
    EXPECT_EQ(config_read(file("absent.cfg").c_str()).error, ENOENT);
    EXPECT_EQ(config_read("").flags, 0u);
    EXPECT_EQ(config_read(nullptr).flags, 0u);
}

TEST_F(PavickConfig, ValidationPrintsTheFirstFailedCondition)
{
    write("noint.cfg", "updater.engine::v2.0:\n");
    write("mod.cfg", "updater.engine::v2.0:\nintegrity::00000000000000000000000000000000:\n");
    // with_integrity produces files whose integrity line matches, as the passing good.cfg rows
    // show; mod.cfg's all-zero digest does not.
    write("noengine.cfg", with_integrity({"vedrix.version::1:"}));
    write("oldengine.cfg", with_integrity({"updater.engine::v1.9:"}));
    write("good.cfg", with_integrity({"updater.engine::v2.0:"}));
    struct row {
        std::string name;
        uint32_t required;
        int result;
        std::string message;
    };
    const uint32_t run_bits = 0x2B01;
    const std::string missing = file("missing.cfg");
    // Every failing row returns 0 and prints only its first failed check; only good.cfg under
    // run_bits returns 1. Adding CFG_NAMED turns the empty-name message from can't-open into
    // can't-find. Requiring just CFG_ENGINE or CFG_VERSION with CFG_MESSAGES gives the plain
    // missing messages, and clearing CFG_MESSAGES keeps a failure silent.
    const row rows[] = {
        {"", run_bits, 0, "ERROR: Can't open configuration file '': No such file or directory\n"},
        {"", run_bits | CFG_NAMED, 0, "ERROR: Can't find configuration file ''.\n"},
        {missing, run_bits, 0, "ERROR: Can't open configuration file '" + missing + "': No such file or directory\n"},
        {file("noint.cfg"), run_bits, 0,
         "ERROR: Integrity information missing from configuration file '" + file("noint.cfg") + "'.\n"},
        {file("mod.cfg"), run_bits, 0, "ERROR: Configuration file '" + file("mod.cfg") + "' has been modified.\n"},
        {file("noengine.cfg"), run_bits, 0,
         "ERROR: Configuration file '" + file("noengine.cfg") +
             "' has incorrect updater engine version (none, expected v2.0).\n"},
        {file("oldengine.cfg"), run_bits, 0,
         "ERROR: Configuration file '" + file("oldengine.cfg") +
             "' has incorrect updater engine version (v1.9, expected v2.0).\n"},
        {file("noengine.cfg"), CFG_MESSAGES | CFG_ENGINE, 0,
         "ERROR: Updater engine missing from Configuration file '" + file("noengine.cfg") + "'.\n"},
        {file("good.cfg"), CFG_MESSAGES | CFG_VERSION, 0,
         "ERROR: Vedrix version missing from Configuration file '" + file("good.cfg") + "'.\n"},
        {file("good.cfg"), run_bits, 1, ""},
        {file("mod.cfg"), run_bits & ~CFG_MESSAGES, 0, ""},
    };
    for (const row& r : rows) {
        updater_config c = config_read(r.name.c_str());
        int result = -1;
        EXPECT_EQ(stderr_of([&] { result = config_validate(c, r.required); }), r.message) << r.name;
        EXPECT_EQ(result, r.result) << r.name;
    }
}

TEST_F(PavickConfig, CleanAndUnescape)
{
    struct row {
        const char* in;
        const char* cleaned;
    };
    // clean trims blanks, tabs, CR and LF at both ends and keeps inner whitespace. Control bytes,
    // 0x7f and 0x80 are removed anywhere. In " \x02 x" removing \x02 leaves only blanks before x,
    // which are then trimmed.
    const row cleaned[] = {
        {" \t a  b\t c \r\n", "a  b\t c"},
        {"\x01" "a\x7f" "b\x80" "c", "abc"},
        {" \x02 x", "x"},
        {"", ""},
        {" \r\n", ""},
    };
    for (const row& r : cleaned) {
        std::string s = r.in;
        EXPECT_EQ(clean(s), r.cleaned) << r.in;
    }
    // An & that does not start a known escape is copied and scanning resumes at the next
    // character. So "&&a" gives & followed by the &a escape, escapes are case-sensitive, and a
    // trailing lone & stays.
    const row unescaped[] = {
        {"a&cb&sc&ad", "a:b c&d"},
        {"&x&&c&", "&x&:&"},
        {"&&a", "&&"},
        {"&C", "&C"},
    };
    for (const row& r : unescaped) {
        std::string s = r.in;
        EXPECT_EQ(unescape(s), r.cleaned) << r.in;
    }
}

TEST_F(PavickConfig, RecordingTheCheckRewritesOnlyTheLastCheck)
{
    updater_config config = config_alloc("x");
    config.stats_file = "stats.txt";
    // Hours are taken before and after the call, so the check still passes if the hour turns
    // during it.
    int before = static_cast<int>(time(nullptr) / 3600);
    ResetUpdateCheckTime(config, dir.path.c_str());
    int after = static_cast<int>(time(nullptr) / 3600);
    std::string created = read("stats.txt");
    EXPECT_TRUE(created == "invocations:0:\ninvocations.unreported:0:\nupdate.lastcheck:" + std::to_string(before) +
                               ":\n" ||
                created == "invocations:0:\ninvocations.unreported:0:\nupdate.lastcheck:" + std::to_string(after) +
                               ":\n")
        << created;

    // Rewriting an existing file keeps both counters, drops the unrecognised "other" line and
    // moves lastcheck up to the current hour.
    write("stats.txt", "invocations:7:\nupdate.lastcheck:5:\nother:1:\ninvocations.unreported:3:\n");
    ResetUpdateCheckTime(config, dir.path.c_str());
    updater_config stats = config_read(file("stats.txt").c_str());
    EXPECT_EQ(stats.invocations, 7);
    EXPECT_EQ(stats.unreported, 3);
    EXPECT_GE(stats.lastcheck, before);
    EXPECT_EQ(read("stats.txt").find("other"), std::string::npos);
}

TEST_F(PavickConfig, UnwritableStatsFileIsReported)
{
    updater_config stats = config_alloc(nullptr);
    // The parent directory does not exist, so the write fails; StatsWrite returns 0 and prints the
    // system error text.
    std::string path = file("no-such-dir/stats.txt");
    int result = -1;
    EXPECT_EQ(stderr_of([&] { result = StatsWrite(path.c_str(), stats); }),
              "ERROR: Can't write stats file '" + path + "': No such file or directory\n");
    EXPECT_EQ(result, 0);
}

}  // namespace
