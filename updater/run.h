#pragma once
// One run of the updater, from the command line to its exit status.
#include <optional>
#include <string>

namespace pavick {

// Exit statuses: 0 done (or -v, -e, -h), 1 unknown argument, 2 nothing to do,
// 3 failed before the second stage, else the second stage's own status.
int run(int argc, char** argv);

// The absolute form of a path; none when it can't be formed or takes 260 bytes or more.
std::optional<std::string> canonicalize(const char* path);

}  // namespace pavick
