/*
 * Carries out the built-in steps that work on named lists from the configuration. Each list is
 * read through driver_list, and every entry goes to do_file_op, move_into or do_mkdir. start_cache
 * and end_cache share the file-scope cache_dir: start_cache fills it and points driver.work_dir at
 * it, and end_cache acts only while it is set, then clears it. postrun_rename reads NAME_TAG and
 * does nothing while that variable is empty.
 */
#include "analysis_driver/perform_steps.h"

#include "analysis_driver/config_tables.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/temp_dir.h"
#include "analysis_driver/text.h"
#include "analysis_driver/variables.h"

#include <optional>
#include <regex.h>

namespace hessel {
namespace {

// The directory the last _startcache made; _endcache empties nothing else.
std::optional<std::string> cache_dir;

// `folder_target`: the target names a folder, made when a match is to go into it.
void each_entry(const char* list, int op, const char* target, bool folder_target = false)
{
    for (const std::string& entry : driver_list(list).items)
        do_file_op(op, entry.c_str(), target, 1, nullptr, folder_target);
}

}  // namespace

void create_dirs()
{
    for (const std::string& dir : driver_list("directory").items) {
        // Removing first means a directory left by an earlier run comes back empty instead of
        // keeping its old contents.
        do_file_op(OP_RM, dir.c_str(), "", 1);
        do_mkdir(dir.c_str(), 0);
    }
}

void precleanup()
{
    // Saved files are moved into savedir before the removal loop below runs over the run's old
    // files.
    for (const std::string& entry : driver_list("savefile").items)
        move_into(entry.c_str(), setting_text("savedir"));
    for (const char* list : {"transientfile", "outputfile", "debugfile", "tracefile"})
        each_entry(list, OP_RM, "");
}

void postcleanup()
{
    // Trace files are always copied. folder_target lets do_file_op make debugdir when the first
    // copy needs it.
    each_entry("tracefile", OP_CP, setting_text("debugdir"), true);
    if (driver.verbosity > 0)
        each_entry("debugfile", OP_CP, setting_text("debugdir"), true);
    // Transient files are removed last, after the copies. A file listed as both trace and
    // transient is therefore copied before it goes.
    each_entry("transientfile", OP_RM, "");
}

void postrun_rename()
{
    std::string tag = var_get("NAME_TAG");
    // NAME_TAG stays empty unless start-up saw -full or a timed period, so without one nothing is
    // renamed.
    if (tag.empty())
        return;
    for (const std::string& entry : driver_list("renamefile").items) {
        int type = get_filetype(entry.c_str());
        debug_line(1, "[postrun_rename] Renaming %s type %d", entry.c_str(), type);
        // m[0] is the whole match. m[1] and m[2] are the two groups of rename_pattern that are put
        // around the tag.
        regmatch_t m[3];
        // Entries that are neither a file nor a directory, or that the pattern does not match, are
        // skipped silently.
        if ((type != TYPE_FILE && type != TYPE_DIRECTORY) || regexec(&rename_pattern(), entry.c_str(), 3, m, 0) != 0)
            continue;
        auto group = [&](int i) {
            return entry.substr(static_cast<size_t>(m[i].rm_so), static_cast<size_t>(m[i].rm_eo - m[i].rm_so));
        };
        // Example: group 1 is Vedrix, group 2 is report and NAME_TAG is 7day, so the new name is
        // Vedrix_7day_report.
        std::string renamed = format_text("%s_%s_%s", group(1).c_str(), tag.c_str(), group(2).c_str());
        do_file_op(OP_MV, entry.c_str(), renamed.c_str(), 1);
    }
}

void start_cache()
{
    // The old work directory is cleared first. If the temporary directory can't be made, the run
    // has no work directory and cache_dir stays empty.
    driver.work_dir.reset();
    cache_dir = make_temp_dir("Vedrix_Cache_XXXXXX");
    if (!cache_dir)
        return;
    driver.work_dir = *cache_dir;
    // Inputs are copied before the chdir, while relative cache.copy entries still resolve against
    // the old directory.
    each_entry("cache.copy", OP_CP, cache_dir->c_str());
    do_chdir(cache_dir->c_str());
}

void end_cache()
{
    // Without a successful start_cache there is nothing to move back or remove.
    if (!cache_dir)
        return;
    std::string incident = driver.incident_dir.value_or("");
    // Post-delete entries are removed before the copy-back, so they are not carried into the
    // incident directory.
    each_entry("cache.postdelete", OP_RM, "");
    for (const std::string& entry : driver_list("cache.copyback").items)
        move_into(entry.c_str(), (incident + "/").c_str());
    // The process leaves the cache before the cache is removed, so it is not left inside a deleted
    // directory.
    do_chdir(incident.c_str());
    dir_op(OP_RM, cache_dir->c_str(), "", 0);
    driver.work_dir = incident;
    cache_dir.reset();
}

}  // namespace hessel
