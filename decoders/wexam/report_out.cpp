#include "report_out.h"

#include <cstdio>

namespace wexam {

namespace {
FILE* report = nullptr;
}

void o_open(const char* name) {
    o_close();
    report = std::fopen(name, "w");
}

void o_close() {
    if (report)
        std::fclose(report);
    report = nullptr;
}

void _o(const char* line) {
    FILE* out = report ? report : stdout;
    std::fputs(line, out);
    std::fputc('\n', out);
    std::fflush(out);
}

} // namespace wexam
