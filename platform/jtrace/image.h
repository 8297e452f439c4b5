// A target image file opened for reading (and, when asked, for writing).
// Opening reads the header and the two tables only; region data is read on demand, so a
// sparse image of many gigabytes opens at once. Region data is read with pread, not through a
// mapping: a file cut short while open makes a read fail instead of raising SIGBUS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jtrace {

struct Region {
    std::uint32_t space = 0;
    std::uint64_t base = 0;
    std::uint64_t length = 0;
    std::uint64_t fileOffset = 0;
};

struct Driver {
    std::string path;  // module file path as the driver list gives it
    std::uint64_t loadBase = 0;
};

class Image {
public:
    // Null with a message in *error when the file cannot be opened or is not a valid image.
    static std::unique_ptr<Image> open(const std::string& path, bool writable, std::string* error);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // All or nothing: false when any byte of the range lies outside the regions of the space,
    // or the file no longer holds it (cut short since it was opened).
    bool read(std::uint32_t space, std::uint64_t address, void* buffer, std::size_t length) const;
    // False also when the image was opened read-only; the image is then unchanged.
    bool write(std::uint32_t space, std::uint64_t address, const void* data, std::size_t length);

    const std::vector<Region>& regions() const { return regions_; }  // ordered by space, then base
    const std::vector<Driver>& drivers() const { return drivers_; }
    std::uint32_t version() const { return version_; }
    bool writable() const { return writable_; }

private:
    Image() = default;
    // The file offset of address and how many bytes follow it in the same region; false when
    // unmapped.
    bool span(std::uint32_t space, std::uint64_t address, std::uint64_t* offset, std::uint64_t* available) const;
    template <typename Copy>
    bool walk(std::uint32_t space, std::uint64_t address, std::size_t length, Copy copy) const;

    int fd_ = -1;
    bool writable_ = false;
    std::uint32_t version_ = 0;
    std::vector<Region> regions_;
    std::vector<Driver> drivers_;
};

}  // namespace jtrace
