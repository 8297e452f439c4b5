#pragma once
// The driver's own wildcard search: "*", "?" and "[...]" in the last path component,
// the directory part taken as written. Named apart from the C library's glob.
#include "analysis_driver/string_list.h"

#include <string>
#include <vector>

namespace hessel {

constexpr int DG_NOCHECK = 0x10;     // no match: the pattern itself is the only path
constexpr int DG_NOMAGIC = 0x80;     // the same, only for a pattern without wildcards
constexpr int DG_BADARG = 0x1000;    // result: no result record
constexpr int DG_NOMATCH = 0x2000;   // result: nothing found

struct glob_result {
    int count = 0;
    std::vector<std::string> paths;
};

// `literal` (optional, one entry per pattern character) marks characters that are never
// wildcards. Matches in name order; "." and ".." are returned like other names.
int dir_glob(const char* pattern, int flags, glob_result* result, const std::vector<bool>* literal = nullptr);
void dir_globfree(glob_result* result);

// Appends the matches without "." and ".."; a pattern without wildcards stands for itself.
// -1 for a missing or empty pattern or no match.
int q_glob(string_list& list, const char* pattern, const std::vector<bool>* literal = nullptr);

// The component after the last "/".
std::string last_component(const std::string& path);

}  // namespace hessel
