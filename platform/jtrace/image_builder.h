// Writes target image files: regions from memory, from files or of zeros, and the driver list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jtrace {

struct ImageBuilder {
    struct Source {
        std::uint32_t space = 0;
        std::uint64_t base = 0;
        std::uint64_t length = 0;
        std::vector<std::uint8_t> bytes;  // the data, when no file is named
        std::string file;                 // or the whole of this file
    };
    std::vector<Source> regions;
    std::vector<std::pair<std::string, std::uint64_t>> drivers;  // module file path, load base

    void addBytes(std::uint32_t space, std::uint64_t base, std::vector<std::uint8_t> data);
    // Reads nothing yet; the file's size is taken now and its data when the image is written.
    bool addFile(std::uint32_t space, std::uint64_t base, const std::string& path, std::string* error);
    // Zeros that take no room in the file.
    void addZeros(std::uint32_t space, std::uint64_t base, std::uint64_t length);
    void addDriver(const std::string& path, std::uint64_t loadBase);

    // Checks the regions and the driver list, writes a temporary file beside path and renames
    // it into place. Pages of zeros are left as holes.
    bool write(const std::string& path, std::string* error) const;
};

}  // namespace jtrace
