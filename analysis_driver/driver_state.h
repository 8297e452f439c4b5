#pragma once
// The driver's process-wide state, set up by globals_init and released by globals_free.
#include "analysis_driver/config_tables.h"
#include "analysis_driver/hash_table.h"
#include "analysis_driver/string_list.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace hessel {

// run_flags bits
constexpr uint32_t RUN_HELP = 0x1;
constexpr uint32_t RUN_REVISIONS = 0x2;
constexpr uint32_t RUN_DL = 0x4;
constexpr uint32_t RUN_NOEXEC = 0x8;
constexpr uint32_t RUN_FULL = 0x10;
constexpr uint32_t RUN_NC = 0x20;
constexpr uint32_t RUN_LC = 0x40;
constexpr uint32_t RUN_UPDATER_ENABLE = 0x4000;
constexpr uint32_t RUN_FOREIGN_LOCK = 0x20000;
constexpr uint32_t RUN_NO_REPORT = 0x200000;

struct driver_state {
    int verbosity = 0;
    FILE* debug_stream = nullptr;
    FILE* report_stream = nullptr;
    uint32_t run_flags = 0;
    int operating_mode = MODE_NONE;
    int page_width = 79;
    int embedded_perl = 0;
    hash_table switch_table;     // 5 buckets: switches given on the command line
    hash_table combine_done;     // 23 buckets
    hash_table perform_done;     // 23 buckets
    std::optional<std::string> work_dir;
    std::optional<std::string> incident_dir;
    // Single values by key name (vedrix.name, auth.key, savedir, ramdisk_name, ...); absent: none.
    std::map<std::string, std::string, std::less<>> settings;
    // Value lists by key name (motd, perform, cache.copy, ...), and summary_list.
    std::map<std::string, string_list, std::less<>> lists;
    std::list<dircheck_entry> dircheck;
    std::list<interpreter_entry> interpreters;
    std::array<std::string, 256> option_switch;
};

extern driver_state driver;

const std::string* setting(std::string_view name);   // null when not set
const char* setting_text(std::string_view name);     // empty when not set
string_list& driver_list(std::string_view name);

void globals_init();
void globals_free();

}  // namespace hessel
