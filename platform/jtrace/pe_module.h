// A PE driver module laid out as the loader lays it out in memory: headers and sections at
// their virtual addresses, zeros between them, base relocations applied for the load base.
#pragma once

#include "jtrace/pe_headers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jtrace {

struct PeModule {
    std::uint64_t imageBase = 0;     // preferred base from the optional header
    std::uint16_t machine = 0;       // COFF machine number
    std::vector<std::uint8_t> memory;  // SizeOfImage bytes as mapped at the load base
};

// Reads the file (at most kMaxPeFile bytes) and maps it for loadBase.
bool mapPeModule(const std::string& path, std::uint64_t loadBase, PeModule* out, std::string* error);
// The same from the bytes of a file already read.
bool mapPeBytes(const std::vector<std::uint8_t>& file, std::uint64_t loadBase, PeModule* out, std::string* error);

}  // namespace jtrace
