// The buffer-manager memory of a 64-bit target's RAID driver: which group hands out a vector, a
// memory id on one line, and the sectors an SG list describes, checked against their checksums.
#include "target64/lu_raid/bm_views64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/walk.h"
#include "framework/strings.h"
#include "lu_raid/raid_error_print.h"
#include "target64/args64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_print_sgs <dravel bm_memory_id><0-terse | 1-verbose>\n   Display sectors in sg list\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kVector = "BM_MEMORY_VECTOR";
constexpr const char* kElement = "BM_SG_ELEMENT";
constexpr std::uint32_t kSectorBytes = 520;
constexpr std::uint32_t kVerboseLines = 32, kWordsPerLine = 4;
constexpr std::uint32_t kMetaWords = 128;  // the metadata as two words after the data

struct BmGroupRow {
    const char* global;
    const char* name;
    bool setsKind;
    std::uint32_t kind;
    std::uint32_t sgCount;  // 0: the row leaves the SG count alone
    const char* fillLabel;  // before the group pointer when the cache is filled; null: no line
};

const BmGroupRow kGroups[kBmGroupRows] = {
    {"VERIDADOR!BM_FRUTS_ID", "FRU_TS", true, kBmFrutsKind, 0, nullptr},
    {"VERIDADOR!BM_SUBIOTS_ID", "SUB_IOTS", true, kBmSiotsKind, 0, nullptr},
    {"VERIDADOR!BM_SG_1_ID", "BM_SG_1_ID", false, 0, 1, "1: "},
    {"VERIDADOR!BM_SG_9_ID", "BM_SG_9_ID", false, 0, 8, "9: "},
    {"VERIDADOR!BM_SG_33_ID", "BM_SG_33_ID", false, 0, 32, "33: "},
    {"VERIDADOR!BM_SG_129_ID", "BM_SG_129_ID", false, 0, 128, "129: "},
    {"VERIDADOR!bm_16kb_group_ptr", "CTL BUFF", true, 0, 0, "CTL: "},
    {"VERIDADOR!bm_data_16kb_group_ptr", "DAT BUFF", true, 0, 0, "DAT: "},
    {"VERIDADOR!bm_small_group_ptr", "SMALL BUFF", true, 0, 0, "DAT: "},
    {"VERIDADOR!bm_sector_group_ptr", "SECTOR BUFF", true, 0, 0, "DAT: "},
    {"VERIDADOR!BM_VCTS_ID", "VCTS", true, 0, 0, "DAT: "},
};

// A pointer of the type's size (at most 8 bytes) into a value that starts at 0; unchecked.
std::uint64_t readSizedPointer(std::uint64_t address, const char* type) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    host::readMemory(address, &value, std::min<std::uint32_t>(GetTypeSize(type), sizeof value), &done);
    return value;
}

bool readField(std::uint64_t record, const char* type, const char* field, std::uint32_t size, void* value) {
    if (GetFieldData(record, type, field, size, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

std::uint32_t sectorWord(const std::uint8_t* sector, std::uint32_t offset, std::uint32_t size) {
    std::uint32_t value = 0;
    std::memcpy(&value, sector + offset, size);
    return value;
}

void fillGroups(BmGroupCache& cache) {
    for (std::uint32_t i = 0; i < kBmGroupRows; ++i) {
        cache.groups[i] = readSizedPointer(host::getExpression(kGroups[i].global), "BM_MEMORY_GROUP *");
        if (kGroups[i].fillLabel)
            out("%s0x%p\n", kGroups[i].fillLabel, cache.groups[i]);
    }
    cache.filled = true;
}

}  // namespace

const char* bm_group_name(BmGroupCache& cache, std::uint64_t group, std::uint32_t* kind, std::uint32_t* sg_count) {
    if (!cache.filled)
        fillGroups(cache);
    for (std::uint32_t i = 0; i < kBmGroupRows; ++i) {
        // A global that could not be read leaves 0, which is no group: a null group_ptr is invalid.
        if (cache.groups[i] == 0 || cache.groups[i] != group)
            continue;
        if (kGroups[i].setsKind)
            *kind = kGroups[i].kind;
        if (kGroups[i].sgCount != 0)
            *sg_count = kGroups[i].sgCount;
        return kGroups[i].name;
    }
    *kind = 0;
    return "INVALID";
}

void bm_print_memory_id(std::uint64_t id) {
    if (id == 0) {
        out("id: 0x%p \n", std::uint64_t{0});
        return;
    }
    std::uint64_t memory = 0;
    if (!readField(id, kVector, "memory_ptr", sizeof memory, &memory))
        return;
    out("id: 0x%p type:0x%x memory:0x%p\n", id, 0u, memory);
}

void raid_print_sg_list(std::uint64_t id, std::uint32_t mode) {
    std::uint32_t offset = 0;
    if (GetFieldOffset(kVector, "memory_ptr", &offset) != 0) {
        printFieldOffsetFailure("memory_ptr", kVector);
        return;
    }
    const std::uint64_t memory = readTargetPointer(id + offset, kVector);
    if (id == 0 || memory == 0)
        return;
    out("bm memory id:0x%p bm memory ptr:0x%p\n", id, memory);
    const std::uint64_t step = GetTypeSize(kElement);
    WalkGuard guard;
    for (std::uint64_t element = memory;; element += step) {
        std::uint32_t count = 0;
        std::uint64_t address = 0;
        // A failed read of the list's own element ends the command, without the closing line.
        if (!readField(element, kElement, "count", sizeof count, &count) ||
            !readField(element, kElement, "address", sizeof address, &address))
            return;
        if (count == 0 || !guard.next())
            break;
        out("(0x%x 0x%p)\n", count, address);
        raid_print_sectors(element, mode);
    }
    if (!walkBudgetSpent())
        out("\n");
}

void raid_print_sectors(std::uint64_t element, std::uint32_t mode) {
    std::uint32_t count = 0, offset = 0;
    if (!readField(element, kElement, "count", sizeof count, &count))
        return;
    if (GetFieldOffset(kElement, "address", &offset) != 0) {
        printFieldOffsetFailure("address", kElement);
        return;
    }
    const std::uint64_t sectors = readTargetPointer(element + offset, kElement);
    const std::uint32_t blocks = count / kSectorBytes + (count % kSectorBytes != 0 ? 1 : 0);
    out("sgs_count: %d, blocks: %d, sgs_address: %p, sector_p: %p\n", count, blocks, sectors, sectors);
    if (mode == 0)
        out("   words 0..4  |  metadata: \n");
    const auto size = static_cast<std::int32_t>(std::min(GetTypeSize("SECTOR"), kSectorBytes));
    WalkGuard guard;
    for (std::uint32_t b = 0; b < blocks && guard.next(); ++b) {
        const std::uint64_t at = sectors + std::uint64_t(kSectorBytes) * b;
        // A sector that cannot be read shows what was read and 0 for the rest.
        std::uint8_t sector[kSectorBytes] = {};
        readTargetBlock64(at, "SECTOR", sector, size);
        const auto data = [&](std::uint32_t i) { return sectorWord(sector, 4 * i, 4); };
        if (mode == 0) {
            const std::optional<std::uint16_t> sum = raid_sector_checksum(View(sector, kSectorBytes, at), kSector64);
            if (!sum)
                return;
            const std::uint32_t stored = sectorWord(sector, 512, 2);
            out("   0x%x 0x%x 0x%x 0x%x | 0x%x 0x%x 0x%x 0x%4x [0x%x] %s\n", data(0), data(1), data(2), data(3),
                sectorWord(sector, 514, 2), stored, sectorWord(sector, 518, 2), sectorWord(sector, 516, 2),
                std::uint32_t(*sum), *sum == stored ? "crc ok" : "CHECKSUM ERROR");
            continue;
        }
        for (std::uint32_t line = 0; line < kVerboseLines; ++line) {
            const std::uint32_t k = kWordsPerLine * line;
            out("   0x%x 0x%x 0x%x 0x%x\n", data(k), data(k + 1), data(k + 2), data(k + 3));
            if (abortRequested())
                return;
        }
        out("   0x%x 0x%x\n", data(kMetaWords), data(kMetaWords + 1));
    }
    // An empty line closes each element's sectors.
    if (!walkBudgetSpent())
        out("\n");
}

}  // namespace t64

namespace cmd {

void raid_print_sgs(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        out("\n!raid_print_sgs <dravel bm_memory_id>\n");
        return;
    }
    // Only 1 asks for the words; any other mode is the terse one.
    std::uint32_t mode = getArgN(call.args, 2);
    if (mode > 1)
        mode = 0;
    t64::raid_print_sg_list(t64::getArgN64(call.args, 1), mode);
}

}  // namespace cmd
}  // namespace brendl
