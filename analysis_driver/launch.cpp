/*
 * Turns written command words into a launched tool. do_command expands each word once, keeping the
 * program and single-quoted arguments whole and splitting the rest. run_command then finds the
 * program, puts any interpreter configured for it in front, and globs the remaining words into one
 * list. my_system runs that list: perl goes to the embedded interpreter, and anything else is
 * spawned without a shell and waited for.
 */
#include "analysis_driver/launch.h"

#include "analysis_driver/config_tables.h"
#include "analysis_driver/dir_glob.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/embedded_perl.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"

#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <regex.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace hessel {
namespace {

// The text between the quotes of an argument written as '...', or none.
std::optional<std::string> quoted_inner(const std::string& text)
{
    regmatch_t m[2];
    if (regexec(&quoted_arg_pattern(), text.c_str(), 2, m, 0) != 0)
        return std::nullopt;
    return text.substr(static_cast<size_t>(m[1].rm_so), static_cast<size_t>(m[1].rm_eo - m[1].rm_so));
}

int wait_for(pid_t pid)
{
    int status = 0;
    // A wait cut short by a signal is retried; any other waitpid failure gives -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Example: a tool killed by SIGKILL (9) reports 137.
    return 128 + WTERMSIG(status);   // killed by a signal: never mistaken for success
}

}  // namespace

int do_command(const arg_array& argv)
{
    std::vector<command_word> words;
    for (size_t i = 0; i < argv.size(); ++i) {
        command_word whole = expand_marked(argv[i].c_str());
        // The quote test is made on the expanded text, so a word that expands to '...' is kept
        // whole too.
        if (i == 0 || quoted_inner(whole.text)) {
            words.push_back(std::move(whole));
            continue;
        }
        // Any other argument may become several words here, each with its own literal marks.
        for (command_word& w : expand_command_words(argv[i].c_str()))
            words.push_back(std::move(w));
    }
    return run_command(words);
}

int run_command(const std::vector<command_word>& words)
{
    std::optional<std::string> program = find_program(words.empty() ? "" : words[0].text.c_str());
    if (!program)
        return 1;
    debug_line(1, "[do_command] prog is '%s'", program->c_str());

    string_list list;
    int search_path = 0;
    // With an interpreter, its expanded words come first and element 0 becomes the interpreter, so
    // the spawn searches PATH for it; otherwise element 0 is used as the name find_program gave.
    std::string interpreter = interpreter_lookup(program->c_str());
    if (!interpreter.empty()) {
        arg_array prefix = argv_split(interpreter.c_str());
        argv_expand(prefix);
        argv_to_q(prefix, list);
        search_path = 1;
    }
    q_insert(list, program->c_str());
    for (size_t i = 1; i < words.size(); ++i) {
        // A quoted argument goes in without its quotes and is never globbed; other words are
        // globbed, with characters marked literal not treated as patterns.
        if (std::optional<std::string> inner = quoted_inner(words[i].text))
            q_insert(list, inner->c_str());
        else
            q_glob(list, words[i].text.c_str(), &words[i].literal);
    }
    // Under -noexec the program is still looked up and the list built, but nothing runs and 0 is
    // returned.
    if (driver.run_flags & RUN_NOEXEC)
        return 0;
    arg_array argv = q_argv(list);
    debug_argv("running", argv);
    return my_system(argv, search_path);
}

int my_system(const arg_array& argv, int search_path)
{
    // Flushed first so text this process has buffered comes out before the child's output on the
    // same streams.
    fflush(stdout);
    fflush(stderr);
    if (argv.empty())
        return -1;
    // Only the exact word "perl" is taken to the embedded interpreter; a path to perl is spawned
    // like any program.
    if (driver.embedded_perl && argv[0] == "perl") {
        debug_line(1, "[my_system] Invoking embedded perl for '%s'", argv.size() > 1 ? argv[1].c_str() : "");
        return run_embedded_perl(argv);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The embedded interpreter ignores SIGFPE in this process; a tool starts with it default.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGFPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    // posix_spawn returns its error number instead of setting errno, which is why strerror(rc) is
    // used below.
    int rc = search_path ? posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ)
                         : posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    int st = rc == 0 ? wait_for(pid) : -1;
    if (rc != 0)
        error_line("Can't launch '%s': %s", argv[0].c_str(), strerror(rc));
    debug_line(1, "[my_system] after spawn, st is %d", st);
    return st;
}

void debug_argv(const char* label, const arg_array& argv)
{
    if (driver.verbosity < 1)
        return;
    std::string text;
    for (const std::string& a : argv)
        text += "'" + a + "' ";
    debug_line(1, "[debug_argv] %s: %s", label, text.c_str());
}

// An empty list reports 0 without running anything. Because do_command returns 0 under -noexec,
// the result is 1 then.
int get_script_version(const arg_array& argv)
{
    if (argv.empty() || argv[0].empty())
        return 0;
    int status = do_command(argv);
    if (driver.verbosity > 0)
        debug_line(1, "[get_script_version] Subsidiary script: '%s' returned %d", argv_join(argv).c_str(), status);
    return status == 0 ? 1 : 0;
}

}  // namespace hessel
