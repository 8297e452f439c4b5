// !cmlccenclstats and !cmlccspstats: the error counts and sample histories of the LCC ports of a
// disk enclosure and of the processor enclosure's ports.
#include "enclosure/enclosure_lookup.h"
#include "enclosure/environ_local.h"
#include "enclosure/lcc_port_samples.h"
#include "enclosure/variants.h"
#include "framework/flavour_sets.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/getlog_time.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brendl {
namespace {

// Both commands are offered only at kNewerSourceLevel.
const HelpRecord kHelp[] = {
    {"!cmlccenclstats [encl_addr]\n  Display lcc port statistics for the specified encl.\n", kNewerSourceLevel},
    {"!cmlccspstats [bus]\n  Display sp port error statistics for the specified bus\n", kNewerSourceLevel},
};
const HelpRegistration registerHelp(kHelp);

// The granularity sizes the history reads; a value beyond this is not believed.
constexpr std::uint32_t kMaxGranularity = 1024;

// Read-failure names for the six counter histories; entry k names P.histories[k].
const char* const kXpeHistoryNames[XpePortStatsLayout::kCounters] = {
    "link_failure_count_history",   "loss_of_sync_count_history",      "loss_of_signal_count_history",
    "prim_seq_error_count_history", "invalid_xmit_word_count_history", "invalid_crc_count_history",
};

// The history length g: false after the read-failure message or the range message.
bool readGranularity(std::uint32_t& granularity) {
    Record word(4);
    if (!word.readOnce(host::getExpression("VERIDADOR!cm_lcc_stats_granularity"), "UINT_32"))
        return false;
    // Example: a granularity of 1024 is accepted and gives 2048 samples; 1025 is refused with the
    // range message.
    granularity = word.word(u32(0));
    if (granularity <= kMaxGranularity)
        return true;
    out("Statistics granularity %u is out of range (at most %u)\n", granularity, kMaxGranularity);
    return false;
}

// entries values of width bytes from the target address held in field.
bool readHistory(const View& element, Field field, const char* name, std::uint32_t entries, std::uint32_t width,
                 std::vector<std::uint8_t>& values) {
    // The buffer is zero-filled to entries * width bytes before the read. With 2048 entries of
    // width 8, that is 16384 bytes.
    values.assign(std::size_t{entries} * width, 0);
    // The field holds the target address of the history array, not the data itself.
    return readTargetBlock(element.word(field), name, values.data(), static_cast<std::int32_t>(values.size()));
}

std::uint32_t word32(const std::vector<std::uint8_t>& values, std::uint32_t j) {
    std::uint32_t value = 0;
    // Sample j's 4-byte value starts at byte 4 * j and is copied in host byte order.
    std::memcpy(&value, values.data() + 4 * std::size_t{j}, sizeof value);
    return value;
}

// Sample time j as it was recorded.
std::int64_t sampleTime(const std::vector<std::uint8_t>& times, std::uint32_t j) {
    std::int64_t recorded = 0;
    // Timestamps are 8 bytes each, so sample j starts at byte 8 * j.
    std::memcpy(&recorded, times.data() + 8 * std::size_t{j}, sizeof recorded);
    return recorded;
}

}  // namespace

// The four histories read whole; a failed read ends the command.
bool newestLccPortSampleLines(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, const View& e,
                              std::uint32_t samples) {
    const LccPortStatsLayout& P = enclosureLayouts().lccPortStats;
    std::vector<std::uint8_t> lcv, crc, lip, times;
    // All four histories are read before any line is printed, so a failed read leaves this port
    // with no sample lines.
    if (!readHistory(e, P.lcvHistory, "lcv_error_count_history", samples, 4, lcv) ||
        !readHistory(e, P.crcHistory, "crc_error_count_history", samples, 4, crc) ||
        !readHistory(e, P.lipHistory, "lip_count_history", samples, 4, lip) ||
        !readHistory(e, P.timeHistory, "timestamp_history", samples, 8, times))
        return false;
    for (std::uint32_t j = 0; j < samples; ++j) {
        lcc_port_sample_line(bus, slot, port, sampleTime(times, j), word32(lcv, j), word32(crc, j), word32(lip, j));
    }
    return true;
}

void lcc_port_sample_line(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, std::int64_t recorded,
                          std::uint32_t lcv, std::uint32_t crc, std::uint32_t lip) {
    // The counts are printed after the time text, each tab-separated in the order LCV, CRC, LIP,
    // under the header cmlccenclstats prints.
    out("%d\t%d\t%d\t%s\t%d\t\t%d\t\t%d\n", bus, slot, port, sampleTimeText(recorded).c_str(), lcv, crc, lip);
}

namespace cmd {

void cmlccenclstats(const Call& call) {
    clearAbort();
    std::uint32_t encl = getArgN(call.args, 1);
    Record env = environLocalRecord();
    View desc;
    std::uint32_t granularity = 0;
    if (!readEnclosure(encl, env, desc) || !readGranularity(granularity))
        return;
    const EnclosureLayouts& layouts = enclosureLayouts();
    std::uint32_t perBus = layouts.environLocal.descriptors.count;
    // An enclosure number splits into bus and slot by the descriptors per bus. With 8 per bus,
    // enclosure 19 is bus 2, slot 3.
    std::uint32_t bus = encl / perBus;
    // A descriptor whose state is 0 is reported absent, and none of its ports are read.
    if (desc.word(layouts.enclDesc.state) == 0) {
        out("Enclosure %d is not present\n", encl);
        return;
    }
    const LccPortStatsLayout& P = layouts.lccPortStats;
    const Table& ports = layouts.enclDesc.portStats;
    // Twice the granularity is the number of entries in each history array read.
    std::uint32_t samples = 2 * granularity;
    out("Bus\tEncl\tPort\tTime\t\t\tLCV Error\tCRC Error\tLip Count\n");
    for (std::uint32_t port = 0; port < ports.count; ++port) {
        View e = desc.element(ports, port);
        // A failed history read ends the whole command, so later ports are not shown.
        if (!enclosureBodies().lccPortSampleLines(bus, encl % perBus, port, e, samples))
            return;
        // Each port's sample lines are followed by its running sums, read from the port element
        // itself.
        out("%d\t%d\t%d\t------- SUM--------\t%d\t\t%d\t\t%d\n", bus, encl % perBus, port, e.word(P.lcvSum),
            e.word(P.crcSum), e.word(P.lipSum));
    }
}

// The port selects an element of the processor enclosure's port statistics; only the elements
// inside the local environment record are accepted.
void cmlccspstats(const Call& call) {
    clearAbort();
    std::uint32_t port = getArgN(call.args, 1);
    const EnclosureLayouts& layouts = enclosureLayouts();
    const Table& ports = layouts.xpe.portStats;
    // The port is checked against the table before any target read, so a bad port costs no reads.
    if (port >= ports.count) {
        out("Enter a value for port between 0 and %d\n", ports.count - 1);
        return;
    }
    Record env = environLocalRecord();
    std::uint32_t granularity = 0;
    if (!readEnvironLocal(0, env) || !readGranularity(granularity))
        return;
    const XpePortStatsLayout& P = layouts.xpePortStats;
    // The port element lies inside the local environment record read above, so it needs no
    // separate read.
    View e = xpeDesc(env).element(ports, port);
    std::uint32_t samples = 2 * granularity;
    out("Port\tTime\t\t\tLink Fail\tLoss Sync\tLoss Signal\tPrim Seq Err\tInvalid Xmit\tInvalid CRC\n");
    std::vector<std::uint8_t> histories[XpePortStatsLayout::kCounters], times;
    // All six counter histories and the timestamps are read before printing, so any failure prints
    // no sample line.
    for (int k = 0; k < XpePortStatsLayout::kCounters; ++k)
        if (!readHistory(e, P.histories[k], kXpeHistoryNames[k], samples, 4, histories[k]))
            return;
    if (!readHistory(e, P.timeHistory, "timestamp_history", samples, 8, times))
        return;
    for (std::uint32_t j = 0; j < samples; ++j) {
        out("%d\t%s\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t\t%d\n", port, sampleTimeText(sampleTime(times, j)).c_str(),
            word32(histories[0], j), word32(histories[1], j), word32(histories[2], j), word32(histories[3], j),
            word32(histories[4], j), word32(histories[5], j));
    }
    // The sum line takes its six totals from the port element in the same order as the header's
    // columns.
    out("%d\t------- SUM--------\t%d\t\t%d\t\t%d\t\t%d\t\t%d\t\t\t%d\n", port, e.word(P.sums[0]), e.word(P.sums[1]),
        e.word(P.sums[2]), e.word(P.sums[3]), e.word(P.sums[4]), e.word(P.sums[5]));
}

}  // namespace cmd
}  // namespace brendl
