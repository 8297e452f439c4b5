#pragma once
// Custom command files: one tool command a line, with double quotes, backslash escapes
// and "#" comments.
#include "analysis_driver/variables.h"

#include <vector>

namespace hessel {

enum custom_state {
    CS_BETWEEN = 1,     // between words (start)
    CS_WORD,            // inside a word
    CS_WORD_ESCAPE,     // after a backslash inside a word
    CS_QUOTED,          // inside a double-quoted part
    CS_QUOTED_ESCAPE,   // after a backslash inside a double-quoted part
    CS_DONE,            // end of line, words complete
    CS_OPEN_QUOTE,      // end of line inside a double-quoted part
    CS_LAST_ESCAPE,     // end of line right after a backslash
};

// Cuts an expanded line into words; returns the end state. Characters marked literal
// (they came out of an escape in a variable's value) are always plain word characters.
int custom_tokenize(const command_word& line, std::vector<command_word>& words);

const char* custom_error_text(int state);

// Runs every line of the file (found as resolve_tool_file says); the statuses are ignored.
void do_custom(const char* path, const char* user_dir);

}  // namespace hessel
