#include "analysis_driver/embedded_perl.h"

#include "analysis_driver/messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

// The interpreter's headers come last: they define many short macros.
#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>

extern char** environ;

EXTERN_C void boot_DynaLoader(pTHX_ CV* cv);

namespace hessel {
namespace {

bool initialised = false;

// Extensions are loaded by DynaLoader; it is the only one linked in.
void xs_init(pTHX)
{
    newXS("DynaLoader::boot_DynaLoader", boot_DynaLoader, "perl");
}

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = strchr(*e, '=');
        if (eq)
            env.emplace(std::string(*e, static_cast<size_t>(eq - *e)), eq + 1);
    }
    return env;
}

void restore_environment(const std::map<std::string, std::string>& saved)
{
    for (const auto& entry : environment())
        if (!saved.count(entry.first))
            unsetenv(entry.first.c_str());
    for (const auto& [name, value] : saved) {
        const char* now = getenv(name.c_str());
        if (!now || value != now)
            setenv(name.c_str(), value.c_str(), 1);
    }
}

struct signal_state {
    std::vector<struct sigaction> actions = std::vector<struct sigaction>(NSIG);
    std::vector<bool> known = std::vector<bool>(NSIG);

    void save()
    {
        for (int sig = 1; sig < NSIG; ++sig)
            known[sig] = sigaction(sig, nullptr, &actions[sig]) == 0;
    }
    // A handler a script installed points into its interpreter: it must not outlive it.
    void restore() const
    {
        for (int sig = 1; sig < NSIG; ++sig)
            if (known[sig] && sig != SIGKILL && sig != SIGSTOP)
                sigaction(sig, &actions[sig], nullptr);
    }
};

// Standard input, output and error as the driver has them; a script may reopen or close
// them, and later messages and tools must still reach the driver's own.
struct std_fds {
    int saved[3] = {-1, -1, -1};

    void save()
    {
        for (int fd = 0; fd < 3; ++fd)
            saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    void restore()
    {
        for (int fd = 0; fd < 3; ++fd) {
            if (saved[fd] >= 0) {
                dup2(saved[fd], fd);
                close(saved[fd]);
            } else {
                close(fd);
            }
            saved[fd] = -1;
        }
        clearerr(stdin);
        clearerr(stdout);
        clearerr(stderr);
    }
};

// A timer a script set (alarm, an interval timer) would fire in the driver later.
void cancel_timers()
{
    alarm(0);
    struct itimerval off{};
    for (int which : {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF})
        setitimer(which, &off, nullptr);
}

}  // namespace

void embed_init(int& argc, char**& argv)
{
    char** env = nullptr;
    PERL_SYS_INIT3(&argc, &argv, &env);
    initialised = true;
}

void embed_term()
{
    if (initialised)
        PERL_SYS_TERM();
    initialised = false;
}

int run_embedded_perl(const arg_array& argv)
{
    fflush(stdout);
    fflush(stderr);
    std::vector<std::string> texts(argv.begin(), argv.end());
    std::vector<char*> args;
    for (std::string& t : texts)
        args.push_back(t.data());
    args.push_back(nullptr);
    int argc = static_cast<int>(texts.size());

    std::map<std::string, std::string> env = environment();
    signal_state signals;
    signals.save();
    std_fds fds;
    fds.save();
    int cwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    pid_t driver_pid = getpid();

    PerlInterpreter* my_perl = perl_alloc();
    // Only the process's current interpreter may change its environment and signals; that
    // is each script in turn, so a script's own child processes see its %ENV.
    PERL_SET_INTERP(my_perl);
    PL_perl_destruct_level = 1;
    perl_construct(my_perl);
    PL_exit_flags |= PERL_EXIT_DESTRUCT_END;
    // $0 assignments never write over the argument strings.
    PL_origalen = 1;
    // A script that does not compile is not run; its status is the one destruction reports.
    if (perl_parse(my_perl, xs_init, argc, args.data(), nullptr) == 0)
        perl_run(my_perl);
    cancel_timers();
    PL_perl_destruct_level = 1;
    signals.restore();
    int status = perl_destruct(my_perl);
    perl_free(my_perl);
    // A process the script forked ends with the script; it never goes on with the run.
    if (getpid() != driver_pid)
        _exit(status & 0xFF);

    cancel_timers();
    fds.restore();
    signals.restore();
    restore_environment(env);
    if (cwd >= 0) {
        if (fchdir(cwd) != 0)
            error_line("Can't return to the working directory: %s", strerror(errno));
        close(cwd);
    }
    return status;
}

}  // namespace hessel
