#pragma once
// A list of owned texts kept in insertion order, and argument arrays.
#include <cstdio>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace hessel {

struct string_list {
    std::list<std::string> items;
};

// An argument vector of owned texts; element 0 is the program where it is one.
using arg_array = std::vector<std::string>;

void q_init(string_list& l);
int q_count(const string_list& l);
void q_insert(string_list& l, const char* text);            // nothing for a null text
const char* q_check(const string_list& l);                  // first text, or null
std::optional<std::string> q_remove(string_list& l);        // first text taken off, or none
void q_free(string_list& l);
void q_split(string_list& l, const char* text);             // appends the words of the text
int q_read(string_list& l, const char* path);               // one entry per line; -1 when it does not open
void q_print(const string_list& l, FILE* stream, int expand);
std::string q_join(const string_list& l, const char* separator);  // each text preceded by the separator
arg_array q_argv(const string_list& l);

arg_array argv_split(const char* text);
void argv_expand(arg_array& a);                              // every element through expand_value
std::string argv_join(const arg_array& a);
void argv_to_q(const arg_array& a, string_list& l);

}  // namespace hessel
