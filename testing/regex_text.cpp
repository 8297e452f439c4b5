/*
 * Wraps std::regex behind a private Compiled struct so only this file instantiates <regex>. Each
 * Regex compiles its pattern once, and match, search and all run the standard algorithms on it,
 * turning each std::smatch into a plain RegexMatch through copied.
 */
#include "regex_text.h"

#include <regex>

namespace testkit {

struct Regex::Compiled {
    std::regex pattern;
};

namespace {

RegexMatch copied(const std::smatch& m)
{
    RegexMatch out;
    // Every submatch is copied whether or not it matched, so groups and matched always have the
    // same length and index alike; a group that took no part gives an empty string.
    for (std::size_t i = 0; i < m.size(); ++i) {
        out.groups.push_back(m[i].str());
        out.matched.push_back(m[i].matched);
    }
    out.position = static_cast<std::size_t>(m.position(0));
    out.suffix = m.suffix().str();
    return out;
}

}  // namespace

Regex::Regex(const std::string& pattern) : compiled_(new Compiled{std::regex(pattern)}) {}

Regex::~Regex() = default;

bool Regex::match(const std::string& text, RegexMatch* found) const
{
    std::smatch m;
    if (!std::regex_match(text, m, compiled_->pattern))
        return false;
    if (found)
        *found = copied(m);
    return true;
}

bool Regex::search(const std::string& text, RegexMatch* found) const
{
    std::smatch m;
    if (!std::regex_search(text, m, compiled_->pattern))
        return false;
    if (found)
        *found = copied(m);
    return true;
}

std::vector<RegexMatch> Regex::all(const std::string& text) const
{
    std::vector<RegexMatch> out;
    for (std::sregex_iterator it(text.begin(), text.end(), compiled_->pattern), end; it != end; ++it)
        out.push_back(copied(*it));
    return out;
}

std::string Regex::replace(const std::string& text, const std::string& format) const
{
    return std::regex_replace(text, compiled_->pattern, format);
}

}  // namespace testkit
