// Wexam: request durations of web-server access logs, counted in time buckets.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "buckets.h"
#include "options.h"
#include "parse.h"
#include "report_out.h"

int main(int argc, char** argv) {
    using namespace wexam;
    Settings settings;
    if (auto status = read_options(argc, argv, settings))
        return *status;
    // A file named on the command line that cannot be opened or read fails the run, though
    // the report of what could be read is still printed.
    bool failed = false;
    if (!settings.report.empty() && !o_open(settings.report.c_str())) {
        std::fprintf(stderr, "%s: %s\n", settings.report.c_str(), std::strerror(errno));
        failed = true;
    }
    Requests requests;
    for (const auto& name : settings.inputs)
        parse(name.c_str(), requests, settings.follow ? 1 : 0, &failed);
    if (requests.items.empty()) {
        std::fprintf(stderr, "There are no log entries to process\nExiting\n");
        o_close();
        return failed ? 1 : 0;
    }
    std::vector<Bucket> buckets;
    if (!createBuckets(requests, buckets, settings.interval)) {
        std::fprintf(stderr, "Failure in createBuckets()\n");
        return 0;
    }
    if (!processBuckets(requests, buckets, settings.filter, settings.exclude)) {
        std::fprintf(stderr, "Failure in processBuckets()\n");
        return 0;
    }
    std::string target = o_target();
    if (int err = o_close()) {
        std::fprintf(stderr, "Write error: %s: %s\n", target.c_str(), std::strerror(err));
        return 1;
    }
    return failed ? 1 : 0;
}
