// Host copies of target records, as every 32-bit-target view reads them. A field is a place in a
// record (offset and width), a table a run of equal elements, a text field a bounded text. The
// layouts (which field lies where in which flavour) live in each family's layout tables, reached
// through the profile. A host copy answers field reads and never reads outside itself: a field
// beyond the copy, or one this flavour's record lacks (kNoField), reads as 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brendl {

struct Field {
    std::uint32_t offset;
    std::uint8_t width;  // 1, 2, 4 or 8 bytes, little-endian; 0: the record has no such field
};

constexpr Field u8(std::uint32_t offset) { return {offset, 1}; }
constexpr Field u16(std::uint32_t offset) { return {offset, 2}; }
constexpr Field u32(std::uint32_t offset) { return {offset, 4}; }
constexpr Field u64(std::uint32_t offset) { return {offset, 8}; }
constexpr Field kNoField{0, 0};
constexpr bool present(Field f) { return f.width != 0; }

// A NUL-terminated text kept in a record, at most room bytes long.
struct TextField {
    std::uint32_t offset;
    std::uint32_t room;
};

// count elements of stride bytes, the first at offset.
struct Table {
    std::uint32_t offset;
    std::uint32_t stride;
    std::uint32_t count;
};

// Part of a host copy, with the target address of its first byte.
class View {
public:
    View() = default;
    View(const std::uint8_t* data, std::uint32_t size, std::uint64_t address)
        : data_(data), size_(size), address_(address) {}

    std::uint64_t get(Field f) const;
    std::uint32_t word(Field f) const { return static_cast<std::uint32_t>(get(f)); }
    bool flag(Field f) const { return get(f) != 0; }
    // The text up to its NUL or room bytes, whichever comes first (and never beyond the copy).
    std::string text(TextField f) const;

    // size bytes from offset, cut to the copy.
    View part(std::uint32_t offset, std::uint32_t size) const;
    // Element index of the table; empty when index is not below the table's count.
    View element(const Table& table, std::uint32_t index) const;

    const std::uint8_t* data() const { return data_; }
    std::uint32_t size() const { return size_; }
    std::uint64_t address() const { return address_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint64_t address_ = 0;
};

// A host copy of one target record.
class Record {
public:
    explicit Record(std::uint32_t size) : bytes_(size) {}

    // In 1024-byte pieces with the break test (readTargetBlock); a failure names the record.
    bool readBlock(std::uint64_t address, const char* name);
    // readBlock for a copy used whole after a failure: the failed piece and those after it read as
    // 0; *kept (when asked) the number of bytes read.
    bool readBlockKeepingPieces(std::uint32_t address, const char* name, std::uint32_t* kept = nullptr);
    // One read call (readTargetRecord); a failure names the record.
    bool readOnce(std::uint64_t address, const char* name);

    View view() const { return {bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), address_}; }
    std::uint64_t get(Field f) const { return view().get(f); }
    std::uint32_t word(Field f) const { return view().word(f); }
    bool flag(Field f) const { return view().flag(f); }
    std::uint64_t address() const { return address_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t address_ = 0;
};

}  // namespace brendl
