/*
 * Keeps the usage counts in a statistics file under the user directory and reports them.
 * stats_update reads the file into a config_record, adds one to invocations and to unreported, and
 * writes it back. stats_report sends the counts as a URL query; only when get_url returns 0 does
 * it zero unreported and write again. check_freshness compares the lastcheck hour stamp from the
 * same file with the current hour from GetUpdateStamp. stats_update and check_freshness find the
 * file through stats_path and give up without a user directory or stats_file setting.
 */
#include "analysis_driver/stats.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"
#include "analysis_driver/url.h"
#include "analysis_driver/variables.h"
#include "platform/download/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace hessel {
namespace {

std::optional<std::string> stats_path(const config_record* config, const char* user_dir)
{
    if (!config || !user_dir || !*user_dir || !config->stats_file)
        return std::nullopt;
    return std::string(user_dir) + "/" + *config->stats_file;
}

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
        // loop can't spin.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

std::optional<config_record> stats_update(const config_record* config, const char* user_dir)
{
    std::optional<std::string> path = stats_path(config, user_dir);
    if (!path)
        return std::nullopt;
    config_record stats = config_read(path->c_str());
    stats.invocations += 1;
    stats.unreported += 1;
    // The write result is not checked. The counted record is returned either way, so the report
    // still goes out after a failed write.
    stats_write(stats);
    return stats;
}

// Written beside the file and renamed over it, so a failed write leaves the old counts.
int stats_write(const config_record& stats)
{
    // An empty path means there is nothing to write; it returns 0 without an error line.
    if (stats.path.empty())
        return 0;
    debug_line(1, "[stats_write] Writing stats file '%s'.", stats.path.c_str());
    char text[128];
    // Each count is written as a key:value: line. lastcheck is written back as it was read.
    snprintf(text, sizeof text, "invocations:%d:\ninvocations.unreported:%d:\nupdate.lastcheck:%d:\n",
             stats.invocations, stats.unreported, stats.lastcheck);
    download::temp_file t;
    if (temp_open(t, stats.path)) {
        if (write_all(t.fd, text) && temp_commit(t))
            return 1;
        // errno is saved around temp_discard, so the error line names the failure of the write or
        // the commit.
        int e = errno;
        temp_discard(t);
        errno = e;
    }
    error_line("Can't write stats file '%s': %s", stats.path.c_str(), strerror(errno));
    return 0;
}

std::string usage_query(const config_record& stats, const char* keyword, const char* distribution)
{
    std::string user = sanitize_urlparm(get_username().c_str());
    std::string kw = keyword && *keyword ? "&kw=" + sanitize_urlparm(keyword) : "";
    std::string di = distribution && *distribution ? "&di=" + sanitize_urlparm(distribution) : "";
    // oi gets unreported minus one, which leaves the current run out. Example: unreported 3 sends
    // oi=2.
    return format_text("ti=%d&oi=%d&ar=%s&mo=%c&un=%s%s%s", stats.invocations, stats.unreported - 1,
                       stats.architecture ? stats.architecture->c_str() : "", mode_letter(driver.operating_mode),
                       user.c_str(), kw.c_str(), di.c_str());
}

// Without a statistics address there is nowhere to report to: the count waits.
void stats_report(config_record& stats)
{
    if (!stats.stats_url)
        return;
    std::string query = usage_query(stats, "", "");
    // A non-zero get_url result leaves unreported as it was in the file, so a later report
    // includes these runs again.
    if (get_url(stats.stats_url->c_str(), nullptr, query.c_str(), stats.timeout, nullptr))
        return;
    stats.unreported = 0;
    stats_write(stats);
}

int check_freshness(const config_record* config, const char* user_dir)
{
    std::optional<std::string> path = stats_path(config, user_dir);
    if (!path)
        return 0;
    int lastcheck = config_read(path->c_str()).lastcheck;
    int trigger = atox(var_get("FRESHDAYS").c_str(), 10);
    // A FRESHDAYS of 0, or the updater not enabled, counts as fresh.
    if (trigger == 0 || !(driver.run_flags & RUN_UPDATER_ENABLE))
        return 1;
    int now = GetUpdateStamp();
    // The subtraction is done unsigned, so it wraps instead of overflowing, then turns back to
    // signed; hours over 24 give whole days. Example: lastcheck 1000 and now 1100 give 100/24 = 4
    // days.
    int days = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastcheck)) / 24;
    debug_line(1, "[check_freshness] Freshness: %d - %d, days %d trigger %d", lastcheck, now, days, trigger);
    // Fresh while the days don't exceed the trigger: with trigger 4, 4 days is fresh and 5 is
    // stale.
    return trigger >= days ? 1 : 0;
}

int GetUpdateStamp()
{
    // Whole hours since the epoch, the unit lastcheck is compared in.
    return static_cast<int>(time(nullptr) / 3600);
}

}  // namespace hessel
