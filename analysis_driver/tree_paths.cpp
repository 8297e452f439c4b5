#include "analysis_driver/tree_paths.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"

#include <string>
#include <sys/stat.h>

namespace hessel {
namespace {

// Length of the tree directory an absolute path lies in (the longer when both hold it),
// or npos for a path outside both.
size_t tree_prefix(const std::string& path)
{
    size_t best = std::string::npos;
    for (const std::optional<std::string>* root : {&driver.incident_dir, &driver.work_dir}) {
        if (!*root || (*root)->empty())
            continue;
        const std::string& r = **root;
        bool inside = path.compare(0, r.size(), r) == 0 &&
                      (path.size() == r.size() || path[r.size()] == '/' || r.back() == '/');
        if (inside && (best == std::string::npos || r.size() > best))
            best = r.size();
    }
    return best;
}

}  // namespace

int check_tree_path(const char* path, bool whole)
{
    if (!path || !*path || !driver.incident_dir)
        return 0;
    std::string p = path;
    // A relative path starts in the working directory, which a run keeps inside a tree.
    size_t from = 0;
    if (p[0] == '/') {
        from = tree_prefix(p);
        if (from == std::string::npos)
            return 0;
    }
    size_t end = p.size();
    while (end > from && p[end - 1] == '/')
        --end;
    for (size_t at = from; at < end;) {
        size_t slash = p.find('/', at);
        size_t stop = slash == std::string::npos || slash > end ? end : slash;
        std::string part = p.substr(at, stop - at);
        at = stop + 1;
        if (part.empty() || part == "." || part == "..")
            continue;
        if (stop == end && !whole)
            break;
        std::string prefix = p.substr(0, stop);
        struct stat st;
        if (lstat(prefix.c_str(), &st) != 0)
            return 0;   // nothing below a missing part exists to be reached
        if (S_ISLNK(st.st_mode)) {
            error_line("'%s' goes through the symbolic link '%s': refused.", path, prefix.c_str());
            return -1;
        }
    }
    return 0;
}

}  // namespace hessel
