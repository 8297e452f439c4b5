// On-disk layout of a target image file (see README.md beside this file). Little-endian,
// no padding; the reader checks every count and offset against the file before use.
#pragma once

#include <cstdint>

namespace jtrace {

// Address spaces, numbered as the device requests number them.
enum Space : std::uint32_t {
    kSpaceVirtual = 1,
    kSpacePhysical = 2,
    kSpaceIo = 4,
};

constexpr bool knownSpace(std::uint32_t space)
{
    return space == kSpaceVirtual || space == kSpacePhysical || space == kSpaceIo;
}

// "virtual", "physical" or "io"; null for another number.
constexpr const char* spaceName(std::uint32_t space)
{
    return space == kSpaceVirtual ? "virtual" : space == kSpacePhysical ? "physical" : space == kSpaceIo ? "io" : nullptr;
}

constexpr char kImageMagic[8] = {'J', 'T', 'I', 'M', 'A', 'G', 'E', '\0'};
constexpr std::uint32_t kImageVersion = 1;

struct ImageHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t headerSize;         // sizeof(ImageHeader)
    std::uint32_t regionCount;
    std::uint32_t driverCount;
    std::uint64_t regionTableOffset;
    std::uint64_t driverTableOffset;
    std::uint32_t regionEntrySize;    // sizeof(RegionEntry)
    std::uint32_t driverEntrySize;    // sizeof(DriverEntry)
    std::uint8_t reserved[16];
};
static_assert(sizeof(ImageHeader) == 64);

struct RegionEntry {
    std::uint32_t space;
    std::uint32_t reserved;
    std::uint64_t base;
    std::uint64_t length;
    std::uint64_t fileOffset;
};
static_assert(sizeof(RegionEntry) == 32);

constexpr std::uint32_t kDriverPathSize = 256;

struct DriverEntry {
    std::uint64_t loadBase;
    char path[kDriverPathSize];  // module file path, NUL-terminated
};
static_assert(sizeof(DriverEntry) == 264);

// Bounds a reader enforces and a builder respects.
constexpr std::uint32_t kMaxRegions = 65536;
constexpr std::uint32_t kMaxDrivers = 512;  // the size of the platform's driver table
// Region data starts on this boundary, so that zero pages can stay holes in the file.
constexpr std::uint64_t kDataAlignment = 4096;

}  // namespace jtrace
