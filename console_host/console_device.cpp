/*
 * Supplies and runs console command lines. rcvConsole takes a line from an active command file
 * first, and otherwise from standard input through a block buffer. processRcvdBufferConsole copies
 * the line into a NUL-terminated work buffer and logs typed lines. When repeat is on, it replaces
 * an empty line with the previous command. It then splits off the first word and dispatches it by
 * prefix character, as "q", or to the standard commands. lineFromSource, set by rcvConsole, keeps
 * command-file lines out of the log.
 */
#include "console_device.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "dot_commands.h"
#include "extensions.h"
#include "host_build.h"
#include "output.h"
#include "service.h"
#include "source_files.h"
#include "startup.h"
#include "std_commands.h"
#include "util/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace trelvo {

char Jt_PrevCmd[kWorkBufLen] = "";
bool Jt_retRepeat = false;

namespace {

// Console input is read in blocks; lines are handed out one at a time.
struct InputBuffer {
    char data[4096];
    std::size_t start = 0;
    std::size_t end = 0;
    bool dropping = false;  // the rest of a line longer than the caller's buffer
};
InputBuffer input;

bool lineFromSource = false;

// One line (with its LF) of at most capacity characters; 0 at the end of the input, -1 on a
// read failure.
long readConsoleLine(int fd, char* out, std::size_t capacity)
{
    std::size_t length = 0;
    for (;;) {
        while (input.start < input.end) {
            char c = input.data[input.start++];
            if (input.dropping) {
                if (c == '\n') input.dropping = false;
                continue;
            }
            out[length++] = c;
            if (c == '\n') return static_cast<long>(length);
            if (length == capacity) {
                input.dropping = true;
                return static_cast<long>(length);
            }
        }
        ssize_t got = ::read(fd, input.data, sizeof input.data);
        // Interrupted reads are retried rather than reported as failures.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // A final line without LF is returned as it is; the next call reads again and gets the
        // end.
        if (got == 0) return static_cast<long>(length);  // a last line without LF, or the end
        input.start = 0;
        input.end = static_cast<std::size_t>(got);
    }
}

using CommandAction = void (*)(const char* word, const char* rest);

// The prefix is stripped here, so "!foo bar" reaches JtBangCmd as "foo" and "bar".
void bangCommand(const char* word, const char* rest) { JtBangCmd(word + 1, rest); }
void dotCommand(const char* word, const char* rest) { JtDotCmd(word + 1, rest); }
void comment(const char*, const char*) {}

struct Prefix {
    char first;
    CommandAction action;
};
constexpr Prefix kPrefixes[] = {{'!', bangCommand}, {'*', comment}, {'.', dotCommand}};

// "q" in a build that ends at once: the log and the devices closed, no closing line.
[[noreturn]] void quitAtOnce()
{
    closeLogFile();
    if (cons_p) {
        if (cons_p->back) cons_p->back->close(cons_p->back);
        if (cons_p->front && cons_p->front->close) cons_p->front->close(cons_p->front);
    }
    std::fflush(stdout);
    std::exit(sessionExitCode());
}

}  // namespace

bool openConsoleDevice(DevIntf* device)
{
    jtPrintf(kDebugInit, "Trelvo -- Opening %s Device...\n", device->name);
    device->hDevice = STDIN_FILENO;
    // Fails only when standard input is not an open descriptor.
    if (fcntl(device->hDevice, F_GETFD) == -1) return false;
    jtPrintf(kDebugInit, "Trelvo -- %s Device Open succeeded.\n", device->name);
    return true;
}

int rcvConsole(DevIntf* device, TcpMsgHeader* header, char* buffer)
{
    header->status = 0;
    // Command-file lines come before console input; any result other than a line or a failure
    // reads again while a file is still active.
    while (Jt_source) {
        SourceRead r = getSourceLine(buffer);
        if (r == kSourceFailed) return 0;
        if (r == kSourceLine) {
            header->maxReplyLen = static_cast<std::uint32_t>(std::strlen(buffer));
            lineFromSource = true;
            return 1;
        }
    }
    lineFromSource = false;
    flushConsole();
    long count = readConsoleLine(device->hDevice, buffer, header->maxReplyLen);
    if (count < 0) {
        ntErrorMsg("Trelvo -- error reading from console\n\t");
        return 0;
    }
    if (count == 0) {
        header->status = kConsoleInputEnded;
        return 0;
    }
    header->maxReplyLen = static_cast<std::uint32_t>(count);
    return 1;
}

int processRcvdBufferConsole(DevIntf*, TcpMsgHeader* header, char* data)
{
    JtCheckControlC();
    std::uint32_t length = header->maxReplyLen;
    // Cut to kWorkBufLen - 1 bytes so the NUL fits: a length of 600 becomes 511.
    if (length >= kWorkBufLen) {
        jtPrintf(0, "Rcvlen=%d, workBufLen=%d. Truncating...\n", static_cast<int>(length), kWorkBufLen);
        length = kWorkBufLen - 1;
    }
    char work[kWorkBufLen];
    std::memcpy(work, data, length);
    work[length] = '\0';
    zapEOL(work);

    if (Jt_hLogFile >= 0 && Jt_logToFile && !lineFromSource) {
        char logged[kWorkBufLen + 1];
        std::snprintf(logged, sizeof logged, "%s\n", work);
        _writeFile(logged);
    }

    char* line = skipWSP(work);
    if (*line == '\0') {
        // With repeat on, the saved command is copied in and run; a blank saved command still does
        // nothing.
        if (!Jt_retRepeat) return 1;
        std::memmove(work, Jt_PrevCmd, std::strlen(Jt_PrevCmd) + 1);
        line = skipWSP(work);
        if (*line == '\0') return 1;
    } else {
        // Saved whole, arguments included, before the split below writes a NUL into the line.
        std::snprintf(Jt_PrevCmd, sizeof Jt_PrevCmd, "%s", line);
    }

    if (Jt_writeEnabled && hostBuild().commandEvents) logCommandEvent(kEventInformation, line);

    char* rest = skipToWSP(line);
    if (*rest) *rest++ = '\0';
    rest = skipWSP(rest);
    trimWSP(rest);

    for (const Prefix& p : kPrefixes)
        if (line[0] == p.first) {
            p.action(line, rest);
            return 1;
        }
    // 0 ends the main loop; a quietQuit build exits at once instead.
    if (std::strcmp(line, "q") == 0) {
        if (hostBuild().quietQuit) quitAtOnce();
        return 0;
    }
    JtStdCmd(line, rest);
    return 1;
}

}  // namespace trelvo
