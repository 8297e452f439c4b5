#include "analysis_driver/lock_file.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/tree_paths.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hessel {
namespace {

int foreign_lock(const std::string& path)
{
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
    if (fd < 0 && errno == EEXIST) {
        if (get_filetype(path.c_str()) == TYPE_FILE)
            return foreign_lock(path);
        not_a_file(path);
        return 0;
    }
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!f) {
        error_line("Can't open '%s': %s", path.c_str(), strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        return 0;
    }
    q_print(driver_list("locktext"), f, 1);
    fclose(f);
    return 1;
}

}  // namespace

int do_lock()
{
    std::string path = var_get("LOCKFILE");
    if (path.empty())
        return 0;
    debug_line(1, "lock(%s)", path.c_str());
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
    if (check_tree_path(path.c_str(), false) != 0)
        return -1;
    int type = get_filetype(path.c_str());
    switch (type) {
    case TYPE_FILE:
        if (unlink(path.c_str()) == 0)
            return 0;
        error_line("Can't remove '%s': %s", path.c_str(), strerror(errno));
        return -1;
    case TYPE_MISSING: return 0;
    case TYPE_DIRECTORY:
    case TYPE_OTHER: return not_a_file(path);
    case TYPE_ERROR: return -1;
    default: return unknown_type(path, type);
    }
}

}  // namespace hessel
