#pragma once
// What the configuration reader holds while it reads one file; shared by the reader and
// its key table.
#include "analysis_driver/config.h"

#include <array>
#include <map>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace hessel {

// Files being read, outermost first, to refuse an include that comes back to one of them.
using include_chain = std::vector<std::pair<dev_t, ino_t>>;

struct config_line {
    std::string whole;                // as read, after the end-of-line cut
    std::vector<std::string> fields;  // key, spec, value 1 to value 4
    const std::string& key() const { return fields[0]; }
    const std::string& spec() const { return fields[1]; }
    const std::string& value(int n) const { return fields[1 + n]; }
};

struct config_reading {
    config_record& rec;
    include_chain& chain;
    int mode;                                 // the file's current mode
    std::array<int, 256> option_req{};
    std::map<std::string, std::string> kept;  // values committed at the end of a valid file
};

void apply_key(config_reading& r, const config_line& line);
config_record read_config_file(const char* path, include_chain& chain);

// The values that a valid file commits to the run.
extern const char* const committed_keys[];

}  // namespace hessel
