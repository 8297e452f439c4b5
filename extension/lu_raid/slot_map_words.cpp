#include "lu_raid/slot_map_words.h"

#include "framework/output.h"
#include "lu_raid/status_shared.h"

#include <algorithm>

namespace brendl {
namespace {

// The slot labels, tested in this order: a code equal to value, or one that has any of its bits.
struct LabelRow {
    bool equal;
    std::uint32_t value;
    const char* label;
};
const LabelRow kLabels[] = {
    {true, 1, "REM"},        {true, 0, "OFF"},       {true, 2, "POW"},        {true, 0x40, "UNB"},
    {true, 0x800, "UNS"},    {true, 0x10, "FMT"},    {true, 0x1000, "UNF"},   {false, 0x8000, "ZER"},
    {false, 0x200, "REB"},   {false, 0x400, "EQZ"},  {false, 0x20000, "PC"},  {false, 0x2000, "EXP"},
    {false, 0x20, "BIN"},    {false, 0x100, "ENA"},  {false, 0x80, "RDY"},    {false, 0x4000, "HSR"},
    {false, 0x10000, "PROB"},
};
constexpr std::uint32_t kEnabled = 0x100;

// Fan texts while both power supplies are present, by the single fan faults of A and B and the
// multiple fan faults of A and B (bits 3 to 0 of the index).
const EnclFanTexts kFanStatus[16] = {
    {"OK", "OK"},   {"OK", "FLT"},  {"FLT", "OK"},  {"FLT", "FLT"},   // no single fan fault
    {"OK", "FLT"},  {"FLT", "FLT"}, {"FLT", "FLT"}, {"OK", "FLT"},    // B's
    {"FLT", "OK"},  {"FLT", "FLT"}, {"FLT", "FLT"}, {"FLT", "OK"},    // A's
    {"FLT", "FLT"}, {"FLT", "FLT"}, {"FLT", "FLT"}, {"FLT", "FLT"},  // both
};

}  // namespace

const char* slot_state_label(std::uint32_t code, const std::function<bool()>& defragmenting) {
    for (const LabelRow& row : kLabels) {
        if (!(row.equal ? code == row.value : (code & row.value) != 0))
            continue;
        if (row.value == kEnabled && defragmenting())
            return status_word_table.dfr;
        return row.label;
    }
    return status_word_table.stars;
}

EnclFanTexts encl_fan_texts(bool presentA, bool presentB, bool singleA, bool singleB, bool multA, bool multB) {
    const StatusWords& s = status_word_table;
    EnclFanTexts fans;
    if (presentA && presentB) {
        fans = kFanStatus[(unsigned(singleA) << 3) | (unsigned(singleB) << 2) | (unsigned(multA) << 1) | unsigned(multB)];
    } else {
        fans.a = singleA ? s.flt : s.ok;
        fans.b = singleA && !singleB ? s.ok : s.flt;
    }
    if (!presentA)
        fans.a = s.dashes;
    if (!presentB)
        fans.b = s.dashes;
    return fans;
}

const char* encl_ps_text(bool present, bool faulted) {
    const StatusWords& s = status_word_table;
    return !present ? s.dashes : faulted ? s.flt : s.ok;
}

const char* spstat_encl_type_text(std::uint32_t type) {
    switch (type) {
    case 2: return "VDX2";
    case 3: return "VDX2-ATA";
    case 4: return "VDX2S";
    case 5: return "VDX4S";
    default: return "Unknown Encl type";
    }
}

void print_slot_map_columns() {
    out("\nSlot 0    1    2    3    4    5    6    7    8    9   10   11   12   13   14\n");
}

void print_encl_heading(const EnclHeading& h) {
    out("%s %d (Bus %d, Pos %d) - EnclState: %s - %s\n", h.typeName, h.number, h.number / 8, h.position, h.state,
        h.fault);
    out("PS's A/B: ");
    for (std::uint32_t k = 0; k < std::min<std::uint32_t>(h.psCount, 2); ++k)
        out("%4.4s ", h.ps[k]);
    out("  Fans A/B: ");
    for (std::uint32_t k = 0; k < std::min<std::uint32_t>(h.fanCount, 2); ++k)
        out("%4.4s ", h.fans[k]);
    out("  Speeds : ");
    out(h.speed == 2 ? " ENC-2G " : h.speed == 4 ? " ENC-4G " : " ENC-UNK ");
    out("\n");
}

}  // namespace brendl
