// Target image files: building, opening, reading and writing.
#include "jtrace/image.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jtrace;

// Fills n bytes with start, start+1, and so on, wrapping modulo 256 through the uint8_t cast.
// pattern(0x100, 0) gives 0x00..0xff, so the byte at virtual 0x10f8 of the sample is 0xf8.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t start)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(start + i);
    return v;
}

// Virtual 0x1000-0x10ff and, adjacent, 0x1100-0x117f; zeros at 0x2000; physical and I/O.
std::string buildSample(const TempDir& d)
{
    // The 0x1100 region is added before the 0x1000 one, yet RegionsAndDrivers finds 0x1000 listed
    // first, so the opened image does not keep the order in which regions were added.
    ImageBuilder b;
    b.addBytes(kSpaceVirtual, 0x1100, std::vector<std::uint8_t>(0x80, 0xAA));
    b.addBytes(kSpaceVirtual, 0x1000, pattern(0x100, 0));
    b.addZeros(kSpaceVirtual, 0x2000, 0x1000);
    std::string error;
    // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void. The file holds the 14 bytes of "physical bytes", which gives the physical
    // region its length.
    EXPECT_TRUE(b.addFile(kSpacePhysical, 0x1000, d.write("phys.bin", "physical bytes"), &error)) << error;
    b.addBytes(kSpaceIo, 0x60, {1, 2, 3, 4});
    b.addDriver("/opt/drivers/veridador.sys", 0xfffff80001000000ull);
    b.addDriver("/opt/drivers/tcpip.sys", 0xfffff80002000000ull);
    std::string path = d.file("sample.img");
    // The path is returned even when writing fails; the caller's Image::open then reports the
    // failure.
    EXPECT_TRUE(b.write(path, &error)) << error;
    return path;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The unnamed stream is destroyed, and so closed, at the end of this statement, before the
    // caller reopens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A range of one space and whether it can be read (or written).
struct RangeCase {
    // One of the kSpace constants, or a deliberately unknown number.
    std::uint32_t space;
    std::uint64_t address;
    std::size_t length;
    // Expected result of read or write over the whole range: true only if every byte lies in the
    // image.
    bool ok;
};

TEST(Image, ReadsAreAllOrNothing)
{
    TempDir d;
    std::string error;
    auto image = Image::open(buildSample(d), false, &error);
    ASSERT_TRUE(image) << error;
    // Traces: the 0x1100 region ends at 0x1100+0x80 = 0x1180, so 16 bytes from 0x1170 end exactly
    // on its last byte, and 0x1171 runs one byte past it. 0x1100+0xf01 = 0x2001 crosses the gap
    // 0x1180..0x2000. The physical region holds 14 bytes, so 15 fails.
    const RangeCase cases[] = {
        {kSpaceVirtual, 0x1000, 16, true},
        {kSpaceVirtual, 0x10f8, 16, true},   // runs on into the adjacent region
        {kSpaceVirtual, 0x1170, 16, true},   // ends on the last byte
        {kSpaceVirtual, 0x1171, 16, false},  // one byte past it
        {kSpaceVirtual, 0x0fff, 2, false},   // one byte before the first region
        {kSpaceVirtual, 0x1180, 1, false},   // the gap
        {kSpaceVirtual, 0x1100, 0xf01, false},
        {kSpaceVirtual, 0x2000, 0x1000, true},
        {kSpacePhysical, 0x1000, 14, true},
        {kSpacePhysical, 0x1000, 15, false},
        {kSpaceIo, 0x60, 4, true},
        {kSpaceVirtual, 0x60, 4, false},  // an I/O address is no virtual one
        {3, 0x1000, 1, false},
        {kSpaceVirtual, 0x9999, 0, true},  // nothing to read
    };
    for (const RangeCase& c : cases) {
        // One byte more than length, so the zero-length case still hands read a pointer into a
        // real buffer.
        std::vector<std::uint8_t> buf(c.length + 1);
        EXPECT_EQ(image->read(c.space, c.address, buf.data(), c.length), c.ok) << std::hex << c.address << " " << c.length;
    }
    std::uint8_t buf[16];
    ASSERT_TRUE(image->read(kSpaceVirtual, 0x10f8, buf, sizeof buf));
    // The last eight bytes of pattern(0x100, 0), then eight 0xAA bytes from the adjacent region at
    // 0x1100.
    const std::uint8_t across[16] = {0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
    EXPECT_EQ(std::memcmp(buf, across, sizeof buf), 0);
    // 0x2ff0 + 16 = 0x3000, the last 16 bytes of the zero-filled region, which must read back as
    // zeros.
    ASSERT_TRUE(image->read(kSpaceVirtual, 0x2ff0, buf, sizeof buf));
    EXPECT_EQ(std::memcmp(buf, std::vector<std::uint8_t>(16, 0).data(), sizeof buf), 0);
    // Zero-initialised and one byte longer than the 14 read, so EXPECT_STREQ finds a terminator.
    char text[15] = {};
    ASSERT_TRUE(image->read(kSpacePhysical, 0x1000, text, 14));
    EXPECT_STREQ(text, "physical bytes");
}

TEST(Image, RegionsAndDrivers)
{
    TempDir d;
    std::string error;
    auto image = Image::open(buildSample(d), false, &error);
    ASSERT_TRUE(image) << error;
    struct Expected {
        std::uint32_t space;
        std::uint64_t base, length;
    };
    // The listing order the image reports: virtual regions by base, then physical, then I/O,
    // whatever order buildSample added them in.
    const Expected expected[] = {{kSpaceVirtual, 0x1000, 0x100},
                                 {kSpaceVirtual, 0x1100, 0x80},
                                 {kSpaceVirtual, 0x2000, 0x1000},
                                 {kSpacePhysical, 0x1000, 14},
                                 {kSpaceIo, 0x60, 4}};
    ASSERT_EQ(image->regions().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Region& r = image->regions()[i];
        EXPECT_EQ(r.space, expected[i].space) << i;
        EXPECT_EQ(r.base, expected[i].base) << i;
        EXPECT_EQ(r.length, expected[i].length) << i;
        // Every region's data must start at a multiple of kDataAlignment in the file.
        EXPECT_EQ(r.fileOffset % kDataAlignment, 0u) << i;
    }
    // Drivers come back in the order addDriver was called.
    ASSERT_EQ(image->drivers().size(), 2u);
    EXPECT_EQ(image->drivers()[0].path, "/opt/drivers/veridador.sys");
    EXPECT_EQ(image->drivers()[0].loadBase, 0xfffff80001000000ull);
    EXPECT_EQ(image->drivers()[1].path, "/opt/drivers/tcpip.sys");
    EXPECT_EQ(image->version(), kImageVersion);
}

TEST(Image, WritesChangeOnlyAWritableImage)
{
    TempDir d;
    std::string path = buildSample(d), error;
    const std::uint8_t data[4] = {0xde, 0xad, 0xbe, 0xef};
    {
        auto ro = Image::open(path, false, &error);
        ASSERT_TRUE(ro) << error;
        // An image opened with writable false refuses every write, even one inside a region.
        EXPECT_FALSE(ro->write(kSpaceVirtual, 0x1000, data, sizeof data));
    }
    {
        auto rw = Image::open(path, true, &error);
        ASSERT_TRUE(rw) << error;
        // 0x10fe..0x1101 covers the last two bytes of the 0x1000 region and the first two of the
        // 0x1100 region.
        EXPECT_TRUE(rw->write(kSpaceVirtual, 0x10fe, data, sizeof data));  // across two regions
        // 0x117e + 4 = 0x1182 passes the region's end at 0x1180. The read at 0x117e below shows
        // that no partial bytes were written either.
        EXPECT_FALSE(rw->write(kSpaceVirtual, 0x117e, data, sizeof data)); // would pass the end
        EXPECT_FALSE(rw->write(kSpaceVirtual, 0x60, data, sizeof data));
        EXPECT_TRUE(rw->write(kSpaceIo, 0x60, data, sizeof data));
    }
    // Opened after both earlier images have left their scopes, so the reads see what reached the
    // file.
    auto again = Image::open(path, false, &error);
    ASSERT_TRUE(again) << error;
    std::uint8_t buf[4];
    ASSERT_TRUE(again->read(kSpaceVirtual, 0x1000, buf, 4));
    // The pattern byte at 0x1000 is 0x00, not the 0xde that the refused write carried.
    EXPECT_EQ(buf[0], 0x00);  // the read-only write left it alone
    ASSERT_TRUE(again->read(kSpaceVirtual, 0x10fe, buf, 4));
    EXPECT_EQ(std::memcmp(buf, data, 4), 0);
    ASSERT_TRUE(again->read(kSpaceVirtual, 0x117e, buf, 2));
    EXPECT_EQ(buf[0], 0xaa);  // the failed write changed nothing
    EXPECT_EQ(buf[1], 0xaa);
    ASSERT_TRUE(again->read(kSpaceIo, 0x60, buf, 4));
    EXPECT_EQ(std::memcmp(buf, data, 4), 0);
}

// An image cut short while it is open (a copy still being written, a file replaced in place):
// what lies behind the new end fails to read or write, and nothing raises a signal.
TEST(Image, AFileCutShortWhileOpenFailsBehindItsEnd)
{
    TempDir d;
    std::string path = buildSample(d), error;
    auto ro = Image::open(path, false, &error);
    ASSERT_TRUE(ro) << error;
    auto rw = Image::open(path, true, &error);
    ASSERT_TRUE(rw) << error;
    // The cut keeps only the first 4 bytes of the physical region's data ("phys"). A cut still 0
    // means no physical region was found.
    std::uint64_t cut = 0;
    for (const Region& r : ro->regions())
        if (r.space == kSpacePhysical) cut = r.fileOffset + 4;
    ASSERT_NE(cut, 0u);
    // Truncated on disk while both ro and rw stay open.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);

    for (const Region& r : ro->regions()) {
        std::uint8_t first = 0;
        // A region whose data starts before the cut still yields its first byte; any region laid
        // out behind the cut must fail rather than fault.
        EXPECT_EQ(ro->read(r.space, r.base, &first, 1), r.fileOffset < cut) << std::hex << r.space << " " << r.base;
    }
    const RangeCase cases[] = {
        {kSpacePhysical, 0x1000, 4, true},   // the bytes before the new end
        {kSpacePhysical, 0x1000, 5, false},  // one byte behind it
        {kSpacePhysical, 0x1004, 1, false},
    };
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    for (const RangeCase& c : cases) {
        char text[16] = {};
        EXPECT_EQ(ro->read(c.space, c.address, text, c.length), c.ok) << std::hex << c.address << " " << c.length;
        if (c.ok) {
            // The four bytes left before the cut, the start of "physical bytes".
            EXPECT_EQ(std::string(text, c.length), "phys");
        }
        // The same ranges through the writable image: writes inside what remains succeed, and
        // writes reaching past the cut fail.
        EXPECT_EQ(rw->write(c.space, c.address, data, c.length), c.ok) << std::hex << c.address << " " << c.length;
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file stays at the cut size, so failed writes did not extend it.
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), cut);  // a write behind the end does not grow the file
}

TEST(Image, BrokenImagesAreRefused)
{
    TempDir d;
    // Two 16-byte regions and one driver, so there are two region entries and a driver list to
    // damage.
    ImageBuilder b;
    b.addBytes(kSpaceVirtual, 0x1000, pattern(0x10, 0));
    b.addBytes(kSpaceVirtual, 0x2000, pattern(0x10, 0));
    b.addDriver("/x.sys", 0x1000);
    std::string good = d.file("good.img"), error;
    ASSERT_TRUE(b.write(good, &error)) << error;
    const std::vector<std::uint8_t> bytes = readFile(good);
    ImageHeader h;
    // The header is read from the start of the file to find where the region table lies.
    std::memcpy(&h, bytes.data(), sizeof h);
    // Byte offsets of the first and second region entries, the 0x1000 and 0x2000 regions.
    const std::uint64_t r0 = h.regionTableOffset, r1 = r0 + sizeof(RegionEntry);

    // put32 and put64 build patchers that overwrite 4 or 8 bytes at a file offset with a value in
    // host byte order.
    auto put32 = [](std::uint64_t at, std::uint32_t v) {
        return [=](std::vector<std::uint8_t>& f) { std::memcpy(f.data() + at, &v, 4); };
    };
    auto put64 = [](std::uint64_t at, std::uint64_t v) {
        return [=](std::vector<std::uint8_t>& f) { std::memcpy(f.data() + at, &v, 8); };
    };
    struct Case {
        const char* error;
        std::function<void(std::vector<std::uint8_t>&)> patch;
    };
    // Each patch breaks one field, and the open error must contain the given text. Traces: base
    // all ones plus length 16 wraps past 2^64. A fileOffset of size-8 with length 16 runs 8 bytes
    // past the end. A second base of 0x100f falls on the last byte of 0x1000..0x100f.
    const Case cases[] = {
        {"too short", [](std::vector<std::uint8_t>& f) { f.resize(10); }},
        {"bad magic", [](std::vector<std::uint8_t>& f) { f[0] = 'X'; }},
        {"unsupported image version 2", put32(offsetof(ImageHeader, version), 2)},
        {"unexpected record sizes", put32(offsetof(ImageHeader, regionEntrySize), 31)},
        {"too many regions", put32(offsetof(ImageHeader, regionCount), kMaxRegions + 1)},
        {"too many drivers", put32(offsetof(ImageHeader, driverCount), kMaxDrivers + 1)},
        {"region table lies outside", put64(offsetof(ImageHeader, regionTableOffset), bytes.size() - 8)},
        {"driver list lies outside", put64(offsetof(ImageHeader, driverTableOffset), bytes.size())},
        {"unknown space 3", put32(r0 + offsetof(RegionEntry, space), 3)},
        {"is empty", put64(r0 + offsetof(RegionEntry, length), 0)},
        {"wraps", put64(r0 + offsetof(RegionEntry, base), ~std::uint64_t(0))},
        {"data lies outside the file", put64(r0 + offsetof(RegionEntry, fileOffset), bytes.size() - 8)},
        {"overlapping", put64(r1 + offsetof(RegionEntry, base), 0x100f)},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so the breaks never combine.
        std::vector<std::uint8_t> broken = bytes;
        c.patch(broken);
        writeFile(d.file("broken.img"), broken);
        std::string why;
        EXPECT_FALSE(Image::open(d.file("broken.img"), false, &why)) << c.error;
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
    std::string why;
    // A missing file fails too, and the message carries the system's text for it.
    EXPECT_FALSE(Image::open(d.file("missing.img"), false, &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

TEST(ImageBuilder, BadLayoutsLeaveTheOldImage)
{
    TempDir d;
    std::string path = buildSample(d);
    struct Case {
        const char* error;
        std::function<void(ImageBuilder&)> add;
    };
    // Traces: 0x1000..0x10ff and a byte at 0x10ff overlap. A base of 2^64-2 with length 3 runs
    // past 2^64. Space 8 is unknown. A path of kDriverPathSize characters is refused. The loop
    // runs kMaxDrivers+1 times. gone.bin is added and then removed, so writing fails when its data
    // is needed.
    const Case cases[] = {
        {"overlap", [](ImageBuilder& b) { b.addZeros(kSpacePhysical, 0x1000, 0x100); b.addZeros(kSpacePhysical, 0x10ff, 1); }},
        {"empty region", [](ImageBuilder& b) { b.addZeros(kSpaceVirtual, 0x1000, 0); }},
        {"past the end", [](ImageBuilder& b) { b.addZeros(kSpaceVirtual, ~std::uint64_t(0) - 1, 3); }},
        {"unknown address space", [](ImageBuilder& b) { b.addZeros(8, 0, 1); }},
        {"driver path", [](ImageBuilder& b) { b.addDriver(std::string(kDriverPathSize, 'x'), 0); }},
        {"too many drivers", [](ImageBuilder& b) { for (std::uint32_t i = 0; i <= kMaxDrivers; ++i) b.addDriver("/d.sys", i); }},
        {"gone.bin", [&d](ImageBuilder& b) {
             std::string f = d.write("gone.bin", "data");
             std::string e;
             b.addFile(kSpaceVirtual, 0, f, &e);
             // Removed after addFile succeeded; the failure must then come from write, which names
             // the file.
             std::filesystem::remove(f);
         }},
    };
    // Each failing write targets the sample image's path, and that image must still open with its
    // 5 regions.
    for (const Case& c : cases) {
        ImageBuilder b;
        c.add(b);
        std::string error;
        EXPECT_FALSE(b.write(path, &error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        auto image = Image::open(path, false, &error);
        ASSERT_TRUE(image) << c.error << ": " << error;
        EXPECT_EQ(image->regions().size(), 5u) << c.error;
    }
    std::size_t entries = 0;
    // Counts everything in the scratch folder: only sample.img and phys.bin may remain.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path)) ++entries;
    EXPECT_EQ(entries, 2u);  // the image and the physical region's file: no temporary left behind
}

TEST(ImageBuilder, ZeroPagesStayHoles)
{
    TempDir d;
    // Three 64 MiB regions follow: explicit zeros, a buffer that is zero except one byte, and a
    // sparse file.
    constexpr std::uint64_t kMiB = 1 << 20;
    std::vector<std::uint8_t> mostlyZero(64 * kMiB);
    mostlyZero[40 * kMiB + 3] = 0x77;
    std::string sparse = d.file("sparse.raw");
    {
        std::ofstream out(sparse, std::ios::binary);
        // Seeking to the last byte and writing it makes a 64 MiB file that is all hole apart from
        // one 0x55 at the end.
        out.seekp(64 * kMiB - 1);
        out.put('\x55');
    }
    ImageBuilder b;
    b.addZeros(kSpaceVirtual, 0, 64 * kMiB);
    b.addBytes(kSpaceVirtual, 64 * kMiB, std::move(mostlyZero));
    std::string error;
    ASSERT_TRUE(b.addFile(kSpacePhysical, 0, sparse, &error)) << error;
    std::string path = d.file("holes.img");
    ASSERT_TRUE(b.write(path, &error)) << error;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // At least 3 × 64 MiB = 192 MiB of logical size for the three regions.
    EXPECT_GE(static_cast<std::uint64_t>(st.st_size), 192 * kMiB);
    // st_blocks counts 512-byte units, so less than 1 MiB is actually allocated: the zero pages of
    // all three regions were left as holes.
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, kMiB);
    auto image = Image::open(path, false, &error);
    ASSERT_TRUE(image) << error;
    std::uint8_t v = 0;
    // The second region starts at 64 MiB, so its byte at 40 MiB + 3 lies at virtual 104 MiB + 3.
    ASSERT_TRUE(image->read(kSpaceVirtual, 104 * kMiB + 3, &v, 1));
    EXPECT_EQ(v, 0x77);
    ASSERT_TRUE(image->read(kSpacePhysical, 64 * kMiB - 1, &v, 1));
    EXPECT_EQ(v, 0x55);
}

}  // namespace
