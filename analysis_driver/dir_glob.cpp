/*
 * Expands a pattern whose last path component may hold "*", "?" and "[...]" against the entries of
 * its directory, and characters flagged literal never act as wildcards. dir_glob splits the
 * pattern at its last slash and checks the path. matching_names then either tests a wildcard-free
 * name with lstat or reads the directory and keeps the names that wild_match accepts. wild_match
 * steps through the pattern with match_one and the class helpers. q_glob puts dir_glob's result
 * into a string_list, leaving out "." and "..".
 */
#include "analysis_driver/dir_glob.h"

#include "analysis_driver/messages.h"
#include "analysis_driver/tree_paths.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace hessel {
namespace {

constexpr size_t npos = std::string::npos;

struct pattern_text {
    std::string text;
    std::vector<bool> literal;
    // literal must be as long as text; dir_glob pads or cuts it to fit.
    bool special(size_t i, char c) const { return text[i] == c && !literal[i]; }
};

bool has_wildcard(const pattern_text& p)
{
    for (size_t i = 0; i < p.text.size(); ++i)
        if (p.special(i, '*') || p.special(i, '?') || p.special(i, '['))
            return true;
    return false;
}

// Index just past the class that opens at `open`, or npos when it is not closed.
size_t class_end(const pattern_text& p, size_t open)
{
    // A "!" or "^" right after "[" negates the class, and a "]" right after that is a member
    // rather than the end: "[]a]" opened at 0 returns 4.
    size_t i = open + 1;
    if (i < p.text.size() && (p.special(i, '!') || p.special(i, '^')))
        ++i;
    if (i < p.text.size() && p.text[i] == ']')
        ++i;
    for (; i < p.text.size(); ++i)
        if (p.special(i, ']'))
            return i + 1;
    return npos;
}

bool class_has(const pattern_text& p, size_t open, size_t end, unsigned char c)
{
    size_t i = open + 1;
    bool negated = p.special(i, '!') || p.special(i, '^');
    if (negated)
        ++i;
    bool found = false;
    for (; i < end - 1; ++i) {
        unsigned char lo = static_cast<unsigned char>(p.text[i]);
        // A special "-" with a member on both sides makes a range: "[a-c]" takes a..c, while in
        // "[a-]" the "-" is plain because only the closing "]" follows it.
        if (i + 2 < end - 1 && p.special(i + 1, '-')) {
            unsigned char hi = static_cast<unsigned char>(p.text[i + 2]);
            found = found || (c >= lo && c <= hi);
            i += 2;
        } else {
            found = found || c == lo;
        }
    }
    return found != negated;
}

// Matches one character of the name at `pi`; returns the pattern index after it, or npos.
size_t match_one(const pattern_text& p, size_t pi, char c)
{
    if (p.special(pi, '?'))
        return pi + 1;
    if (p.special(pi, '[')) {
        size_t end = class_end(p, pi);
        if (end != npos)
            return class_has(p, pi, end, static_cast<unsigned char>(c)) ? end : npos;
    }
    // Also reached for an unclosed "[", which then matches only itself.
    return p.text[pi] == c ? pi + 1 : npos;
}

// Backtracks to the last "*" only: on a mismatch the star takes one more name character and
// matching restarts just after it. For "a*c" on "abc" the star first takes nothing, "c" fails on
// "b", the star takes "b", and "c" matches. A leading "." needs no special match, so "*" also
// matches "." and "..".
bool wild_match(const pattern_text& p, const std::string& name)
{
    size_t pi = 0, ni = 0, star = npos, star_ni = 0;
    while (ni < name.size()) {
        if (pi < p.text.size() && p.special(pi, '*')) {
            star = pi++;
            star_ni = ni;
            continue;
        }
        size_t next = pi < p.text.size() ? match_one(p, pi, name[ni]) : npos;
        if (next != npos) {
            pi = next;
            ++ni;
        } else if (star != npos) {
            pi = star + 1;
            ni = ++star_ni;
        } else {
            return false;
        }
    }
    while (pi < p.text.size() && p.special(pi, '*'))
        ++pi;
    return pi == p.text.size();
}

std::vector<std::string> matching_names(const std::string& dir, const pattern_text& name)
{
    std::vector<std::string> names;
    // An empty last component, as in a pattern ending in "/", matches nothing.
    if (name.text.empty())
        return names;
    if (!has_wildcard(name)) {
        struct stat st;
        std::string path = dir == "." ? name.text : dir + "/" + name.text;
        // lstat is used, so a name that is a broken link still counts as found.
        if (lstat(path.c_str(), &st) == 0)
            names.push_back(name.text);
        return names;
    }
    DIR* d = opendir(dir.c_str());
    // An unreadable directory gives no matches and no message.
    if (!d)
        return names;
    while (struct dirent* e = readdir(d))
        if (wild_match(name, e->d_name))
            names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string last_component(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == npos ? path : path.substr(slash + 1);
}

int dir_glob(const char* pattern, int flags, glob_result* result, const std::vector<bool>* literal)
{
    if (!result)
        return DG_BADARG;
    result->count = 0;
    result->paths.clear();
    pattern_text p{pattern ? pattern : "", {}};
    p.literal = literal ? *literal : std::vector<bool>();
    p.literal.resize(p.text.size(), false);

    // For "a/b/x*" the prefix is "a/b/" and the directory read is "a/b"; "/x*" reads "/", and a
    // pattern without "/" reads ".".
    size_t slash = p.text.rfind('/');
    std::string prefix = slash == npos ? "" : p.text.substr(0, slash + 1);
    std::string dir = slash == npos ? "." : slash == 0 ? "/" : p.text.substr(0, slash);
    if (slash != npos)
        debug_line(3, "[glob] directory is '%s'", p.text.substr(0, slash).c_str());
    debug_line(3, "[glob] target is '%s'", p.text.c_str());
    // Refused outright: not even the pattern itself is handed on.
    if (slash != npos && check_tree_path(p.text.c_str(), false) != 0)
        return DG_NOMATCH;

    size_t from = slash == npos ? 0 : slash + 1;
    pattern_text name{p.text.substr(from), std::vector<bool>(p.literal.begin() + static_cast<long>(from), p.literal.end())};
    for (const std::string& n : matching_names(dir, name)) {
        result->paths.push_back(prefix + n);
        debug_line(3, "[glob] found '%s'", result->paths.back().c_str());
    }
    if (result->paths.empty()) {
        // DG_NOMAGIC looks at the whole pattern, directory part included.
        bool nocheck = (flags & DG_NOCHECK) || ((flags & DG_NOMAGIC) && !has_wildcard(p));
        if (!nocheck)
            return DG_NOMATCH;
        result->paths.push_back(p.text);
    }
    result->count = static_cast<int>(result->paths.size());
    return 0;
}

void dir_globfree(glob_result* result)
{
    if (!result)
        return;
    result->paths.clear();
    result->count = 0;
}

int q_glob(string_list& list, const char* pattern, const std::vector<bool>* literal)
{
    if (!pattern || !*pattern)
        return -1;
    glob_result r;
    // 0x84 includes DG_NOMAGIC, so a wildcard-free pattern that names nothing still comes back as
    // itself.
    if (dir_glob(pattern, 0x84, &r, literal) != 0)
        return -1;
    for (const std::string& path : r.paths) {
        std::string last = last_component(path);
        if (last != "." && last != "..")
            q_insert(list, path.c_str());
    }
    return 0;
}

}  // namespace hessel
