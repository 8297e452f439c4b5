// Standard commands: the debugger-style commands of the console (words without "!" or "."):
// ?, the d* and e* families, dt, help and $<.
#pragma once

namespace trelvo {

// Format index of the letter after "d" or "e".
enum FormatIndex {
    kFormatAscii = 0,
    kFormatByte = 1,
    kFormatInt = 3,
    kFormatShort = 7,
    kFormatQuad = 9,
    kFormatUnsupported = -1,
    kFormatNone = -2,
};
int getStd_suffix(char letter);

// Runs one standard command; a word that is none (or is not supported) runs as an extension
// command while .opt optionalbang is on.
int JtStdCmd(const char* word, const char* rest);
// The summary when the text is blank (1); otherwise nothing (0).
int JtStdHelp(const char* text);
// "? [*]expression[,format]"
int JtStdQM(const char* text);

}  // namespace trelvo
