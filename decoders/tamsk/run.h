// The program: command line, and the record loop over one dump.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace tamsk {

// Decodes every record of the dump into the report; 0, or 1 for a damaged dump.
int decode_dump(std::FILE* input, std::FILE* report, unsigned print_mask);

// args without the program name; out stands for standard output.
int run(const std::vector<std::string>& args, std::FILE* out);

}  // namespace tamsk
