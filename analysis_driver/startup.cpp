/*
 * Checks the command line and prepares a run before any lock is taken. start_up applies the
 * command_checks table in order and stops at the first failure. It then makes the tools, user and
 * temporary paths absolute, sets the time-window variables, reads and verifies the main
 * configuration and opens the debug file. After that it picks the home directory and sets the
 * variables and environment the tools see. The access code is checked next, and -help or -r end
 * start-up with status 0 once their text is printed. Helpers that can refuse return the exit
 * status, and GO_ON tells the caller to continue.
 */
#include "analysis_driver/startup.h"

#include "analysis_driver/digest.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/install_paths.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/revisions.h"
#include "analysis_driver/text.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hessel {
namespace {

// -1 can't be confused with the 0 and 1 exit statuses start_up otherwise returns.
constexpr int GO_ON = -1;

struct command_check {
    bool (*fails)(const command_line& cl);
    const char* message;
};

bool not_a_directory(const std::string& path)
{
    return followed_filetype(path.c_str()) != TYPE_DIRECTORY;
}

// Checked in this order, and only the first failure is reported. The empty tools-directory check
// comes before the not-a-directory check, so an empty path gets the clearer message.
const command_check command_checks[] = {
    {[](const command_line& cl) { return (cl.flags & RUN_NC) && (cl.flags & RUN_LC); },
     "Can't use both -nc and -lc.  Run aborted."},
    {[](const command_line& cl) { return cl.periods > 1; },
     "Only one time period (-full/-f, -weeks, -days, or -hours) may be specified."},
    {[](const command_line& cl) { return cl.periods == 1 && cl.period != PERIOD_FULL && cl.duration <= 0; },
     "Time periods (-hours, -days, or -weeks) require a duration to be specified."},
    {[](const command_line& cl) { return cl.modes > 1; }, "Only one operating mode can be specified."},
    {[](const command_line& cl) { return cl.config.empty(); }, "No configuration file specified."},
    {[](const command_line& cl) { return cl.tools_dir.empty(); }, "No tools directory specified."},
    {[](const command_line& cl) { return not_a_directory(cl.tools_dir); }, "Tools directory is not a directory."},
    {[](const command_line& cl) { return !cl.user_dir.empty() && not_a_directory(cl.user_dir); },
     "User directory is not a directory."},
};

struct period_unit {
    period_kind kind;
    const char* word;
    char letter;
};

// Each unit supplies the word used in NAME_TAG and TIMETEXT and the letter used in the -W option.
const period_unit period_units[] = {
    {PERIOD_HOURS, "hour", 'h'},
    {PERIOD_DAYS, "day", 'd'},
    {PERIOD_WEEKS, "week", 'w'},
};

void set_time_window(const command_line& cl)
{
    // Defaults when no period is given: empty NAME_TAG and FULL, a 30 day window.
    std::string tag, spec = "-Wd -W 30", text = "30 day", full;
    if (cl.period == PERIOD_FULL) {
        tag = "full";
        spec = "";
        text = "full";
        full = "-f";
    }
    // PERIOD_FULL matches no unit, so its values above stand. Example: -days 7 sets NAME_TAG to
    // 7day, TIMESPEC to "-Wd -W 7" and TIMETEXT to "7 day".
    for (const period_unit& u : period_units)
        if (cl.period == u.kind) {
            std::string n = std::to_string(cl.duration);
            tag = n + u.word;
            spec = std::string("-W") + u.letter + " -W " + n;
            text = n + " " + u.word;
        }
    var_set("NAME_TAG", tag.c_str());
    var_set("TIMESPEC", spec.c_str());
    var_set("TIMETEXT", text.c_str());
    var_set("FULL", full.c_str());
}

// A relative path that does not exist (yet) made absolute against the working directory.
std::string from_working_dir(const std::string& path)
{
    char cwd[PATH_MAX];
    // The only caller passes a non-empty path, so path[0] exists. An absolute path, or a working
    // directory that can't be found, leaves the path as given.
    if (path[0] == '/' || !getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

int refuse(const char* text)
{
    error_line("%s", text);
    return 1;
}

// debug.txt in the working directory; a link planted there is not followed.
void open_debug_file(const command_line& cl, const config_record& config)
{
    // Without the configuration's debug flag, verbosity is forced to 0, and every later verbosity
    // check sees that.
    if (!(config.flags & CONFIG_DEBUG_ENABLE)) {
        driver.verbosity = 0;
        return;
    }
    // With no_debug_file set, verbosity is kept but no debug.txt is opened.
    if (driver.verbosity <= 0 || cl.no_debug_file)
        return;
    int fd = open("debug.txt", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    // If fdopen fails, the descriptor is closed and debug_stream stays null, and
    // timestamped_message checks for that.
    driver.debug_stream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (fd >= 0 && !driver.debug_stream)
        close(fd);
}

int choose_home(const command_line& cl, std::string& home)
{
    // A given home directory that is not a directory falls back to HOME without a refusal.
    if (!cl.home_dir.empty() && !not_a_directory(cl.home_dir)) {
        home = cl.home_dir;
    } else {
        const char* env = getenv("HOME");
        if (!env || !*env)
            return refuse("Home directory is not defined!");
        home = env;
    }
    // followed_filetype follows links, so a link to a directory is accepted. The HOME value is
    // checked here as well.
    switch (followed_filetype(home.c_str())) {
    case TYPE_DIRECTORY: return GO_ON;
    case TYPE_MISSING: error_line("Home directory '%s' does not exist!", home.c_str()); return 1;
    default: error_line("Home directory '%s' is not a directory!", home.c_str()); return 1;
    }
}

void set_tool_environment(const std::string& tools)
{
    // Example: tools /opt/t gives PERL5LIB /opt/t/perlpak. Any existing PERL5LIB is replaced, not
    // extended.
    std::string perl_lib = format_text("%s%cperlpak", tools.c_str(), '/');
    debug_line(1, "[setenv] %s=%s", "VEDRIX_TOOLPATH", tools.c_str());
    setenv("VEDRIX_TOOLPATH", tools.c_str(), 1);
    debug_line(1, "[setenv] %s=%s", "PERL5LIB", perl_lib.c_str());
    setenv("PERL5LIB", perl_lib.c_str(), 1);
}

void set_variables(const run_context& c, const std::string& home)
{
    var_set("PATHSEP", "/");
    var_set("USER", get_username().c_str());
    var_set("HOME", escape(home.c_str()).c_str());
    var_set("TOOLPATH", escape(c.tools_dir.c_str()).c_str());
    var_set("USERPATH", escape(c.user_dir.c_str()).c_str());
    // TEMPPATH is set whenever a temporary directory was given, even an empty one.
    if (c.cl.temp_dir)
        var_set("TEMPPATH", escape(c.cl.temp_dir->c_str()).c_str());
    int mode = driver.operating_mode;
    // MODE_CTS gives -cts for MODESPEC but nothing for ENGSPEC. Any other mode but MODE_ENG gives
    // empty strings.
    var_set("MODESPEC", mode == MODE_ENG ? "-eng" : mode == MODE_CTS ? "-cts" : "");
    var_set("ENGSPEC", mode == MODE_ENG ? "-eng" : "");
}

bool access_granted(const command_line& cl)
{
    // With an access code given, a missing auth.key admits; otherwise the code's MD5 hex must
    // equal the key. Without a code, only a missing or empty key admits.
    const std::string* key = setting("auth.key");
    if (!cl.auth.empty())
        return !key || *key == md5_hex(cl.auth.c_str());
    return !key || key->empty();
}

void print_expanded(const char* list)
{
    for (const std::string& line : driver_list(list).items)
        printf("%s\n", expand_value(line.c_str()).c_str());
}

}  // namespace

int start_up(run_context& c)
{
    debug_line(1, "Starting %s [%s]", PROGRAM_NAME, PROGRAM_VERSION);
    driver.run_flags = c.cl.flags;
    // The first failing check's message is printed and start-up returns 1.
    for (const command_check& check : command_checks)
        if (check.fails(c.cl))
            return refuse(check.message);
    // When absolute_path gives nothing, the path is kept as typed.
    c.tools_dir = absolute_path(c.cl.tools_dir.c_str()).value_or(c.cl.tools_dir);
    if (!c.cl.user_dir.empty())
        c.user_dir = absolute_path(c.cl.user_dir.c_str()).value_or(c.cl.user_dir);
    // The cache is made below it and found again after steps changed folder.
    if (c.cl.temp_dir && !c.cl.temp_dir->empty())
        c.cl.temp_dir = absolute_path(c.cl.temp_dir->c_str()).value_or(from_working_dir(*c.cl.temp_dir));
    set_time_window(c.cl);

    // Configuration problems are reported in this order: unreadable, modified, wrong version. Each
    // one ends start-up with 1.
    c.config = config_read(c.cl.config.c_str());
    if (c.config.flags & CONFIG_OPEN_FAILED) {
        error_line("Can't read config file: %s", strerror(c.config.error));
        return 1;
    }
    if (!(c.config.flags & CONFIG_INTEGRITY_OK))
        return refuse("Config file has been modified.");
    if (!(c.config.flags & CONFIG_ENGINE_OK))
        return refuse("Config file has missing or incorrect version.");
    // Opened only after the configuration is read, since its debug flag decides whether debugging
    // is allowed at all.
    open_debug_file(c.cl, c.config);

    std::string home;
    if (int st = choose_home(c.cl, home); st != GO_ON)
        return st;
    // The variables are set before the access check, so auth.failtext and help can use them when
    // expanded.
    set_variables(c, home);
    set_tool_environment(c.tools_dir);

    if (!access_granted(c.cl)) {
        print_expanded("auth.failtext");
        return 1;
    }
    if (driver.run_flags & RUN_HELP) {
        print_expanded("help");
        return 0;
    }
    if (driver.run_flags & RUN_REVISIONS) {
        do_revisions();
        return 0;
    }
    return GO_ON;
}

}  // namespace hessel
