#include "jtrace/image.h"

#include "jtrace/error_text.h"
#include "jtrace/image_format.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jtrace {

static_assert(std::endian::native == std::endian::little, "the image format is read in place");

namespace {

// Table of count entries of entrySize bytes at offset, within a file of fileSize bytes.
bool tableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize)
{
    return offset <= fileSize && count <= (fileSize - offset) / entrySize;
}

bool loadTables(const std::uint8_t* map, std::uint64_t size, std::vector<Region>* regions,
                std::vector<Driver>* drivers, std::uint32_t* version, std::string* error)
{
    if (size < sizeof(ImageHeader)) return fail(error, "file too short for an image header");
    ImageHeader h;
    std::memcpy(&h, map, sizeof h);
    if (std::memcmp(h.magic, kImageMagic, sizeof h.magic) != 0) return fail(error, "not a target image (bad magic)");
    if (h.version != kImageVersion) return fail(error, "unsupported image version " + std::to_string(h.version));
    if (h.headerSize != sizeof(ImageHeader) || h.regionEntrySize != sizeof(RegionEntry) ||
        h.driverEntrySize != sizeof(DriverEntry))
        return fail(error, "image header has unexpected record sizes");
    if (h.regionCount > kMaxRegions) return fail(error, "image has too many regions");
    if (h.driverCount > kMaxDrivers) return fail(error, "image has too many drivers");
    if (!tableFits(h.regionTableOffset, h.regionCount, sizeof(RegionEntry), size))
        return fail(error, "region table lies outside the file");
    if (!tableFits(h.driverTableOffset, h.driverCount, sizeof(DriverEntry), size))
        return fail(error, "driver list lies outside the file");
    *version = h.version;

    for (std::uint32_t i = 0; i < h.regionCount; ++i) {
        RegionEntry e;
        std::memcpy(&e, map + h.regionTableOffset + i * sizeof e, sizeof e);
        std::string which = "region " + std::to_string(i);
        if (!knownSpace(e.space)) return fail(error, which + " has an unknown space " + std::to_string(e.space));
        if (e.length == 0) return fail(error, which + " is empty");
        if (e.base + (e.length - 1) < e.base) return fail(error, which + " wraps past the end of the address space");
        if (e.fileOffset > size || e.length > size - e.fileOffset) return fail(error, which + " data lies outside the file");
        regions->push_back({e.space, e.base, e.length, e.fileOffset});
    }
    std::sort(regions->begin(), regions->end(), [](const Region& a, const Region& b) {
        return a.space != b.space ? a.space < b.space : a.base < b.base;
    });
    for (std::size_t i = 1; i < regions->size(); ++i) {
        const Region& a = (*regions)[i - 1];
        const Region& b = (*regions)[i];
        if (a.space == b.space && b.base - a.base < a.length) return fail(error, "image has overlapping regions");
    }

    for (std::uint32_t i = 0; i < h.driverCount; ++i) {
        DriverEntry e;
        std::memcpy(&e, map + h.driverTableOffset + i * sizeof e, sizeof e);
        drivers->push_back({std::string(e.path, strnlen(e.path, sizeof e.path)), e.loadBase});
    }
    return true;
}

}  // namespace

std::unique_ptr<Image> Image::open(const std::string& path, bool writable, std::string* error)
{
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        fail(error, path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, path + ": not a regular file");
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<Image> image(new Image);
    image->writable_ = writable;
    image->mapSize_ = static_cast<std::size_t>(st.st_size);
    if (image->mapSize_ > 0) {
        void* m = ::mmap(nullptr, image->mapSize_, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED) {
            fail(error, path + ": " + std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
        image->map_ = static_cast<std::uint8_t*>(m);
    }
    ::close(fd);
    std::string why;
    if (!loadTables(image->map_, image->mapSize_, &image->regions_, &image->drivers_, &image->version_, &why)) {
        fail(error, path + ": " + why);
        return nullptr;
    }
    return image;
}

Image::~Image()
{
    if (map_) ::munmap(map_, mapSize_);
}

std::uint8_t* Image::span(std::uint32_t space, std::uint64_t address, std::uint64_t* available) const
{
    auto it = std::upper_bound(regions_.begin(), regions_.end(), std::make_pair(space, address),
                               [](const std::pair<std::uint32_t, std::uint64_t>& key, const Region& r) {
                                   return key.first != r.space ? key.first < r.space : key.second < r.base;
                               });
    if (it == regions_.begin()) return nullptr;
    const Region& r = *--it;
    if (r.space != space || address - r.base >= r.length) return nullptr;
    *available = r.length - (address - r.base);
    return map_ + r.fileOffset + (address - r.base);
}

template <typename Copy>
bool Image::walk(std::uint32_t space, std::uint64_t address, std::size_t length, Copy copy) const
{
    // First make sure that every byte is mapped (a range may run on into an adjacent region),
    // then copy: a failed request changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t at = address;
        std::size_t done = 0;
        while (done < length) {
            std::uint64_t available = 0;
            std::uint8_t* p = span(space, at, &available);
            if (!p) return false;
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(available, length - done));
            if (pass == 1) copy(p, done, n);
            done += n;
            at += n;
            if (at == 0 && done < length) return false;  // ran past the top of the space
        }
    }
    return true;
}

bool Image::read(std::uint32_t space, std::uint64_t address, void* buffer, std::size_t length) const
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    return walk(space, address, length, [out](std::uint8_t* p, std::size_t done, std::size_t n) {
        std::memcpy(out + done, p, n);
    });
}

bool Image::write(std::uint32_t space, std::uint64_t address, const void* data, std::size_t length)
{
    if (!writable_) return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    return walk(space, address, length, [in](std::uint8_t* p, std::size_t done, std::size_t n) {
        std::memcpy(p, in + done, n);
    });
}

}  // namespace jtrace
