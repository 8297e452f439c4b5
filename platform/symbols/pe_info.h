// What the layer needs of a PE driver image: its base, its sections and the PDB it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace symbols {

struct PeInfo {
    std::uint64_t imageBase = 0;
    std::uint32_t pointerSize = 0;            // 4 or 8
    std::vector<std::uint32_t> sectionRvas;   // section n (1-based in symbols) at [n - 1]
    bool hasPdbInfo = false;                  // the debug directory names a PDB
    std::string pdbPath;                      // as recorded at link time
    std::uint8_t guid[16] = {};
    std::uint32_t age = 0;
};

// Reads the PE headers and the debug directory. errno-style code in *error on failure.
bool readPeInfo(const std::string& path, PeInfo* info, int* error);

}  // namespace symbols
