// Runs that a collection, a script or an interruption could once turn against the driver:
// an include named by the collection, a relative cache base, a script's timer or
// reopened standard output, and a lock left by an interrupted run.
#include "hessel_fixture.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace hessel_hostile_test {
namespace {

class HostileRunTest : public HesselTest {
protected:
    void SetUp() override
    {
        HesselTest::SetUp();
        write_script("mark.sh", "#!/bin/sh\nfor f; do echo ran > \"$f\"; done\n");
    }
};

// A relative include is read beside the file that names it, never from the collection.
TEST_F(HostileRunTest, RelativeIncludeIsReadBesideTheConfiguration)
{
    write_config("extra.cfg", {"perform:::mark.sh from-tools.txt:"});
    std::vector<std::string> planted = {"perform:::mark.sh from-collection.txt:"};
    write(logs("extra.cfg"), planted[0] + "\nintegrity::" + integrity_of(planted) + ":\n");
    write_main_config({"include::extra.cfg:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read(logs("from-tools.txt")), "ran\n");
    EXPECT_FALSE(exists(logs("from-collection.txt")));
}

// With a relative -TD, a step in its own folder still returns to the cache afterwards.
TEST_F(HostileRunTest, RelativeTempDirectoryStaysFoundAfterAStepInItsOwnFolder)
{
    ASSERT_EQ(mkdir(path("cache").c_str(), 0777), 0);
    write_script("makedir.sh", "#!/bin/sh\nmkdir \"$1\"\n");
    write(logs("x1.log"), "first\n");
    write_main_config({"cache.copy::x1.log:", "cache.copyback::*.txt:", "perform:::_startcache:",
                       "perform:::makedir.sh sub:", "perform:::mark.sh first.txt::sub:",
                       "perform:::mark.sh second.txt:", "perform:::_endcache:"});
    hessel_result r = run_standard({"-lc", "-TD", "../cache"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR:"), std::string::npos) << r.out;
    EXPECT_EQ(read(logs("second.txt")), "ran\n") << "the step after the folder step ran in the cache";
    EXPECT_FALSE(exists(logs("hessel.lock")));
}

// A script's alarm does not kill the driver later, and a script that reopens or closes
// standard output and error leaves the driver's own streams to the steps after it.
TEST_F(HostileRunTest, ScriptTimersAndStreamsEndWithTheScript)
{
    write(tools("alarm.pl"), "alarm 1;\nprint \"alarm set\\n\";\n");
    write(tools("reopen.pl"), "open(STDOUT, '>', 'elsewhere.txt') or die;\nprint \"into elsewhere\\n\";\n");
    write(tools("closer.pl"), "close(STDOUT);\nclose(STDERR);\nclose(STDIN);\n");
    write_script("late.sh", "#!/bin/sh\nsleep 2\necho after the alarm\n");
    write_main_config({"perform:::alarm.pl:alarm.txt:", "perform:::reopen.pl:", "perform:::closer.pl:",
                       "perform:::late.sh:late.txt:::Running the late step", "perform:::_footer:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read(logs("alarm.txt")), "alarm set\n");
    EXPECT_EQ(read(logs("elsewhere.txt")), "into elsewhere\n");
    EXPECT_EQ(read(logs("late.txt")), "after the alarm\n");
    EXPECT_NE(r.out.find("  Running the late step\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*****\n"), std::string::npos) << "the footer reaches the console: " << r.out;
    EXPECT_NE(read(logs("run.log")).find(" ---------- late.sh\n"), std::string::npos) << read(logs("run.log"));
    EXPECT_FALSE(exists(logs("hessel.lock")));
}

// An interrupted run removes the lock it made, as a run that ends does.
TEST_F(HostileRunTest, InterruptedRunRemovesItsLock)
{
    // The script outlasts any start-up delay, so the signal always comes while it runs.
    write_script("wait.sh", "#!/bin/sh\necho started > started.txt\nsleep 30\n");
    write_main_config({"perform:::wait.sh:"});
    for (int sig : {SIGTERM, SIGINT}) {
        unlink(logs("started.txt").c_str());
        int pid = start(standard_args());
        ASSERT_GT(pid, 0);
        // Waits as long as the run lasts, however slowly it starts (the run is not reaped here).
        siginfo_t ended{};
        while (!exists(logs("started.txt")) && waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               ended.si_pid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_TRUE(exists(logs("started.txt"))) << sig;
        EXPECT_TRUE(exists(logs("hessel.lock"))) << sig;
        kill(pid, sig);
        hessel_result r = finish(pid);
        EXPECT_EQ(r.status, 128 + sig) << "the signal still ends the run";
        EXPECT_FALSE(exists(logs("hessel.lock"))) << sig;
        // A lock another run holds is never removed by this one.
    }
}

}  // namespace
}  // namespace hessel_hostile_test
