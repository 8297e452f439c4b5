// Builds an image of 4 GiB of sparse regions, then times opening it and one read at its far
// end. Usage: jtrace_image_bench IMAGE-PATH (the file is replaced, then removed).
#include "jtrace/image.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Sizes are in bytes. The regions start at kBase, and kMarker is the 8-byte value the final read
// must return.
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
constexpr std::uint64_t kBase = 0xfffff80000000000ull;
constexpr std::uint64_t kMarker = 0x5452454c564f2121ull;

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: jtrace_image_bench IMAGE-PATH\n");
        return 2;
    }
    std::string image = argv[1];
    std::string raw = image + ".raw";

    // The last gigabyte comes from a sparse file with a marker in its final 8 bytes.
    int fd = ::open(raw.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate makes the file 1 GiB long without writing data, so everything but the marker's
    // block stays a hole; the marker lands at offset kGiB - 8.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(kGiB)) != 0 ||
        ::pwrite(fd, &kMarker, sizeof kMarker, static_cast<off_t>(kGiB - sizeof kMarker)) != sizeof kMarker) {
        std::perror(raw.c_str());
        return 1;
    }
    ::close(fd);

    auto t0 = std::chrono::steady_clock::now();
    jtrace::ImageBuilder b;
    // Three zero regions cover kBase to kBase + 3 GiB back to back, and the file fills the fourth
    // gigabyte, so the regions touch but do not overlap.
    for (int i = 0; i < 3; ++i) b.addZeros(jtrace::kSpaceVirtual, kBase + i * kGiB, kGiB);
    std::string error;
    if (!b.addFile(jtrace::kSpaceVirtual, kBase + 3 * kGiB, raw, &error) || !b.write(image, &error)) {
        std::fprintf(stderr, "build failed: %s\n", error.c_str());
        return 1;
    }
    // The build time includes copying the file's data extents into the image; the raw file is not
    // needed once the image is written.
    double buildMs = msSince(t0);
    ::unlink(raw.c_str());

    auto t1 = std::chrono::steady_clock::now();
    auto img = jtrace::Image::open(image, false, &error);
    if (!img) {
        std::fprintf(stderr, "open failed: %s\n", error.c_str());
        return 1;
    }
    double openMs = msSince(t1);
    auto t2 = std::chrono::steady_clock::now();
    std::uint64_t value = 0;
    // kBase + 4 GiB - 8 falls in the fourth region at offset kGiB - 8, where the marker was
    // written, so a correct lookup returns kMarker.
    bool ok = img->read(jtrace::kSpaceVirtual, kBase + 4 * kGiB - sizeof value, &value, sizeof value);
    double readMs = msSince(t2);
    // Closes the image's descriptor before its file is removed.
    img.reset();
    ::unlink(image.c_str());

    std::printf("image of 4 GiB in 4 sparse regions: built in %.1f ms, opened in %.3f ms, "
                "8-byte read at its end in %.3f ms (%s)\n",
                buildMs, openMs, readMs, ok && value == kMarker ? "marker found" : "MARKER MISSING");
    // Exits 0 only when the read succeeded and returned the marker; a usage error gives 2, other
    // failures 1.
    return ok && value == kMarker ? 0 : 1;
}
