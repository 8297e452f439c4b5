// The key table of the configuration language: what each applying line does.
#include "analysis_driver/config_reading.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"
#include "analysis_driver/variables.h"
#include "platform/download/download.h"

#include <cctype>

namespace hessel {
namespace {

// An included name is read from the including file's folder (never from the working
// folder, which is the collection); an absolute name stands as written.
std::string beside(const std::string& including, const std::string& name)
{
    // For example, including '/etc/v/main.cfg' with the name 'extra.cfg' gives '/etc/v/extra.cfg'.
    // When the including path has no slash, the name is returned unchanged.
    size_t slash = including.rfind('/');
    if (name.empty() || name[0] == '/' || slash == std::string::npos)
        return name;
    return including.substr(0, slash + 1) + name;
}

// Sets how value 1 is prepared before its handler sees it.
enum class value_form { raw, expanded, slashes_expanded, slashes_raw };

using key_handler = void (*)(config_reading& r, const char* key, const std::string& v, const config_line& line);

struct key_rule {
    const char* key;
    value_form form;
    key_handler apply;
};

std::string value_one(const config_line& line, value_form form)
{
    std::string v = line.value(1);
    // Slashes are fixed before expansion, so text that the expansion brings in keeps its slashes
    // as they are.
    if (form == value_form::slashes_expanded || form == value_form::slashes_raw)
        fix_slashes(v);
    if (form == value_form::expanded || form == value_form::slashes_expanded)
        v = expand_value(v.c_str());
    return v;
}

int number(const std::string& v)
{
    return atox(v.c_str(), 10);
}

void append_list(config_reading&, const char* key, const std::string& v, const config_line&)
{
    q_insert(driver_list(key), v.c_str());
}

// The whole line is queued, so all its later fields survive for the step that reads the list, such
// as combine and perform rules.
void append_whole_line(config_reading&, const char* key, const std::string&, const config_line& line)
{
    q_insert(driver_list(key), line.whole.c_str());
}

void keep_last(config_reading& r, const char* key, const std::string& v, const config_line&)
{
    // A later line for the same key replaces an earlier one. Kept values reach the run's settings
    // only through committed_keys, and only when the file passes its checks.
    r.kept[key] = v;
}

void keep_first(config_reading& r, const char* key, const std::string& v, const config_line&)
{
    // emplace does nothing when the key is already present, so the first line for a key wins.
    r.kept.emplace(key, v);
}

void replace_setting(config_reading&, const char* key, const std::string& v, const config_line&)
{
    // The value is written to the settings at once, whether or not the file passes its checks
    // later.
    driver.settings[key] = v;
}

template <std::optional<std::string> config_record::*field>
void record_text(config_reading& r, const char*, const std::string& v, const config_line&)
{
    r.rec.*field = v;
}

template <int config_record::*field>
void record_number(config_reading& r, const char*, const std::string& v, const config_line&)
{
    r.rec.*field = number(v);
}

// The statistics file holds its counts in the spec position.
template <int config_record::*field>
void record_spec_number(config_reading& r, const char*, const std::string&, const config_line& line)
{
    // The count is read from field 1, the spec position, not from value 1.
    r.rec.*field = number(line.spec());
}

template <uint32_t bit>
void record_flag(config_reading& r, const char*, const std::string& v, const config_line&)
{
    // Any nonzero number sets the bit, and zero clears it.
    setflag(&r.rec.flags, number(v) != 0, bit);
}

template <int driver_state::*field>
void driver_number(config_reading&, const char*, const std::string& v, const config_line&)
{
    driver.*field = number(v);
}

// freshdays and lockfile set the variables FRESHDAYS and LOCKFILE.
void set_variable(config_reading&, const char* key, const std::string& v, const config_line&)
{
    // The key is upper-cased to form the variable name, so 'lockfile' becomes LOCKFILE.
    std::string name = key;
    for (char& c : name)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    var_set(name.c_str(), v.c_str());
}

// Keys are looked up by exact match and the first match wins; a key not in the table is ignored.
const key_rule key_rules[] = {
    {"architecture", value_form::raw, record_text<&config_record::architecture>},
    {"auth.key", value_form::expanded, keep_last},
    {"auth.failtext", value_form::raw, append_list},
    {"cache.copy", value_form::expanded, append_list},
    {"cache.copyback", value_form::expanded, append_list},
    {"cache.postdelete", value_form::expanded, append_list},
    {"cache.default", value_form::raw, record_flag<CONFIG_CACHE_DEFAULT>},
    {"combine", value_form::raw, append_whole_line},
    {"debug.enable", value_form::raw,
     [](config_reading& r, const char*, const std::string&, const config_line&) {
         // The handler only sets the bit, so no value can clear it.
         r.rec.flags |= CONFIG_DEBUG_ENABLE;
     }},
    {"debugdir", value_form::slashes_expanded, replace_setting},
    {"debugfile", value_form::expanded, append_list},
    {"dircheck", value_form::slashes_raw,
     [](config_reading&, const char*, const std::string& v, const config_line& line) {
         // The command comes from value 1 with its slashes fixed. The sub-configuration, the
         // continue number and the message come raw from values 2 to 4.
         dircheck_entry& e = dircheck_add();
         e.command = v;
         e.subconfig = line.value(2);
         e.cont = number(line.value(3));
         e.message = line.value(4);
     }},
    {"dircheckfail", value_form::raw, append_list},
    {"directory", value_form::slashes_expanded, append_list},
    {"embedded_perl", value_form::raw, driver_number<&driver_state::embedded_perl>},
    {"freshdays", value_form::raw, set_variable},
    {"freshness", value_form::raw, append_list},
    {"help", value_form::raw, append_list},
    {"include", value_form::expanded,
     [](config_reading& r, const char*, const std::string& v, const config_line&) {
         // The included file is read at once through the same chain, so the depth and cycle limits
         // hold across includes. Its own record is dropped, and its kept values commit only if
         // that file passes its own checks.
         read_config_file(beside(r.rec.path, v).c_str(), r.chain);
     }},
    {"integrity", value_form::raw, keep_last},
    {"interpreter", value_form::raw,
     [](config_reading&, const char*, const std::string& v, const config_line& line) {
         interpreter_add(v.c_str(), line.value(2).c_str());
     }},
    {"invocations", value_form::raw, record_spec_number<&config_record::invocations>},
    {"invocations.unreported", value_form::raw, record_spec_number<&config_record::unreported>},
    {"lockfile", value_form::expanded, set_variable},
    {"locktext", value_form::raw, append_list},
    {"mode", value_form::raw,
     [](config_reading& r, const char*, const std::string& v, const config_line&) {
         // An empty or unknown letter gives MODE_NONE, the highest number, so it never lowers the
         // mode. A lowered mode applies to the spec checks of the later lines in this file.
         int m = mode_number(v.empty() ? '\0' : v[0]);
         if (m < r.mode)
             r.mode = m;
     }},
    {"motd", value_form::raw, append_list},
    {"network.cafile", value_form::expanded,
     [](config_reading&, const char*, const std::string& v, const config_line&) { download::set_ca_file(v); }},
    {"network.maxsize", value_form::raw,
     [](config_reading&, const char*, const std::string& v, const config_line&) {
         // When the size does not parse, the error is reported and the limit stays as it was.
         uint64_t bytes = 0;
         if (download::parse_size(v, bytes))
             download::set_max_size(bytes);
         else
             error_line("Bad network.maxsize value '%s': a size in bytes is expected.", v.c_str());
     }},
    {"network.timeout", value_form::raw, record_number<&config_record::timeout>},
    {"option", value_form::raw,
     [](config_reading& r, const char*, const std::string& v, const config_line& line) {
         // An empty value binds slot 0. The switch name is stored for the whole run, while the
         // requirement is held for this file only.
         unsigned char letter = v.empty() ? 0 : static_cast<unsigned char>(v[0]);
         driver.option_switch[letter] = line.value(2);
         r.option_req[letter] = number(line.value(3));
     }},
    {"outputfile", value_form::expanded, append_list},
    {"pagewidth", value_form::raw, driver_number<&driver_state::page_width>},
    {"perform", value_form::raw, append_whole_line},
    {"ramdisk_dir", value_form::raw, keep_first},
    {"ramdisk_name", value_form::raw, keep_first},
    {"renamefile", value_form::expanded, append_list},
    {"savedir", value_form::slashes_expanded, replace_setting},
    {"savefile", value_form::expanded, append_list},
    {"script", value_form::slashes_raw, append_list},
    {"stale", value_form::raw, append_list},
    {"stats.url", value_form::expanded, record_text<&config_record::stats_url>},
    {"stats.file", value_form::expanded, record_text<&config_record::stats_file>},
    {"stats.enable", value_form::raw, record_flag<CONFIG_STATS_ENABLE>},
    {"stats.keyword", value_form::raw, keep_first},
    {"stats.distribution", value_form::raw, keep_first},
    {"tracefile", value_form::expanded, append_list},
    {"transientfile", value_form::expanded, append_list},
    {"vedrix.build", value_form::raw, keep_last},
    {"vedrix.engine", value_form::raw, keep_last},
    {"vedrix.logfile", value_form::expanded, keep_last},
    {"vedrix.name", value_form::raw, keep_last},
    {"vedrix.program", value_form::raw, keep_last},
    {"vedrix.version", value_form::raw, keep_last},
    {"update.lastcheck", value_form::raw, record_spec_number<&config_record::lastcheck>},
    {"updater.enable", value_form::raw,
     [](config_reading&, const char*, const std::string& v, const config_line&) {
         setflag(&driver.run_flags, number(v) != 0, RUN_UPDATER_ENABLE);
     }},
};

}  // namespace

// The list ends with nullptr, which stops the commit loop. integrity and vedrix.engine are kept
// for the checks but are not committed.
const char* const committed_keys[] = {
    "auth.key",     "vedrix.logfile", "stats.distribution", "ramdisk_dir",    "ramdisk_name",
    "vedrix.build", "vedrix.name",    "vedrix.program",     "vedrix.version", nullptr,
};

void apply_key(config_reading& r, const config_line& line)
{
    // The table is scanned in order, and the value is prepared in the rule's form before the
    // handler runs.
    for (const key_rule& rule : key_rules)
        if (line.key() == rule.key) {
            rule.apply(r, rule.key, value_one(line, rule.form), line);
            return;
        }
}

}  // namespace hessel
