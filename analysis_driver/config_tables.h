#pragma once
// The small run-wide tables that the configuration fills and other steps consult:
// operating mode letters, the dircheck and interpreter lists, the two fixed patterns.
#include <list>
#include <regex.h>
#include <string>

namespace hessel {

enum operating_modes { MODE_OPEN = 1, MODE_CTS = 2, MODE_ENG = 3, MODE_NONE = 4 };

char mode_letter(int mode);      // 3 'e', 2 'c', 1 'o', else '?'
int mode_number(char letter);    // 'e' 3, 'c' 2, 'o' 1, else 4

struct dircheck_entry {
    std::string command;
    std::string subconfig;
    std::string message;
    int cont = 0;
};

struct interpreter_entry {
    std::string suffix;
    std::string command;
};

dircheck_entry& dircheck_add();   // a new empty entry at the tail
void dircheck_free();

void interpreter_add(const char* suffix, const char* command);   // found before earlier entries
std::string interpreter_lookup(const char* path);                // the command, or empty
void interpreter_free();

int regex_init();   // ends the program with status 1 when a pattern does not compile
void regex_free();
void regex_error(const regex_t* pattern, int code);
const regex_t& rename_pattern();       // "^(Vedrix)_(.*)$"
const regex_t& quoted_arg_pattern();   // "^'(.*)'$"

}  // namespace hessel
