/*
 * Moves standard output and error onto files and back, prints text files line by line, and stamps
 * messages with local time. stdout_redirect saves the original standard output in console_fd on
 * its first call only. stdout_restore can therefore return to it however many redirects came in
 * between. Standard error has no restore. Both redirects share redirect, which swaps the target
 * descriptor in place with dup2.
 */
#include "analysis_driver/streams.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"
#include "analysis_driver/tree_paths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace hessel {
namespace {

int console_fd = -1;   // standard output as it was before the first redirect

// The file is made anew; a symbolic link planted at its name is refused, not followed.
int redirect(FILE* stream, int fd, const char* path)
{
    // Buffered output is flushed first so it lands in the old destination, not the new file.
    fflush(stream);
    // The path must pass check_tree_path before anything is removed.
    if (check_tree_path(path, false) != 0)
        return -1;
    // The old file is unlinked so the open below makes a new one.
    unlink(path);
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0 || dup2(file, fd) < 0) {
        int e = errno;
        if (file >= 0)
            close(file);
        error_line("freopen(%s): %s", path, strerror(e));
        return -1;
    }
    // After dup2 the descriptor number fd refers to the file, so the extra descriptor is no longer
    // needed.
    close(file);
    return 0;
}

}  // namespace

int stdout_redirect(const char* path)
{
    if (console_fd < 0)
        console_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    return redirect(stdout, STDOUT_FILENO, path ? path : "");
}

int stderr_redirect(const char* path)
{
    return redirect(stderr, STDERR_FILENO, path ? path : "");
}

int stdout_restore()
{
    fflush(stdout);
    // Without an earlier stdout_redirect there is nothing to restore.
    if (console_fd < 0)
        return 0;
    if (dup2(console_fd, STDOUT_FILENO) < 0) {
        error_line("freopen(con): %s", strerror(errno));
        return -1;
    }
    return 0;
}

void print_file(const char* path, FILE* stream)
{
    if (!path)
        path = "";
    if (check_tree_path(path, true) != 0)
        return;
    FILE* f = fopen(path, "r");
    if (!f) {
        error_line("Can't open '%s': %s", path, strerror(errno));
        return;
    }
    char buf[8192];
    // A line longer than the buffer is read in pieces, and each piece is printed with its own
    // newline.
    while (fgets(buf, sizeof buf, f)) {
        std::string piece = buf;
        fprintf(stream, "%s\n", clean_line(piece).c_str());
    }
    fclose(f);
}

std::string get_timestamp()
{
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // tm_mon counts from zero, and tm_year % 100 gives the two-digit year.
    return format_text("%02d/%02d/%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour,
                       t.tm_min, t.tm_sec);
}

void timestamped_message(const char* text)
{
    if (!text || !*text)
        return;
    std::string stamp = get_timestamp();
    printf("%s  %s\n", stamp.c_str(), text);
    // The debug copy is written only when a debug stream is open and verbosity is positive.
    if (driver.debug_stream && driver.verbosity > 0)
        fprintf(driver.debug_stream, "DEBUG: %s  %s\n", stamp.c_str(), text);
}

}  // namespace hessel
