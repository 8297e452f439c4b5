/*
 * Builds the memory layout of a PE module from its file bytes. mapPeBytes parses the headers and
 * allocates SizeOfImage zeroed bytes. It copies the headers and each section's file data to their
 * virtual addresses. When the load base differs from the preferred base, it patches each base
 * relocation by the difference. mapPeModule adds reading the file and prefixing the path to
 * errors. Relocation blocks are read from the mapped buffer, so they must lie in placed data.
 */
#include "jtrace/pe_module.h"

#include "jtrace/error_text.h"

#include <algorithm>
#include <cstring>

namespace jtrace {
namespace {

constexpr std::uint16_t kRelocsStripped = 0x0001;
// Base relocation kinds.
constexpr unsigned kRelAbsolute = 0;
constexpr unsigned kRelHighLow = 3;
constexpr unsigned kRelDir64 = 10;

bool placeSections(const ByteView& f, const PeHeaders& h, std::vector<std::uint8_t>* mem, std::string* error)
{
    std::uint64_t headerBytes = std::min<std::uint64_t>({h.sizeOfHeaders, f.n, mem->size()});
    std::memcpy(mem->data(), f.p, headerBytes);
    for (std::size_t i = 0; i < h.sections.size(); ++i) {
        const PeSection& s = h.sections[i];
        // Only file-backed bytes are copied. VirtualSize 0x1800 with SizeOfRawData 0x2000 copies
        // 0x1800, and VirtualSize 0x3000 copies 0x2000, leaving the rest zero. A VirtualSize of 0
        // falls back to the raw size.
        std::uint64_t len = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
        if (len == 0) continue;
        if (!f.has(s.rawPointer, len)) return fail(error, "PE section " + std::to_string(i + 1) + " data lies outside the file");
        if (s.virtualAddress > mem->size() || len > mem->size() - s.virtualAddress)
            return fail(error, "PE section " + std::to_string(i + 1) + " lies outside the image size");
        std::memcpy(mem->data() + s.virtualAddress, f.p + s.rawPointer, len);
    }
    return true;
}

// Applies the base relocation blocks (already placed in memory) for a move by delta.
bool relocate(const PeHeaders& h, std::vector<std::uint8_t>* mem, std::uint64_t delta, std::string* error)
{
    ByteView m{mem->data(), mem->size()};
    PeHeaders::Directory reloc;
    // A directory table too short to hold this entry leaves reloc at size 0, which counts as no
    // relocations.
    if (h.directories.size() > kBaseRelocDirectory) reloc = h.directories[kBaseRelocDirectory];
    if (reloc.size == 0) {
        if (h.characteristics & kRelocsStripped) return fail(error, "module has no relocations and cannot be moved");
        return true;
    }
    if (!m.has(reloc.rva, reloc.size)) return fail(error, "relocation directory lies outside the image");
    std::uint64_t at = reloc.rva, end = std::uint64_t(reloc.rva) + reloc.size;
    // Each block holds a page RVA and a byte size that includes its 8-byte header, then 16-bit
    // entries: the top four bits give the kind and the low twelve the offset in the page. A size
    // below 8 would never advance the loop.
    while (end - at >= 8) {
        std::uint32_t page = 0, blockSize = 0;
        m.get(at, &page);
        m.get(at + 4, &blockSize);
        if (blockSize < 8 || blockSize > end - at) return fail(error, "relocation block is malformed");
        for (std::uint64_t e = at + 8; e + 2 <= at + blockSize; e += 2) {
            std::uint16_t entry = 0;
            m.get(e, &entry);
            unsigned kind = entry >> 12;
            std::uint64_t target = std::uint64_t(page) + (entry & 0xfff);
            if (kind == kRelAbsolute) continue;
            if (kind == kRelHighLow) {
                std::uint32_t v = 0;
                if (!m.get(target, &v)) return fail(error, "relocation points outside the image");
                // Only the low 32 bits of delta are added; modular wrap-around keeps this right
                // for moves downward too.
                v += static_cast<std::uint32_t>(delta);
                std::memcpy(mem->data() + target, &v, sizeof v);
            } else if (kind == kRelDir64) {
                std::uint64_t v = 0;
                if (!m.get(target, &v)) return fail(error, "relocation points outside the image");
                // delta is unsigned, so a move down wraps. imageBase 0x140010000 and loadBase
                // 0x140000000 give 2^64 - 0x10000, and adding that subtracts 0x10000.
                v += delta;
                std::memcpy(mem->data() + target, &v, sizeof v);
            } else {
                return fail(error, "unsupported relocation kind " + std::to_string(kind));
            }
        }
        at += blockSize;
    }
    return true;
}

}  // namespace

bool mapPeBytes(const std::vector<std::uint8_t>& file, std::uint64_t loadBase, PeModule* out, std::string* error)
{
    ByteView f{file.data(), file.size()};
    PeHeaders h;
    if (!readPeHeaders(file.data(), file.size(), &h, error)) return false;
    out->imageBase = h.imageBase;
    out->machine = h.machine;
    out->memory.assign(h.sizeOfImage, 0);
    if (!placeSections(f, h, &out->memory, error)) return false;
    // At the preferred base no fixes are needed, so relocation is skipped, even for a module
    // marked stripped.
    if (loadBase != h.imageBase && !relocate(h, &out->memory, loadBase - h.imageBase, error)) return false;
    return true;
}

bool mapPeModule(const std::string& path, std::uint64_t loadBase, PeModule* out, std::string* error)
{
    std::vector<std::uint8_t> file;
    if (!readPeFile(path, &file, error)) return false;
    std::string why;
    // The inner message lacks the path, so it is gathered separately and prefixed here.
    if (!mapPeBytes(file, loadBase, out, &why)) return fail(error, path + ": " + why);
    return true;
}

}  // namespace jtrace
