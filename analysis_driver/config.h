#pragma once
// Reading one configuration file: the lines that apply to the operating mode and the
// command-line switches are filed under their keys; the integrity line is checked
// against an MD5 digest of the file's other lines.
#include <cstdint>
#include <optional>
#include <string>

namespace hessel {

constexpr uint32_t CONFIG_CACHE_DEFAULT = 0x80;
constexpr uint32_t CONFIG_OPEN_FAILED = 0x100;
constexpr uint32_t CONFIG_VERSION = 0x200;
constexpr uint32_t CONFIG_INTEGRITY_OK = 0x400;
constexpr uint32_t CONFIG_INTEGRITY = 0x800;
constexpr uint32_t CONFIG_ENGINE_OK = 0x1000;
constexpr uint32_t CONFIG_ENGINE = 0x2000;
constexpr uint32_t CONFIG_STATS_ENABLE = 0x8000;
constexpr uint32_t CONFIG_DEBUG_ENABLE = 0x10000;
constexpr uint32_t CONFIG_VALID = CONFIG_VERSION | CONFIG_INTEGRITY_OK | CONFIG_ENGINE_OK;

constexpr const char* ENGINE_VERSION = "v4.1";
constexpr int MAX_INCLUDE_DEPTH = 16;

struct config_record {
    std::string path;
    uint32_t flags = 0;
    int error = 0;
    std::optional<std::string> stats_file;
    std::optional<std::string> stats_url;
    std::optional<std::string> architecture;
    int timeout = 0;
    int invocations = 0;
    int unreported = 0;
    int lastcheck = 0;
};

config_record config_alloc(const char* path);
config_record config_read(const char* path);

}  // namespace hessel
