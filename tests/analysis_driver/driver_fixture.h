#pragma once
// Fresh driver state and a scratch directory for every test.
#include "analysis_driver/driver_state.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hessel::globals_init();
        char buf[4096];
        start_dir = getcwd(buf, sizeof buf) ? buf : ".";
    }
    void TearDown() override
    {
        hessel::globals_free();
        if (chdir(start_dir.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << start_dir;
    }

    std::string file(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& text) const { testing_download::write_text(file(name), text); }
    std::string read(const std::string& name) const { return testing_download::read_text(file(name)); }

    testing_download::scratch_dir dir;
    std::string start_dir;
};

// Standard output of a block, as the driver's messages went to it.
template <typename F>
std::string stdout_of(F&& f)
{
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}
