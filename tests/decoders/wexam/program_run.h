// Running a built program on files in a scratch folder and collecting what it printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testkit {

// Creates a unique folder under /tmp when built and removes it with everything in it when
// destroyed. operator/ gives the string path of an entry inside it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        // mkdtemp rewrites the trailing X characters in place, so the template must be a writable
        // array rather than a string literal.
        char name[] = "/tmp/decoder-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~ScratchDir() {
        // The error_code overload reports failure through ec instead of throwing, which keeps the
        // destructor from throwing.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline void write_file(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte. The temporary stream closes at the end of the
    // statement, so the file is complete before anything runs on it.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps the text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so "it's" turns into 'it'\''s'.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Output {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command line in dir; stdout and stderr are collected.
inline Output run_shell(const ScratchDir& dir, const std::string& command) {
    std::string out = dir / ".stdout", err = dir / ".stderr";
    // The cd comes first so that relative file names resolve inside the folder. The braces make
    // the redirections apply to the whole command, pipelines included.
    std::string line = "cd " + quote(dir.path.string()) + " && { " + command + "; } >" +
                       quote(out) + " 2>" + quote(err);
    int raw = std::system(line.c_str());
    // A run that did not exit normally, for example one ended by a signal, reports status -1.
    Output o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
    // The capture files are removed so they are not left in the folder for later commands to see.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

inline Output run_program(const ScratchDir& dir, const std::string& exe,
                          const std::vector<std::string>& args) {
    // Each argument is quoted on its own, so spaces or quotes in it still reach the program as one
    // argument.
    std::string command = quote(exe);
    for (const auto& a : args)
        command += " " + quote(a);
    return run_shell(dir, command);
}

} // namespace testkit
