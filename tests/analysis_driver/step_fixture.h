/*
 * Sets each step test inside a fresh logs directory beside a tools directory of executable
 * scripts, with TOOLPATH, work_dir and incident_dir pointed at them; tests then make inputs with
 * put and inspect results through log and exists.
 */
#pragma once
// In-process runs of the driver's steps in a scratch incident directory with a tools
// directory beside it.
#include "analysis_driver/driver_state.h"
#include "analysis_driver/variables.h"
#include "driver_fixture.h"

#include <sys/stat.h>

class StepTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(mkdir(file("tools").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(file("logs").c_str(), 0755), 0);
        ASSERT_EQ(chdir(file("logs").c_str()), 0);
        hessel::var_set("TOOLPATH", hessel::escape(file("tools").c_str()).c_str());
        hessel::driver.work_dir = file("logs");
        hessel::driver.incident_dir = file("logs");
        // mark.sh appends a line "ran" to each file named as its argument, which shows whether a
        // step ran and on what.
        script("mark.sh", "for f; do echo ran >> \"$f\"; done\n");
    }
    // An executable shell script in the tools directory.
    void script(const std::string& name, const std::string& body) const
    {
        write("tools/" + name, "#!/bin/sh\n" + body);
        chmod(file("tools/" + name).c_str(), 0755);
    }
    std::string log(const std::string& name) const { return file("logs/" + name); }
    void put(const std::string& name, const std::string& text = "x\n") const { write("logs/" + name, text); }
    bool exists(const std::string& name) const
    {
        struct stat st;
        // lstat, so a symbolic link counts as existing even when its target is missing.
        return lstat(log(name).c_str(), &st) == 0;
    }
    std::string cwd() const
    {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
};
