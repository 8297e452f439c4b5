// The MESSAGE types and the field printers of their bodies. Record-free: the printers take the
// extension's copy of a message; both target widths share them.
#pragma once

#include "framework/profile.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// One body field: label, offset in the MESSAGE, width in bytes (8 prints all 64 bits); a width
// of 0 prints the 32-bit word as a pointer value.
struct MsgField {
    const char* label;
    std::uint8_t offset;
    std::uint8_t width;
};

// A field printer: "              <label>:<blanks to column>0x<value>\n" per field, in order.
struct MsgPrinter {
    std::uint8_t column;
    MsgField fields[8];  // ends at the first field without a label
    const char* prefix = nullptr;  // a line of its own before the fields
    // The RAID-group request/acknowledge form: after the first field, pointer when its word is not
    // 0, else the two alternative fields.
    MsgField pointer{};
    MsgField alternatives[2]{};
};

enum class MsgDecoding : std::uint8_t { notUsed, noParameters, fields, two, cmiCmdStatus, cmiEventMsg };

struct MsgType {
    std::uint16_t code;
    const char* name;
    MsgDecoding decoding;
    const MsgPrinter* first = nullptr;
    const char* firstIntro = nullptr;   // two decodings: after the label
    const char* secondIntro = nullptr;  // two decodings: between the two printers
    const MsgPrinter* second = nullptr;
    FlavourSet flavours = kAllFlavours;
};

// The type of a code in the flavour in force; null for an invalid code.
const MsgType* msg_type(std::uint32_t code);
void print_msg_fields(const View& message, const MsgPrinter& printer);
// "              <label>:" and blanks up to the printer's label column.
void print_msg_field_label(const char* label, std::uint32_t column);

// The values of a CA_CACHE_RECORD that its action's line shows.
struct CacheActionValues {
    std::uint32_t action;
    std::uint32_t page, lun, lda, peerDirty, getPages;
};
// The line of a cache record by its action code; unknownAction formats a code without a line.
void print_cache_action_line(const CacheActionValues& values, const char* unknownAction);

}  // namespace brendl
