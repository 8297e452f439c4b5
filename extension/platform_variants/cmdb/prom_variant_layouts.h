// The processor enclosure's resume PROMs of the second-platform and older second-platform targets:
// five of them (the personality card's as well) in slots from byte 24 of the 12,344-byte record at
// cm_pe_rp_global, and a PROM image that shows its MAC-address count where the first platform's
// shows its board, blade, channel-speed and SAN/NAS fields.
#pragma once

#include "cmdb/cmdb_newest_layouts.h"

#include <algorithm>
#include <array>

namespace brendl::cmdb_variants {

// The newest image's lines up to the WWN seed, then the MAC-address count, then its last four.
constexpr std::uint32_t kLinesToWwnSeed = 22, kClosingLines = 4;
inline constexpr auto kSecondPlatformPromLines = [] {
    std::array<PromLine, kLinesToWwnSeed + 1 + kClosingLines> lines{};
    std::copy_n(newest::kPromLines, kLinesToWwnSeed, lines.begin());
    lines[kLinesToWwnSeed] = {"Num. of Mac Addresses    : %.2s\n", 1904, 2, kNoField};
    std::copy_n(std::end(newest::kPromLines) - kClosingLines, kClosingLines, lines.begin() + kLinesToWwnSeed + 1);
    return lines;
}();

constexpr CmdbLayouts secondPlatformProms(CmdbLayouts L) {
    ResumePromLayout& P = L.prom;
    P.peRecord = "VERIDADOR!cm_pe_rp_global";
    P.peRecordSize = 12344;
    P.peSlots = {24, 2052, 6};
    P.lastPeId = 5;
    P.lines = kSecondPlatformPromLines.data();
    P.lineCount = static_cast<std::uint32_t>(kSecondPlatformPromLines.size());
    return L;
}

}  // namespace brendl::cmdb_variants
