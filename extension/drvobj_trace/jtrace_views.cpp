// !jtrace and !jtail: the newest records of one ring, or of several merged by stamp; jtail then
// follows the rings as the driver writes them.
#include "drvobj_trace/jtrace_info.h"
#include "drvobj_trace/trace_options.h"
#include "drvobj_trace/trace_record.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/walk.h"

#include <algorithm>
#include <string>

namespace brendl {
namespace trace {
namespace {

// A letter followed by ':' takes a value. jtail's set adds c: and s: for count and sleep time and
// lacks A.
constexpr const char* kJtraceLetters = "04ahinlqr:tvxACIPT";
constexpr const char* kJtailLetters = "04ac:hinlqr:s:tvxCIPT";

// Split a stamp into its two words for the %08x%08x debug prints.
std::uint32_t high(std::int64_t stamp) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(stamp) >> 32); }
std::uint32_t low(std::int64_t stamp) { return static_cast<std::uint32_t>(stamp); }

// -r all: rings 0-8 on top of the ring it named.
void addAllRings() {
    if (!viewSettings.allRings)
        return;
    // Adds nine to selectedRings and sets the cursor slot of every ring below kNamedRings to 0,
    // which marks each as selected. The ring -r named is already counted, so the merged path is
    // taken.
    selectedRings += 9;
    for (std::uint32_t r = 0; r < kNamedRings; ++r)
        ringCursors[r].slot = 0;
}

// A slot of -1 means the ring is not selected or has finished.
bool selected(std::uint32_t ring) { return ringCursors[ring].slot != -1; }

// The slot is stored before the read, so the cursor moves even when the read fails.
bool readCursor(std::uint32_t ring, std::uint32_t slot) {
    RingCursor& c = ringCursors[ring];
    c.slot = static_cast<std::int32_t>(slot);
    return jtrace_read_record(ring, slot, c.record) != 0;
}

// The start of every selected ring of a merged display, time-aligned. limit: the records to go
// back (0: from the oldest). A ring without a buffer is left out. False after a failed read.
bool mergedStarts(std::uint32_t limit) {
    const TraceViewSettings& v = viewSettings;
    bool candidate[kRingCount] = {};
    bool anyCandidate = false;
    for (std::uint32_t ring = 0; ring < kRingCount; ++ring) {
        if (!selected(ring))
            continue;
        const RingInfo& r = jtraceInfo.rings[ring];
        if (!ringHasBuffer(r)) {
            ringCursors[ring].slot = -1;
            continue;
        }
        // By default a ring starts at its oldest slot; fromSlot0 starts it at 0. With a limit
        // smaller than the ring, it starts limit records before the newest and becomes a candidate
        // for time alignment. Example: size 100, ti_slot 10, limit 20 gives slot 90.
        std::uint32_t start = oldestSlot(r);
        if (v.fromSlot0) {
            start = 0;
        } else if (!v.showAll && limit != 0 && limit < r.size) {
            start = slotBefore(r, r.slot, limit);
            candidate[ring] = anyCandidate = true;
        }
        if (!readCursor(ring, start))
            return false;
        // A zero format marks a slot never written: the ring has not wrapped, so its records begin
        // at slot 0.
        if (ringCursors[ring].record.format == 0 && !readCursor(ring, start = 0))
            return false;
        // loaded 1 means the cursor's record is read and ready for earliestRing.
        ringCursors[ring].loaded = 1;
        jtrace_debug_printf("\t***Starting ring Info*** ring=%d,, ti_slot=%d,ti_size=%d, slot=%d:\n",
                            static_cast<int>(ring), static_cast<int>(r.slot), static_cast<int>(r.size),
                            static_cast<int>(start));
    }
    // When no ring was started by the limit, no alignment is needed.
    if (!anyCandidate)
        return true;

    // The control ring is the candidate whose start record has the latest stamp; every other ring
    // is aligned to that stamp. Rings that ended up at slot 0 or at their oldest slot are not
    // considered.
    int control = -1;
    std::int64_t largest = 0;
    for (std::uint32_t ring = 0; ring < kRingCount; ++ring) {
        const RingInfo& r = jtraceInfo.rings[ring];
        auto start = static_cast<std::uint32_t>(ringCursors[ring].slot);
        if (!candidate[ring] || !selected(ring) || r.slot == kNoSlot || start == 0 || start == oldestSlot(r))
            continue;
        std::int64_t stamp = ringCursors[ring].record.stamp;
        jtrace_debug_printf("\t***Stamp Read*** ring=%d, %08x%08x:\n", static_cast<int>(ring), high(stamp), low(stamp));
        if (stamp >= largest) {
            largest = stamp;
            control = static_cast<int>(ring);
        }
    }
    // A largest of 0 means no ring qualified, so the starts stay where they are.
    if (largest == 0)
        return true;
    jtrace_debug_printf("\t*** Control TS is *** ring=%d, %08x%08x:\n", control, high(largest), low(largest));
    // Each other selected ring steps forward until it reaches a record stamped after the control
    // stamp, so all rings begin at about the same moment.
    for (std::uint32_t ring = 0; ring < kRingCount; ++ring) {
        const RingInfo& r = jtraceInfo.rings[ring];
        if (static_cast<int>(ring) == control || !selected(ring) || r.slot == kNoSlot)
            continue;
        auto slot = static_cast<std::uint32_t>(ringCursors[ring].slot);
        // Slots by index, at most the ring's own size: the search reaches ti_slot within it.
        WalkGuard guard(r.size);
        for (;;) {
            // A guard stop on its bound is the expected end and jumps the ring to ti_slot. Any
            // other stop ends the display with false.
            const bool more = guard.next();
            if (!more && guard.stop() != WalkStop::bound)
                return false;
            // Reaching ti_slot without finding a later stamp leaves the cursor on the ring's
            // newest record.
            if (slot == r.slot || !more) {
                slot = r.slot;
                if (!readCursor(ring, slot))
                    return false;
                jtrace_debug_printf("\t***TS relative Slot Selected *** ring=%d, slot=%d:\n", static_cast<int>(ring),
                                    static_cast<int>(slot));
                break;
            }
            jtrace_debug_printf("\t***Starting Slot lookup *** ring=%d, slot=%d:\n", static_cast<int>(ring),
                                static_cast<int>(slot));
            if (!readCursor(ring, slot))
                return false;
            std::int64_t stamp = ringCursors[ring].record.stamp;
            // Only a strictly later stamp stops the search, so records with the same stamp as the
            // control are skipped.
            if (stamp > largest) {
                jtrace_debug_printf("\t***Selected Relative TS*** ring=%d, %08x%08x:\n", static_cast<int>(ring),
                                    high(stamp), low(stamp));
                break;
            }
            slot = nextSlot(r, slot);
        }
    }
    return true;
}

// The loaded ring whose record has the smallest stamp (a tie goes to the lower ring); -1: none.
int earliestRing() {
    int best = -1;
    for (std::uint32_t ring = 0; ring < kRingCount; ++ring) {
        const RingCursor& c = ringCursors[ring];
        if (c.slot == -1 || c.loaded != 1)
            continue;
        // The comparison is strict, so a tie keeps the lower ring found first.
        if (best < 0 || c.record.stamp < ringCursors[best].record.stamp)
            best = static_cast<int>(ring);
    }
    return best;
}

void printMerged(int ring) {
    RingCursor& c = ringCursors[ring];
    jtrace_debug_printf("\t\t\t*** Ring=%d, TS=%08x%08x:\n", ring, high(c.record.stamp), low(c.record.stamp));
    jtrace_debug_printf("%d,%05d: ", ring, static_cast<int>(c.slot));
    jtrace_print_record(static_cast<std::uint32_t>(ring), static_cast<std::uint32_t>(c.slot), c.record);
}

// last is how far back to start and show is how many of those records to print. -a takes the whole
// ring; fromSlot0 takes slot 0 through ti_slot. A last of 0 uses the default count. Both are then
// clamped so last is at most the size and show is at most last. Example: size 50, last 0, default
// 100, show 10 gives last 50 and show 10.
void jtraceSingle(std::uint32_t ring, std::uint32_t last, std::uint32_t show) {
    const TraceViewSettings& v = viewSettings;
    const RingInfo& r = jtraceInfo.rings[ring];
    if (v.showAll)
        last = show = r.size;
    else if (v.fromSlot0)
        last = show = r.slot + 1;
    if (last == 0)
        last = traceDefaults.count;
    if (last == 0 || last > r.size)
        last = r.size;
    if (show == 0 || show > last)
        show = last;
    if (!jtrace_print_ring_header(ring))
        return;

    // The loop advances before each read, so the first record printed is the one after this slot.
    // Example: ti_slot 20 and last 5 start at 15, so show 5 prints slots 16 to 20.
    std::uint32_t slot = slotBefore(r, r.slot, last);
    TraceRecord record;
    if (!jtrace_read_record(ring, slot, record))
        return;
    std::uint32_t count = show;
    // An unwritten slot means the ring has not wrapped. Starting at size - 1 makes the first
    // nextSlot give slot 0, and the loop prints through ti_slot.
    if (record.format == 0) {
        // Not wrapped yet: slots 0 to ti_slot.
        count = r.slot + 1;
        slot = r.size - 1;
    }
    // Slots by index, no link followed: the whole ring is printed, off the walk budget.
    WalkGuard guard(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        slot = nextSlot(r, slot);
        if (!guard.next() || !jtrace_read_record(ring, slot, record))
            return;
        jtrace_print_record(ring, slot, record);
    }
}

void jtraceMerged(std::uint32_t last, std::uint32_t show) {
    const TraceViewSettings& v = viewSettings;
    std::uint32_t limit = 0;
    // limit is last, unless show is nonzero and no greater than last. Example: last 30 and show 10
    // go back 10 records; a limit of 0 starts each ring from its oldest.
    if (!v.showAll && !v.fromSlot0) {
        if (last == 0)
            last = traceDefaults.count;
        limit = show == 0 || (last != 0 && show > last) ? last : show;
    }
    if (!mergedStarts(limit))
        return;
    // Each ring prints at most its ti_size records.
    std::uint64_t records = 0;
    for (std::uint32_t ring = 0; ring < kRingCount; ++ring)
        if (selected(ring))
            records += jtraceInfo.rings[ring].size;
    WalkGuard guard(static_cast<std::uint32_t>(std::min<std::uint64_t>(records, 0xFFFFFFFF)));
    while (guard.next()) {
        // On every pass, a ring whose ti_slot is still kNoSlot is dropped from the merge.
        for (std::uint32_t ring = 0; ring < kRingCount; ++ring)
            if (jtraceInfo.rings[ring].slot == kNoSlot)
                ringCursors[ring].slot = -1;
        int ring = earliestRing();
        if (ring < 0)
            return;
        printMerged(ring);
        RingCursor& c = ringCursors[ring];
        const RingInfo& r = jtraceInfo.rings[ring];
        // Once a ring's ti_slot record is printed, the ring is finished for jtrace.
        if (static_cast<std::uint32_t>(c.slot) == r.slot) {
            c.slot = -1;
            continue;
        }
        if (!readCursor(static_cast<std::uint32_t>(ring), nextSlot(r, static_cast<std::uint32_t>(c.slot))))
            return;
    }
}

enum class Follow { End, Restart };

// Prints from count records back, then follows the ring as it grows. End finishes the command;
// Restart makes jtail look up the control record and start again.
Follow jtailSingle(std::uint32_t ring, std::uint32_t count) {
    // The header is printed from the copy findJtrace_info made, then the record is read again for
    // fresh ring values.
    if (!jtrace_print_ring_header(ring) || !rereadJtrace_info())
        return Follow::End;
    RingInfo& r = jtraceInfo.rings[ring];
    if (!ringHasBuffer(r))
        return Follow::End;
    std::uint32_t s = slotBefore(r, r.slot, count);
    TraceRecord record;
    if (!jtrace_read_record(ring, s, record))
        return Follow::End;
    // An unwritten start slot means the ring has not wrapped, so the walk starts from slot 0.
    if (record.format == 0)
        s = 0;
    jtrace_debug_printf("ring %d, size %d, oldest %d, newest %d, current %d\n", static_cast<int>(ring),
                        static_cast<int>(r.size), static_cast<int>(oldestSlot(r)), static_cast<int>(r.slot),
                        static_cast<int>(s));
    std::int64_t lastStamp = 0x1000;
    for (;;) {
        if (abortRequested()) {
            out("\n");
            return Follow::End;
        }
        if (!jtrace_read_record(ring, s, record))
            return Follow::Restart;
        // A stamp lower than the previous one means s has caught up with the driver and this slot
        // holds an older lap. The fresh ti_slot decides whether anything new exists.
        if (record.stamp < lastStamp) {
            std::uint32_t newest = 0;
            if (!readRingSlot(ring, newest))
                return Follow::Restart;
            RingInfo now = r;
            now.slot = newest;
            // When s is the slot after the newest one, nothing has been written past it yet.
            if (s == nextSlot(now, newest)) {
                // Nothing new: wait until the driver moves its newest slot.
                std::uint32_t seen = newest;
                do {
                    if (!traceSleep(viewSettings.sleep))
                        return Follow::End;
                    if (!readRingSlot(ring, seen))
                        return Follow::Restart;
                    jtrace_debug_printf("\t\t** sleep: current %d, newest %d **\n", static_cast<int>(s),
                                        static_cast<int>(seen));
                    if (abortRequested())
                        return Follow::End;
                } while (seen == newest);
            }
            // The slot is read again after the driver moved, since it may just have been written.
            if (!jtrace_read_record(ring, s, record))
                return Follow::Restart;
        }
        jtrace_print_record(ring, s, record);
        lastStamp = record.stamp;
        s = nextSlot(r, s);
    }
}

// Starts every selected ring time-aligned, then polls. A ring whose cursor is not loaded is read
// only once the driver has written past it, and the earliest loaded record is printed each round.
Follow jtailMerged(std::uint32_t count) {
    if (!mergedStarts(count))
        return Follow::Restart;
    for (;;) {
        if (abortRequested())
            return Follow::End;
        for (std::uint32_t ring = 0; ring < kRingCount; ++ring) {
            RingCursor& c = ringCursors[ring];
            RingInfo& r = jtraceInfo.rings[ring];
            if (c.slot == -1)
                continue;
            // A ring with no record yet rereads the whole control record on every pass until the
            // driver fills it.
            if (r.slot == kNoSlot) {
                rereadJtrace_info();
                continue;
            }
            if (c.loaded == 1)
                continue;
            std::uint32_t newest = r.slot;
            // When the read fails, newest keeps the copy's value, so the ring simply looks
            // unchanged this pass.
            readRingSlot(ring, newest);
            RingInfo now = r;
            now.slot = newest;
            // A cursor sitting one past the newest slot has nothing new yet.
            if (static_cast<std::uint32_t>(c.slot) == nextSlot(now, newest))
                continue;
            r.slot = newest;
            if (!readCursor(ring, static_cast<std::uint32_t>(c.slot)))
                return Follow::Restart;
            c.loaded = 1;
        }
        int ring = earliestRing();
        // When no ring has a record ready, it sleeps and then polls again. A failed sleep ends the
        // command.
        if (ring < 0) {
            if (!traceSleep(viewSettings.sleep))
                return Follow::End;
            continue;
        }
        printMerged(ring);
        RingCursor& c = ringCursors[ring];
        // loaded 0 sends the ring back through the poll before its next slot is read.
        c.loaded = 0;
        c.slot = static_cast<std::int32_t>(nextSlot(jtraceInfo.rings[ring], static_cast<std::uint32_t>(c.slot)));
    }
}

}  // namespace
}  // namespace trace

namespace cmd {

using namespace trace;

// LAST and SHOW are the first two numbers after the switches. Two or more selected rings make a
// merged display, otherwise one ring is shown.
void jtrace(const Call& call) {
    clearAbort();
    clearPreviousStamp();
    if (!findJtrace_info() || !jtrace_parse_options(call.args, kJtraceLetters, "jtrace"))
        return;
    // The rest of the line after the switches is copied before any further parsing.
    std::string rest = optValue ? optValue : "";
    addAllRings();
    std::uint32_t last = getArgN(rest.c_str(), 1);
    std::uint32_t show = getArgN(rest.c_str(), 2);
    if (selectedRings >= 2)
        jtraceMerged(last, show);
    else
        jtraceSingle(viewSettings.ring, last, show);
}

// Follows the rings until a break. After each Restart it clears the break state, looks up the
// control record again and parses the kept remainder before the next round.
void jtail(const Call& call) {
    clearAbort();
    clearPreviousStamp();
    if (!findJtrace_info() || !jtrace_parse_options(call.args, kJtailLetters, "jtail"))
        return;
    const std::string rest = optValue ? optValue : "";
    for (;;) {
        addAllRings();
        const TraceViewSettings& v = viewSettings;
        const RingInfo& working = jtraceInfo.rings[v.ring];
        std::uint32_t count = getArgN(rest.c_str(), 1);
        // -a starts size - 1 records back; fromSlot0 takes ti_slot + 1 records, which is
        // everything from slot 0.
        if (v.showAll)
            count = working.size - 1;
        else if (v.fromSlot0)
            count = working.slot + 1;
        else if (count == 0)
            count = traceDefaults.count;
        Follow result = selectedRings <= 1 ? jtailSingle(v.ring, count) : jtailMerged(count);
        // A restart after a failed read; a break the user asked for still ends the command.
        if (result == Follow::End || abortRequested())
            return;
        clearAbort();
        clearPreviousStamp();
        if (!findJtrace_info() || !jtrace_parse_options(rest.c_str(), kJtailLetters, "jtail"))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
