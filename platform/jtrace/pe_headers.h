// The headers of a PE file, read with every offset checked against the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jtrace {

// Bounded little-endian reads of a file or image: a read outside it gives false.
struct ByteView {
    const std::uint8_t* p;
    std::size_t n;
    bool has(std::uint64_t at, std::uint64_t len) const { return at <= n && len <= n - at; }
    template <typename T>
    bool get(std::uint64_t at, T* v) const
    {
        if (!has(at, sizeof(T))) return false;
        std::memcpy(v, p + at, sizeof(T));
        return true;
    }
};

struct PeSection {
    std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
};

struct PeHeaders {
    std::uint16_t machine = 0;
    std::uint16_t characteristics = 0;
    bool pe32Plus = false;  // 64-bit optional header
    std::uint64_t imageBase = 0;
    std::uint32_t sizeOfImage = 0, sizeOfHeaders = 0;
    std::vector<PeSection> sections;
    struct Directory {
        std::uint32_t rva = 0, size = 0;
    };
    std::vector<Directory> directories;
};

constexpr std::uint32_t kDebugDirectory = 6;
constexpr std::uint32_t kBaseRelocDirectory = 5;
constexpr std::uint32_t kMaxPeImage = 512u << 20;
constexpr std::uint64_t kMaxPeFile = 256u << 20;

// Reads a whole PE file of at most kMaxPeFile bytes.
bool readPeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);
bool readPeHeaders(const std::uint8_t* file, std::size_t size, PeHeaders* out, std::string* error);

// The file offset of the n bytes at rva, when a section's file data holds them all.
bool peFileOffset(const PeHeaders& h, std::uint32_t rva, std::uint32_t n, std::size_t fileSize, std::uint64_t* offset);

}  // namespace jtrace
