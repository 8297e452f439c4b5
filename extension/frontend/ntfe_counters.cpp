/*
 * Reads the storage driver's front-end counters one global at a time, by symbol name, and prints
 * them as grouped lines. It also names a request queue's state from the queue's tail and head
 * words. Each group prints only after all of its counters have been read, so a failed read leaves
 * earlier groups printed and later ones silent.
 */
#include "frontend/ntfe_counters.h"

#include "framework/output.h"
#include "framework/target.h"

namespace brendl {
namespace {

// The counters, in reading order, and the lines each group prints after its last read.
constexpr const char* kCounterSymbols[] = {
    "VERIDADOR!ntfeSpPending",        "VERIDADOR!ntfeSpPendingHWM",     "VERIDADOR!ntfeSpTotalCount",
    "VERIDADOR!ntfeLuPending",        "VERIDADOR!ntfeLuPendingHWM",     "VERIDADOR!ntfeLuTotalCount",
    "VERIDADOR!ntfeLuDcaRequested",   "VERIDADOR!ntfeLuDcaIssued",      "VERIDADOR!ntfeLuDcaReturned",
    "VERIDADOR!ntfeLuDcaCompleted",   "VERIDADOR!ntfeLuDcaOutstanding", "VERIDADOR!ntfeLuDcaError",
    "VERIDADOR!ntfeLuDcaSuccess",     "VERIDADOR!ntfeMaxIopbTime",      "VERIDADOR!ntfeAverageIopbTime",
    "VERIDADOR!ntfeAverageIopbCount", "VERIDADOR!ntfePsmMaxIopbTime",   "VERIDADOR!ntfePsmAverageIopbTime",
    "VERIDADOR!ntfePsmAverageIopbCount",
};
// 19 symbols. The last group's end must equal this count, or the group pointer would step past
// kCounterGroups.
constexpr std::uint32_t kCounters = sizeof kCounterSymbols / sizeof kCounterSymbols[0];

struct CounterGroup {
    // The ends 3, 6, 13 and 19 give the SP, LU, DCA and timing groups.
    std::uint32_t end;  // one past the group's last counter
    void (*print)(const std::int32_t* v);
};
constexpr CounterGroup kCounterGroups[] = {
    {3, [](const std::int32_t* v) { out("SP: %d pending, %d HWM, %d total\n", v[0], v[1], v[2]); }},
    {6, [](const std::int32_t* v) { out("LU: %d pending, %d HWM, %d total\n", v[3], v[4], v[5]); }},
    {13,
     [](const std::int32_t* v) {
         out("DCA: %d req, %d issued, %d ret, %d comp, %d out, %d err, %d success\n", v[6], v[7], v[8], v[9], v[10],
             v[11], v[12]);
     }},
    {19,
     [](const std::int32_t* v) {
         out("NTFE max, avg, in tenths, count\n");
         out("NTFE %4d, %4d, %10d\n", v[13], v[14], v[15]);
         out("PSM  %4d, %4d, %10d\n", v[16], v[17], v[18]);
     }},
};

}  // namespace

// The symbol's value read into buffer; false after the lookup's or the read's failure line.
bool readNtfeGlobal(const char* symbol, void* buffer, std::uint32_t size) {
    // An address of 0 means the lookup failed, and the read is skipped.
    std::uint64_t address = resolveSymbol(symbol);
    return address != 0 && readTargetRecord(address, symbol, buffer, size);
}

bool printNtfeCounters() {
    std::int32_t values[kCounters] = {};
    const CounterGroup* group = kCounterGroups;
    for (std::uint32_t i = 0; i < kCounters; ++i) {
        if (!readNtfeGlobal(kCounterSymbols[i], &values[i], sizeof values[i]))
            return false;
        // With the ends above, the lines go out after reads 2, 5, 12 and 18. For example, a
        // failure at read 7 leaves the SP and LU lines printed and nothing after them.
        if (i + 1 == group->end)
            (group++)->print(values);
    }
    return true;
}

const char* ntfeQueueState(std::uint64_t tail, std::uint64_t head) {
    // An empty tail means empty, whatever the head holds; a set tail with a zero head means
    // draining.
    if (tail == 0)
        return "empty";
    return head == 0 ? "draining" : "queued";
}

}  // namespace brendl
