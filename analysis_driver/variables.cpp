/*
 * Keeps the driver variables in one hash table and expands $(NAME) references with a POSIX regex
 * that var_init compiles once; until then, expansion leaves text unchanged. var_expand peels
 * references off from the right and expands each value recursively, while a stack of active names
 * stops cycles. The ampersand codes let values carry blanks, colons and wildcard characters
 * through word splitting. unescape_marked decodes them and records which characters came from a
 * code, so callers can treat those as literal.
 */
#include "analysis_driver/variables.h"

#include "analysis_driver/config_tables.h"
#include "analysis_driver/hash_table.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex.h>
#include <sys/stat.h>

namespace hessel {
namespace {

hash_table variables;
regex_t reference_re;
bool reference_ready = false;

struct escape_code {
    char plain;
    const char* code;
};

const escape_code escape_codes[] = {
    {'&', "&a"},   {' ', "&s"},   {':', "&c"},   {'\t', "&x09"}, {'\n', "&x0A"},
    {'\r', "&x0D"}, {'$', "&x24"}, {'*', "&x2A"}, {'?', "&x3F"}, {'[', "&x5B"},
};

const escape_code* code_for(char c)
{
    for (const escape_code& e : escape_codes)
        if (e.plain == c)
            return &e;
    return nullptr;
}

const escape_code* code_at(const std::string& text, size_t pos)
{
    for (const escape_code& e : escape_codes)
        if (text.compare(pos, strlen(e.code), e.code) == 0)
            return &e;
    return nullptr;
}

command_word unescape_marked(const std::string& text)
{
    command_word w;
    for (size_t i = 0; i < text.size();) {
        // An ampersand that no known code follows stays plain text; e.g. "a&sb" gives "a b" with
        // only the blank marked literal.
        const escape_code* e = text[i] == '&' ? code_at(text, i) : nullptr;
        if (e) {
            w.text += e->plain;
            w.literal.push_back(true);
            i += strlen(e->code);
        } else {
            w.text += text[i++];
            w.literal.push_back(false);
        }
    }
    return w;
}

std::string group(const std::string& text, const regmatch_t& m)
{
    return text.substr(static_cast<size_t>(m.rm_so), static_cast<size_t>(m.rm_eo - m.rm_so));
}

std::string expand_text(const std::string& text, std::vector<std::string>& active);

std::string expand_variable(const std::string& name, std::vector<std::string>& active)
{
    // A name already on the active stack is a cycle: it is reported and expands to nothing.
    if (std::find(active.begin(), active.end(), name) != active.end()) {
        error_line("Variable '%s' refers to itself.", name.c_str());
        return {};
    }
    const char* value = h_get(variables, name.c_str());
    if (!value)
        return {};
    active.push_back(name);
    std::string out = expand_text(value, active);
    active.pop_back();
    return out;
}

// The last reference matches first; what lies after it is finished text, so only the
// part before it is matched again.
std::string expand_text(const std::string& text, std::vector<std::string>& active)
{
    std::string work = text;
    std::string tail;
    regmatch_t m[4];
    while (reference_ready && regexec(&reference_re, work.c_str(), 4, m, 0) == 0) {
        // The greedy first group makes the match land on the last reference; e.g. "a$(X)b$(Y)c"
        // with X=1 and Y=2 first gives tail "2c", then "1b2c", and returns "a1b2c".
        tail = expand_variable(group(work, m[2]), active) + group(work, m[3]) + tail;
        work = group(work, m[1]);
    }
    return work + tail;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

void var_init()
{
    h_free(variables);
    h_init(variables, 23);
    // The pattern is compiled only once; var_free clears the flag, so a later var_init compiles it
    // again.
    if (reference_ready)
        return;
    int rc = regcomp(&reference_re, "^(.*)\\$\\((\\w+)\\)(.*)$", REG_EXTENDED);
    if (rc != 0) {
        regex_error(&reference_re, rc);
        exit(1);
    }
    reference_ready = true;
}

void var_free()
{
    h_free(variables);
    if (reference_ready)
        regfree(&reference_re);
    reference_ready = false;
}

void var_set(const char* name, const char* value)
{
    // A null or empty name or a null value is ignored; an empty value can still be stored.
    if (!name || !*name || !value)
        return;
    h_update(variables, name, value);
}

std::string var_get(const char* name)
{
    if (!name || !*name)
        return {};
    const char* v = h_get(variables, name);
    return v ? v : "";
}

std::string var_expand(const char* text)
{
    if (!text)
        return {};
    std::vector<std::string> active;
    return expand_text(text, active);
}

std::string expand_value(const char* text)
{
    std::string v = var_expand(text);
    return unescape(v);
}

std::string escape(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        if (const escape_code* e = code_for(*p))
            out += e->code;
        else
            out += *p;
    }
    return out;
}

std::string& unescape(std::string& text)
{
    text = unescape_marked(text).text;
    return text;
}

std::vector<command_word> expand_command_words(const char* text)
{
    std::vector<command_word> out;
    // The second split divides values that bring in blanks, while escaped blanks (&s) survive
    // because decoding comes last.
    for (const std::string& word : split_words(text))
        for (const std::string& piece : split_words(var_expand(word.c_str()).c_str()))
            out.push_back(unescape_marked(piece));
    return out;
}

command_word expand_marked(const char* text)
{
    return unescape_marked(var_expand(text));
}

arg_array expand_words(const char* text)
{
    arg_array out;
    for (command_word& w : expand_command_words(text))
        out.push_back(std::move(w.text));
    return out;
}

std::string& fix_slashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::optional<std::string> find_program(const char* name)
{
    std::string n = name ? name : "";
    std::string base;
    if (!n.empty() && n[0] == '/') {
        base = n;
    } else if (!n.empty()) {
        // TOOLPATH is stored escaped; when it is empty, a relative name has no base and the error
        // below is reported.
        std::string tools = var_get("TOOLPATH");
        unescape(tools);
        if (!tools.empty())
            base = tools + "/" + n;
    }
    if (!base.empty())
        for (const char* suffix : {"", ".pl", ".exe", ".jar"})
            if (exists(base + suffix))
                return base + suffix;
    error_line("Can't find program '%s'.", n.c_str());
    return std::nullopt;
}

}  // namespace hessel
