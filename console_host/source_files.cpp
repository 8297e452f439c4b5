#include "source_files.h"

#include "output.h"
#include "util/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace trelvo {

bool Jt_source = false;
int srcShareIndex = -1;

namespace {

struct SourceFrame {
    int file = -1;
    char buffer[kSourceLineSize + 1];
    std::size_t end = 0;     // end of the data in the buffer
    std::size_t scan = 0;    // start of the unread text
    bool needsRead = true;
    bool skipping = false;   // inside a line too long for the buffer
    bool afterCr = false;    // the last line ended with a CR at the end of the data
};

SourceFrame srcShare[kSourceNesting];

SourceRead deliver(char* out, const char* line)
{
    std::memcpy(out, line, std::strlen(line) + 1);
    Jtdprintf("%s\n", line);
    return kSourceLine;
}

// Reads behind the kept text; false on a read failure, with the error reported.
bool refill(SourceFrame& f, ssize_t* got)
{
    f.needsRead = false;
    do {
        *got = ::read(f.file, f.buffer + f.end, kSourceLineSize - f.end);
    } while (*got < 0 && errno == EINTR);
    if (*got < 0) {
        ntErrorMsg("Trelvo -- error reading .source file\n\t");
        return false;
    }
    f.end += static_cast<std::size_t>(*got);
    f.buffer[f.end] = '\0';
    return true;
}

// The end of the line that starts the unread text: its first CR or LF, taking a CR LF or
// LF CR pair as one; null when the text holds neither.
char* lineEnd(char* text, char** last)
{
    char* end = text + std::strcspn(text, "\r\n");
    if (!*end) return nullptr;
    *last = end;
    if ((end[0] == '\r' && end[1] == '\n') || (end[0] == '\n' && end[1] == '\r')) *last = end + 1;
    return end;
}

}  // namespace

bool getSourceLine_init(const char* fileName)
{
    if (srcShareIndex + 1 >= kSourceNesting) {
        Jtdprintf("Trelvo -- .source command nesting too deep\n");
        return false;
    }
    int file = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        if (std::strcmp(fileName, "_trelvo.ini") == 0) {
            Jtdprintf("Trelvo -- no initialization file '_trelvo.ini'\n");
        } else {
            int error = errno;
            Jtdprintf("Trelvo -- failed opening .source '%s'\n\t", fileName);
            errno = error;
            ntErrorMsg(nullptr);
        }
        return false;
    }
    SourceFrame& f = srcShare[++srcShareIndex];
    f = SourceFrame{};
    f.file = file;
    Jt_source = true;
    return true;
}

SourceRead getSourceLine(char* out)
{
    if (srcShareIndex < 0) return kSourceEnded;
    SourceFrame& f = srcShare[srcShareIndex];
    for (;;) {
        if (f.needsRead) {
            ssize_t got = 0;
            if (!refill(f, &got)) return kSourceFailed;
            if (got == 0) {
                char last[kSourceLineSize + 1];
                std::memcpy(last, f.buffer + f.scan, f.end - f.scan + 1);
                bool skipped = f.skipping;
                getSourceLine_close();
                if (skipped || last[0] == '\0') return kSourceEnded;
                return deliver(out, last);
            }
        }
        if (f.afterCr && f.scan < f.end) {
            // The LF of a CR LF pair that a read cut apart.
            if (f.buffer[f.scan] == '\n') ++f.scan;
            f.afterCr = false;
        }
        char* text = f.buffer + f.scan;
        char* last = nullptr;
        if (char* end = lineEnd(text, &last)) {
            f.afterCr = last == end && *end == '\r' && last + 1 == f.buffer + f.end;
            *end = '\0';
            *last = '\0';
            f.scan = static_cast<std::size_t>(last + 1 - f.buffer);
            if (f.skipping) {
                f.skipping = false;
                continue;
            }
            return deliver(out, text);
        }
        if (f.scan == 0 && f.end == kSourceLineSize) {
            // A full buffer without a line end: the line cannot be run, so it is skipped.
            if (!f.skipping)
                Jtdprintf("Trelvo -- .source line longer than %d characters skipped\n", kSourceLineSize - 1);
            f.skipping = true;
            f.end = 0;
        } else {
            std::memmove(f.buffer, text, f.end - f.scan + 1);
            f.end -= f.scan;
        }
        f.scan = 0;
        f.needsRead = true;
    }
}

void getSourceLine_close()
{
    if (srcShareIndex < 0) return;
    SourceFrame& f = srcShare[srcShareIndex];
    if (f.file >= 0) ::close(f.file);
    f.file = -1;
    if (--srcShareIndex < 0) Jt_source = false;
}

}  // namespace trelvo
