#pragma once
// Fresh updater globals and a scratch directory for every test, and a configuration
// writer that adds the integrity line the updater demands.
#include "analysis_driver/digest.h"
#include "test_server.h"
#include "updater/globals.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Lines "key:value:" from defaults, each replaced by a change of the same key (an empty
// change drops the line); changes for other keys are added at the end. A key may carry
// its second field ("stage2.file:x86").
using key_values = std::vector<std::pair<std::string, std::string>>;

inline std::vector<std::string> config_lines(const key_values& defaults, const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> out;
    auto line = [](const std::string& key, const std::string& value) {
        return key + (key.find(':') == std::string::npos ? "::" : ":") + value + ":";
    };
    std::map<std::string, std::string> left = changes;
    for (const auto& [key, value] : defaults) {
        auto it = left.find(key);
        std::string v = it == left.end() ? value : it->second;
        if (it != left.end())
            left.erase(it);
        if (!v.empty())
            out.push_back(line(key, v));
    }
    for (const auto& [key, value] : left)
        if (!value.empty())
            out.push_back(line(key, value));
    return out;
}

// The lines, then the integrity line over them: each line's number and text.
inline std::string with_integrity(const std::vector<std::string>& lines)
{
    std::string hashed, text;
    int n = 0;
    for (const std::string& l : lines) {
        hashed += std::to_string(n++) + l;
        text += l + "\n";
    }
    return text + "integrity::" + hessel::md5_hex(hashed.c_str()) + ":\n";
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pavick::flags = 0;
        pavick::debugf = 0;
        pavick::testf = 0;
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& text) const { testing_download::write_text(file(name), text); }
    std::string read(const std::string& name) const { return testing_download::read_text(file(name)); }

    testing_download::scratch_dir dir;
};

template <typename F>
std::string stderr_of(F&& f)
{
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

template <typename F>
std::string stdout_of(F&& f)
{
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}
