// The enter commands (ea, eb, ew, ed or e, eq): values written into target memory at an
// address, all of one command in one write, while writes are enabled.
#pragma once

namespace trelvo {

// "address values" for the routine of the format index; 1 after a successful write.
int JtStdEnter(int formatIndex, const char* text);

// The values of the text, written at the current range address, which then moves past them.
int JtStdE_ascii(const char* text);
int JtStdE_byte(const char* text);
int JtStdE_short(const char* text);
int JtStdE_int(const char* text);
int JtStdE_quad(const char* text);

}  // namespace trelvo
