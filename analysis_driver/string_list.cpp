/*
 * Implements the queue-style string_list and the argument arrays built from it. Items are read
 * from the front: q_check peeks and q_remove pops. q_insert, q_split, q_read and argv_to_q add
 * items at the back. The argv helpers split text with split_words, expand variables in place and
 * join words with single spaces, while q_join puts its separator before every item.
 */
#include "analysis_driver/string_list.h"

#include "analysis_driver/text.h"
#include "analysis_driver/variables.h"

namespace hessel {

void q_init(string_list& l)
{
    l.items.clear();
}

int q_count(const string_list& l)
{
    return static_cast<int>(l.items.size());
}

void q_insert(string_list& l, const char* text)
{
    // A null text is ignored rather than stored.
    if (text)
        l.items.emplace_back(text);
}

const char* q_check(const string_list& l)
{
    // The pointer points into the front item, so it lasts only until that item is removed or the
    // list is cleared.
    return l.items.empty() ? nullptr : l.items.front().c_str();
}

std::optional<std::string> q_remove(string_list& l)
{
    if (l.items.empty())
        return std::nullopt;
    std::string s = std::move(l.items.front());
    l.items.pop_front();
    return s;
}

void q_free(string_list& l)
{
    l.items.clear();
}

void q_split(string_list& l, const char* text)
{
    for (std::string& w : split_words(text))
        l.items.push_back(std::move(w));
}

int q_read(string_list& l, const char* path)
{
    // Returns -1 for a null path or a file that can't be opened, and 0 otherwise, even when
    // nothing was read.
    if (!path)
        return -1;
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char buf[4096];
    // A line longer than the buffer is stored as several items.
    while (fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        l.items.push_back(strip_eol(line));
    }
    fclose(f);
    return 0;
}

void q_print(const string_list& l, FILE* stream, int expand)
{
    for (const std::string& s : l.items) {
        if (expand)
            fprintf(stream, "%s\n", expand_value(s.c_str()).c_str());
        else
            fprintf(stream, "%s\n", s.c_str());
    }
}

std::string q_join(const string_list& l, const char* separator)
{
    // A null separator means a single space.
    const char* sep = separator ? separator : " ";
    std::string out;
    for (const std::string& s : l.items) {
        // The separator also goes before the first item: items a and b with " " give " a b".
        out += sep;
        out += s;
    }
    return out;
}

arg_array q_argv(const string_list& l)
{
    return arg_array(l.items.begin(), l.items.end());
}

arg_array argv_split(const char* text)
{
    return split_words(text);
}

void argv_expand(arg_array& a)
{
    for (std::string& s : a)
        s = expand_value(s.c_str());
}

std::string argv_join(const arg_array& a)
{
    std::string out;
    for (size_t i = 0; i < a.size(); ++i) {
        // Unlike q_join, there is no leading space: {a, b} gives "a b".
        if (i)
            out += ' ';
        out += a[i];
    }
    return out;
}

void argv_to_q(const arg_array& a, string_list& l)
{
    l.items.insert(l.items.end(), a.begin(), a.end());
}

}  // namespace hessel
