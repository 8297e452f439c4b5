/*
 * Copies, moves and removes files and directory trees, makes directories and changes directory,
 * and most operations pass their paths through check_tree_path first. do_file_op expands a pattern
 * with dir_glob and hands each matched file to file_op and each matched directory to dir_op.
 * dir_op's walk_dir recurses through the tree and calls file_op for each file. get_filetype
 * classifies paths with lstat, so a symbolic link is TYPE_OTHER rather than what it points to, and
 * that class steers most branches. Failures are reported through error_line and returned as -1;
 * quiet silences only some of the messages.
 */
#include "analysis_driver/file_ops.h"

#include "analysis_driver/dir_glob.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/tree_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hessel {
namespace {

const char* op_name(int op)
{
    return op == OP_CP ? "cp" : op == OP_MV ? "mv" : "rm";
}

bool empty(const char* s)
{
    return !s || !*s;
}

// Destinations are the installation's paths: a link to a directory there is a directory.
bool dest_is_directory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Silent: a name that cannot be looked up is told by the attempt to make it.
bool name_exists(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

bool is_symlink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Compares device and inode. stat follows a link at path, and a path that does not exist is never
// the same file.
bool same_file(int fd, const char* path)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Resumes after short writes and retries on EINTR; a write of 0 bytes counts as failure, so the
// loop cannot spin. written is the caller's running total, used for the offset in its messages.
bool write_all(int fd, const char* data, size_t n, size_t& written)
{
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
        written += static_cast<size_t>(w);
    }
    return true;
}

// The destination directory of a tree copy; entries equal to it are never walked, so a
// tree copied into itself ends.
struct tree_guard {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool is(const std::string& path) const
    {
        struct stat st;
        return set && lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }
};

// Handles the entries of path in name order: subdirectories recursively, and files through file_op
// with target as their directory. The guard is passed by value, so deeper calls inherit the one
// the top call fills in. Failures of entries are reported where they occur; once the listing
// succeeds the walk returns 0.
int walk_dir(int op, const std::string& path, const std::string& target, int quiet, tree_guard guard)
{
    if (op == OP_RM)
        debug_line(1, "rm.dir(%s)", path.c_str());
    else
        debug_line(1, "%s.dir(%s, %s)", op_name(op), path.c_str(), target.c_str());
    if (check_tree_path(path.c_str(), false) != 0)
        return -1;
    switch (get_filetype(path.c_str())) {
    case TYPE_DIRECTORY: break;
    case TYPE_FILE:
    case TYPE_OTHER: error_line("'%s' is not a directory.", path.c_str()); return -1;
    case TYPE_MISSING: error_line("'%s' does not exist.", path.c_str()); return -1;
    default: return -1;
    }
    if (op != OP_RM) {
        if (check_tree_path(target.c_str(), true) != 0)
            return -1;
        // Parents come first because make_dir makes only the last component: target "out/a/b"
        // makes "out" and "out/a", then "out/a/b".
        if (make_parents(target.c_str()) != 0 || make_dir(target.c_str()) != 0)
            return -1;
        struct stat st;
        if (!guard.set && stat(target.c_str(), &st) == 0)
            guard = {true, st.st_dev, st.st_ino};
    }
    string_list names;
    if (enumerate_dir(path.c_str(), &names) != 0)
        return -1;
    for (const std::string& name : names.items) {
        std::string entry = path + "/" + name;
        switch (get_filetype(entry.c_str())) {
        case TYPE_DIRECTORY:
            if (guard.is(entry))
                break;
            // Children are emptied before rmdir, which removes only empty directories; a move
            // likewise removes each source subdirectory after its contents have gone.
            if (op == OP_RM) {
                walk_dir(op, entry, "", quiet, guard);
                remove_dir(entry.c_str(), quiet);
            } else {
                walk_dir(op, entry, target + "/" + name, quiet, guard);
                if (op == OP_MV)
                    remove_dir(entry.c_str(), quiet);
            }
            break;
        case TYPE_FILE:
            // target is the destination directory here. copyfile adds the file name for a copy. A
            // move's rename onto that directory fails and falls back to the same copy, then
            // removes the source.
            file_op(op, entry.c_str(), target.c_str(), quiet);
            break;
        case TYPE_MISSING:
            error_line("'%s' does not exist.", entry.c_str());
            break;
        // Links, devices and other special entries are skipped silently in a copy or move; only
        // removal acts on them.
        case TYPE_OTHER:
            // A link is removed itself; what it points to is left alone.
            if (op == OP_RM && is_symlink(entry) && unlink(entry.c_str()) != 0)
                error_line("Can't remove '%s': %s", entry.c_str(), strerror(errno));
            break;
        default:
            break;
        }
    }
    return 0;
}

}  // namespace

// Errors other than a missing name are reported here, so callers return on TYPE_ERROR without a
// message of their own.
int get_filetype(const char* path)
{
    if (empty(path))
        return TYPE_ERROR;
    struct stat st;
    int type;
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) {
            type = TYPE_MISSING;
        } else {
            error_line("Can't stat '%s': %s", path, strerror(errno));
            type = TYPE_ERROR;
        }
    } else {
        type = S_ISDIR(st.st_mode) ? TYPE_DIRECTORY : S_ISREG(st.st_mode) ? TYPE_FILE : TYPE_OTHER;
    }
    static const char* const names[] = {"", "FILE", "", "DIRECTORY", "", "OTHER", "MISSING", "ERROR"};
    debug_line(3, "[get_filetype] '%s': %s", path, names[type]);
    return type;
}

// Succeeds for an existing directory or a link that resolves to one. Otherwise it makes only the
// last component, with mode 0777 reduced by the umask; an existing non-directory fails with
// ENOTDIR.
int make_dir(const char* path)
{
    if (check_tree_path(path, true) != 0)
        return -1;
    switch (get_filetype(path)) {
    case TYPE_DIRECTORY: return 0;
    case TYPE_ERROR: return -1;
    case TYPE_MISSING:
        if (mkdir(path, 0777) == 0)
            return 0;
        error_line("Can't mkdir '%s': %s", path, strerror(errno));
        return -1;
    default:
        if (dest_is_directory(path))
            return 0;
        errno = ENOTDIR;
        error_line("'%s': %s", path, strerror(errno));
        return -1;
    }
}

// Makes each directory above the last component, from the top down; the last component is not
// made. For "/a/b/c" the slash at index 0 is skipped, then "/a" and "/a/b" are made.
int make_parents(const char* path)
{
    if (empty(path))
        return -1;
    if (check_tree_path(path, false) != 0)
        return -1;
    std::string p = path;
    for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1)) {
        if (slash == 0)
            continue;
        if (make_dir(p.substr(0, slash).c_str()) != 0)
            return -1;
    }
    return 0;
}

// Like make_dir, but makes the parents first and honours quiet, which silences only the final
// mkdir message; make_parents and get_filetype still report their own failures.
int do_mkdir(const char* path, int quiet)
{
    if (empty(path))
        return -1;
    debug_line(1, "mkdir(%s)", path);
    if (check_tree_path(path, true) != 0 || make_parents(path) != 0)
        return -1;
    int type = get_filetype(path);
    // The lookup has told its own reason already.
    if (type == TYPE_ERROR)
        return -1;
    if (type == TYPE_DIRECTORY || dest_is_directory(path))
        return 0;
    if (type == TYPE_MISSING && mkdir(path, 0777) == 0)
        return 0;
    // For an existing non-directory, errno would still hold a value from an earlier call, so it is
    // set here to make the message read as not a directory.
    if (type != TYPE_MISSING)
        errno = ENOTDIR;
    if (!quiet)
        error_line("Can't mkdir '%s': %s", path, strerror(errno));
    return -1;
}

// Copies into target, or into target/<source name> when target is a directory; both opens refuse a
// link in the final component. An existing destination is truncated and keeps its mode. quiet
// silences only the failure to open the source. After a failed read, write or close, errno holds
// that error, and 0 on success.
int copyfile(const char* source, const char* target, mode_t mode, int quiet)
{
    if (check_tree_path(source, false) != 0 || check_tree_path(target, true) != 0)
        return -1;
    int in = open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        if (!quiet)
            error_line("Can't open '%s' for reading: %s", source, strerror(errno));
        return -1;
    }
    std::string dest = target;
    if (dest_is_directory(dest))
        dest += "/" + get_basename(source).value_or("");
    // Truncating the source itself would lose it.
    if (same_file(in, dest.c_str())) {
        error_line("'%s' and '%s' are the same file.", source, dest.c_str());
        close(in);
        return -1;
    }
    int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        error_line("Can't open '%s' for writing: %s", dest.c_str(), strerror(errno));
        close(in);
        return -1;
    }
    size_t read_total = 0, written = 0;
    int status = 0, err = 0;
    char buf[8192];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            error_line("Can't read '%s' at offset 0x%X: %s", source, static_cast<unsigned>(read_total), strerror(err));
            status = -1;
            break;
        }
        if (n == 0)
            break;
        read_total += static_cast<size_t>(n);
        if (!write_all(out, buf, static_cast<size_t>(n), written)) {
            err = errno;
            error_line("Can't write '%s' at offset 0x%X: %s", dest.c_str(), static_cast<unsigned>(written),
                       strerror(err));
            status = -1;
            break;
        }
    }
    close(in);
    // close can report a delayed write error; it counts only when the copy had not failed already.
    if (close(out) != 0 && status == 0) {
        err = errno;
        error_line("Can't write '%s' at offset 0x%X: %s", dest.c_str(), static_cast<unsigned>(written), strerror(err));
        status = -1;
    }
    debug_line(3, "[copyfile] copy %d bytes from '%s' to '%s', status %d", static_cast<int>(written), source,
               dest.c_str(), status);
    errno = err;
    return status;
}

// Works on one regular file: a link, directory or missing source is refused. For cp and mv the
// parents of target are made first. An unknown op returns 0 after the checks.
int file_op(int op, const char* path, const char* target, int quiet)
{
    if (empty(path) || ((op == OP_CP || op == OP_MV) && empty(target)))
        return -1;
    if (op == OP_RM)
        debug_line(1, "rm.file(%s)", path);
    else if (op == OP_CP || op == OP_MV)
        debug_line(1, "%s.file(%s, %s)", op_name(op), path, target);
    if (check_tree_path(path, false) != 0)
        return -1;
    if ((op == OP_CP || op == OP_MV) && check_tree_path(target, true) != 0)
        return -1;
    switch (get_filetype(path)) {
    case TYPE_FILE: break;
    case TYPE_DIRECTORY:
    case TYPE_OTHER: error_line("'%s' is not a file.", path); return -1;
    case TYPE_MISSING: error_line("'%s' does not exist.", path); return -1;
    default: return -1;
    }
    switch (op) {
    case OP_CP:
        if (make_parents(target) != 0)
            return -1;
        return copyfile(path, target, 0666, quiet) == 0 ? 0 : -1;
    case OP_MV:
        if (make_parents(target) != 0)
            return -1;
        // rename fails across file systems or onto a directory; the source is then removed only if
        // the copy succeeded.
        if (rename(path, target) == 0)
            return 0;
        if (file_op(OP_CP, path, target, quiet) != 0)
            return -1;
        return file_op(OP_RM, path, nullptr, quiet);
    case OP_RM:
        if (unlink(path) == 0)
            return 0;
        error_line("Can't remove '%s': %s", path, strerror(errno));
        return -1;
    default:
        return 0;
    }
}

// An unknown op returns 0 without touching anything. A fresh guard lets the top walk_dir call take
// the target as the directory to skip.
int dir_op(int op, const char* path, const char* target, int quiet)
{
    if (empty(path) || ((op == OP_CP || op == OP_MV) && empty(target)))
        return -1;
    if (op != OP_CP && op != OP_MV && op != OP_RM)
        return 0;
    return walk_dir(op, path, target ? target : "", quiet, tree_guard{});
}

// Applies op to every match except "." and "..": files one by one, directories as whole trees. The
// dir_glob flags carry neither DG_NOCHECK nor DG_NOMAGIC, so a pattern that matches nothing does
// nothing and reports nothing.
void do_file_op(int op, const char* pattern, const char* target, int quiet, const std::vector<bool>* literal,
                bool folder_target)
{
    if (empty(pattern) || ((op == OP_CP || op == OP_MV) && empty(target)))
        return;
    if (op == OP_RM)
        debug_line(1, "rm(%s)", pattern);
    else
        debug_line(1, "%s(%s, %s)", op_name(op), pattern, target);
    bool copy_or_move = op == OP_CP || op == OP_MV;
    if (copy_or_move && check_tree_path(target, true) != 0)
        return;
    bool target_is_dir = copy_or_move && dest_is_directory(target);
    glob_result r;
    if (dir_glob(pattern, 0x04, &r, literal) != 0)
        return;
    std::vector<std::string> paths;
    for (const std::string& path : r.paths) {
        std::string last = last_component(path);
        if (last != "." && last != "..")
            paths.push_back(path);
    }
    dir_globfree(&r);
    // Several matches onto one missing name would overwrite one another: it becomes a folder.
    // When it cannot be made, no match is touched, and that is told once even when quiet (by
    // the parent that could not be made, if it was one): a silent step would look like one
    // that found nothing to copy.
    if (copy_or_move && !target_is_dir && !paths.empty() && (paths.size() > 1 || folder_target) &&
        !name_exists(target)) {
        if (make_parents(target) != 0)
            return;
        if (mkdir(target, 0777) != 0) {
            error_line("Can't mkdir '%s': %s", target, strerror(errno));
            return;
        }
        target_is_dir = true;
    }
    for (const std::string& path : paths) {
        debug_line(3, "[do_file_op] glob found %s", path.c_str());
        switch (get_filetype(path.c_str())) {
        case TYPE_FILE: {
            std::string dest = target ? target : "";
            if (target_is_dir)
                dest += "/" + get_basename(path.c_str()).value_or("");
            file_op(op, path.c_str(), dest.c_str(), quiet);
            break;
        }
        // A matched directory goes to target itself, not to a subfolder named after it, so its
        // entries land directly in target.
        case TYPE_DIRECTORY: dir_op(op, path.c_str(), target, quiet); break;
        case TYPE_OTHER: error_line("'%s' is not a file or directory.", path.c_str()); break;
        case TYPE_MISSING: error_line("'%s' not found.", path.c_str()); break;
        default: break;
        }
    }
}

// Moves each match to prefix joined to the match as plain text: prefix "old/" and match "logs/a"
// give "old/logs/a". The moves are quiet, and q_glob's result code is not checked.
void move_into(const char* pattern, const char* prefix, const std::vector<bool>* literal)
{
    if (empty(pattern) || empty(prefix))
        return;
    string_list matches;
    q_glob(matches, pattern, literal);
    for (const std::string& match : matches.items) {
        std::string dest = std::string(prefix) + match;
        switch (get_filetype(match.c_str())) {
        case TYPE_FILE: file_op(OP_MV, match.c_str(), dest.c_str(), 1); break;
        case TYPE_DIRECTORY: dir_op(OP_MV, match.c_str(), dest.c_str(), 1); break;
        case TYPE_OTHER: error_line("'%s' is not a file or directory.", match.c_str()); break;
        case TYPE_MISSING: error_line("'%s' does not exist.", match.c_str()); break;
        default: break;
        }
    }
}

void do_chdir(const char* path)
{
    if (empty(path))
        return;
    debug_line(1, "chdir(%s)", path);
    if (check_tree_path(path, true) != 0)
        return;
    if (chdir(path) != 0)
        error_line("Can't chdir to '%s': %s", path, strerror(errno));
}

int remove_dir(const char* path, int quiet)
{
    if (check_tree_path(path, false) != 0)
        return -1;
    int rc = rmdir(path);
    if (rc != 0 && !quiet)
        error_line("Can't remove '%s': %s", path, strerror(errno));
    return rc;
}

// Appends dir's entry names, sorted and without "." and "..", after whatever the list already
// holds; the list is not cleared.
int enumerate_dir(const char* dir, string_list* list)
{
    if (empty(dir) || !list)
        return -1;
    debug_line(1, "[enumerate_dir] Enumerating '%s'", dir);
    if (check_tree_path(dir, true) != 0)
        return -1;
    DIR* d = opendir(dir);
    if (!d) {
        error_line("Can't open directory '%s': %s", dir, strerror(errno));
        return -1;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d)) {
        debug_line(1, "[enumerate_dir] Filename '%s'", e->d_name);
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    list->items.insert(list->items.end(), names.begin(), names.end());
    return 0;
}

// Trailing slashes are ignored: "a/b/" gives "b", "/" and "///" give "/", and "" gives "". The
// result is null only for a null path.
std::optional<std::string> get_basename(const char* path)
{
    if (!path)
        return std::nullopt;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p == "/")
        return p;
    return last_component(p);
}

// Returns 1 when name holds none of < > ' ", and a null name counts as empty. Otherwise it reports
// one character and returns 0: '<' first, then the first of >, ' and " in that order, so "a\"b>c"
// reports '>'.
int check_dirname(const char* name)
{
    std::string n = name ? name : "";
    char bad = 0;
    if (n.find('<') != std::string::npos)
        bad = '<';
    else
        for (char c : {'>', '\'', '"'})
            if (!bad && n.find(c) != std::string::npos)
                bad = c;
    if (!bad)
        return 1;
    error_line("Containing directory name contains illegal character '%c'!", bad);
    return 0;
}

}  // namespace hessel
