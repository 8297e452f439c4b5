/*
 * Reads the driver's trace control record and its per-ring entries from the target into the host
 * copy jtraceInfo, and supplies the slot arithmetic the trace views use to walk each ring.
 * findJtrace_info resolves the symbol, stores its address, copies the record field by field
 * through the layout table and builds the trace clock. Later reads of the whole record, of one
 * ring's ti_slot or of a ring's records all start from that stored address, so findJtrace_info
 * runs first in each command. Ring names are target strings, read 96 bytes at a time and compared
 * with the name the user typed. jtraceInfo, the ring cursors and the selected-ring count are
 * globals, cleared together by the reset hook.
 */
#include "drvobj_trace/jtrace_info.h"

#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_layouts.h"
#include "drvobj_trace/trace_record.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/state.h"
#include "framework/target.h"

#include <cstring>

namespace brendl::trace {

JtraceInfo jtraceInfo;
// One cursor per ring, indexed by ring number. A cursor slot other than -1 marks the ring as
// selected.
RingCursor ringCursors[kRingCount];
// The number of rings chosen for display. The views merge when it is two or more.
std::uint32_t selectedRings = 0;

namespace {

// The symbol is what gets evaluated. The &-prefixed form serves only as the name in read messages.
constexpr const char* kJtraceSymbol = "JTRACE!Jtrace_info";
constexpr const char* kJtraceName = "&JTRACE!Jtrace_info";

// When the reset hook runs, all three globals return to their empty values, so no ring stays
// selected and no address is kept.
const ResetHook resetInfo([] {
    jtraceInfo = JtraceInfo{};
    for (RingCursor& c : ringCursors)
        c = RingCursor{};
    selectedRings = 0;
});

// The copy of the whole record, unpacked.
bool readInfo(std::uint32_t address) {
    const JtraceInfoLayout& L = kJtraceInfo;
    Record info(L.size);
    // A failed read returns before any field is written, so jtraceInfo keeps its previous values.
    if (!info.readBlock(address, kJtraceName))
        return false;
    View v = info.view();
    jtraceInfo.address = address;
    // rtcFreq and stamp are reinterpreted as signed. systemTime stays unsigned for fileTimeFields.
    jtraceInfo.rtcFreq = static_cast<std::int64_t>(v.get(L.rtcFreq));
    jtraceInfo.stamp = static_cast<std::int64_t>(v.get(L.stamp));
    jtraceInfo.systemTime = v.get(L.systemTime);
    for (std::uint32_t r = 0; r < kRingCount; ++r) {
        View ring = v.element(L.rings, r);
        RingInfo& i = jtraceInfo.rings[r];
        i.cirbuf = ring.word(L.ring.cirbuf);
        i.altbuf = ring.word(L.ring.altbuf);
        i.size = ring.word(L.ring.size);
        i.slot = ring.word(L.ring.slot);
        // flags and tflag keep only the low 16 bits of their words.
        i.flags = static_cast<std::uint16_t>(ring.word(L.ring.flags));
        i.tflag = static_cast<std::uint16_t>(ring.word(L.ring.tflag));
        i.name = ring.word(L.ring.name);
    }
    return true;
}

}  // namespace

// Returns 1 with jtraceInfo filled and traceClock rebuilt, or 0 after a printed message. A symbol
// value of 0 is taken to mean the driver's symbols are not loaded.
int findJtrace_info() {
    auto address = static_cast<std::uint32_t>(host::getExpression(kJtraceSymbol));
    if (address == 0) {
        out("Please type: !reload jtrace.sys  or check symbols path\n");
        return 0;
    }
    // The address is stored before the read, so after a failed read rereadJtrace_info still points
    // at it.
    jtraceInfo.address = address;
    jtrace_debug_printf("findJtrace_info: Read_In (TARADDR_JTRACE_info=%p, &Jtrace_info='%s', addr=0x%x size=%d\n",
                        address, kJtraceName, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&jtraceInfo)),
                        static_cast<int>(kJtraceInfo.size));
    if (!readInfo(address))
        return 0;
    // The clock is built only here, from the frequency, stamp and boot time just read.
    traceClock = makeTraceClock(jtraceInfo.rtcFreq, jtraceInfo.stamp, jtraceInfo.systemTime);
    return 1;
}

// Reads at the stored jtraceInfo.address, so findJtrace_info must have run first.
bool rereadJtrace_info() { return readInfo(jtraceInfo.address); }

// The ring entry is found by base plus array offset plus stride times ring. Example: offset 0x20
// and stride 0x1c put ring 2 at base + 0x58.
std::uint32_t ringInfoAddress(std::uint32_t ring) {
    const JtraceInfoLayout& L = kJtraceInfo;
    return jtraceInfo.address + L.rings.offset + L.rings.stride * ring;
}

// Reads only the 4-byte slot field, so a view can see the driver move without rereading the whole
// record. On failure slot is left untouched.
bool readRingSlot(std::uint32_t ring, std::uint32_t& slot) {
    std::uint32_t value = 0;
    if (!readTargetBlock(ringInfoAddress(ring) + kJtraceInfo.ring.slot.offset, "ti_slot", &value, sizeof value))
        return false;
    slot = value;
    return true;
}

// The record address is the ring's cirbuf plus slot times the record size. slot must be below the
// ring's size, and nothing here checks that.
int jtrace_read_record(std::uint32_t ring, std::uint32_t slot, TraceRecord& record) {
    const TraceRecordLayout& L = kTraceRecord;
    Record r(L.size);
    std::uint32_t address = jtraceInfo.rings[ring].cirbuf + L.size * slot;
    if (!r.readBlock(address, "TRACE_RECORD"))
        return 0;
    record.stamp = static_cast<std::int64_t>(r.get(L.stamp));
    record.thread = r.word(L.thread);
    record.format = r.word(L.format);
    for (int i = 0; i < 4; ++i)
        record.args[i] = r.word(L.args[i]);
    return 1;
}

// The buffer is zero-filled first, and again on a short or failed read, so failure yields an empty
// string. A full read is cut at byte 95, so the text is always terminated.
bool readText96(std::uint32_t address, char (&buffer)[96]) {
    std::memset(buffer, 0, sizeof buffer);
    std::uint32_t done = 0;
    if (!host::readMemory(address, buffer, sizeof buffer, &done) || done != sizeof buffer) {
        std::memset(buffer, 0, sizeof buffer);
        return false;
    }
    buffer[95] = '\0';
    return true;
}

// "all" sets viewSettings.allRings and returns ring 0. Rings with no name pointer are skipped. An
// unreadable name ends the search with -1 without trying later rings.
int jtrace_ring_index(const char* name) {
    if (std::strcmp(name, "all") == 0) {
        viewSettings.allRings = true;
        return 0;
    }
    for (std::uint32_t r = 0; r < kRingCount; ++r) {
        std::uint32_t at = jtraceInfo.rings[r].name;
        if (at == 0)
            continue;
        char text[96];
        if (!readText96(at, text)) {
            out("Can't read string from 0x%x\n", at);
            return -1;
        }
        if (std::strcmp(text, name) == 0)
            return static_cast<int>(r);
    }
    out("Unknown ring buffer name\n");
    return -1;
}

bool ringHasBuffer(const RingInfo& ring) {
    return ring.cirbuf != 0 && ring.size != 0 && (ring.slot == kNoSlot || ring.slot < ring.size);
}

// slot is taken as signed, so kNoSlot counts as -1 and its next slot is 0. This is how oldestSlot
// of an empty ring comes out as 0. Example: with size 8, slot 7 gives 0.
std::uint32_t nextSlot(const RingInfo& ring, std::uint32_t slot) {
    std::int64_t next = static_cast<std::int64_t>(static_cast<std::int32_t>(slot)) + 1;
    return next >= static_cast<std::int64_t>(ring.size) || next < 0 ? 0 : static_cast<std::uint32_t>(next);
}

// The subtraction is done in signed 64 bits with a double modulo, so a negative result wraps.
// Example: size 8, from 2, n 5 gives -3, which becomes 5. A from of kNoSlot counts as -1, and size
// 0 returns 0 instead of dividing by zero.
std::uint32_t slotBefore(const RingInfo& ring, std::uint32_t from, std::uint32_t n) {
    if (ring.size == 0)
        return 0;
    std::int64_t s = static_cast<std::int64_t>(static_cast<std::int32_t>(from)) - static_cast<std::int64_t>(n);
    std::int64_t size = ring.size;
    return static_cast<std::uint32_t>(((s % size) + size) % size);
}

// Returns 0 after naming the ring when it has no buffer; otherwise prints the header and returns
// 1.
int jtrace_print_ring_header(std::uint32_t ring) {
    RingInfo& r = jtraceInfo.rings[ring];
    if (!ringHasBuffer(r)) {
        char name[96];
        if (readText96(r.name, name))
            out("jtrace: No trace buffer allocated for %s(%d) ring\n", static_cast<const char*>(name), static_cast<int>(ring));
        else
            out("Can't read name for ring 0x%x\n", ring);
        return 0;
    }
    const TraceInfoLayout& L = kJtraceInfo.ring;
    std::uint32_t info = ringInfoAddress(ring);
    out("0x%08x: &flags %08x (%04x); &tflag %08x (%04x)\n", info, info + L.flags.offset,
        static_cast<unsigned>(r.flags), info + L.tflag.offset, static_cast<unsigned>(r.tflag));
    out("rtc_freq %d.%06d MHz ", static_cast<int>(jtraceInfo.rtcFreq / 1000000),
        static_cast<int>(jtraceInfo.rtcFreq % 1000000));
    out("ti_slot %d; ti_size %d; ti_cirbuf 0x%08x; ti_altbuf 0x%08x\n", static_cast<int>(r.slot),
        static_cast<int>(r.size), r.cirbuf, r.altbuf);
    // -A replaces the host copy's cirbuf with altbuf, so every later record read comes from the
    // alternate buffer until the control record is read again.
    if (viewSettings.altBuffer) {
        out("Using altbuf\n");
        r.cirbuf = r.altbuf;
    }
    forgetRememberedDay();
    TimeFields t;
    fileTimeFields(jtraceInfo.systemTime, t);
    out("Boot %4d/%02d/%02d %02d:%02d:%02d.%03d ", t.year, t.month, t.day, t.hour, t.minute, t.second,
        t.milliseconds);
    auto stamp = static_cast<std::uint64_t>(jtraceInfo.stamp);
    // Only 40 bits of the stamp are shown: the low 8 bits of the high word and the whole low word.
    out("stamp %02x%08x\n", static_cast<std::uint32_t>((stamp >> 32) & 0xFF), static_cast<std::uint32_t>(stamp));
    return 1;
}

}  // namespace brendl::trace
