// Reader of one log and, when following rotations, its rotated parts: N (or N.gz), then
// N.0, N.1, ... (each plain or with ".gz"), until an index has neither form. A part that is
// there but cannot be read is reported and counts as missing; a log named that is in neither
// form is reported too. Either sets failed.
#pragma once

#include <cstdio>
#include <string>
#include <zlib.h>

namespace wexam {

constexpr int kZBufferSize = 16384;

struct zfile {
    FILE* plain = nullptr;
    gzFile gz = nullptr;
    bool end = false;
    int follow = 0;
    std::string base;
    std::string part;
    int rotation = -1;
    int pos = -1;
    int fill = -1;
    bool cut = false; // the last line given lost characters that did not fit the caller's buffer
    bool failed = false; // the log, or a part of it that is there, could not be opened or read
    char buf[kZBufferSize + 1];
};

zfile* zopen(const char* name);
int zuncompress(zfile* z, int value);
// The next line with its newline, or nullptr at the end. A longer line keeps its first size - 1
// characters, the rest of it is skipped, and cut is set.
char* zgets(char* buffer, int size, zfile* z);
void znextfile(zfile* z);
void znextbuffer(zfile* z);
bool zcheck(zfile* z);
void zclose(zfile* z);

} // namespace wexam
