// !raid_lookup: the names of a raw value seen in a RAID-driver record, by the kind of value. It
// reads nothing of the target, so both target widths share it; the name rows say which drivers
// have them.
#include "lu_raid/raid_lookup.h"

#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "lu_raid/raid_bits.h"

#include <cstring>

namespace brendl {
namespace {

// The command name that the usage and bad-switch messages are printed for.
constexpr const char* kCommand = "raid_lookup";

const HelpRecord kHelp[] = {
    {"!raid_lookup <-t type> <-v value>\n  Lookup definitions for various raid flags.\n  Valid values for type:\n"
     "      algorithm | siots_flag | iots_flag | vrts | common_flag | raid_level |\n      db_attribute | db_flag | "
     "gb_lock_flag\n"},
};
const HelpRegistration registerHelp(kHelp);

// Marks that no -v was given, so a -v whose value parses to 0xFFFFFFFF is reported as missing.
constexpr std::uint32_t kNoValue = 0xFFFFFFFF;
// The last bit the bit-name decoders look at.
constexpr std::uint32_t kLastVrFlag = 0x400, kLastDbAttribute = 0x40;

// A whole row prints only when all of its mask bits are set, any other row when at least one is,
// and either kind only for the flavours it names. For example, a mask of 0x6 against value 0x2
// prints as a partial row but not as a whole one.
void printLines(std::span<const raid::MaskLine> lines, std::uint32_t value) {
    for (const raid::MaskLine& line : lines) {
        bool set = line.whole ? (value & line.mask) == line.mask : (value & line.mask) != 0;
        if (set && inFlavours(line.flavours))
            out("%s", line.text);
    }
}

// The decoders by type number. Type 4, the per-drive request flags, has a decoder but no keyword.
using Decoder = void (*)(std::uint32_t);
struct TypeDecoder {
    std::uint32_t type;
    Decoder decoder;
};
const TypeDecoder kDecoders[] = {
    {1, raid_lookup_algorithm},     {2, raid_lookup_siots_flags},   {3, raid_lookup_iots_flags},
    {4, raid_lookup_fruts_flags},   {5, raid_lookup_vrts_flags},    {6, raid_lookup_common_flags},
    {7, raid_lookup_raid_level},    {8, raid_lookup_db_attributes}, {9, raid_lookup_db_flags},
    {10, raid_lookup_gb_lock_flags},
};

struct Keyword {
    const char* word;
    std::uint32_t type;
};

// No keyword maps to type 4, so the per-drive request flag decoder is reached only by a direct
// call.
const Keyword kKeywords[] = {
    {"algorithm", 1}, {"siots_flag", 2},   {"iots_flag", 3}, {"vrts", 5},         {"common_flag", 6},
    {"raid_level", 7}, {"db_attribute", 8}, {"db_flag", 9},  {"gb_lock_flag", 10},
};

// Matches a keyword as a prefix of the text, so "db_flags" selects db_flag; the first row in table
// order that matches wins.
const Keyword* findKeyword(const char* text) {
    for (const Keyword& k : kKeywords)
        if (std::strncmp(text, k.word, std::strlen(k.word)) == 0)
            return &k;
    return nullptr;
}

// Calls the decoder of every row whose type matches; an unknown type prints nothing.
void decode(std::uint32_t type, std::uint32_t value) {
    for (const TypeDecoder& d : kDecoders)
        if (d.type == type)
            d.decoder(value);
}

}  // namespace

void raid_lookup_algorithm(std::uint32_t code) {
    if (const char* name = raid::algorithm_name(code))
        out("%s\n", name);
    else
        out("Invalid Algorithm\n");
}

void raid_lookup_siots_flags(std::uint32_t value) { printLines(raid::siots_flag_lines(), value); }
void raid_lookup_iots_flags(std::uint32_t value) { printLines(raid::iots_flag_lines(), value); }
void raid_lookup_fruts_flags(std::uint32_t value) { printLines(raid::fruts_flag_lines(), value); }

// Names the set bits up to the last VR flag bit on one line, then ends that line here.
void raid_lookup_vrts_flags(std::uint32_t value) {
    raid_print_bit_names(value, kLastVrFlag, raid::vr_flag_names());
    out("\n");
}

// The kind rows are printed before the low-bit rows, both decoded from the same value.
void raid_lookup_common_flags(std::uint32_t value) {
    printLines(raid::common_kind_lines(), value);
    printLines(raid::common_low_lines(), value);
}

void raid_lookup_raid_level(std::uint32_t code) { out("%s", raid::raid_level_line(code)); }

void raid_lookup_db_attributes(std::uint32_t value) {
    raid_print_bit_names(value, kLastDbAttribute, raid::db_attribute_names());
    out("\n");
}

void raid_lookup_db_flags(std::uint32_t value) { printLines(raid::db_flag_lines(), value); }
void raid_lookup_gb_lock_flags(std::uint32_t value) { printLines(raid::gb_lock_flag_lines(), value); }

namespace cmd {

void raid_lookup(const Call& call) {
    const Keyword* type = nullptr;
    std::uint32_t value = kNoValue;
    for (;;) {
        // Switches are read until strOpt returns -1; a later -t or -v replaces an earlier one.
        int c = strOpt(call.args, "t:v:");
        if (c == -1)
            break;
        if (c == 't') {
            // An unknown type ends the command with usage before any value is decoded.
            type = findKeyword(optValue);
            if (type == nullptr) {
                out("Invalid Type: %s\n", optValue);
                printUsage(kCommand);
                return;
            }
        } else if (c == 'v') {
            // Only the first argument of the switch's text is taken as the value.
            value = getArgN(optValue, 1);
        } else {
            reportSwitch(c, kCommand);
            return;
        }
    }
    // The value is checked first, so when both switches are missing only the value is reported.
    if (value == kNoValue) {
        out("Missing Required value.\n");
        printUsage(kCommand);
    } else if (type == nullptr) {
        out("Missing Required type.\n");
        printUsage(kCommand);
    } else {
        decode(type->type, value);
    }
}

}  // namespace cmd
}  // namespace brendl
