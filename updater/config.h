#pragma once
// One file of the configuration language read into a record: the updater's
// configuration, the downloaded update control file and the statistics file all use it.
#include "analysis_driver/hash_table.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pavick {

// Flag-word bits. CFG_MESSAGES is only ever a required bit: the validator prints.
constexpr uint32_t CFG_MESSAGES = 0x0001;
constexpr uint32_t CFG_UPDATER_ENABLE = 0x0004;
constexpr uint32_t CFG_STATS_ENABLE = 0x0010;
constexpr uint32_t CFG_DEBUG_ENABLE = 0x0020;
constexpr uint32_t CFG_INTEGRITY = 0x0100;
constexpr uint32_t CFG_INTEGRITY_OK = 0x0200;
constexpr uint32_t CFG_NAMED = 0x0400;
constexpr uint32_t CFG_OPENED = 0x0800;
constexpr uint32_t CFG_ENGINE = 0x1000;
constexpr uint32_t CFG_ENGINE_OK = 0x2000;
constexpr uint32_t CFG_VERSION = 0x4000;

constexpr int ARCH_BUCKETS = 11;
constexpr int LINE_BUFFER = 16384;

using text = std::optional<std::string>;

struct updater_config {
    text file_name;
    int error = 0;
    uint32_t flags = 0;
    text architecture;
    text mode;
    int timeout = 0;
    text engine;
    text url;          // ampersand escapes decoded
    text control;
    text version;
    text build_id;     // decoded
    text build_time;   // decoded
    text build_comment;  // decoded
    text stats_url;
    text stats_file;
    hessel::hash_table update_files;   // per architecture
    hessel::hash_table update_sizes;
    hessel::hash_table update_hashes;
    text update_path;
    hessel::hash_table stage2_files;
    hessel::hash_table stage2_sizes;
    hessel::hash_table stage2_hashes;
    text stage2_path;
    int lastcheck = 0;   // hours since 1970-01-01 00:00 UTC
    int invocations = 0;
    int unreported = 0;
    text signature_file;
    text integrity;
    text ca_file;        // network.cafile: trusted CA certificates for the update server
    text max_size;       // network.maxsize: the largest download in bytes
};

const char* c_str(const text& t);   // null when absent

updater_config config_alloc(const char* file_name);
// Always a record: failures show in its flag word and error number.
updater_config config_read(const char* file_name);
// 1 when every required condition holds; with CFG_MESSAGES the first failure is printed.
int config_validate(const updater_config& c, uint32_t required);

std::string& clean(std::string& line);     // outer white space and non-printing bytes dropped
std::string& unescape(std::string& value); // "&c" ":", "&s" blank, "&a" "&"

}  // namespace pavick
