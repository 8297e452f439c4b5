/*
 * Builds the second stage's command line and runs it as a child process, waiting for its exit
 * status. launch_stage2 passes the list from stage2_args to my_system with searching off, so the
 * program path is used as given, and then prints a progress dot. my_system spawns without a shell,
 * passes the current environment and uses the list entries as argv.
 */
#include "updater/launch.h"

#include "updater/globals.h"
#include "updater/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace pavick {

hessel::arg_array stage2_args(const char* dir, const char* stage2, const char* update_file,
                              const char* architecture, const char* mode, const char* signature_file,
                              const char* signature)
{
    // Quiet mode adds -q, and each debug level adds one -d, so the second stage runs with the
    // updater's own settings.
    hessel::arg_array a = {stage2, "-t", dir, "-f", update_file, "-a", architecture, "-m", mode};
    if (flags & FLAG_QUIET)
        a.push_back("-q");
    // Signature options are added only when both the file and the signature are set.
    if (signature_file && signature)
        a.insert(a.end(), {"-SF", signature_file, "-S", signature});
    for (int i = 0; i < debugf; ++i)
        a.push_back("-d");
    return a;
}

int launch_stage2(const char* dir, const char* stage2, const char* update_file, const char* architecture,
                  const char* mode, const char* signature_file, const char* signature)
{
    int result = my_system(stage2_args(dir, stage2, update_file, architecture, mode, signature_file, signature), 0);
    progress();
    return result;
}

int my_system(const hessel::arg_array& argv, int search)
{
    print_debug("[my_system] Launching: %s", argv2str(argv, 0).c_str());
    // In test mode the command is only shown in debug output and reported as success.
    if (testf)
        return 0;
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    // The pointers borrow the strings held in argv, and the list ends with null as exec-style
    // calls require.
    for (const std::string& s : argv)
        args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    // what we printed must be out before the child writes
    fflush(stdout);
    fflush(stderr);
    pid_t pid = -1;
    int rc = search ? posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                    : posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        print_error("Can't launch '%s': %s", args[0], strerror(rc));
        return -1;
    }
    int status = 0;
    // waitpid is retried only when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            print_error("Can't launch '%s': %s", args[0], strerror(errno));
            return -1;
        }
    }
    // For example, a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

std::string argv2str(const hessel::arg_array& argv, size_t first)
{
    std::string out;
    for (size_t i = first; i < argv.size(); ++i)
        out += (i == first ? "'" : ", '") + argv[i] + "'";
    return out.empty() ? "[none]" : out;
}

}  // namespace pavick
