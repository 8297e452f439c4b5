// Installing and removing a service: its unit file and the systemctl calls around it.
#include "service/service.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace service {
namespace {

// Accepts only letters, digits and "_-.@", at most 200 bytes, not starting with ".". Since "/" is
// never accepted, a name that passes keeps unitPath inside the unit directory, and "." and ".."
// fail on the first character.
bool validUnitName(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '@')) return false;
    return true;
}

// True for any byte below 0x20 or for DEL. A newline in a value would otherwise end its line of
// the unit file and start a new directive.
bool hasControl(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Specifiers ("%") and variables ("$") are doubled so the manager takes the text literally.
std::string literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // For example, "50% $HOME" becomes "50%% $$HOME".
        if (c == '%' || c == '$') out += c;
        out += c;
    }
    return out;
}

// A path as one quoted word of a command line.
std::string quotedPath(const std::string& path)
{
    std::string out = "\"";
    // Doubling runs first, then quotes and backslashes get a backslash, so /opt/a"b comes out as
    // "/opt/a\"b" including the surrounding quotes.
    for (char c : literal(path)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string unitPath(const std::string& name) { return unitDirectory() + "/" + name + ".service"; }

// error holds an errno value and is nonzero only when the child could not be started or waited
// for. status also stays -1 when the child ended by a signal.
struct Run {
    int error = 0;   // spawning failed
    int status = -1; // the exit status
    std::string out; // standard output, when asked for
};

// systemctl with these arguments, never through a shell; its messages are dropped.
Run runSystemctl(const std::vector<std::string>& args, bool captureOutput)
{
    Run r;
    std::string program = systemctl();
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, which must outlive the posix_spawn call below.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child except the copy made onto descriptor 1, so
    // after the parent closes its end, systemctl is the only writer.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        r.error = errno;
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard input comes from /dev/null, so systemctl can never wait for input.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput) posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    r.error = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its write end first. Without that, the read below would never see end of
    // file and would block.
    if (captureOutput) {
        ::close(pipeFds[1]);
        if (r.error == 0) {
            char buffer[256];
            ssize_t n;
            // Reads until end of file, retrying on EINTR. Data past 4096 bytes is still read and
            // dropped, so the child never blocks on a full pipe. Each chunk is at most 256 bytes,
            // so out stays below 4352 bytes.
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0 && r.out.size() < 4096) r.out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    // With no child started there is nothing to wait for.
    if (r.error) return r;
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure is returned as the error.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            r.error = errno;
            return r;
        }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// 0 when systemctl is absent or succeeded.
int systemctlStep(const std::vector<std::string>& args)
{
    // An empty systemctl() path makes the step a no-op, so unit files can still be written where
    // no service manager is found.
    if (systemctl().empty()) return 0;
    Run r = runSystemctl(args, false);
    if (r.error) return r.error;
    // Any nonzero exit status becomes EIO; the status itself is not passed on.
    return r.status == 0 ? 0 : EIO;
}

bool executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string unitDirectory()
{
    // A variable that is set but empty falls back to the default directory.
    const char* env = std::getenv(kUnitDirectoryVariable);
    return env && *env ? env : kDefaultUnitDirectory;
}

std::string systemctl()
{
    // Once the variable is set, it alone decides. A value that is empty or not executable yields
    // "" instead of trying the standard locations, which turns every systemctlStep into a no-op.
    if (const char* env = std::getenv(kSystemctlVariable)) return executable(env) ? env : "";
    for (const char* candidate : {"/usr/bin/systemctl", "/bin/systemctl"})
        if (executable(candidate)) return candidate;
    return "";
}

bool unitText(const Registration& r, std::string* text)
{
    // text is left untouched when a check fails. binaryPath must be absolute, such as
    // "/opt/x/run".
    if (!validUnitName(r.name) || hasControl(r.displayName) || hasControl(r.binaryPath) || r.binaryPath.empty() ||
        r.binaryPath[0] != '/')
        return false;
    *text = "[Unit]\n"
            "Description=" + literal(r.displayName) + "\n"
            "\n"
            "[Service]\n"
            "Type=notify\n"
            "ExecStart=" + quotedPath(r.binaryPath) + "\n"
            // A stop ends the process with status 1.
            "SuccessExitStatus=1\n"
            "\n"
            "[Install]\n"
            "WantedBy=multi-user.target\n";
    return true;
}

int openManager()
{
    struct stat st{};
    // Succeeds only when the unit directory exists and is a directory; otherwise it returns stat's
    // errno or ENOTDIR.
    if (::stat(unitDirectory().c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return 0;
}

int openService(const std::string& name)
{
    // Gives EINVAL for a bad name and stat's errno, such as ENOENT, when no unit file exists.
    if (!validUnitName(name)) return EINVAL;
    struct stat st{};
    if (::stat(unitPath(name).c_str(), &st) != 0) return errno;
    return 0;
}

int install(const Registration& r)
{
    std::string text;
    if (!unitText(r, &text)) return EINVAL;
    std::string path = unitPath(r.name);
    // The text goes first to "<name>.service.new", which is then renamed over the unit file, so
    // the unit path holds either the old file or the whole new one.
    std::string temporary = path + ".new";
    // O_NOFOLLOW refuses a symbolic link at the temporary name, and O_TRUNC drops whatever an
    // earlier failed run left there.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as EIO. On any failure, the partial temporary file
        // is removed.
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    // fchmod sets 0644 regardless of the umask applied at creation. A failure here also removes
    // the temporary file.
    if (::fchmod(fd, 0644) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // The manager rereads unit files before enable, so it sees the new text. An error from either
    // step leaves the file installed but not enabled.
    if (int e = systemctlStep({"daemon-reload"})) return e;
    return systemctlStep({"enable", r.name + ".service"});
}

int remove(const std::string& name)
{
    if (!validUnitName(name)) return EINVAL;
    // Disabling comes first while the unit file still exists, since its [Install] section is what
    // disable undoes. If disabling fails, the file stays.
    if (int e = systemctlStep({"disable", name + ".service"})) return e;
    if (::unlink(unitPath(name).c_str()) != 0) return errno;
    return systemctlStep({"daemon-reload"});
}

int queryState(const std::string& name, State* state)
{
    *state = kStopped;
    // state is already kStopped here. That is also the result for a bad name, for an absent
    // systemctl, and for any word missing from the table below.
    if (!validUnitName(name)) return EINVAL;
    if (systemctl().empty()) return 0;
    // Only the printed word is used. is-active also exits nonzero for units that are not active,
    // so the status is ignored.
    Run r = runSystemctl({"is-active", name + ".service"}, true);
    if (r.error) return r.error;
    // Only the first line is kept: "active\n" gives "active", and output without a line break is
    // taken whole.
    std::string word = r.out.substr(0, r.out.find_first_of("\r\n"));
    struct Mapping {
        const char* word;
        State state;
    };
    // Words such as "inactive" or "failed" match no entry and leave kStopped.
    constexpr Mapping kStates[] = {{"active", kRunning},
                                   {"reloading", kRunning},
                                   {"activating", kStartPending},
                                   {"deactivating", kStopPending}};
    for (const Mapping& m : kStates)
        if (word == m.word) *state = m.state;
    return 0;
}

int requestStop(const std::string& name)
{
    State state = kStopped;
    if (int e = queryState(name, &state)) return e;
    // Any state other than running or starting gives ESRCH without running stop.
    if (state != kRunning && state != kStartPending) return ESRCH;
    // --no-block makes systemctl return once the stop job is queued, not when the unit has
    // stopped.
    Run r = runSystemctl({"stop", "--no-block", name + ".service"}, false);
    if (r.error) return r.error;
    return r.status == 0 ? 0 : EIO;
}

}  // namespace service
