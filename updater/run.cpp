/*
 * Drives one updater run from the command line to an exit status. run parses options through the
 * option_rows table, requires a configuration file and an update directory, canonicalizes the
 * directory and accepts the configuration with accept_config. Unless -Ud was given,
 * check_and_update fetches the control file into a fresh directory and, by the chosen mode,
 * reports, compares versions or installs. The run_state record carries the options, both
 * configuration records, the download directory and the list of files that clean_up deletes, or
 * keeps while debugging. Status 2 means nothing was installed, 3 means failure, and after a launch
 * the second stage's status is passed through.
 */
#include "updater/run.h"

#include "analysis_driver/string_list.h"
#include "analysis_driver/temp_dir.h"
#include "analysis_driver/text.h"
#include "analysis_driver/url.h"
#include "platform/download/download.h"
#include "updater/config.h"
#include "updater/download.h"
#include "updater/globals.h"
#include "updater/launch.h"
#include "updater/messages.h"
#include "updater/stats.h"
#include "updater/version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pavick {
namespace {

constexpr size_t PATH_BUFFER = 260;
// CFG_MESSAGES makes config_validate print the first unmet condition; the other bits are
// conditions that the configuration must meet.
constexpr uint32_t REQUIRED_BITS = CFG_MESSAGES | CFG_INTEGRITY | CFG_INTEGRITY_OK | CFG_OPENED | CFG_ENGINE_OK;

enum update_mode { MODE_NEWER = 1, MODE_QUERY = 2, MODE_FORCED = 3, MODE_NO_CHECK = 4 };

struct run_options {
    text config_file;
    text update_dir;
    text signature;
    int control_options = 0;
    int mode = MODE_NEWER;
};

struct run_state {
    run_options opt;
    std::string dir;   // the update directory, absolute
    updater_config config;
    updater_config control;
    hessel::string_list delete_list;
    text download_dir;
};

const char* const usage_lines[] = {
    "    -C <file>:  Configuration file to use.",
    "    -D <dir>:   Directory to update.",
    "    -e:         Display engine version information.",
    "    -h:         Display this message.",
    "    -q:         Be quiet.",
    "    -S <sig>:   Signature to write upon success.",
    "    -Ud:        Don't check for or perform an update.",
    "    -Uf:        Force an update regardless of version numbers.",
    "    -Uq:        Report whether or not an update is available.",
    "    -Uz:        Use debug download directory.",
    "    -v:         Display version information.",
};

void do_help()
{
    printf("Usage: %s [options]\n", PROGRAM);
    for (const char* line : usage_lines)
        printf("%s\n", line);
}

void do_version()
{
    printf("[ %s %s ]\n", PROGRAM, UPDATER_VERSION);
}

void do_engine()
{
    printf("[ %s engine %s ]\n", PROGRAM, ENGINE_VERSION);
}

text value_of(const char* next)
{
    return next ? text(next) : std::nullopt;
}

// Counts every -U mode option so that run can refuse more than one; the last one given sets the
// mode.
int control_option(run_options& o, int mode)
{
    ++o.control_options;
    o.mode = mode;
    return 0;
}

// An option's action: how many following arguments it takes, or -1 to end the run with 0.
struct option_row {
    const char* word;
    int (*act)(run_options& o, const char* next);
};

// -C, -D and -S each consume one following argument; -v, -e and -h return -1.
const option_row option_rows[] = {
    {"-v", [](run_options&, const char*) { do_version(); return -1; }},
    {"-e", [](run_options&, const char*) { do_engine(); return -1; }},
    {"-h", [](run_options&, const char*) { do_help(); return -1; }},
    {"-d", [](run_options&, const char*) { ++debugf; return 0; }},
    {"-T", [](run_options&, const char*) { ++testf; return 0; }},
    {"-Ud", [](run_options& o, const char*) { return control_option(o, MODE_NO_CHECK); }},
    {"-Uq", [](run_options& o, const char*) { return control_option(o, MODE_QUERY); }},
    {"-Uf", [](run_options& o, const char*) { return control_option(o, MODE_FORCED); }},
    {"-Uz", [](run_options&, const char*) { flags |= FLAG_DEBUG_DIR; return 0; }},
    {"-C", [](run_options& o, const char* next) { o.config_file = value_of(next); return 1; }},
    {"-D", [](run_options& o, const char* next) { o.update_dir = value_of(next); return 1; }},
    {"-S", [](run_options& o, const char* next) { o.signature = value_of(next); return 1; }},
    {"-q", [](run_options&, const char*) { flags |= FLAG_QUIET; return 0; }},
};

// -1 to go on, else the exit status.
int read_options(run_options& o, int argc, char** argv)
{
    // A value option given last receives argv[argc], which is null, so its field stays absent and
    // run reports it as missing.
    for (int i = 1; i < argc; ++i) {
        const option_row* row = nullptr;
        // The loop keeps the last match; since the words are distinct, at most one row matches.
        for (const option_row& r : option_rows)
            if (strcmp(argv[i], r.word) == 0)
                row = &r;
        if (!row) {
            print_error("Unrecognized argument '%s', exiting.", argv[i]);
            return 1;
        }
        int taken = row->act(o, argv[i + 1]);
        // -v, -e and -h end the run at once with status 0, and any arguments after them are not
        // read.
        if (taken < 0) {
            fflush(stdout);
            return 0;
        }
        i += taken;
    }
    return -1;
}

int give_up(const char* reason)
{
    print_debug("Exiting %s (%s : %s)", PROGRAM, reason, "UPDATE_FAILED_CAN_CONTINUE");
    return UPDATE_FAILED_CAN_CONTINUE;
}

// Values the run can't do without, though the validation does not ask for them.
struct required_value {
    const char* key;
    text updater_config::*field;
};

// Checked after validation, because later code uses these fields without testing them, e.g. url
// and version in check_and_update.
const required_value required_values[] = {
    {"updater.url", &updater_config::url},
    {"updater.control", &updater_config::control},
    {"vedrix.version", &updater_config::version},
    {"architecture", &updater_config::architecture},
};

// The configuration, read and checked; null when accepted, else the reason.
const char* accept_config(run_state& r)
{
    r.config = config_read(c_str(r.opt.config_file));
    if (!config_validate(r.config, REQUIRED_BITS))
        return "bad config file";
    // Debug output survives only when the configuration enables it, so -d alone is cancelled by a
    // configuration without that bit.
    if (!(r.config.flags & CFG_DEBUG_ENABLE))
        debugf = 0;
    if ((flags & FLAG_DEBUG_DIR) && r.config.url)
        r.config.url = *r.config.url + ".debug";
    for (const required_value& v : required_values)
        if (!(r.config.*v.field)) {
            print_error("Configuration file '%s' has no %s value.", r.config.file_name->c_str(), v.key);
            return "bad config file";
        }
    if (r.config.ca_file)
        download::set_ca_file(*r.config.ca_file);
    // bytes stays 0 when network.maxsize is absent and is passed to set_max_size as it is.
    uint64_t bytes = 0;
    if (r.config.max_size && !download::parse_size(*r.config.max_size, bytes)) {
        print_error("Configuration file '%s' has a bad network.maxsize value '%s'.", r.config.file_name->c_str(),
                    r.config.max_size->c_str());
        return "bad config file";
    }
    download::set_max_size(bytes);
    return nullptr;
}

// Null when the update directory is there, else the reason. A path that is something
// else than a directory is refused: it may be a file the user still needs.
const char* ensure_update_dir(const std::string& dir)
{
    struct stat st{};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return nullptr;
        print_error("Update directory '%s' exists and is not a directory.", dir.c_str());
        return "update directory is not a directory";
    }
    // Only a missing path is created; any other stat error, such as a permission error, stops the
    // run.
    if (errno != ENOENT) {
        print_error("Can't stat '%s: %s", dir.c_str(), strerror(errno));
        return "can't stat update dir";
    }
    // The mode is reduced by the process umask, and only the last component is created, so a
    // missing parent makes this fail.
    if (mkdir(dir.c_str(), 0777) != 0) {
        print_error("Can't create '%s': %s", dir.c_str(), strerror(errno));
        return "can't create update dir";
    }
    return nullptr;
}

void record_check(const run_state& r)
{
    ResetUpdateCheckTime(r.config, r.dir.c_str());
}

// The version must be present; a missing build time prints as empty parentheses.
void print_revision(const char* label, const updater_config& c)
{
    const char* when = c.build_time ? c.build_time->c_str() : "";
    if (c.build_id)
        printf("%s%s [%s] (%s)\n", label, c.version->c_str(), c.build_id->c_str(), when);
    else
        printf("%s%s (%s)\n", label, c.version->c_str(), when);
}

// config_read returns a record even on failure, so the flag, not the return, shows whether the
// control file was opened.
bool offered(const run_state& r)
{
    return (r.control.flags & CFG_OPENED) && r.control.version;
}

// Returns 2 on every path. The check time is recorded unless a newer version has been released for
// this architecture, so an available update keeps being reported.
int query(run_state& r)
{
    const char* arch = r.config.architecture->c_str();
    print_revision("Installed revision: ", r.config);
    if (!offered(r)) {
        printf("No updates available.\n");
        record_check(r);
        return 2;
    }
    print_revision("Update revision:    ", r.control);
    if (!hessel::h_get(r.control.update_files, arch)) {
        printf("Update has not been released for architecture %s.\n", arch);
        record_check(r);
    } else if (version_compare(r.config.version->c_str(), r.control.version->c_str()) < 0) {
        printf("Update reason:      %s\n", r.control.build_comment ? r.control.build_comment->c_str() : "");
    } else {
        record_check(r);
    }
    return 2;
}

int install(run_state& r)
{
    const char* arch = r.config.architecture->c_str();
    // Both the update and the stage2 file must be listed for this architecture; the other missing
    // entries are caught by download_update.
    if (!hessel::h_get(r.control.update_files, arch) || !hessel::h_get(r.control.stage2_files, arch)) {
        print_debug("No update available for architecture '%s'.", arch);
        record_check(r);
        return 2;
    }
    if (!r.config.mode) {
        print_error("Configuration file '%s' has no mode value: the update can't be installed.",
                    r.config.file_name->c_str());
        return 3;
    }
    printf("Updating %s to %s.\n", r.config.version->c_str(), r.control.version->c_str());
    // The files land in the private download directory, while the second stage receives the update
    // directory as its -t target.
    int status = download_update(r.control, r.config.url->c_str(), r.download_dir->c_str(), arch, r.config.timeout,
                                 r.delete_list);
    if (status != 0)
        return status;
    status = launch_stage2(r.dir.c_str(), r.control.stage2_path->c_str(), r.control.update_path->c_str(), arch,
                           r.config.mode->c_str(), c_str(r.config.signature_file), c_str(r.opt.signature));
    // The check time is recorded only after the second stage exits with 0.
    if (status == 0)
        record_check(r);
    return status;
}

// Fetches the control file into a fresh private directory and acts by the update mode.
int check_and_update(run_state& r)
{
    const updater_config& c = r.config;
    std::string shown = url_for_display(c.url->c_str());
    // The comparison ignores case over the 8 characters of the prefix.
    if (strncasecmp(c.url->c_str(), "https://", 8) != 0) {
        print_error("Update address '%s' is not an https address: nothing downloaded.", shown.c_str());
        return 3;
    }
    // local_name picks only the local file name; the request still uses the configured name.
    std::optional<std::string> control_name = local_name(c.control->c_str());
    if (!control_name) {
        print_error("Unsafe file name '%s', update aborted.", c.control->c_str());
        return 3;
    }
    std::string download_dir = r.dir + "/pavick-XXXXXX";
    if (!hessel::mkdtemp_dir(download_dir)) {
        print_error("Can't create a download directory in '%s': %s", r.dir.c_str(), strerror(errno));
        return 3;
    }
    // Recorded as soon as the directory exists, so clean_up removes it on every later return.
    r.download_dir = download_dir;
    std::string control_path = download_dir + "/" + *control_name;
    print_debug("Downloading update control file '%s' from '%s'.", c.control->c_str(), shown.c_str());

    // For example "uv=v3.0.3&tv=1.2&ar=x86"; the values are inserted without escaping.
    std::string q = hessel::format_text("uv=%s&tv=%s&ar=%s", UPDATER_VERSION, c.version->c_str(),
                                        c.architecture->c_str());
    if (std::optional<std::string> why =
            hessel::get_url(c.url->c_str(), c.control->c_str(), q.c_str(), c.timeout, control_path.c_str())) {
        print_error("Can't download %s: %s", c.control->c_str(), why->c_str());
        return 3;
    }
    hessel::q_insert(r.delete_list, control_path.c_str());
    r.control = config_read(control_path.c_str());

    // -Uf installs any offered version, even an older one, while the default installs only when
    // version_compare finds the installed version lower.
    switch (r.opt.mode) {
    case MODE_QUERY:
        return query(r);
    case MODE_FORCED:
        if (!offered(r)) {
            printf("No update to install.\n");
            return 2;
        }
        print_debug("Update forced (current=%s new=%s).", c.version->c_str(), r.control.version->c_str());
        return install(r);
    default:
        if (!offered(r)) {
            printf("No updates available.\n");
            record_check(r);
            return 2;
        }
        if (version_compare(c.version->c_str(), r.control.version->c_str()) < 0)
            return install(r);
        print_debug("Don't need to update (current=%s new=%s).", c.version->c_str(), r.control.version->c_str());
        record_check(r);
        return 2;
    }
}

int clean_up(run_state& r, int status)
{
    // While debugging, every queued file and the directory are kept for inspection.
    while (std::optional<std::string> path = hessel::q_remove(r.delete_list)) {
        if (debugf)
            print_debug("Skipping delete of '%s'.", path->c_str());
        else
            remove(path->c_str());
    }
    // rmdir removes only an empty directory, which is why the queued files are deleted first.
    if (r.download_dir) {
        if (debugf)
            print_debug("Skipping delete of '%s'.", r.download_dir->c_str());
        else
            rmdir(r.download_dir->c_str());
    }
    if (flags & FLAG_DOTS)
        printf("\n");
    print_debug("Exiting %s (%d)", PROGRAM, status);
    fflush(stdout);
    return status;
}

}  // namespace

// Makes the path absolute against the working directory and normalizes it lexically without
// resolving links. Trailing slashes are dropped except for the root, so "upd/./x/" run from /home
// gives "/home/upd/x". Results of 260 or more characters are refused.
std::optional<std::string> canonicalize(const char* path)
{
    if (!path || !*path)
        return std::nullopt;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        return std::nullopt;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    if (s.size() >= PATH_BUFFER)
        return std::nullopt;
    return s;
}

int run(int argc, char** argv)
{
    // The globals are reset so that each call to run starts from the same state.
    debugf = 0;
    flags = 0;
    run_state r;
    int status = read_options(r.opt, argc, argv);
    if (status >= 0)
        return status;
    print_debug("Starting %s [%s]", PROGRAM, UPDATER_VERSION);
    if (r.opt.control_options > 1) {
        print_error("More than one update control option speficied.");
        return give_up("Conflicting update args");
    }
    if (!r.opt.config_file) {
        print_error("No configuration file specified.");
        return give_up("No config file");
    }
    if (!r.opt.update_dir) {
        print_error("No update directory specified.");
        return give_up("No update directory");
    }
    std::optional<std::string> dir = canonicalize(r.opt.update_dir->c_str());
    if (!dir) {
        print_error("Can't canonicalize update directory '%s'.", r.opt.update_dir->c_str());
        return give_up("Can't canonicalize update directory");
    }
    r.dir = *dir;
    if (const char* reason = accept_config(r))
        return give_up(reason);
    // -Ud returns 2 after the configuration has been read and checked, without touching the update
    // directory.
    if (r.opt.mode == MODE_NO_CHECK) {
        print_debug("Not checking for an update (-Ud).");
        return clean_up(r, 2);
    }
    // The directory is created only when a check follows.
    if (const char* reason = ensure_update_dir(r.dir))
        return give_up(reason);
    return clean_up(r, check_and_update(r));
}

}  // namespace pavick
