// Regular expressions (ECMAScript, as std::regex) for the tests, compiled once in the kit: <regex>
// instantiated in a test program costs more to build than most of its cases.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

// One match: group 0 is the whole match; a group that took no part is empty and not matched.
struct RegexMatch {
    std::vector<std::string> groups;
    std::vector<bool> matched;
    std::size_t position = 0;  // of the whole match in the text
    std::string suffix;        // the text after the whole match

    const std::string& operator[](std::size_t group) const { return groups.at(group); }
};

class Regex {
public:
    explicit Regex(const std::string& pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The whole text matches.
    bool match(const std::string& text, RegexMatch* found = nullptr) const;
    // Some part of the text matches: the first such part.
    bool search(const std::string& text, RegexMatch* found = nullptr) const;
    // Every match in the text, in order, as std::sregex_iterator gives them.
    std::vector<RegexMatch> all(const std::string& text) const;
    // Every match replaced by format ($1 and the like), as std::regex_replace.
    std::string replace(const std::string& text, const std::string& format) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> compiled_;
};

inline bool regexMatch(const std::string& text, const std::string& pattern, RegexMatch* found = nullptr)
{
    return Regex(pattern).match(text, found);
}

inline bool regexSearch(const std::string& text, const std::string& pattern, RegexMatch* found = nullptr)
{
    return Regex(pattern).search(text, found);
}

inline std::string regexReplace(const std::string& text, const std::string& pattern, const std::string& format)
{
    return Regex(pattern).replace(text, format);
}

}  // namespace testkit
