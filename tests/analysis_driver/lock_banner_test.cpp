/*
 * Calls the lock and banner functions directly inside the StepTest fixture. do_lock returns 1 when
 * it creates the lock file named by LOCKFILE, writing the expanded locktext lines into it, and 0
 * when no LOCKFILE is set, when a lock already exists, or when the name is taken by a directory or
 * symbolic link. undo_lock removes the lock and returns -1 when the name is not a regular file.
 * The banner test checks header and footer layout against page_width.
 */
#include "analysis_driver/banners.h"
#include "analysis_driver/lock_file.h"
#include "analysis_driver/text.h"
#include "step_fixture.h"
#include "regex_text.h"

using namespace hessel;

namespace lock_banner_test {
namespace {

TEST_F(StepTest, WithoutLockFileNothingIsLocked)
{
    std::string out = stdout_of([&] {
        EXPECT_EQ(do_lock(), 0);
        EXPECT_EQ(undo_lock(), 0);
    });
    EXPECT_EQ(out, "");
}

TEST_F(StepTest, LockHoldsTheExpandedLockText)
{
    var_set("LOCKFILE", "run.lock");
    var_set("WHO", "the tester");
    q_insert(driver_list("locktext"), "Locked by $(WHO)");
    q_insert(driver_list("locktext"), "second line");
    EXPECT_EQ(do_lock(), 1);
    EXPECT_EQ(read("logs/run.lock"), "Locked by the tester\nsecond line\n");
    // A lock this run created itself does not set the foreign-lock flag.
    EXPECT_EQ(driver.run_flags & RUN_FOREIGN_LOCK, 0u);

    // A second do_lock finds the existing file, prints its contents instead of locking, and marks
    // the lock as foreign.
    std::string out = stdout_of([&] { EXPECT_EQ(do_lock(), 0); });
    EXPECT_EQ(out, "Locked by the tester\nsecond line\n");
    EXPECT_NE(driver.run_flags & RUN_FOREIGN_LOCK, 0u);

    EXPECT_EQ(undo_lock(), 0);
    EXPECT_FALSE(exists("run.lock"));
}

TEST_F(StepTest, LockNameTakenByOtherObjects)
{
    var_set("LOCKFILE", "run.lock");
    put("target.txt", "precious\n");
    struct row {
        const char* what;
        void (*make)(const std::string& path, const std::string& target);
    };
    const row rows[] = {
        {"directory", [](const std::string& p, const std::string&) { mkdir(p.c_str(), 0755); }},
        {"symbolic link", [](const std::string& p, const std::string& t) { EXPECT_EQ(symlink(t.c_str(), p.c_str()), 0); }},
    };
    for (const row& r : rows) {
        // Creates run.lock as a directory or as a symbolic link to target.txt; neither is followed
        // or removed, so the target keeps its text.
        r.make(log("run.lock"), log("target.txt"));
        std::string out = stdout_of([&] {
            EXPECT_EQ(do_lock(), 0) << r.what;
            EXPECT_EQ(undo_lock(), -1) << r.what;
        });
        // do_lock and undo_lock each print the same error once.
        EXPECT_EQ(out, "ERROR: 'run.lock' exists and is not a file.\nERROR: 'run.lock' exists and is not a file.\n")
            << r.what;
        EXPECT_TRUE(exists("run.lock")) << r.what;
        EXPECT_EQ(read("logs/target.txt"), "precious\n") << r.what;
        remove(log("run.lock").c_str());
    }
}

TEST_F(StepTest, Banners)
{
    driver.settings["vedrix.name"] = "Hessel";
    driver.settings["vedrix.version"] = "v4.1.4";
    driver.settings["vedrix.build"] = "2024-03-01";
    var_set("START_TIME", escape("03/01/24 10:00:00").c_str());
    // With the default width the rule is 79 copies of the character.
    EXPECT_EQ(make_rule('*', driver.page_width), std::string(79, '*'));
    // At width 79 the fields and gaps add up exactly: 6 for the name, 27 blanks, 11 for REV, 14
    // blanks and 21 for the build date field.
    EXPECT_EQ(banner_header(),
              "Hessel" + std::string(27, ' ') + "REV: v4.1.4" + std::string(14, ' ') + "BUILD DATE 2024-03-01");
    std::string footer = banner_footer();
    EXPECT_EQ(footer.size(), 79u);
    // The end time comes from the clock, so only its shape is matched; the whole footer is still
    // 79 characters.
    EXPECT_TRUE(testkit::regexMatch(footer, "Hessel Complete {12}Start: 03/01/24 10:00:00 {6}"
                                            "End: [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9:]{8}"))
        << footer;
    driver.page_width = 40;
    // A negative gap is laid out as that many blanks.
    EXPECT_EQ(banner_header(), "Hessel" + std::string(8, ' ') + "REV: v4.1.4" + std::string(6, ' ') + "BUILD DATE 2024-03-01");
}

}  // namespace
}  // namespace lock_banner_test
