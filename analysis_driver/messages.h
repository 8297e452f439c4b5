#pragma once
// The driver's message lines: "ERROR: " on standard output (and the debug file while
// debugging), "DEBUG: " at a verbosity level on the debug file or standard output.

namespace hessel {

void error_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debug_line(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace hessel
