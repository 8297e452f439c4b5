// Reader of the data file kablo.dat: table rows and rule commands.
#pragma once

namespace kablo {

// 1 when read, 0 when it failed to open (tables then stay empty and there are no rules).
int read_cfgfile(const char* path);
// Releases the tables, rules and hash tables.
void cfgfile_free();

}  // namespace kablo
