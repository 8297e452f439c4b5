/*
 * Sends report lines to one shared stream: the file opened by o_open, or standard output. Failed
 * writes are not reported line by line; the first error number is kept until o_close returns and
 * clears it.
 */
#include "report_out.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace wexam {

namespace {
FILE* report = nullptr;
std::string report_name;
int write_error = 0; // first failed write, kept until the stream is closed
} // namespace

bool o_open(const char* name) {
    // An earlier report file is closed first, so only one is open.
    o_close();
    report = std::fopen(name, "w");
    if (!report)
        return false;
    report_name = name;
    return true;
}

const char* o_target() { return report ? report_name.c_str() : "standard output"; }

int o_close() {
    if (report && std::fclose(report) != 0 && !write_error)
        write_error = errno;
    report = nullptr;
    int err = write_error;
    write_error = 0;
    return err;
}

void _o(const char* line) {
    FILE* out = report ? report : stdout;
    // EIO is recorded when errno is 0, so a failed write never reads as success.
    if ((std::fputs(line, out) == EOF || std::fputc('\n', out) == EOF ||
         std::fflush(out) == EOF) &&
        !write_error)
        write_error = errno ? errno : EIO;
}

} // namespace wexam
