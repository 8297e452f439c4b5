/*
 * Creates and removes the run's lock file named by LOCKFILE. do_lock refuses a path that fails the
 * tree check and then acts on its type: an existing file belongs to another run and is printed, a
 * missing one is created exclusively and filled with the locktext list, and anything else is
 * refused. Once created, the absolute path is kept in a fixed buffer, and SIGINT and SIGTERM
 * handlers remove the file before ending the process. undo_lock clears that flag before it deletes
 * the file.
 */
#include "analysis_driver/lock_file.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/tree_paths.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hessel {
namespace {

// The lock this run made, by absolute path, for an interrupted run to remove it too.
char held_lock[PATH_MAX];
// Set only after held_lock is fully written, so the handler never reads a partial path.
volatile sig_atomic_t lock_held = 0;

// The name is removed only while it is still a regular file. Restoring the default action and
// raising the signal again lets the process end by that signal, as it would have without the
// handler.
void remove_lock_and_stop(int sig)
{
    struct stat st;
    if (lock_held && lstat(held_lock, &st) == 0 && S_ISREG(st.st_mode))
        unlink(held_lock);
    signal(sig, SIG_DFL);
    raise(sig);
}

void hold_lock(const std::string& path)
{
    std::string full = path;
    char cwd[PATH_MAX];
    // Made absolute when the lock is created, because steps change the working directory and a
    // relative name would then point elsewhere.
    if (path[0] != '/') {
        // When getcwd fails, or the path is too long for the buffer below, the lock still exists
        // but a signal leaves it in place.
        if (!getcwd(cwd, sizeof cwd))
            return;
        full = std::string(cwd) + "/" + path;
    }
    if (full.size() >= sizeof held_lock)
        return;
    memcpy(held_lock, full.c_str(), full.size() + 1);
    lock_held = 1;
    struct sigaction sa{};
    sa.sa_handler = remove_lock_and_stop;
    sigemptyset(&sa.sa_mask);
    // A signal the run was started to ignore stays ignored.
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction now{};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
            sigaction(sig, &sa, nullptr);
    }
}

int foreign_lock(const std::string& path)
{
    // The other run's lock text is shown on standard output; the run is marked and 0 is returned.
    print_file(path.c_str(), stdout);
    driver.run_flags |= RUN_FOREIGN_LOCK;
    return 0;
}

int not_a_file(const std::string& path)
{
    error_line("'%s' exists and is not a file.", path.c_str());
    return -1;
}

int unknown_type(const std::string& path, int type)
{
    error_line("Unknown type return from get_filetype for '%s': %d", path.c_str(), type);
    return -1;
}

// Made exclusively, so of two runs starting together only one gets it; a link planted
// at the name is not followed.
int create_lock(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // EEXIST means the name appeared after do_lock saw it missing; it is then judged like
    // do_lock's cases, and both kinds give 0.
    if (fd < 0 && errno == EEXIST) {
        if (get_filetype(path.c_str()) == TYPE_FILE)
            return foreign_lock(path);
        not_a_file(path);
        return 0;
    }
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!f) {
        error_line("Can't open '%s': %s", path.c_str(), strerror(errno));
        // The empty file just made is removed, so it is not later taken for another run's lock.
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        return 0;
    }
    // The lock text is written and closed before hold_lock, so the handlers only ever see a
    // complete file.
    q_print(driver_list("locktext"), f, 1);
    fclose(f);
    hold_lock(path);
    return 1;
}

}  // namespace

int do_lock()
{
    std::string path = var_get("LOCKFILE");
    if (path.empty())
        return 0;
    debug_line(1, "lock(%s)", path.c_str());
    // A path refused by the tree check gives no lock and 0.
    if (check_tree_path(path.c_str(), false) != 0)
        return 0;
    int type = get_filetype(path.c_str());
    switch (type) {
    case TYPE_FILE: return foreign_lock(path);
    case TYPE_DIRECTORY:
    case TYPE_OTHER: not_a_file(path); return 0;
    case TYPE_MISSING: return create_lock(path);
    case TYPE_ERROR: return 0;
    default: unknown_type(path, type); return 0;
    }
}

int undo_lock()
{
    std::string path = var_get("LOCKFILE");
    if (path.empty())
        return 0;
    debug_line(1, "unlock(%s)", path.c_str());
    // Cleared first, whatever follows, so from here on a signal leaves the name alone even if
    // removal fails.
    lock_held = 0;
    if (check_tree_path(path.c_str(), false) != 0)
        return -1;
    int type = get_filetype(path.c_str());
    switch (type) {
    case TYPE_FILE:
        if (unlink(path.c_str()) == 0)
            return 0;
        error_line("Can't remove '%s': %s", path.c_str(), strerror(errno));
        return -1;
    // A lock that is already gone counts as success.
    case TYPE_MISSING: return 0;
    case TYPE_DIRECTORY:
    case TYPE_OTHER: return not_a_file(path);
    case TYPE_ERROR: return -1;
    default: return unknown_type(path, type);
    }
}

}  // namespace hessel
