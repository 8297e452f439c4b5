/*
 * Answers questions about installation paths with symbolic links followed. It gets types through
 * stat and absolute paths through realpath, and it looks up a tool file first in the user
 * directory and then under TOOLPATH.
 */
#include "analysis_driver/install_paths.h"

#include "analysis_driver/file_ops.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace hessel {

int followed_filetype(const char* path)
{
    if (!path || !*path)
        return TYPE_ERROR;
    struct stat st;
    // ENOENT, which a link to a missing object also gives, means missing; any other failure is an
    // error.
    if (stat(path, &st) != 0)
        return errno == ENOENT ? TYPE_MISSING : TYPE_ERROR;
    return S_ISDIR(st.st_mode) ? TYPE_DIRECTORY : S_ISREG(st.st_mode) ? TYPE_FILE : TYPE_OTHER;
}

std::optional<std::string> absolute_path(const char* path)
{
    if (!path || !*path)
        return std::nullopt;
    char buf[PATH_MAX];
    if (!realpath(path, buf))
        return std::nullopt;
    return std::string(buf);
}

std::string resolve_tool_file(const char* name, const char* user_dir)
{
    std::string n = name ? name : "";
    if (n.empty() || n[0] == '/')
        return n;
    if (user_dir && *user_dir) {
        std::string in_user = std::string(user_dir) + "/" + n;
        // Only a regular file counts, so a directory with that name falls through to the tools
        // directory.
        if (followed_filetype(in_user.c_str()) == TYPE_FILE)
            return in_user;
    }
    std::string tools = var_get("TOOLPATH");
    // A TOOLPATH that unescapes to nothing gives an empty result rather than a path rooted at "/".
    if (unescape(tools).empty())
        return {};
    return tools + "/" + n;
}

}  // namespace hessel
