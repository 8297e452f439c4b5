// Command output: to the console and, while logging, to the log file (lines ending in CR LF).
#pragma once

#include <cstddef>

namespace trelvo {

constexpr int kOutputBufSize = 2048;

// The log file's descriptor, -1 when none is open.
extern int Jt_hLogFile;
// While a log file is open: output goes to it, and also to the console.
extern bool Jt_logToFile;
extern bool Jt_logToCon;

// Formats with the extension dialect (64-bit "%p"); the text is cut at 2047 characters and
// written by its length, so a NUL byte that "%c" produced does not cut the rest of it.
void Jtdprintf(const char* format, ...);
// Writes text to the log file with every LF turned into CR LF; a failed write closes the log.
void _writeFile(const char* text);
void _writeFile(const char* text, std::size_t length);
// Closes the log file; output goes to the console only.
void closeLogFile();

// While a console runs its commands, what they write stays in standard output's buffer and is
// written at the end of each command, before input is read or a wait begins, when the buffer is
// full, and once output has waited kConsoleFlushMs (checked on every output call and device
// request, so a long walk is seen moving). Otherwise every output call is written at once.
constexpr int kConsoleFlushMs = 100;
void holdConsoleOutput(bool hold);
// After writing to standard output: written now, or held as above.
void consoleWritten();
// Writes what is held.
void flushConsole();
// Writes what is held, from a signal handler, for a program about to end.
void writeHeldConsoleOutput();
// Writes what is held once it has waited kConsoleFlushMs.
void flushConsoleIfDue();
// Milliseconds until held output is due to be written: 0 when due, -1 when nothing is held.
int consoleFlushDueMs();

}  // namespace trelvo
