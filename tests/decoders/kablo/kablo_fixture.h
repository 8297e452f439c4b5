// Shared test fixture for kablo: memory streams in place of the standard ones, a clean run state,
// data files and dumps written to temporary files.
#pragma once

#include "node.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace kablo_test {

// Points kablo's standard output and error at memory while it lives.
class Captured {
public:
    Captured();
    ~Captured();
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::string out();
    std::string err();

private:
    FILE* out_;
    FILE* err_;
    char* out_buf_ = nullptr;
    char* err_buf_ = nullptr;
    size_t out_len_ = 0;
    size_t err_len_ = 0;
    FILE* saved_out_;
    FILE* saved_err_;
};

// A file in a fresh temporary directory, removed with it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path() const { return dir_; }
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string dir_;
};

class KabloTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads a data file of the given lines.
    int load_data(const std::string& text);
    // Tokenizes a dump into node_root.
    void parse_text(const std::string& dump);
    // Data file, dump and the three passes.
    void build(const std::string& data, const std::string& dump);
    // The tree listing of node_root.
    std::string listing();

    TempDir tmp;
    Captured cap;
};

// What `print` writes to a stream.
std::string printed(const std::function<void(FILE*)>& print);
std::string blanks(int n);

// "name=\"value\"(children){attributes}" for a sibling list, blank-separated.
std::string shape(const kablo::node* list);

}  // namespace kablo_test
