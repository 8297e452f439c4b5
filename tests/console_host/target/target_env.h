// The target machine of the target-side tests: a scratch folder with the registry file, a
// device image whose driver list names fixture modules mapped at their load bases, and an
// empty symbol-file cache before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace targettest {

struct Arch {
    const char* folder;
    std::uint32_t pointerSize;
    std::uint64_t loadBase;
    // From the layouts of fixtures/veridador.c under the target's alignment.
    std::uint32_t admDataSize, valueOffset, nextOffset;
};
extern const Arch kArches[2];
void PrintTo(const Arch& a, std::ostream* os);

class TargetEnv {
public:
    TargetEnv();
    ~TargetEnv();
    TargetEnv(const TargetEnv&) = delete;
    TargetEnv& operator=(const TargetEnv&) = delete;

    static std::string moduleFolder(const Arch& arch);
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // A link named name in the scratch folder to a file.
    std::string link(const std::string& target, const std::string& name) const;

    void setSearchPath(const std::string& path) const;
    // Writes and selects a device image: these drivers, each mapped at its load base.
    void setDrivers(const std::vector<std::pair<std::string, std::uint64_t>>& drivers);
    // The fixture module of arch as the only driver, at the arch's load base.
    void setFixtureDriver(const Arch& arch);
    std::uint32_t read32(std::uint64_t address) const;

private:
    std::filesystem::path dir_;
    std::string image_;
    int images_ = 0;
};

}  // namespace targettest
