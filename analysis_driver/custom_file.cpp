/*
 * Runs a tool's custom command file. Each line is cleaned and expanded into text with a literal
 * mark per character, split into words by a table-driven state machine, and handed to run_command.
 * Characters that the expansion marks literal always count as ordinary characters, so they never
 * act as a blank, quote, backslash or '#'. A line that ends inside quotes or right after a
 * backslash is reported and not run, and reading goes on with the next line.
 */
#include "analysis_driver/custom_file.h"

#include "analysis_driver/file_ops.h"
#include "analysis_driver/install_paths.h"
#include "analysis_driver/launch.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"

#include <cstdio>

namespace hessel {
namespace {

// Only a space counts as a blank, so a tab is an ordinary character.
enum char_class { C_BLANK, C_HASH, C_BACKSLASH, C_QUOTE, C_OTHER, CHAR_CLASSES };
enum token_action { KEEP, SKIP, END_WORD, COMMENT };

struct transition {
    int next;
    token_action action;
};

// By state (between words, in a word, after a backslash in a word, in quotes, after a
// backslash in quotes) and character class (blank, '#', backslash, double quote, other).
// A backslash or a quote between words begins a word with nothing kept yet.
const transition transitions[CS_QUOTED_ESCAPE][CHAR_CLASSES] = {
    {{CS_BETWEEN, SKIP}, {CS_BETWEEN, COMMENT}, {CS_WORD_ESCAPE, SKIP}, {CS_QUOTED, SKIP}, {CS_WORD, KEEP}},
    {{CS_BETWEEN, END_WORD}, {CS_WORD, KEEP}, {CS_WORD_ESCAPE, SKIP}, {CS_QUOTED, SKIP}, {CS_WORD, KEEP}},
    {{CS_WORD, KEEP}, {CS_WORD, KEEP}, {CS_WORD, KEEP}, {CS_WORD, KEEP}, {CS_WORD, KEEP}},
    {{CS_QUOTED, KEEP}, {CS_QUOTED, KEEP}, {CS_QUOTED_ESCAPE, SKIP}, {CS_WORD, SKIP}, {CS_QUOTED, KEEP}},
    {{CS_QUOTED, KEEP}, {CS_QUOTED, KEEP}, {CS_QUOTED, KEEP}, {CS_QUOTED, KEEP}, {CS_QUOTED, KEEP}},
};

char_class classify(char c, bool literal)
{
    if (literal)
        return C_OTHER;
    switch (c) {
    case ' ': return C_BLANK;
    case '#': return C_HASH;
    case '\\': return C_BACKSLASH;
    case '"': return C_QUOTE;
    default: return C_OTHER;
    }
}

}  // namespace

int custom_tokenize(const command_word& line, std::vector<command_word>& words)
{
    command_word current;
    int state = CS_BETWEEN;
    for (size_t i = 0; i < line.text.size(); ++i) {
        char c = line.text[i];
        bool literal = i < line.literal.size() && line.literal[i];
        debug_line(3, "Char '%c', state %d", c, state);
        // States start at 1, hence state - 1. For example, 'a "b c"d' gives the words 'a' and 'b
        // cd', because the quotes are dropped and their content joins the word. A '#' inside a
        // word is kept; only a '#' between words starts a comment.
        const transition& t = transitions[state - 1][classify(c, literal)];
        if (t.action == COMMENT)
            break;
        if (t.action == KEEP) {
            current.text += c;
            current.literal.push_back(literal);
        } else if (t.action == END_WORD) {
            words.push_back(std::move(current));
            current = {};
        }
        state = t.next;
    }
    debug_line(3, "EOL, state %d", state);
    // A line that ends inside a word keeps that last word. A line that ends after a backslash, in
    // either escape state, gives CS_LAST_ESCAPE.
    switch (state) {
    case CS_BETWEEN: return CS_DONE;
    case CS_WORD: words.push_back(std::move(current)); return CS_DONE;
    case CS_QUOTED: return CS_OPEN_QUOTE;
    default: return CS_LAST_ESCAPE;
    }
}

const char* custom_error_text(int state)
{
    switch (state) {
    case CS_OPEN_QUOTE: return "Quoted string is not closed";
    case CS_LAST_ESCAPE: return "Escape character is last character on line";
    default: return "";
    }
}

void do_custom(const char* path, const char* user_dir)
{
    std::string file = resolve_tool_file(path, user_dir);
    // Anything that is not a regular file, once links are followed, is passed over without a
    // message.
    if (followed_filetype(file.c_str()) != TYPE_FILE)
        return;
    FILE* f = fopen(file.c_str(), "re");
    if (!f)
        return;
    debug_line(1, "[do_custom] Using custom file '%s'.", file.c_str());
    char buf[8192];
    while (fgets(buf, sizeof buf, f)) {
        std::string text = buf;
        command_word line = expand_marked(clean_line(text).c_str());
        std::vector<command_word> words;
        int state = custom_tokenize(line, words);
        // A line with unfinished quoting or escaping is reported and not run, and a line with no
        // words is passed over.
        if (state != CS_DONE)
            error_line("Can't perform custom command '%s': %s", line.text.c_str(), custom_error_text(state));
        else if (!words.empty())
            run_command(words);
    }
    fclose(f);
}

}  // namespace hessel
