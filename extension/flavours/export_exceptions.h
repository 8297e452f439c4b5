// The commands of the newest first-platform flavour that other 32-bit-target flavours lack, each
// with the flavours that lack it (the build switch it follows). Every 32-bit-target flavour's
// export list is n1.exports less its rows here; a test checks the lists against this table.
#pragma once

#include "framework/flavour_sets.h"

namespace brendl::flavours {

struct ExportException {
    const char* command;
    FlavourSet lackedBy;
};

inline constexpr ExportException kExportExceptions[] = {
    // Older source level: the commands came later.
    {"ca_rcl", kOlderSourceLevel},
    {"ca_walk_cache_lru", kOlderSourceLevel},
    {"ca_walk_unit_lru", kOlderSourceLevel},
    {"cmlccenclstats", kOlderSourceLevel},
    {"cmlccspstats", kOlderSourceLevel},
    {"ntfe_dmarg", kOlderSourceLevel},
    {"ntfe_dmirp", kOlderSourceLevel},
    {"ntfe_dmrq", kOlderSourceLevel},
    {"raid_print_rderr", kOlderSourceLevel},
    {"raid_print_xor_epu_tracing", kOlderSourceLevel},
    {"syscong", kOlderSourceLevel},
    // Either switch.
    {"cmpbinfo", kEitherSwitch},
    // Second platform: the first platform's hardware.
    {"ca_readpde", kSecondPlatform},
    {"ca_writepde", kSecondPlatform},
    {"cmbesfpinfo", kSecondPlatform},
    {"dd64", kSecondPlatform},
    {"fcitr", kSecondPlatform},
    {"fcsfpshow", kSecondPlatform},
    {"fcsfpstatus", kSecondPlatform},
    {"xddata", kSecondPlatform},
    {"xdts", kSecondPlatform},
};

}  // namespace brendl::flavours
