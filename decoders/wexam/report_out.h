// The report stream: the named report file when it opened, else standard output.
#pragma once

namespace wexam {

// Opens (truncating) the report file; when it cannot be opened the report stays on stdout.
void o_open(const char* name);
void o_close();
// Writes one report line and a newline, flushed.
void _o(const char* line);

} // namespace wexam
