#pragma once
// Errors ("ERROR: ") and diagnostics ("DEBUG: ", only while debugging) go to standard
// error; what the user reads, with the progress dots, goes to standard output.

namespace pavick {

void print_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void progress();   // a dot, unless quiet
void fail();       // "failed." ends the line of dots, unless quiet or debugging

}  // namespace pavick
