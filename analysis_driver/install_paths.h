#pragma once
// Paths of the installation (tools, user and home directories, the programs and files they
// hold). Unlike a log collection's files, these may be symbolic links and are followed.
#include <optional>
#include <string>

namespace hessel {

// The type values of get_filetype, for the object a path leads to; no messages.
int followed_filetype(const char* path);

// The path made absolute against the working directory, links resolved; none when it
// does not exist.
std::optional<std::string> absolute_path(const char* path);

// A custom command or viewer file: an absolute name as written, any other name under the
// user directory when it is there, else under the tools directory (never the collection).
std::string resolve_tool_file(const char* name, const char* user_dir);

}  // namespace hessel
