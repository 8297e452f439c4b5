/*
 * Collects regions and driver entries in memory and writes them out as one target image. Regions
 * come from bytes, from a file copied extent by extent at write time, or as zeros. write first
 * runs check, then puts the header, region table and driver table at the start and each region's
 * data after them at an aligned offset, in the order the regions were added. The image goes to a
 * temporary file sized up front with ftruncate, so zeros need no writes and stay holes, and is
 * renamed over the target only once complete and synced.
 */
#include "jtrace/image_builder.h"

#include "jtrace/error_text.h"
#include "jtrace/image_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jtrace {
namespace {

std::string hex(std::uint64_t v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

// Closes the file and removes the temporary name unless the write went through.
struct TempFile {
    std::string name;
    int fd = -1;
    bool keep = false;
    ~TempFile()
    {
        if (fd >= 0) ::close(fd);
        // keep is set only after the rename, so any earlier return removes the partial file.
        if (!keep && !name.empty()) ::unlink(name.c_str());
    }
};

bool allZero(const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

bool writeAt(int fd, const std::uint8_t* p, std::size_t n, std::uint64_t offset)
{
    // Retries interrupted calls and goes on after short writes until all n bytes are written.
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
    return true;
}

// Writes the data page by page, leaving pages of zeros as holes.
bool writeSparse(int fd, const std::uint8_t* p, std::size_t n, std::uint64_t offset)
{
    // Pieces are kDataAlignment bytes from the start of p, the last one shorter; an all-zero piece
    // is skipped because the file was already sized with ftruncate, so the skipped bytes read back
    // as zeros.
    for (std::size_t at = 0; at < n; at += kDataAlignment) {
        std::size_t len = std::min<std::size_t>(kDataAlignment, n - at);
        if (!allZero(p + at, len) && !writeAt(fd, p + at, len, offset + at)) return false;
    }
    return true;
}

// Copies the data extents of a file (its holes stay holes) to offset in fd.
bool copyFile(int fd, const ImageBuilder::Source& s, std::uint64_t offset, std::string* error)
{
    int in = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(error, s.file + ": " + std::strerror(errno));
    // The 1 MiB buffer bounds each pread; a larger extent is copied in several pieces.
    std::vector<std::uint8_t> buf(1 << 20);
    off_t pos = 0;
    bool ok = true;
    // s.length is the size addFile saw; data beyond it is not copied even if the file has grown
    // since.
    while (ok && static_cast<std::uint64_t>(pos) < s.length) {
        off_t data = ::lseek(in, pos, SEEK_DATA);
        // lseek with SEEK_DATA fails when no data follows pos; the rest is then left as the
        // image's zeros.
        if (data < 0) break;  // nothing but a hole to the end
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        // If no hole can be found, everything up to s.length is treated as data.
        if (hole < 0) hole = static_cast<off_t>(s.length);
        hole = std::min<off_t>(hole, static_cast<off_t>(s.length));
        for (off_t at = data; ok && at < hole;) {
            std::size_t want = static_cast<std::size_t>(std::min<off_t>(hole - at, static_cast<off_t>(buf.size())));
            ssize_t r = ::pread(in, buf.data(), want, at);
            if (r < 0 && errno == EINTR) continue;
            // A read of 0 bytes before the hole means the file shrank after addFile measured it.
            if (r <= 0) {
                ok = fail(error, s.file + ": " + (r < 0 ? std::strerror(errno) : "file shrank while it was read"));
                break;
            }
            // Each piece lands at the same relative position in the image, so the source's layout,
            // holes included, is kept.
            if (!writeSparse(fd, buf.data(), static_cast<std::size_t>(r), offset + static_cast<std::uint64_t>(at)))
                ok = fail(error, std::string("write failed: ") + std::strerror(errno));
            at += r;
        }
        pos = hole;
    }
    ::close(in);
    return ok;
}

// Keeps every file offset well inside what the file system can address.
constexpr std::uint64_t kMaxRegionLength = std::uint64_t(1) << 48;

// Rounds up to a multiple of kDataAlignment: with alignment A, 0 stays 0, 1 and A both give A, and
// A + 1 gives 2A.
std::uint64_t alignUp(std::uint64_t v) { return (v + kDataAlignment - 1) / kDataAlignment * kDataAlignment; }

bool check(const ImageBuilder& b, std::string* error)
{
    // Rejects what the image reader would refuse or what write could not lay out: counts over the
    // limits, driver paths that do not fit, unknown spaces, empty, oversized or wrapping regions,
    // byte data unlike the length, and overlaps.
    if (b.regions.size() > kMaxRegions) return fail(error, "too many regions (at most " + std::to_string(kMaxRegions) + ")");
    if (b.drivers.size() > kMaxDrivers) return fail(error, "too many drivers (at most " + std::to_string(kMaxDrivers) + ")");
    // A path is copied into a zeroed entry, so one shorter than kDriverPathSize is followed by
    // zero bytes.
    for (const auto& d : b.drivers)
        if (d.first.empty() || d.first.size() >= kDriverPathSize)
            return fail(error, "driver path must have 1 to " + std::to_string(kDriverPathSize - 1) + " characters: " + d.first);
    std::vector<const ImageBuilder::Source*> sorted;
    for (const auto& s : b.regions) {
        if (!spaceName(s.space)) return fail(error, "unknown address space " + std::to_string(s.space));
        if (s.length == 0) return fail(error, std::string("empty region at ") + spaceName(s.space) + " " + hex(s.base));
        if (s.length > kMaxRegionLength)
            return fail(error, std::string("region at ") + spaceName(s.space) + " " + hex(s.base) + " is too large");
        // Only byte regions carry data here; file and zero regions have empty bytes and skip this
        // test.
        if (!s.bytes.empty() && s.bytes.size() != s.length)
            return fail(error, std::string("region at ") + spaceName(s.space) + " " + hex(s.base) + " has a data size unlike its length");
        if (s.base + (s.length - 1) < s.base)
            return fail(error, std::string("region at ") + spaceName(s.space) + " " + hex(s.base) + " runs past the end of the address space");
        sorted.push_back(&s);
    }
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* c) {
        return a->space != c->space ? a->space < c->space : a->base < c->base;
    });
    // Sorted by space and base, the same overlap test the reader applies; equal bases count as
    // overlap.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->space == sorted[i - 1]->space && sorted[i]->base - sorted[i - 1]->base < sorted[i - 1]->length)
            return fail(error, std::string("regions overlap in ") + spaceName(sorted[i]->space) + " space at " + hex(sorted[i]->base));
    return true;
}

}  // namespace

void ImageBuilder::addBytes(std::uint32_t space, std::uint64_t base, std::vector<std::uint8_t> data)
{
    Source s;
    s.space = space;
    s.base = base;
    // The length comes from data, so an empty vector makes an empty region, which check rejects.
    s.length = data.size();
    s.bytes = std::move(data);
    regions.push_back(std::move(s));
}

bool ImageBuilder::addFile(std::uint32_t space, std::uint64_t base, const std::string& path, std::string* error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fail(error, path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(error, path + ": not a regular file");
    Source s;
    s.space = space;
    s.base = base;
    // The length is the file's size at this moment; copyFile later copies at most this many bytes.
    s.length = static_cast<std::uint64_t>(st.st_size);
    s.file = path;
    regions.push_back(std::move(s));
    return true;
}

void ImageBuilder::addZeros(std::uint32_t space, std::uint64_t base, std::uint64_t length)
{
    Source s;
    s.space = space;
    s.base = base;
    s.length = length;
    // A zero region has no source, and write leaves it as a hole.
    regions.push_back(std::move(s));
}

void ImageBuilder::addDriver(const std::string& path, std::uint64_t loadBase) { drivers.emplace_back(path, loadBase); }

bool ImageBuilder::write(const std::string& path, std::string* error) const
{
    if (!check(*this, error)) return false;

    ImageHeader h{};
    std::memcpy(h.magic, kImageMagic, sizeof h.magic);
    h.version = kImageVersion;
    h.headerSize = sizeof(ImageHeader);
    h.regionCount = static_cast<std::uint32_t>(regions.size());
    h.driverCount = static_cast<std::uint32_t>(drivers.size());
    h.regionEntrySize = sizeof(RegionEntry);
    h.driverEntrySize = sizeof(DriverEntry);
    h.regionTableOffset = sizeof(ImageHeader);
    // The region table follows the header and the driver table follows the region table.
    h.driverTableOffset = h.regionTableOffset + regions.size() * sizeof(RegionEntry);

    std::vector<std::uint8_t> tables(h.driverTableOffset + drivers.size() * sizeof(DriverEntry));
    // Region data starts at the first aligned offset after the tables.
    std::uint64_t end = alignUp(tables.size());
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Source& s = regions[i];
        // Keeps end plus this region's aligned length at or below 2^62, so the offsets cannot
        // overflow and fit in off_t.
        if (end > (std::uint64_t(1) << 62) - alignUp(s.length)) return fail(error, "image would be too large");
        // Each entry records the region's aligned data offset; entries keep the order the regions
        // were added in, and the reader sorts them.
        RegionEntry e{s.space, 0, s.base, s.length, end};
        std::memcpy(tables.data() + h.regionTableOffset + i * sizeof e, &e, sizeof e);
        offsets.push_back(end);
        end += alignUp(s.length);
    }
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        DriverEntry e{};
        e.loadBase = drivers[i].second;
        std::memcpy(e.path, drivers[i].first.data(), drivers[i].first.size());
        std::memcpy(tables.data() + h.driverTableOffset + i * sizeof e, &e, sizeof e);
    }
    // The header goes into the first bytes of the same buffer, so one write puts header and tables
    // at offset 0.
    std::memcpy(tables.data(), &h, sizeof h);

    TempFile temp;
    // The temporary name sits beside path, so the final rename stays within one directory.
    temp.name = path + ".XXXXXX";
    temp.fd = ::mkstemp(temp.name.data());
    if (temp.fd < 0) {
        // mkstemp created no file, so the name is cleared to keep TempFile from unlinking it.
        temp.name.clear();
        return fail(error, path + ": " + std::strerror(errno));
    }
    auto ioError = [&] { return fail(error, path + ": " + std::strerror(errno)); };
    // Sizing the file to end first makes each unwritten byte a zero hole, which zero regions and
    // skipped pieces rely on.
    if (::ftruncate(temp.fd, static_cast<off_t>(end)) != 0) return ioError();
    if (!writeAt(temp.fd, tables.data(), tables.size(), 0)) return ioError();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Source& s = regions[i];
        if (!s.file.empty()) {
            if (!copyFile(temp.fd, s, offsets[i], error)) return false;
        } else if (!s.bytes.empty() && !writeSparse(temp.fd, s.bytes.data(), s.bytes.size(), offsets[i])) {
            return ioError();
        }
    }
    // mkstemp creates the file with mode 0600, so fchmod gives the image 0644; fsync puts the data
    // on disk before the rename makes it visible under path.
    if (::fchmod(temp.fd, 0644) != 0 || ::fsync(temp.fd) != 0) return ioError();
    if (::close(temp.fd) != 0) {
        // The descriptor is released even on a failed close, so TempFile must not close it again;
        // it still removes the name.
        temp.fd = -1;
        return ioError();
    }
    temp.fd = -1;
    // rename replaces any existing image in one step, so a reader of path sees either the old file
    // or the complete new one.
    if (::rename(temp.name.c_str(), path.c_str()) != 0) return ioError();
    temp.keep = true;
    return true;
}

}  // namespace jtrace
