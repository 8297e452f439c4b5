/*
 * Reads a PE image from disk and fills PeInfo with the image base, the pointer width and each
 * section's RVA. It also takes the GUID, age and path of the PDB when the debug directory holds a
 * CodeView PDB 7.0 record. readPeInfo reads the file, parses the headers through the jtrace
 * helpers, copies the header fields and then hands the same buffer to readPdbInfo. A missing or
 * unusable debug directory still returns true, with hasPdbInfo left false.
 */
#include "symbols/pe_info.h"

#include "jtrace/pe_headers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace symbols {
namespace {

constexpr std::uint32_t kDebugTypeCodeView = 2;
constexpr std::uint32_t kDebugEntrySize = 28;
constexpr std::uint32_t kMaxDebugEntries = 64;
constexpr std::uint32_t kCodeViewPdb70 = 0x53445352;  // "RSDS"
constexpr std::uint32_t kMaxPdbPath = 1024;

// The CodeView entry of the debug directory: RSDS, GUID, age and the PDB's path.
void readPdbInfo(const jtrace::ByteView& f, const jtrace::PeHeaders& h, PeInfo* info)
{
    if (h.directories.size() <= jtrace::kDebugDirectory) return;
    const auto& dir = h.directories[jtrace::kDebugDirectory];
    // Entries are 28 bytes, so a size of 280 gives 10 entries. The cap of 64 bounds the scan when
    // the directory claims more.
    std::uint32_t count = std::min(dir.size / kDebugEntrySize, kMaxDebugEntries);
    std::uint64_t table = 0;
    // The RVA is turned into a file offset for the whole table of count * 28 bytes, checked
    // against the file's f.n bytes. If that fails, no PDB info is recorded.
    if (count == 0 || !jtrace::peFileOffset(h, dir.rva, count * kDebugEntrySize, f.n, &table)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t e = table + std::uint64_t(i) * kDebugEntrySize;
        std::uint32_t type = 0, size = 0, pointer = 0, signature = 0;
        // Type, SizeOfData and PointerToRawData sit at offsets 12, 16 and 24 of a debug-directory
        // entry. A failed get leaves 0, which fails the type test below.
        f.get(e + 12, &type);
        f.get(e + 16, &size);
        f.get(e + 24, &pointer);
        // The 24 bytes are the signature (4), GUID (16) and age (4) that precede the path. f.has
        // requires the whole record to lie inside the file.
        if (type != kDebugTypeCodeView || size < 24 || !f.has(pointer, size)) continue;
        if (!f.get(pointer, &signature) || signature != kCodeViewPdb70) continue;
        std::memcpy(info->guid, f.p + pointer + 4, sizeof info->guid);
        f.get(pointer + 20, &info->age);
        const char* name = reinterpret_cast<const char*>(f.p + pointer + 24);
        // The path length is bounded by the record's remaining bytes and by 1024, so an
        // unterminated name stops at the record's end.
        info->pdbPath.assign(name, strnlen(name, std::min(size - 24, kMaxPdbPath)));
        info->hasPdbInfo = true;
        // The first matching CodeView record wins, and later entries are not examined.
        return;
    }
}

}  // namespace

bool readPeInfo(const std::string& path, PeInfo* info, int* error)
{
    std::vector<std::uint8_t> file;
    std::string why;
    // Any read failure is reported as ENOENT and a header failure as ENOEXEC. The text in why is
    // dropped.
    if (!jtrace::readPeFile(path, &file, &why)) {
        *error = ENOENT;
        return false;
    }
    jtrace::PeHeaders h;
    if (!jtrace::readPeHeaders(file.data(), file.size(), &h, &why)) {
        *error = ENOEXEC;
        return false;
    }
    info->imageBase = h.imageBase;
    info->pointerSize = h.pe32Plus ? 8 : 4;
    // Section RVAs are appended to whatever info already holds.
    for (const jtrace::PeSection& s : h.sections) info->sectionRvas.push_back(s.virtualAddress);
    readPdbInfo(jtrace::ByteView{file.data(), file.size()}, h, info);
    return true;
}

}  // namespace symbols
