// The drt line of the five table sections: the table name, the entry's index as "[%d]", the field
// text, the value and the line end, each through its own Output call and without a buffer. The
// printers take values already read and widened by the caller, so the 64-bit-target dump prints
// through them as well.
#pragma once

#include <cstdint>
#include <span>

namespace brendl {

// The table name ("glut", "raid_group", ...) and the index of the entry being printed.
struct DrtEntry {
    const char* table;
    std::int32_t index;
};

// Scalar lines; the field text carries its colon and blank (".num_disks: ").
void drt_line_hex(DrtEntry entry, const char* field, std::uint32_t value);
void drt_line_dec(DrtEntry entry, const char* field, std::int32_t value);
// A 64-bit field: all its digits, the high word's included.
void drt_line_hex64(DrtEntry entry, const char* field, std::uint64_t value);
void drt_line_dec64(DrtEntry entry, const char* field, std::int64_t value);
// A 64-bit target address, "0x%p".
void drt_line_ptr64(DrtEntry entry, const char* field, std::uint64_t value);
// "0x%x", then the decoder's names and its line end.
void drt_line_decoded(DrtEntry entry, const char* field, std::uint32_t value, void (*decoder)(std::uint32_t));

// Array lines: the field's name (".disk_set"), "[]:", every element after one blank, the line end.
void drt_line_array_dec(DrtEntry entry, const char* field, std::span<const std::int32_t> values);
void drt_line_array_hex(DrtEntry entry, const char* field, std::span<const std::uint32_t> values);
// Every element whole, 64 bits in signed decimal.
void drt_line_array_dec64(DrtEntry entry, const char* field, std::span<const std::int64_t> values);
// One member of every record of an array: ".hot_fru_info", "[]", ".fru", a colon, then the items.
void drt_line_record_array_dec(DrtEntry entry, const char* field, const char* member,
                               std::span<const std::int32_t> values);
// Every byte as two hexadecimal digits after "[]: 0x", without separators.
void drt_line_bytes(DrtEntry entry, const char* field, std::span<const std::uint8_t> bytes);
// The characters up to the first NUL or the field's length, after ": ".
void drt_line_chars(DrtEntry entry, const char* field, std::span<const char> chars);

// The CMI SP id record under name: the node bytes in memory order after "[]: 0x", then the engine
// and the signature, each on its own line.
void drt_line_cmi_sp_id(const char* name, std::span<const std::uint8_t, 8> node, std::uint32_t engine,
                        std::uint32_t signature);

}  // namespace brendl
