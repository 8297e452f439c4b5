/*
 * Opens a target image and serves reads and writes of its address spaces by file offset. open
 * checks the header and both tables through loadTables, keeps the regions sorted by space then
 * base with no overlap, and holds the descriptor for later I/O. read and write both go through
 * walk, which uses span to turn each address into a file offset and the bytes left in its region,
 * crossing into adjacent regions as needed. Every transfer is a pread or pwrite through wholeIo.
 */
#include "jtrace/image.h"

#include "jtrace/error_text.h"
#include "jtrace/image_format.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace jtrace {

// Header and table entries are copied byte for byte into their structs, so their fields come out
// right only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the image records are read as they lie in the file");

namespace {

// Table of count entries of entrySize bytes at offset, within a file of fileSize bytes.
bool tableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t fileSize)
{
    // Dividing instead of multiplying keeps count * entrySize from overflowing; e.g. offset 64 and
    // 3 entries of 40 bytes in a 200-byte file: 136 / 40 = 3, so the table fits.
    return offset <= fileSize && count <= (fileSize - offset) / entrySize;
}

// Moves all of length bytes at offset with one of pread and pwrite, piece by piece; false on
// an error or when the file ends before them.
template <typename Data, typename Io>
bool wholeIo(Io io, int fd, std::uint64_t offset, Data* data, std::size_t length)
{
    auto* at = reinterpret_cast<std::conditional_t<std::is_const_v<Data>, const std::uint8_t, std::uint8_t>*>(data);
    while (length > 0) {
        ssize_t n = io(fd, at, length, static_cast<off_t>(offset));
        // An interrupted call is retried; a return of 0 means the file ended, which fails instead
        // of looping forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAt(int fd, std::uint64_t offset, void* buffer, std::size_t length)
{
    return wholeIo(::pread, fd, offset, buffer, length);
}

bool writeAt(int fd, std::uint64_t offset, const void* data, std::size_t length)
{
    return wholeIo(::pwrite, fd, offset, data, length);
}

bool loadTables(int fd, std::uint64_t size, std::vector<Region>* regions, std::vector<Driver>* drivers,
                std::uint32_t* version, std::string* error)
{
    if (size < sizeof(ImageHeader)) return fail(error, "file too short for an image header");
    ImageHeader h;
    if (!readAt(fd, 0, &h, sizeof h)) return fail(error, "image header cannot be read");
    if (std::memcmp(h.magic, kImageMagic, sizeof h.magic) != 0) return fail(error, "not a target image (bad magic)");
    if (h.version != kImageVersion) return fail(error, "unsupported image version " + std::to_string(h.version));
    if (h.headerSize != sizeof(ImageHeader) || h.regionEntrySize != sizeof(RegionEntry) ||
        h.driverEntrySize != sizeof(DriverEntry))
        return fail(error, "image header has unexpected record sizes");
    // The counts are capped here, before they size the vectors below.
    if (h.regionCount > kMaxRegions) return fail(error, "image has too many regions");
    if (h.driverCount > kMaxDrivers) return fail(error, "image has too many drivers");
    if (!tableFits(h.regionTableOffset, h.regionCount, sizeof(RegionEntry), size))
        return fail(error, "region table lies outside the file");
    if (!tableFits(h.driverTableOffset, h.driverCount, sizeof(DriverEntry), size))
        return fail(error, "driver list lies outside the file");
    *version = h.version;

    std::vector<RegionEntry> regionTable(h.regionCount);
    if (!readAt(fd, h.regionTableOffset, regionTable.data(), regionTable.size() * sizeof(RegionEntry)))
        return fail(error, "region table cannot be read");
    for (std::uint32_t i = 0; i < h.regionCount; ++i) {
        const RegionEntry& e = regionTable[i];
        std::string which = "region " + std::to_string(i);
        if (!knownSpace(e.space)) return fail(error, which + " has an unknown space " + std::to_string(e.space));
        if (e.length == 0) return fail(error, which + " is empty");
        // Using length - 1 lets a region end exactly at the top of the space: base 2^64 - 4096
        // passes with length 4096 and wraps, so fails, with length 4097.
        if (e.base + (e.length - 1) < e.base) return fail(error, which + " wraps past the end of the address space");
        // Written as two tests so that fileOffset + length is never computed and cannot overflow.
        if (e.fileOffset > size || e.length > size - e.fileOffset) return fail(error, which + " data lies outside the file");
        regions->push_back({e.space, e.base, e.length, e.fileOffset});
    }
    // Sorting here gives regions() its order and lets span binary-search it.
    std::sort(regions->begin(), regions->end(), [](const Region& a, const Region& b) {
        return a.space != b.space ? a.space < b.space : a.base < b.base;
    });
    for (std::size_t i = 1; i < regions->size(); ++i) {
        const Region& a = (*regions)[i - 1];
        const Region& b = (*regions)[i];
        // After sorting, b.base >= a.base within a space, so the difference is their distance;
        // equal bases give 0, which any nonempty a overlaps.
        if (a.space == b.space && b.base - a.base < a.length) return fail(error, "image has overlapping regions");
    }

    std::vector<DriverEntry> driverTable(h.driverCount);
    if (!readAt(fd, h.driverTableOffset, driverTable.data(), driverTable.size() * sizeof(DriverEntry)))
        return fail(error, "driver list cannot be read");
    for (const DriverEntry& e : driverTable)
        drivers->push_back({std::string(e.path, strnlen(e.path, sizeof e.path)), e.loadBase});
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
    std::unique_ptr<Image> image(new Image);
    // The descriptor is handed to the Image at once so that its destructor closes it on each later
    // failure return.
    image->fd_ = fd;
    image->writable_ = writable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, path + ": not a regular file");
        return nullptr;
    }
    std::string why;
    if (!loadTables(fd, static_cast<std::uint64_t>(st.st_size), &image->regions_, &image->drivers_, &image->version_,
                    &why)) {
        fail(error, path + ": " + why);
        return nullptr;
    }
    return image;
}

Image::~Image()
{
    if (fd_ >= 0) ::close(fd_);
}

bool Image::span(std::uint32_t space, std::uint64_t address, std::uint64_t* offset, std::uint64_t* available) const
{
    // upper_bound finds the first region ordered after (space, address); the region just before it
    // is the only one that can hold the address.
    auto it = std::upper_bound(regions_.begin(), regions_.end(), std::make_pair(space, address),
                               [](const std::pair<std::uint32_t, std::uint64_t>& key, const Region& r) {
                                   return key.first != r.space ? key.first < r.space : key.second < r.base;
                               });
    if (it == regions_.begin()) return false;
    const Region& r = *--it;
    // With regions at 0x1000 (length 0x1000) and 0x3000, address 0x2800 picks the first; 0x2800 -
    // 0x1000 = 0x1800 is not below 0x1000, so the address is unmapped. A predecessor in a lower
    // space fails the space test.
    if (r.space != space || address - r.base >= r.length) return false;
    *available = r.length - (address - r.base);
    *offset = r.fileOffset + (address - r.base);
    return true;
}

template <typename Copy>
bool Image::walk(std::uint32_t space, std::uint64_t address, std::size_t length, Copy copy) const
{
    // First make sure that every byte is mapped (a range may run on into an adjacent region),
    // then copy, piece by piece, while each piece succeeds.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t at = address;
        std::size_t done = 0;
        while (done < length) {
            std::uint64_t offset = 0, available = 0;
            // Pass 0 only checks the mappings, so an unmapped byte anywhere fails the call before
            // any data moves.
            if (!span(space, at, &offset, &available)) return false;
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(available, length - done));
            if (pass == 1 && !copy(offset, done, n)) return false;
            done += n;
            at += n;
            // A region ending at the top of the space wraps at to 0; without this the walk would
            // go on at address 0. E.g. address 2^64 - 8, length 16, last 8 bytes mapped: n = 8, at
            // becomes 0 with 8 bytes left, so it fails.
            if (at == 0 && done < length) return false;  // ran past the top of the space
        }
    }
    return true;
}

bool Image::read(std::uint32_t space, std::uint64_t address, void* buffer, std::size_t length) const
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    const int fd = fd_;
    return walk(space, address, length, [out, fd](std::uint64_t offset, std::size_t done, std::size_t n) {
        // done is where this piece starts in the caller's buffer; offset is where it starts in the
        // file.
        return readAt(fd, offset, out + done, n);
    });
}

bool Image::write(std::uint32_t space, std::uint64_t address, const void* data, std::size_t length)
{
    if (!writable_) return false;
    // A file cut short since it was opened is not grown again by a write behind its end.
    struct stat st;
    // The size is taken once per call, before any piece is written.
    if (::fstat(fd_, &st) != 0) return false;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const auto* in = static_cast<const std::uint8_t*>(data);
    const int fd = fd_;
    return walk(space, address, length, [in, fd, fileSize](std::uint64_t offset, std::size_t done, std::size_t n) {
        // Each piece must lie wholly inside the file's current size, so pwrite never extends the
        // file; after a cut, the first piece past the end fails and the pieces before it stay
        // written.
        return offset <= fileSize && n <= fileSize - offset && writeAt(fd, offset, in + done, n);
    });
}

}  // namespace jtrace
