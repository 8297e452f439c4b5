// !raid_gen_checksum and !raid_print_sector of the 64-bit-target flavour: 520-byte sectors at
// 64-bit addresses, checked word by word or dumped in the shared sector format.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "lu_raid/raid_error_print.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/typed_read.h"

#include <array>
#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_gen_checksum <address> <blocks>\n   Calculate checksum for a sector\n   read using vad -sb r <fru> <lba> "
     "1\n",
     kRaidViews64},
    {"!raid_print_sector [sector ptr]\n   Display a formatted sector\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

// The data words of a sector and the word after them that holds the stored checksum.
constexpr std::uint32_t kDataWords = 128;
constexpr std::uint32_t kSectorWords = 130;
// Never more than a word is read into a word, whatever size UINT_32 reports.
constexpr std::uint32_t kWordBytes = 4;

}  // namespace
}  // namespace t64

namespace cmd {

void raid_gen_checksum(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("!raid_gen_checksum <sg address>\n");
        return;
    }
    clearAbort();
    std::uint32_t left = getArgN(call.args, 2);
    std::uint64_t address = t64::getArgN64(call.args, 1);
    std::uint32_t w = t64::GetTypeSize("UINT_32");
    if (w != t64::kWordBytes)
        w = t64::kWordBytes;
    WalkGuard walk;
    for (; left != 0 && walk.next(); --left, address += std::uint64_t(t64::kSectorWords) * w) {
        std::uint32_t x = 0;
        for (std::uint32_t i = 0; i < t64::kDataWords; ++i) {
            if (abortRequested())
                return;
            // A word that cannot be read counts as 0.
            x ^= t64::readWord(address + std::uint64_t(i) * w);
        }
        const std::uint32_t sum = raid_checksum_of_xor(x);
        const std::uint32_t actual = t64::readWord(address + std::uint64_t(t64::kDataWords) * w) & 0xFFFF;
        out("%d) 0x%p generated crc = 0x%4X, actual crc = 0x%4X", left, address, sum, actual);
        out(sum == actual ? "\n" : "***** CHECKSUM ERROR *****\n");
    }
}

void raid_print_sector(const Call& call) {
    if (*skipBlanks(call.args) == '\0') {
        out("Sector pointer expected\n");
        return;
    }
    const std::uint64_t address = t64::getArgN64(call.args, 1);
    // A sector that cannot be read is dumped with what was read and 0 for the rest.
    std::array<std::uint8_t, t64::kSector64.size> sector{};
    t64::readBytes(address, "SECTOR", sector.data(), t64::kSector64.size);
    raid_print_sector_dump(View(sector.data(), t64::kSector64.size, address), t64::kSector64);
}

}  // namespace cmd
}  // namespace brendl
