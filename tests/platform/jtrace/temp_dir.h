// A scratch folder for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of t.
        std::string t = (std::filesystem::temp_directory_path() / "jtrace-test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    // Removes the folder and everything written into it.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& data) const
    {
        std::ofstream(file(name), std::ios::binary) << data;
        return file(name);
    }
};
