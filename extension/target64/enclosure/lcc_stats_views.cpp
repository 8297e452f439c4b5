// !cmlccenclstats and !cmlccspstats of the 64-bit-target flavour: the error-statistics histories of
// an enclosure's LCC ports and of a storage-processor port, one row a sample and a sum row.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/getlog_time.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/enclosure/xpe64.h"
#include "target64/typed_read.h"

#include <iterator>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmlccenclstats [encl_addr]\n  Display lcc port statistics for the specified encl.\n", kTarget64Flavour},
    {"!cmlccspstats [bus]\n  Display sp port error statistics for the specified bus\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// The granularity sizes every history window; a value beyond this is not believed.
constexpr std::uint32_t kMaxGranularity = 1024;
constexpr std::uint32_t kLccPorts = 17;
constexpr std::uint32_t kMaxPointerBytes = 8;

constexpr const char* kElementType = "LCC_RetEnclCTSStatsElement";
constexpr const char* kPortStatsType = "XPE_Port_Error_Stats";

// The history length; one that cannot be read shows no samples. False after the text of a value
// beyond belief.
bool readGranularity(std::uint32_t* granularity) {
    constexpr const char* symbol = "VERIDADOR!cm_lcc_stats_granularity";
    std::uint32_t size = GetTypeSize("UINT_32");
    *granularity = 0;
    if (!readBytes(host::getExpression(symbol), symbol, granularity, size < 4 ? size : 4)) {
        *granularity = 0;
        return true;
    }
    if (*granularity <= kMaxGranularity)
        return true;
    out("Statistics granularity %u is out of range (at most %u)\n", *granularity, kMaxGranularity);
    return false;
}

// The history pointer stored at address (ULONG64 wide); false after the read-failure text.
bool readHistory(std::uint64_t address, const char* field, std::uint64_t* pointer) {
    std::uint32_t size = GetTypeSize("ULONG64");
    *pointer = 0;
    return readBytes(address, field, pointer, size < kMaxPointerBytes ? size : kMaxPointerBytes);
}

// Entry j of a history, width bytes at most 4 (counts) or 8 (time stamps); false after the text.
bool readEntry(std::uint64_t history, std::uint32_t j, const char* type, const char* field, std::uint64_t* value) {
    std::uint32_t width = GetTypeSize(type);
    std::uint32_t read = width < kMaxPointerBytes ? width : kMaxPointerBytes;
    *value = 0;
    return readBytes(history + std::uint64_t{j} * width, field, value, read);
}

// One history array of a port. Its first failed read (of the pointer or of an entry) prints the one
// line of the array; its later entries show 0 without being read. A pointer not read is not followed.
struct History {
    const char* field = nullptr;
    std::uint64_t address = 0;
    bool lost = false;

    void readPointer(std::uint64_t at) {
        lost = !readHistory(at, field, &address);
        if (lost)
            address = 0;
    }
    std::uint64_t entry(std::uint32_t j, const char* type) {
        std::uint64_t value = 0;
        if (!lost && !readEntry(address, j, type, field, &value))
            lost = true;
        return value;
    }
};

// A time stamp as read, shown as the 32-bit targets' views show it.
std::string sampleText(std::uint64_t stamp) { return sampleTimeText(static_cast<std::int64_t>(stamp)); }

const char* const kElementHistories[] = {"timestamp_history", "lcv_error_count_history", "crc_error_count_history",
                                         "lip_count_history"};

void enclosureStats(std::uint32_t encl) {
    if (!checkNumber("encl.", encl, 0, kEnclosures - 1))
        return;
    std::uint32_t granularity = 0;
    std::uint64_t desc = 0;
    if (!readGranularity(&granularity) || !enclosureDescAddress(encl, &desc))
        return;
    std::uint32_t state = 0;
    if (GetFieldData(desc, kEnclDescType, "state", sizeof state, &state) != 0) {
        printFieldDataFailure(kEnclDescType, "state", desc);
        return;
    }
    if (state == 0) {
        out("Enclosure %d is not present\n", encl);
        return;
    }
    std::uint32_t elements = 0;
    if (!fieldOffset(kEnclDescType, "encl_cts_stat_elements", &elements))
        return;
    std::uint32_t offsets[std::size(kElementHistories)] = {};
    for (std::size_t h = 0; h < std::size(kElementHistories); ++h)
        if (!fieldOffset(kElementType, kElementHistories[h], &offsets[h]))
            return;
    out("Bus\tEncl\tPort\tTime\t\t\tLCV Error\tCRC Error\tLip Count\n");
    std::uint32_t bus = encl / kEnclosureSlots, slot = encl % kEnclosureSlots;
    std::uint32_t stride = GetTypeSize(kElementType);
    for (std::uint32_t p = 0; p < kLccPorts; ++p) {
        std::uint64_t element = desc + elements + std::uint64_t{p} * stride;
        History histories[std::size(kElementHistories)];
        for (std::size_t h = 0; h < std::size(kElementHistories); ++h)
            histories[h].field = kElementHistories[h];
        for (std::uint32_t j = 0; j < 2 * granularity; ++j) {
            if (j == 0)
                for (std::size_t h = 0; h < std::size(kElementHistories); ++h)
                    histories[h].readPointer(element + offsets[h]);
            std::uint64_t stamp = histories[0].entry(j, "LARGE_INTEGER"), counts[3] = {};
            for (std::size_t c = 0; c < 3; ++c)
                counts[c] = histories[c + 1].entry(j, "UINT_16");
            out("%d\t%d\t%d\t%s\t%d\t\t%d\t\t%d\n", bus, slot, p, sampleText(stamp).c_str(),
                static_cast<std::uint16_t>(counts[0]),
                static_cast<std::uint16_t>(counts[1]), static_cast<std::uint16_t>(counts[2]));
        }
        if (!startRecord(element, kElementType)) {
            out("Reading of LCC_RetEnclCTSStatsElement at %p failed\n", element);
            return;
        }
        out("%d\t%d\t%d\t------- SUM--------\t%d\t\t%d\t\t%d\n", bus, slot, p, low32(fieldValue("LCV_error_sum")),
            low32(fieldValue("CRC_error_sum")), low32(fieldValue("lip_sum")));
    }
}

// The six count histories in the heading's order, then the time stamps.
const char* const kPortHistories[] = {"link_failure_count_history",      "loss_of_sync_count_history",
                                      "loss_of_signal_count_history",    "prim_seq_error_count_history",
                                      "invalid_xmit_word_count_history", "invalid_crc_count_history",
                                      "timestamp_history"};
constexpr std::size_t kPortCounts = 6;
const char* const kPortSums[kPortCounts] = {"link_failure_count",   "loss_of_sync_count",      "loss_of_signal_count",
                                            "prim_seq_error_count", "invalid_xmit_word_count", "invalid_crc_count"};

void portStats(std::uint32_t element) {
    std::uint64_t desc = 0;
    std::uint32_t stats = 0;
    if (!xpeDescAddress(&desc) || !fieldOffset(kXpeDescType, "xpe_port_stats", &stats))
        return;
    std::uint32_t stride = GetTypeSize(kPortStatsType);
    // Without both sizes no count can be computed: the port is not bounded, and the offset
    // lookups below tell what is missing.
    const bool counted = stride != 0 && GetTypeSize(kXpeDescType) != 0;
    std::uint32_t fit = elementsThatFit(kXpeDescType, stats, stride);
    if (counted && element >= fit) {
        out("Enter a value for port between 0 and %d\n", static_cast<std::int32_t>(fit) - 1);
        return;
    }
    std::uint64_t port = desc + stats + std::uint64_t{element} * stride;
    std::uint32_t granularity = 0;
    if (!readGranularity(&granularity))
        return;
    std::uint32_t offsets[std::size(kPortHistories)] = {};
    for (std::size_t h = 0; h < std::size(kPortHistories); ++h)
        if (!fieldOffset(kPortStatsType, kPortHistories[h], &offsets[h]))
            return;
    History histories[std::size(kPortHistories)];
    for (std::size_t h = 0; h < std::size(kPortHistories); ++h) {
        histories[h].field = kPortHistories[h];
        histories[h].readPointer(port + offsets[h]);
    }
    out("Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n");
    for (std::uint32_t j = 0; j < 2 * granularity; ++j) {
        std::uint64_t stamp = histories[kPortCounts].entry(j, "LARGE_INTEGER"), counts[kPortCounts] = {};
        for (std::size_t c = 0; c < kPortCounts; ++c)
            counts[c] = histories[c].entry(j, "UINT_32");
        out("%d\t%s\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t\t%d\n", element, sampleText(stamp).c_str(), low32(counts[0]),
            low32(counts[1]), low32(counts[2]), low32(counts[3]), low32(counts[4]), low32(counts[5]));
    }
    std::uint32_t sum = 0;
    if (!fieldOffset(kPortStatsType, "sum", &sum))
        return;
    if (!startRecord(port + sum, "XPE_PortErrorStatsData")) {
        out("Reading of XPE_PortErrorStatsData at %p failed\n", port + sum);
        return;
    }
    std::uint32_t values[kPortCounts] = {};
    for (std::size_t c = 0; c < kPortCounts; ++c)
        values[c] = low32(fieldValue(kPortSums[c]));
    out("%d\t------- SUM--------\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t\t%d\n", element, values[0], values[1], values[2],
        values[3], values[4], values[5]);
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmlccenclstats(const Call& call) {
    clearAbort();
    t64::enclosureStats(getArgN(call.args, 1));
}

void cmlccspstats(const Call& call) {
    clearAbort();
    t64::portStats(getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
