// The serial-ID memory of a Fibre Channel port's pluggable transceiver (SFP) and the port
// driver's status words of it: the field table, the short-form dump, the field-by-field listing
// and the status bits. They read no record, so the 64-bit-target views share them.
#pragma once

#include <cstdint>
#include <span>

namespace brendl {

// Bytes of the serial-ID image the field table covers (0 to 247).
constexpr std::uint32_t kSfpImageBytes = 248;
// The listing decodes the maker's area (from byte 128) only in this format.
constexpr std::uint8_t kSfpVendorFormat = 0x40;

// sfp_field: one row of sfp_fields.
struct SfpField {
    std::int32_t offset;  // -1: the end row
    std::int32_t size;
    std::uint32_t detail;  // nonzero: the listing decodes the field
    const char* name;
    const char* description;
};

// sfp_fields: 42 rows in offset order, then the end row.
std::span<const SfpField> sfp_fields();

using SfpImage = std::span<const std::uint8_t, kSfpImageBytes>;

// The hex dump of every field between its banners.
void sfp_print_short_form(SfpImage image);
// Every field with its data and decode; the maker's area as a dump when it is in another format.
void sfp_print_listing(SfpImage image);

struct SfpStatusWords {
    std::uint32_t conditionSummary, unqualSummary, alarms, warnings;
};
// The four words, each with its named bits.
void sfp_print_status_words(const SfpStatusWords& words);

}  // namespace brendl
