/*
 * Loads a PE file into memory and decodes the header fields that mapping needs: machine,
 * characteristics, preferred base, image and header sizes, data directories and the section table.
 * readPeFile returns the whole file. readPeHeaders then walks those bytes through a ByteView, so
 * every field read is checked against the file size. peFileOffset later uses the filled PeHeaders
 * to turn an RVA into a file offset. Any failed check returns through fail with a message.
 */
#include "jtrace/pe_headers.h"

#include "jtrace/error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jtrace {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x10b;
constexpr std::uint16_t kMagicPe32Plus = 0x20b;
constexpr std::uint32_t kMaxSections = 96;  // the format's own limit
constexpr std::uint32_t kMaxDirectories = 16;

}  // namespace

bool readPeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, path + ": " + std::strerror(errno));
    struct stat st;
    // The size limit is checked before the buffer is allocated, so a huge file never leads to a
    // huge allocation.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxPeFile) {
        ::close(fd);
        return fail(error, path + ": not a regular file of at most " + std::to_string(kMaxPeFile >> 20) + " MiB");
    }
    bytes->assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t done = 0;
    // read may return fewer bytes than asked, so the loop runs until the buffer is full. It
    // retries on EINTR and treats end of file before that point, a file that shrank, as a failure.
    while (done < bytes->size()) {
        ssize_t r = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ::close(fd);
            return fail(error, path + ": read failed");
        }
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return true;
}

bool readPeHeaders(const std::uint8_t* file, std::size_t size, PeHeaders* h, std::string* error)
{
    ByteView f{file, size};
    std::uint16_t mz = 0, sectionCount = 0, optionalSize = 0, magic = 0;
    std::uint32_t lfanew = 0, sig = 0;
    if (!f.get(0, &mz) || mz != 0x5a4d || !f.get(0x3c, &lfanew)) return fail(error, "not a PE file (no MZ header)");
    if (!f.get(lfanew, &sig) || sig != 0x00004550) return fail(error, "not a PE file (no PE signature)");
    // The COFF file header follows the four-byte signature; its machine, section count, optional
    // header size and characteristics fields sit at offsets 0, 2, 16 and 18.
    std::uint64_t coff = std::uint64_t(lfanew) + 4;
    if (!f.get(coff, &h->machine) || !f.get(coff + 2, &sectionCount) || !f.get(coff + 16, &optionalSize) ||
        !f.get(coff + 18, &h->characteristics))
        return fail(error, "PE file header is cut short");
    // The section table starts after the optional header's declared size, not after the size its
    // kind implies.
    std::uint64_t o = coff + 20, sections = o + optionalSize;
    if (!f.get(o, &magic)) return fail(error, "PE optional header is cut short");
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return fail(error, "unknown PE optional header kind");
    h->pe32Plus = magic == kMagicPe32Plus;
    std::uint32_t dirCount = 0;
    bool ok = f.get(o + 56, &h->sizeOfImage) && f.get(o + 60, &h->sizeOfHeaders) && f.get(o + (h->pe32Plus ? 108 : 92), &dirCount);
    if (h->pe32Plus) {
        ok = ok && f.get(o + 24, &h->imageBase);
    } else {
        std::uint32_t base32 = 0;
        ok = ok && f.get(o + 28, &base32);
        h->imageBase = base32;
    }
    std::uint64_t dirs = o + (h->pe32Plus ? 112 : 96);
    // dirs > sections means the declared optional header does not cover its fixed fields. For
    // example, a PE32+ header declaring 100 bytes ends before offset 112.
    if (!ok || dirs > sections) return fail(error, "PE optional header is cut short");
    if (h->sizeOfImage == 0 || h->sizeOfImage > kMaxPeImage) return fail(error, "PE image size is out of range");
    // Checking the whole table here lets the loops below ignore the results of their reads. With
    // sectionCount 0, it still puts the table start inside the file, which bounds the directory
    // reads.
    if (sectionCount > kMaxSections || !f.has(sections, std::uint64_t(sectionCount) * 40))
        return fail(error, "PE section table is cut short");
    // Only the directories that fit in the optional header count.
    for (std::uint32_t i = 0; i < dirCount && i < kMaxDirectories && dirs + 8 * (i + 1) <= sections; ++i) {
        PeHeaders::Directory d;
        f.get(dirs + 8 * i, &d.rva);
        f.get(dirs + 8 * i + 4, &d.size);
        h->directories.push_back(d);
    }
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        std::uint64_t s = sections + std::uint64_t(i) * 40;
        PeSection sec;
        f.get(s + 8, &sec.virtualSize);
        f.get(s + 12, &sec.virtualAddress);
        f.get(s + 16, &sec.rawSize);
        f.get(s + 20, &sec.rawPointer);
        h->sections.push_back(sec);
    }
    return true;
}

bool peFileOffset(const PeHeaders& h, std::uint32_t rva, std::uint32_t n, std::size_t fileSize, std::uint64_t* offset)
{
    // Sections are tried in table order, and the first one whose raw data covers all n bytes
    // decides the result. Example: VirtualAddress 0x1000, PointerToRawData 0x400, SizeOfRawData
    // 0x200, rva 0x1010 and n 4 give offset 0x410.
    for (const PeSection& s : h.sections) {
        if (rva < s.virtualAddress) continue;
        std::uint64_t into = rva - s.virtualAddress;
        if (into > s.rawSize || n > s.rawSize - into) continue;
        std::uint64_t at = std::uint64_t(s.rawPointer) + into;
        if (at > fileSize || n > fileSize - at) return false;
        *offset = at;
        return true;
    }
    return false;
}

}  // namespace jtrace
