// Running a built program on files in a scratch folder and collecting what it printed.
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The inherited environment, read by environment_with.
extern "C" char** environ;

namespace testkit {

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        // mkdtemp fills the six X's in this buffer with a unique name and creates the folder.
        char name[] = "/tmp/decoder-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline void write_file(const std::string& path, const std::string& text) {
    // Binary mode keeps the text byte for byte; the temporary stream is flushed and closed at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string quote(const std::string& s) {
    std::string q = "'";
    // Each single quote becomes '\'' to close, escape and reopen, so it's is written 'it'\''s'.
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
    // Braces group the command so the redirections catch every part of it, including && chains;
    // the folder and file names are quoted.
    std::string line = "cd " + quote(dir.path.string()) + " && { " + command + "; } >" +
                       quote(out) + " 2>" + quote(err);
    int raw = std::system(line.c_str());
    // A run ended by a signal reports -1; otherwise the exit code.
    Output o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
    // The capture files are removed so the scratch folder holds only the test's own files.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

// What run_program adds: "NAME=value" variables, each replacing an inherited one of that name,
// and a text on standard input (without one the input is inherited).
struct RunExtras {
    std::vector<std::string> environment;
    // Not owned; the text must outlive the call.
    const std::string* input = nullptr;
};

inline std::vector<std::string> environment_with(const std::vector<std::string>& added) {
    // A variable's name is the text before its first '=', so PATH=/x replaces the inherited PATH.
    auto name = [](const std::string& v) { return v.substr(0, v.find('=')); };
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& a : added)
            replaced = replaced || name(a) == name(*e);
        if (!replaced)
            all.push_back(*e);
    }
    // Added variables come after the kept inherited ones, in the order given.
    all.insert(all.end(), added.begin(), added.end());
    return all;
}

// Runs exe with args in dir, without a shell, so the arguments arrive as they are.
inline Output run_program(const ScratchDir& dir, const std::string& exe,
                          const std::vector<std::string>& args, const RunExtras& extras = {}) {
    std::string out = dir / ".stdout", err = dir / ".stderr", in = dir / ".stdin";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes folder before running exe; the test's own working folder is untouched.
    posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
    if (extras.input) {
        write_file(in, *extras.input);
        // Standard input is redirected only when a text is given.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // exe itself is argv[0].
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment_with(extras.environment);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    // Status stays -1 if the spawn fails; the capture files are still read, giving empty text if
    // they are missing.
    Output o{-1, "", ""};
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int raw = 0;
        // Blocks until the child ends.
        waitpid(pid, &raw, 0);
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    o.out = read_file(out);
    o.err = read_file(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    // Removing a file that was never written is not an error.
    std::filesystem::remove(in);
    return o;
}

} // namespace testkit
