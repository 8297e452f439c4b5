// !jtrace and !jtail of the 64-bit-target flavour: the newest records of one ring, or of several
// merged by stamp; jtail then follows the rings as the driver writes them. A ring whose size is 0
// or whose newest slot lies outside it shows its header and nothing else, and takes no part in a
// merge.
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/drvobj_trace/jtrace64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <string>

namespace brendl {
namespace t64 {
namespace {

// The switch letters for takeTraceSwitches. jtail's set adds c, the count that countSwitch takes,
// and s.
constexpr const char* kJtraceLetters = "04ahinlqr:tvxACIPT";
constexpr const char* kJtailLetters = "04ac:hinlqr:s:tvxCIPT";
// Both "no oldest-slot mark" in mergedStart and an unbounded count in jtraceMerged.
constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;

std::uint32_t high(std::int64_t stamp) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(stamp) >> 32); }
std::uint32_t low(std::int64_t stamp) { return static_cast<std::uint32_t>(stamp); }

RingCopy& ringOf(std::uint32_t ring) { return jtraceInfoCopy.rings[ring]; }

// The slot k places back from slot s (s may be -1), wrapping below 0 to the ring's end.
std::uint32_t slotBack(const RingCopy& r, std::uint32_t s, std::uint32_t k) {
    if (r.ti_size == 0)
        return 0;
    std::int64_t size = r.ti_size;
    std::int64_t v = (static_cast<std::int64_t>(static_cast<std::int32_t>(s)) - static_cast<std::int64_t>(k)) % size;
    return static_cast<std::uint32_t>(v < 0 ? v + size : v);
}
std::uint32_t slotAfter(const RingCopy& r, std::uint32_t s) { return trace::traceNextSlot(r.ti_size, s); }

// Returns 0, after printing nothing, when either flag offset is missing. With altBuffer set it
// replaces the ring's base in jtrace_ring_base, so later record reads and appendMessage's
// own-buffer test use the alternate buffer. An rtc_freq of 14318180 shows as "14.318180 MHz".
int jtrace_print_ring_header(std::uint32_t ring) {
    const RingCopy& r = ringOf(ring);
    std::uint64_t info = ringDescriptorAddress(ring);
    std::uint32_t flagsOffset = 0, tflagOffset = 0;
    // The header shows the flags' addresses: one the type information cannot give ends it.
    if (!fieldOffset("TRACE_INFO", "ti_flags", &flagsOffset) || !fieldOffset("TRACE_INFO", "ti_tflag", &tflagOffset))
        return 0;
    out("0x%I64X: &flags 0x%I64X (%04x); &tflag 0x%I64X (%04x)\n", info, info + flagsOffset,
        static_cast<unsigned>(r.ti_flags), info + tflagOffset, static_cast<unsigned>(r.ti_tflag));
    std::int64_t freq = jtraceInfoCopy.rtc_freq;
    out("rtc_freq %d.%06d MHz ", static_cast<int>(freq / 1000000), static_cast<int>(freq % 1000000));
    out("ti_slot %d; ti_size %d; ti_cirbuf 0x%I64X; ti_altbuf 0x%I64X\n", static_cast<int>(r.ti_slot),
        static_cast<int>(r.ti_size), jtrace_ring_base[ring], jtrace_ring_alt_base[ring]);
    if (trace::viewSettings.altBuffer) {
        out("Using altbuf\n");
        jtrace_ring_base[ring] = jtrace_ring_alt_base[ring];
    }
    // Forces a DATE line before the first clock-time record shown under this header.
    clearLastDay();
    TimeFields t;
    trace::fileTimeFields(jtraceInfoCopy.system_time, t);
    out("Boot %4d/%02d/%02d %02d:%02d:%02d.%03d ", t.year, t.month, t.day, t.hour, t.minute, t.second,
        t.milliseconds);
    auto stamp = static_cast<std::uint64_t>(jtraceInfoCopy.stamp);
    out("stamp %02x%08x\n", static_cast<std::uint32_t>(stamp >> 32) & 0xFF, static_cast<std::uint32_t>(stamp));
    return 1;
}

bool readCursor(std::uint32_t ring, std::uint32_t slot) {
    RingCursor& c = ringCursors64[ring];
    // rc_slot is set before the read, so the cursor names the slot even when the read fails.
    c.rc_slot = static_cast<std::int32_t>(slot);
    return jtrace_read_record(ring, slot, c.rc_record) != 0;
}

// -r all: rings 0-12 besides the ring it named.
void addAllRings() {
    if (!trace::viewSettings.allRings)
        return;
    // Adding every named ring pushes opt_ring_count above 1, so the merged display is chosen.
    opt_ring_count += kNamedRings64;
    for (std::uint32_t r = 0; r < kNamedRings64; ++r)
        ringCursors64[r].rc_slot = 0;
}

// The start of every selected ring of a merged display, aligned to the ring whose start is
// latest. n: the records to go back. False after a failed read (the command ends).
bool mergedStart(std::uint32_t n) {
    // Sets ringLabel so every merged line carries its ring. Pass one picks each selected ring's
    // start. Pass two picks the control ring whose start stamp is latest. Pass three moves each
    // other ring to its first record stamped after the control stamp.
    const trace::TraceViewSettings& v = trace::viewSettings;
    trace::viewSettings.ringLabel = true;
    std::uint32_t mark[kTraceRings64];
    bool relative = false;
    for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring) {
        RingCursor& c = ringCursors64[ring];
        mark[ring] = kAllOnes;
        if (c.rc_slot == -1)
            continue;
        const RingCopy& r = ringOf(ring);
        // An unusable ring is dropped from the merge by unselecting its cursor.
        if (!ringUsable(r)) {
            c.rc_slot = -1;
            continue;
        }
        std::uint32_t s;
        if (v.showAll) {
            s = slotAfter(r, r.ti_slot);
        } else if (v.fromSlot0) {
            s = 0;
        } else if (n < r.ti_size) {
            s = slotBack(r, r.ti_slot, n);
            relative = true;
        } else {
            s = slotAfter(r, r.ti_slot);
            // n reaches past the ring, so it starts at its oldest slot; the mark keeps this ring
            // from setting the control stamp.
            mark[ring] = s;
        }
        if (!readCursor(ring, s))
            return false;
        // An empty record at the start means the ring has not wrapped, so its oldest record is
        // slot 0.
        if (c.rc_record.tr_format == 0 && !readCursor(ring, s = 0))
            return false;
        c.rc_positioned = 1;
        trace::jtrace_debug_printf("\t***Starting ring Info*** ring=%d,, ti_slot=%d,ti_size=%d, slot=%d:\n",
                                   static_cast<int>(ring), static_cast<int>(r.ti_slot), static_cast<int>(r.ti_size),
                                   static_cast<int>(s));
    }
    if (!relative)
        return true;

    int control = -1;
    std::int64_t controlStamp = 0;
    for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring) {
        const RingCursor& c = ringCursors64[ring];
        auto s = static_cast<std::uint32_t>(c.rc_slot);
        // Only rings started n records back can set the control stamp: those at slot 0, at their
        // marked oldest slot, or with newest slot kNoSlot64 are skipped.
        if (c.rc_slot == -1 || s == 0 || s == mark[ring] || ringOf(ring).ti_slot == kNoSlot64 ||
            c.rc_positioned != 1)
            continue;
        std::int64_t stamp = c.rc_record.tr_stamp;
        trace::jtrace_debug_printf("\t***Stamp Read*** ring=%d, %08x%08x:\n", static_cast<int>(ring), high(stamp),
                                   low(stamp));
        // >= lets a tie go to the higher ring. With start stamps 100 on ring 0 and 250 on ring 3,
        // ring 3 controls and ring 0 moves to its first record after 250.
        if (control < 0 || stamp >= controlStamp) {
            control = static_cast<int>(ring);
            controlStamp = stamp;
        }
    }
    // No candidate, or a zero control stamp, leaves every ring at its own start.
    if (control < 0 || controlStamp == 0)
        return true;
    trace::jtrace_debug_printf("\t*** Control TS is *** ring=%d, %08x%08x:\n", control, high(controlStamp),
                               low(controlStamp));
    for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring) {
        RingCursor& c = ringCursors64[ring];
        const RingCopy& r = ringOf(ring);
        if (static_cast<int>(ring) == control || c.rc_slot == -1 || r.ti_slot == kNoSlot64)
            continue;
        c.rc_positioned = 0;
        trace::jtrace_debug_printf("\t***Starting Slot lookup *** ring=%d, slot=%d:\n", static_cast<int>(ring),
                                   static_cast<int>(c.rc_slot));
        // At most one pass round the ring: the newest slot lies inside it.
        for (auto f = static_cast<std::uint32_t>(c.rc_slot); f != r.ti_slot; f = slotAfter(r, f)) {
            if (!readCursor(ring, f))
                return false;
            if (c.rc_record.tr_stamp > controlStamp) {
                c.rc_positioned = 1;
                trace::jtrace_debug_printf("\t***Selected Relative TS*** ring=%d, %08x%08x:\n",
                                           static_cast<int>(ring), high(c.rc_record.tr_stamp),
                                           low(c.rc_record.tr_stamp));
                break;
            }
        }
        // No record later than the control stamp before the newest slot: the ring starts at its
        // newest record.
        if (c.rc_positioned != 1) {
            if (!readCursor(ring, r.ti_slot))
                return false;
            c.rc_positioned = 1;
        }
        trace::jtrace_debug_printf("\t***TS relative Slot Selected *** ring=%d, slot=%d:\n", static_cast<int>(ring),
                                   static_cast<int>(c.rc_slot));
    }
    return true;
}

// The positioned ring whose record is the earliest (a tie goes to the lower ring); -1: none.
int earliestRing() {
    int best = -1;
    for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring) {
        const RingCursor& c = ringCursors64[ring];
        if (c.rc_slot == -1 || c.rc_positioned != 1)
            continue;
        if (best < 0 || c.rc_record.tr_stamp < ringCursors64[best].rc_record.tr_stamp)
            best = static_cast<int>(ring);
    }
    return best;
}

void printMerged(int ring) {
    const RingCursor& c = ringCursors64[ring];
    std::int64_t stamp = c.rc_record.tr_stamp;
    trace::jtrace_debug_printf("\t\t\t*** Ring=%d, TS=%08x%08x:\n", ring, high(stamp), low(stamp));
    trace::jtrace_debug_printf("%d,%05d: ", ring, static_cast<int>(c.rc_slot));
    jtrace_print_record(static_cast<std::uint32_t>(ring), static_cast<std::uint32_t>(c.rc_slot), c.rc_record);
}

// last is how far back from the newest slot to start; show is how many records to print from
// there. With size 1024, ti_slot 10, last 50 and show 20, the start is 984 and slots 985 to 1004
// print. 0 for last means the default count; both are clamped to the ring.
void jtraceSingle(std::uint32_t ring, std::uint32_t last, std::uint32_t show) {
    const trace::TraceViewSettings& v = trace::viewSettings;
    const RingCopy& r = ringOf(ring);
    if (v.showAll)
        last = show = r.ti_size;
    else if (v.fromSlot0)
        last = show = r.ti_slot + 1;
    if (last == 0)
        last = trace::traceDefaults.count;
    if (last == 0 || last > r.ti_size)
        last = r.ti_size;
    if (show == 0 || show > last)
        show = last;
    if (!jtrace_print_ring_header(ring) || !ringUsable(r))
        return;
    std::uint32_t s = slotBack(r, r.ti_slot, last);
    TraceRecord64 record;
    if (!jtrace_read_record(ring, s, record))
        return;
    std::uint32_t n = show;
    if (record.tr_format == 0) {
        // Not wrapped yet: slots 0 to ti_slot.
        s = r.ti_size - 1;
        n = r.ti_slot + 1;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        s = slotAfter(r, s);
        if (abortRequested() || !jtrace_read_record(ring, s, record))
            return;
        jtrace_print_record(ring, s, record);
    }
}

// Prints the earliest current record among the cursors, then advances that ring. A ring whose
// cursor has printed its newest slot leaves the merge, and the loop ends when none remain, a read
// fails or abort is asked.
void jtraceMerged(std::uint32_t last, std::uint32_t show) {
    const trace::TraceViewSettings& v = trace::viewSettings;
    if (v.showAll || v.fromSlot0) {
        last = show = kAllOnes;
    } else {
        if (last == 0)
            last = trace::traceDefaults.count;
        if (last == 0)
            last = kAllOnes;
        if (show == 0 || show > last)
            show = last;
    }
    if (!mergedStart(show))
        return;
    for (;;) {
        if (abortRequested())
            return;
        // A ring whose newest slot is kNoSlot64 leaves the merge.
        for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring)
            if (ringOf(ring).ti_slot == kNoSlot64)
                ringCursors64[ring].rc_slot = -1;
        int ring = earliestRing();
        if (ring < 0)
            return;
        printMerged(ring);
        RingCursor& c = ringCursors64[ring];
        const RingCopy& r = ringOf(static_cast<std::uint32_t>(ring));
        if (static_cast<std::uint32_t>(c.rc_slot) == r.ti_slot) {
            c.rc_slot = -1;
            continue;
        }
        if (!readCursor(static_cast<std::uint32_t>(ring), slotAfter(r, static_cast<std::uint32_t>(c.rc_slot))))
            return;
    }
}

enum class Follow { End, Restart };

// The live ti_slot of ring; false after the failure line.
bool liveSlot(std::uint32_t ring, std::uint32_t slotOffset, std::uint32_t& slot) {
    std::uint64_t at = ringDescriptorAddress(ring) + slotOffset;
    std::uint32_t value = 0, done = 0;
    if (!host::readMemory(at, &value, sizeof value, &done) || done != sizeof value) {
        out("Error in reading ti_slot field of TRACE_INFO at %I64lx @ ring %d \n", at, static_cast<int>(ring));
        return false;
    }
    slot = value;
    return true;
}

// Starts count records back from the newest slot, or at slot 0 if that slot is empty, then prints
// slot after slot. A failed record read returns Restart so jtail starts over.
Follow jtailSingle(std::uint32_t ring, std::uint32_t count, std::uint32_t slotOffset) {
    if (!jtrace_print_ring_header(ring))
        return Follow::End;
    RingCopy& r = ringOf(ring);
    if (!ringUsable(r))
        return Follow::End;
    std::uint32_t c = slotBack(r, r.ti_slot, count);
    TraceRecord64 record;
    if (!jtrace_read_record(ring, c, record))
        return Follow::End;
    if (record.tr_format == 0)
        c = 0;
    trace::jtrace_debug_printf("ring %d, size %d, oldest %d, newest %d, current %d\n", static_cast<int>(ring),
                               static_cast<int>(r.ti_size), static_cast<int>(slotAfter(r, r.ti_slot)),
                               static_cast<int>(r.ti_slot), static_cast<int>(c));
    std::int64_t lastStamp = 0x1000;
    for (;;) {
        if (abortRequested()) {
            out("\n");
            return Follow::End;
        }
        if (!jtrace_read_record(ring, c, record))
            return Follow::Restart;
        // A stamp lower than the previous record's means the cursor may have passed the newest
        // record into old data, so the live newest slot decides.
        if (record.tr_stamp < lastStamp) {
            std::uint32_t newest = 0;
            if (!liveSlot(ring, slotOffset, newest))
                return Follow::End;
            if (c == slotAfter(r, newest)) {
                // Nothing new: wait until the driver moves its newest slot.
                std::uint32_t seen = newest;
                do {
                    if (!trace::traceSleep(trace::viewSettings.sleep))
                        return Follow::End;
                    if (!liveSlot(ring, slotOffset, seen))
                        return Follow::Restart;
                    trace::jtrace_debug_printf("\t\t** sleep: current %d, newest %d **\n", static_cast<int>(c),
                                               static_cast<int>(seen));
                    if (abortRequested())
                        return Follow::End;
                } while (seen == newest);
            }
            // The slot is read again because the driver may have written it while the loop waited.
            if (!jtrace_read_record(ring, c, record))
                return Follow::Restart;
        }
        jtrace_print_record(ring, c, record);
        c = slotAfter(r, c);
        lastStamp = record.tr_stamp;
    }
}

// rc_positioned 0 marks a cursor waiting for its slot to be written; 1 marks a cursor holding a
// record to print. When no ring has one, the loop sleeps and checks again.
Follow jtailMerged(std::uint32_t count, std::uint32_t slotOffset) {
    if (!mergedStart(count))
        return Follow::End;
    for (;;) {
        if (abortRequested())
            return Follow::End;
        for (std::uint32_t ring = 0; ring < kTraceRings64; ++ring) {
            RingCursor& c = ringCursors64[ring];
            if (c.rc_slot == -1 || c.rc_positioned != 0)
                continue;
            std::uint32_t newest = 0;
            if (!liveSlot(ring, slotOffset, newest))
                return Follow::End;
            RingCopy& r = ringOf(ring);
            // The live slot is checked in a copy first, so a bad value never reaches the ring's
            // stored state.
            RingCopy now = r;
            now.ti_slot = newest;
            // A live slot outside the ring gives nothing to read.
            if (newest == kNoSlot64 || !ringUsable(now) || static_cast<std::uint32_t>(c.rc_slot) == slotAfter(r, newest))
                continue;
            // Stores the new newest slot in the copy, so later checks use it.
            r.ti_slot = newest;
            if (!readCursor(ring, static_cast<std::uint32_t>(c.rc_slot)))
                return Follow::Restart;
            c.rc_positioned = 1;
        }
        int ring = earliestRing();
        if (ring < 0) {
            if (!trace::traceSleep(trace::viewSettings.sleep))
                return Follow::End;
            continue;
        }
        printMerged(ring);
        RingCursor& c = ringCursors64[ring];
        c.rc_positioned = 0;
        c.rc_slot = static_cast<std::int32_t>(slotAfter(ringOf(static_cast<std::uint32_t>(ring)),
                                                        static_cast<std::uint32_t>(c.rc_slot)));
    }
}

// Steps 3 and 4 of a start: the information and the switches; the positional rest into rest.
bool start(const char* args, const char* letters, const char* command, std::string& rest) {
    if (!findJtrace_info() || !jtrace_parse_options(args, letters, command))
        return false;
    // The positional text left in optValue, or empty when it is null.
    rest = optValue ? optValue : "";
    if (trace::viewSettings.ring >= kTraceRings64)  // a default another flavour's names gave
        trace::viewSettings.ring = 0;
    addAllRings();
    return true;
}

}  // namespace
}  // namespace t64

namespace cmd {

using namespace t64;

// Argument 1 is how far back to start and argument 2 how many records to print. More than one
// selected ring means a merged display.
void jtrace(const Call& call) {
    clearAbort();
    clearReferenceStamp();
    std::string rest;
    if (!start(call.args, kJtraceLetters, "jtrace", rest))
        return;
    std::uint32_t last = getArgN(rest.c_str(), 1);
    std::uint32_t show = getArgN(rest.c_str(), 2);
    if (opt_ring_count > 1)
        jtraceMerged(last, show);
    else
        jtraceSingle(trace::viewSettings.ring, last, show);
}

// Each pass fetches the ti_slot offset again, parses the switches again and reads the trace
// information again, so a Restart begins from fresh state. A count given with -c wins over the
// positional count.
void jtail(const Call& call) {
    clearAbort();
    for (;;) {
        clearReferenceStamp();
        std::uint32_t slotOffset = 0;
        // A nonzero result is a failure. Without the offset, no live slot can be read.
        if (GetFieldOffset("TRACE_INFO", "ti_slot", &slotOffset) != 0) {
            printFieldOffsetFailure("ti_slot", "TRACE_INFO");
            return;
        }
        std::string rest;
        if (!start(call.args, kJtailLetters, "jtail", rest))
            return;
        const trace::TraceViewSettings& v = trace::viewSettings;
        const RingCopy& working = jtraceInfoCopy.rings[v.ring];
        std::uint32_t count = jtailCountGiven ? jtailCount : getArgN(rest.c_str(), 1);
        if (v.showAll)
            count = working.ti_size - 1;
        else if (v.fromSlot0)
            count = working.ti_slot + 1;
        else if (count == 0)
            count = trace::traceDefaults.count;
        Follow result = opt_ring_count > 1 ? jtailMerged(count, slotOffset) : jtailSingle(v.ring, count, slotOffset);
        // A restart after a failed read; a break the user asked for still ends the command.
        if (result == Follow::End || abortRequested())
            return;
        clearAbort();
    }
}

}  // namespace cmd
}  // namespace brendl
