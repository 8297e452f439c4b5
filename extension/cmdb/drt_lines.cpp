/*
 * Writes each drt line in pieces: entryHead gives "table[index]", scalarHead and arrayHead add the
 * field text, and each printer appends its value and line end through separate out calls.
 * drt_line_decoded leaves the line end to its decoder, and drt_line_cmi_sp_id heads its lines with
 * a name instead of a table entry.
 */
#include "cmdb/drt_lines.h"

#include "framework/output.h"

namespace brendl {
namespace {

// For table "glut" and index 2 this writes "glut[2]".
void entryHead(DrtEntry entry) {
    out("%s", entry.table);
    out("[%d]", entry.index);
}

// Table name, index and a scalar's field text.
void scalarHead(DrtEntry entry, const char* field) {
    entryHead(entry);
    out("%s", field);
}

// Table name, index and an array's name with "[]:".
void arrayHead(DrtEntry entry, const char* field) {
    entryHead(entry);
    // ".disk_set" becomes ".disk_set[]:", the items following after their blanks.
    out("%s%s", field, "[]:");
}

// Each value gets a leading blank: {3, -1} prints " 3 -1" and the line end; an empty span prints
// only the line end.
void decimalItems(std::span<const std::int32_t> values) {
    for (std::int32_t v : values)
        out(" %d", v);
    out("\n");
}

}  // namespace

void drt_line_hex(DrtEntry entry, const char* field, std::uint32_t value) {
    scalarHead(entry, field);
    out("0x%x\n", value);
}

void drt_line_dec(DrtEntry entry, const char* field, std::int32_t value) {
    scalarHead(entry, field);
    out("%d\n", value);
}

void drt_line_hex64(DrtEntry entry, const char* field, std::uint64_t value) {
    scalarHead(entry, field);
    out("0x%I64x\n", value);
}

void drt_line_dec64(DrtEntry entry, const char* field, std::int64_t value) {
    scalarHead(entry, field);
    out("%I64d\n", value);
}

void drt_line_ptr64(DrtEntry entry, const char* field, std::uint64_t value) {
    scalarHead(entry, field);
    out("0x%p\n", value);
}

void drt_line_decoded(DrtEntry entry, const char* field, std::uint32_t value, void (*decoder)(std::uint32_t)) {
    scalarHead(entry, field);
    out("0x%x", value);
    // The decoder is called right after the hex value and supplies the line end.
    decoder(value);
}

void drt_line_array_dec(DrtEntry entry, const char* field, std::span<const std::int32_t> values) {
    arrayHead(entry, field);
    decimalItems(values);
}

void drt_line_array_hex(DrtEntry entry, const char* field, std::span<const std::uint32_t> values) {
    arrayHead(entry, field);
    for (std::uint32_t v : values)
        out(" 0x%x", v);
    out("\n");
}

void drt_line_array_dec64(DrtEntry entry, const char* field, std::span<const std::int64_t> values) {
    arrayHead(entry, field);
    for (std::int64_t v : values)
        out(" %I64d", v);
    out("\n");
}

void drt_line_record_array_dec(DrtEntry entry, const char* field, const char* member,
                               std::span<const std::int32_t> values) {
    entryHead(entry);
    // For ".hot_fru_info" and ".fru" the head reads "raid_group[n].hot_fru_info[].fru:".
    out("%s%s%s:", field, "[]", member);
    decimalItems(values);
}

void drt_line_bytes(DrtEntry entry, const char* field, std::span<const std::uint8_t> bytes) {
    entryHead(entry);
    out("%s%s", field, "[]: 0x");
    // Bytes {0x0a, 0xff} print as "0aff" after "0x".
    for (std::uint8_t b : bytes)
        out("%02x", static_cast<unsigned>(b));
    out("\n");
}

void drt_line_chars(DrtEntry entry, const char* field, std::span<const char> chars) {
    entryHead(entry);
    out("%s%s", field, ": ");
    for (char c : chars) {
        // Printing stops at the first NUL; without one, the span's length bounds it.
        if (c == '\0')
            break;
        out("%c", static_cast<int>(c));
    }
    out("\n");
}

void drt_line_cmi_sp_id(const char* name, std::span<const std::uint8_t, 8> node, std::uint32_t engine,
                        std::uint32_t signature) {
    out("%s", name);
    out("%s%s", ".node.bytes", "[]: 0x");
    // Bytes print in span order, the first byte's digits leading.
    for (std::uint8_t byte : node)
        out("%02x", static_cast<std::uint32_t>(byte));
    out("\n");
    out("%s", name);
    out(".engine: ");
    out("0x%x\n", engine);
    out("%s", name);
    out(".signature: ");
    out("0x%x\n", signature);
}

}  // namespace brendl
