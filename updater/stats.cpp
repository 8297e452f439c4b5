/*
 * Writes the statistics file by filling a temporary file that is committed only once every byte is
 * written. ResetUpdateCheckTime reads the existing file, replaces only lastcheck and writes it
 * back through StatsWrite.
 */
#include "updater/stats.h"

#include "analysis_driver/stats.h"
#include "analysis_driver/text.h"
#include "platform/download/temp_file.h"
#include "updater/messages.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pavick {

int StatsWrite(const char* path, const updater_config& stats)
{
    print_debug("[StatsWrite] Writing stats file '%s'.", path);
    std::string body = hessel::format_text("invocations:%d:\ninvocations.unreported:%d:\nupdate.lastcheck:%d:\n",
                                           stats.invocations, stats.unreported, stats.lastcheck);
    download::temp_file t;
    if (download::temp_open(t, path)) {
        size_t done = 0;
        while (done < body.size()) {
            ssize_t n = write(t.fd, body.data() + done, body.size() - done);
            // An interrupted write is retried; a zero return or any other error ends the loop
            // short.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        if (done == body.size() && download::temp_commit(t))
            return 1;
        // errno is kept across the discard so the error line reports the write or commit failure.
        int e = errno;
        download::temp_discard(t);
        errno = e;
    }
    print_error("Can't write stats file '%s': %s", path, strerror(errno));
    return 0;
}

void ResetUpdateCheckTime(const updater_config& config, const char* directory)
{
    if (!config.stats_file) {
        print_debug("[ResetUpdateCheckTime] No stats.file in the configuration: check not recorded.");
        return;
    }
    std::string path = std::string(directory) + "/" + *config.stats_file;
    // Reading the current file first carries both invocation counters over unchanged.
    updater_config stats = config_read(path.c_str());
    stats.lastcheck = hessel::GetUpdateStamp();
    StatsWrite(path.c_str(), stats);
}

}  // namespace pavick
