#pragma once
// Standard stream redirection, file printing and time stamps.
#include <cstdio>
#include <string>

namespace hessel {

int stdout_redirect(const char* path);   // 0, or -1 after an error line
int stderr_redirect(const char* path);
int stdout_restore();                    // standard output back where it was before the first redirect

void print_file(const char* path, FILE* stream);   // each line cleaned of control characters
std::string get_timestamp();                        // local time, "mm/dd/yy hh:mm:ss"
void timestamped_message(const char* text);

}  // namespace hessel
