// The report stream: the named report file when it opened, else standard output.
#pragma once

namespace wexam {

// Opens (truncating) the report file; when it cannot be opened the report stays on stdout and
// false is returned.
bool o_open(const char* name);
// Closes the report file; 0 when every report line was written, else the system's error number
// of the first failed write (standard output included).
int o_close();
// Where the report goes: the report file's name, or "standard output".
const char* o_target();
// Writes one report line and a newline, flushed.
void _o(const char* line);

} // namespace wexam
