// Command files read by .source (and the start-up file): a stack of up to 12 nested files,
// each read line by line; console input resumes when the outermost one ends.
#pragma once

namespace trelvo {

constexpr int kSourceNesting = 12;
constexpr int kSourceLineSize = 512;

// Console input comes from a command file.
extern bool Jt_source;
extern int srcShareIndex;  // innermost frame, -1 when no file is open

enum SourceRead { kSourceLine, kSourceEnded, kSourceFailed };

bool getSourceLine_init(const char* fileName);
// The next line of the innermost file into out (at most 511 characters and its NUL), echoed
// through the output. At the end of the file its frame is popped: a last line without a line
// end is still delivered; otherwise kSourceEnded, and input goes on with the outer file or the
// console. kSourceFailed on a read failure.
SourceRead getSourceLine(char* out);
void getSourceLine_close();

}  // namespace trelvo
