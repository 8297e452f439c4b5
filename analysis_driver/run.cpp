/*
 * Drives one locked run from the current working directory. perform_run records that directory as
 * both the work and incident directory, sets DIRECTORY, START_TIME, PROGRAM and COMMAND, and then
 * takes the lock. Only when do_lock returns 1 does locked_run go on: it sends stderr to the log,
 * prints the header and notices, searches the dircheck entries for a sub-configuration, updates
 * the usage statistics and runs each perform line in order. Whatever happened, the process returns
 * to the incident directory before undo_lock, which is skipped when RUN_FOREIGN_LOCK is set.
 */
#include "analysis_driver/run.h"

#include "analysis_driver/banners.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/launch.h"
#include "analysis_driver/lock_file.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/perform.h"
#include "analysis_driver/stats.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace hessel {
namespace {

void print_list(const char* list, FILE* stream)
{
    q_print(driver_list(list), stream, 0);
}

void print_notices(const run_context& c)
{
    // 0 means stale, and it is also what check_freshness gives when no statistics file is
    // configured. In that case the freshness list goes to both stdout and stderr.
    if (check_freshness(&c.config, c.user_dir.c_str()) == 0)
        for (FILE* stream : {stdout, stderr}) {
            print_list("freshness", stream);
            fputs("\n", stream);
        }
    // The message of the day is printed only when the list has entries, so an empty list adds no
    // blank line.
    if (q_count(driver_list("motd")) > 0) {
        print_list("motd", stdout);
        fputs("\n", stdout);
    }
    printf("Input specified:         [ %s ]\n", var_get("COMMAND").c_str());
    printf("Generating:              [ %s ] Vedrix Analysis.\n", var_get("TIMETEXT").c_str());
    // perform_run sets incident_dir before locked_run is called, so it holds a value here.
    printf("Processing directory:    [ %s ]\n", driver.incident_dir->c_str());
    if (driver.verbosity > 0) {
        printf("Accessing TOOLS in:      [ %s ]\n", c.tools_dir.c_str());
        printf("Accessing user data in:  [ %s ]\n", c.user_dir.c_str());
        printf("Using configurationd:    [ %s ]\n", c.cl.config.c_str());
    }
    printf("\n");
}

enum subconfig_result { SUB_FAILED, SUB_ACCEPTED };

// Reads the entry's sub-configuration below the tools directory and reports the first check it
// fails. The checks come in the same order start_up uses for the main configuration: opened,
// integrity, engine version.
subconfig_result load_subconfig(const run_context& c, const dircheck_entry& e)
{
    std::string path = c.tools_dir + "/" + e.subconfig;
    config_record sub = config_read(path.c_str());
    if (sub.flags & CONFIG_OPEN_FAILED)
        error_line("Can't read config file '%s': %s", path.c_str(), strerror(sub.error));
    else if (!(sub.flags & CONFIG_INTEGRITY_OK))
        error_line("Config file '%s' has been modified.", path.c_str());
    else if (!(sub.flags & CONFIG_ENGINE_OK))
        error_line("Config file '%s' has missing or incorrect version.", path.c_str());
    else
        return SUB_ACCEPTED;
    return SUB_FAILED;
}

// False when the last entry whose command succeeded brought a sub-configuration that
// failed its checks.
bool dircheck_search(const run_context& c)
{
    bool ok = true;
    bool accepted = false;
    // Entries are tried in order and each prints its expanded message. An entry whose command
    // exits non-zero is skipped and leaves ok unchanged.
    for (const dircheck_entry& e : driver.dircheck) {
        timestamped_message(expand_value(e.message.c_str()).c_str());
        if (do_command(argv_split(e.command.c_str())) != 0)
            continue;
        // ok is overwritten by every successful command, so only the last one decides. An
        // acceptance after a failure clears it, and a failure after an acceptance returns false.
        ok = load_subconfig(c, e) == SUB_ACCEPTED;
        if (ok)
            accepted = true;
        // An accepted entry with cont 0 ends the search. A non-zero cont lets later entries load
        // their sub-configurations too.
        if (ok && e.cont == 0)
            break;
    }
    // If no command succeeds, ok stays true. The dircheckfail text is then printed with expansion,
    // after a blank line if it has any lines, and the run still goes on.
    if (!accepted) {
        if (q_count(driver_list("dircheckfail")) > 0)
            printf("\n");
        q_print(driver_list("dircheckfail"), stdout, 1);
    }
    return ok;
}

void usage_statistics(const run_context& c)
{
    // stats_update gives nothing without a user directory or stats file, and then no report is
    // made.
    std::optional<config_record> stats = stats_update(&c.config, c.user_dir.c_str());
    if (!stats)
        return;
    // The record was read from the user's stats file, so the address, architecture and timeout are
    // copied from the main configuration before the report uses them.
    stats->stats_url = c.config.stats_url;
    stats->architecture = c.config.architecture;
    stats->timeout = c.config.timeout;
    // With RUN_NO_REPORT the counts have still been written by stats_update; only the report is
    // skipped.
    if (!(driver.run_flags & RUN_NO_REPORT))
        stats_report(*stats);
}

int locked_run(const run_context& c)
{
    // If the log can't be opened, the run stops before anything is printed.
    if (stderr_redirect(setting_text("vedrix.logfile")) != 0)
        return 1;
    print_header();
    print_notices(c);
    if (!dircheck_search(c))
        return 1;
    usage_statistics(c);
    // A perform line that returns 0 stops the remaining lines and makes the status 1.
    for (const std::string& line : driver_list("perform").items)
        if (do_perform(line.c_str(), driver.run_flags, &c.config, c.user_dir.c_str()) == 0)
            return 1;
    return 0;
}

}  // namespace

int perform_run(run_context& c)
{
    char cwd[PATH_MAX];
    // Failing here returns 1 before the lock is taken, so no undo_lock runs.
    if (!getcwd(cwd, sizeof cwd)) {
        error_line("Can't determine the working directory: %s", strerror(errno));
        return 1;
    }
    driver.work_dir = cwd;
    driver.incident_dir = cwd;
    var_set("DIRECTORY", escape(cwd).c_str());
    var_set("START_TIME", escape(get_timestamp().c_str()).c_str());
    std::string program = setting_text("vedrix.program");
    var_set("PROGRAM", program.c_str());
    // q_join puts a space before every argument. Example: program vedrix with arguments -days and
    // 7 gives "vedrix -days 7".
    var_set("COMMAND", (program + q_join(c.cl.args, " ")).c_str());

    // A rejected directory name also returns before the lock, skipping undo_lock.
    if (!check_dirname(cwd))
        return 1;
    // A do_lock result other than 1 gives status 1 without running any step, but it still reaches
    // the chdir and undo_lock below.
    int status = do_lock() == 1 ? locked_run(c) : 1;
    // A relative lock file is found where it was made, wherever the steps left the run.
    if (getcwd(cwd, sizeof cwd) && *driver.incident_dir != cwd)
        do_chdir(driver.incident_dir->c_str());
    if (!(driver.run_flags & RUN_FOREIGN_LOCK))
        undo_lock();
    return status;
}

}  // namespace hessel
