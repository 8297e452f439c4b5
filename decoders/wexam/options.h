// Command line of the access-log duration report.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wexam {

struct Settings {
    int filter = 0;
    int interval = 600;
    std::string interval_text = "600"; // as typed, for the message that refuses it
    bool exclude = false;
    bool follow = false;
    std::string report;
    std::vector<std::string> inputs;
};

void do_version();
void do_help();

// Reads the arguments left to right. Returns an exit status when the run ends here
// (-v, -h, or a refused interval), nothing when the logs are to be read.
std::optional<int> read_options(int argc, char** argv, Settings& s);

} // namespace wexam
