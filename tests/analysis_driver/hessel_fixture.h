#pragma once
// An installation and a log collection in a scratch directory, and the real hessel
// program run over them as a child process.
#include "test_server.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct hessel_result {
    int status = -1;
    std::string out;   // standard output
    std::string err;   // standard error before the run log takes it over
};

class HesselTest : public ::testing::Test {
protected:
    // tools/, logs/ (the incident directory), user/ and home/ under the scratch directory.
    void SetUp() override;

    std::string path(const std::string& name) const { return dir.file(name); }
    std::string tools(const std::string& name = "") const { return name.empty() ? path("tools") : path("tools/" + name); }
    std::string logs(const std::string& name = "") const { return name.empty() ? path("logs") : path("logs/" + name); }
    std::string read(const std::string& p) const { return testing_download::read_text(p); }
    bool exists(const std::string& p) const;
    void write(const std::string& p, const std::string& text) const { testing_download::write_text(p, text); }
    void write_script(const std::string& name, const std::string& body) const;   // executable, in tools/

    // The lines with an integrity line for them, written under tools/.
    void write_config(const std::string& name, const std::vector<std::string>& lines) const;
    // Identity, run log, lock and debugging lines every run's main configuration starts with.
    static std::vector<std::string> base_config();
    // base_config() plus the lines, as tools/hessel.cfg.
    void write_main_config(const std::vector<std::string>& lines) const;

    // The standard arguments: -C tools/hessel.cfg -BD tools -UD user -HD home.
    std::vector<std::string> standard_args() const;
    // hessel with the arguments in the incident directory; env entries without a value are unset.
    hessel_result run(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {}) const;
    // The same started without waiting: the process id, or -1; finish() waits for it.
    int start(const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env = {}) const;
    hessel_result finish(int pid) const;
    hessel_result run_standard(const std::vector<std::string>& extra = {}) const;

    testing_download::scratch_dir dir;
};

// The integrity value of configuration lines: MD5 over each running number and line.
std::string integrity_of(const std::vector<std::string>& lines);
