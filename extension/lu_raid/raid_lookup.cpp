// !raid_lookup: the names of a raw value seen in a RAID-driver record, by the kind of value.
#include "lu_raid/raid_lookup.h"

#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "lu_raid/raid_frame.h"

#include <cstring>

namespace brendl {
namespace {

constexpr const char* kCommand = "raid_lookup";

const HelpRecord kHelp[] = {
    {"!raid_lookup <-t type> <-v value>\n  Lookup definitions for various raid flags.\n  Valid values for type:\n"
     "      algorithm | siots_flag | iots_flag | vrts | common_flag | raid_level |\n      db_attribute | db_flag | "
     "gb_lock_flag\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kNoValue = 0xFFFFFFFF;
// The last bit the bit-name decoders look at.
constexpr std::uint32_t kLastVrFlag = 0x400, kLastDbAttribute = 0x40;

void printLines(std::span<const raid::MaskLine> lines, std::uint32_t value) {
    for (const raid::MaskLine& line : lines)
        if (line.whole ? (value & line.mask) == line.mask : (value & line.mask) != 0)
            out("%s", line.text);
}

struct Keyword {
    const char* word;
    void (*decoder)(std::uint32_t);
};

const Keyword kKeywords[] = {
    {"algorithm", raid_lookup_algorithm},
    {"siots_flag", raid_lookup_siots_flags},
    {"iots_flag", raid_lookup_iots_flags},
    {"vrts", raid_lookup_vrts_flags},
    {"common_flag", raid_lookup_common_flags},
    {"raid_level", raid_lookup_raid_level},
    {"db_attribute", raid_lookup_db_attributes},
    {"db_flag", raid_lookup_db_flags},
    {"gb_lock_flag", raid_lookup_gb_lock_flags},
};

const Keyword* findKeyword(const char* text) {
    for (const Keyword& k : kKeywords)
        if (std::strncmp(text, k.word, std::strlen(k.word)) == 0)
            return &k;
    return nullptr;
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

void raid_lookup_vrts_flags(std::uint32_t value) {
    raid_print_bit_names(value, kLastVrFlag, raid::vr_flag_names());
    out("\n");
}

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
        int c = strOpt(call.args, "t:v:");
        if (c == -1)
            break;
        if (c == 't') {
            type = findKeyword(optValue);
            if (type == nullptr) {
                out("Invalid Type: %s\n", optValue);
                printUsage(kCommand);
                return;
            }
        } else if (c == 'v') {
            value = getArgN(optValue, 1);
        } else {
            reportSwitch(c, kCommand);
            return;
        }
    }
    if (value == kNoValue) {
        out("Missing Required value.\n");
        printUsage(kCommand);
    } else if (type == nullptr) {
        out("Missing Required type.\n");
        printUsage(kCommand);
    } else {
        type->decoder(value);
    }
}

}  // namespace cmd
}  // namespace brendl
