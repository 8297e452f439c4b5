// The kernel-trace information of the 64-bit-target flavour: JTRACE!Jtrace_info read by type and
// field name, its sixteen ring descriptors, the ring names and record arrays, and the records.
#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "target64/drvobj_trace/jtrace64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64 {

// Filled by findJtrace_info and loadRing, and zeroed by resetInfo.
JtraceInfoCopy jtraceInfoCopy;
// A ring whose ti_name pointer is 0 keeps whatever name an earlier load left here. After a reset,
// that is an empty string.
char jtrace_ring_names[kTraceRings64][kRingNameSize64] = {};
// jtrace_read_record adds slot times 56 to these bases to find a record.
std::uint64_t jtrace_ring_base[kTraceRings64] = {};
std::uint64_t jtrace_ring_alt_base[kTraceRings64] = {};

namespace {

constexpr const char* kJtraceSymbol = "JTRACE!Jtrace_info";
// This text is used only in the debug line; the lookup uses kJtraceSymbol.
constexpr const char* kJtraceName = "&JTRACE!Jtrace_info";
constexpr const char* kInfoType = "JTRC_info_T";
constexpr const char* kRingType = "TRACE_INFO";

// Where the descriptors of the information last found lie.
struct InfoPlace {
    // Set only once the information record has been read successfully.
    std::uint64_t address = 0;
    // ringsOffset and ringSize are set by loadRings before any descriptor is opened, because
    // ringDescriptorAddress needs both.
    std::uint32_t ringsOffset = 0;
    std::uint32_t ringSize = 0;
};
InfoPlace place;

// Returns every piece of state this file fills to its initial zeros.
const ResetHook resetInfo([] {
    jtraceInfoCopy = JtraceInfoCopy{};
    std::memset(jtrace_ring_names, 0, sizeof jtrace_ring_names);
    std::memset(jtrace_ring_base, 0, sizeof jtrace_ring_base);
    std::memset(jtrace_ring_alt_base, 0, sizeof jtrace_ring_alt_base);
    place = InfoPlace{};
});

// Reads with address 0, so its values come from the record that the last GetShortField call with
// kShortRecord opened. loadRing and findJtrace_info each open that record first.
std::uint64_t field(const char* name) { return GetShortField(0, name, kShortField); }
// Keeps only the low 32 bits of the field.
std::uint32_t field32(const char* name) { return static_cast<std::uint32_t>(field(name)); }

bool loadRing(std::uint32_t r) {
    std::uint64_t at = ringDescriptorAddress(r);
    if (GetShortField(at, kRingType, kShortRecord) != 0) {
        out("Reading of info structure of _JTRC_info_T at location 0x%I64X failed\n", at);
        return false;
    }
    RingCopy& c = jtraceInfoCopy.rings[r];
    jtrace_ring_base[r] = field("ti_cirbuf");
    jtrace_ring_alt_base[r] = field("ti_altbuf");
    c.ti_size = field32("ti_size");
    c.ti_slot = field32("ti_slot");
    c.ti_flags = static_cast<std::uint16_t>(field("ti_flags"));
    c.ti_tflag = static_cast<std::uint16_t>(field("ti_tflag"));
    c.ti_str_ofst = field32("ti_str_ofst");
    c.ti_allocP = field32("ti_allocP");
    c.ti_hFile = field32("ti_hFile");
    c.ti_hwm = field32("ti_hwm");
    c.ti_data_size = field32("ti_data_size");
    c.ti_str_size = field32("ti_str_size");
    c.ti_seek = field("ti_seek");
    c.ti_flush = field32("ti_flush");
    c.ti_lost = field32("ti_lost");
    c.ti_alloc_size = field32("ti_alloc_size");
    c.ti_ring_2 = field32("ti_ring_2");
    c.ti_ring_2_ofst = field32("ti_ring_2_ofst");
    std::uint64_t name = field("ti_name");
    // A null name pointer is not an error, and the ring's other fields have already been copied.
    if (name == 0)
        return true;  // the name read earlier stays
    char text[kRingNameSize64] = {};
    std::uint32_t done = 0;
    // All 256 bytes must be read. A short read fails this ring and with it the whole load.
    if (!host::readMemory(name, text, sizeof text, &done) || done != sizeof text) {
        out("Can't read string from 0x%I64X\n", name);
        return false;
    }
    // The terminator is forced here, so a name of 256 or more characters is cut to 255.
    text[kRingNameSize64 - 1] = '\0';
    std::memcpy(jtrace_ring_names[r], text, sizeof text);
    return true;
}

bool loadRings() {
    if (GetFieldOffset(kInfoType, "info", &place.ringsOffset) != 0) {
        printFieldOffsetFailure("info", kInfoType);
        return false;
    }
    place.ringSize = GetTypeSize(kRingType);
    // The first ring that fails stops the loop. Later rings keep the values of the previous load.
    for (std::uint32_t r = 0; r < kTraceRings64; ++r)
        if (!loadRing(r))
            return false;
    return true;
}

}  // namespace

std::uint64_t ringDescriptorAddress(std::uint32_t ring) {
    // For example, with ringsOffset 0x40 and ringSize 0x58, ring 2 lies at address + 0x40 + 0xB0,
    // that is address + 0xF0.
    return place.address + place.ringsOffset + std::uint64_t{place.ringSize} * ring;
}

int findJtrace_info() {
    std::uint64_t address = host::getExpression(kJtraceSymbol);
    if (address == 0) {
        out("Please type: !reload jtrace.sys  or check symbols path\n");
        return 0;
    }
    // This prints this library's own copy address cut to 32 bits and the fixed size
    // kJtraceInfoCopySize, not sizeof the copy.
    trace::jtrace_debug_printf(
        "findJtrace_info: TARADDR_JTRACE_info=0x%I64X, &Jtrace_info='%s', addr=0x%x size=%d\n", address, kJtraceName,
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&jtraceInfoCopy)), static_cast<int>(kJtraceInfoCopySize));
    if (GetShortField(address, kInfoType, kShortRecord) != 0) {
        out("Error reading structure JTRC_info_T at location %I64lx\n", address);
        return 0;
    }
    // The address is stored before loadRings so that ringDescriptorAddress uses the new
    // information.
    place.address = address;
    JtraceInfoCopy& c = jtraceInfoCopy;
    c.rtc_freq = static_cast<std::int64_t>(field("rtc_freq"));
    c.system_time = field("system_time");
    c.stamp = static_cast<std::int64_t>(field("stamp"));
    c.major = static_cast<std::uint8_t>(field("major"));
    c.minor = static_cast<std::uint8_t>(field("minor"));
    if (!loadRings())
        return 0;
    // The shared clock is replaced only when every ring has loaded. Any failure leaves the
    // previous clock in place.
    trace::traceClock = trace::makeTraceClock(c.rtc_freq, c.stamp, c.system_time);
    return 1;
}

int jtrace_read_record(std::uint32_t ring, std::uint32_t slot, TraceRecord64& record) {
    // The format is cleared first, so a failed read leaves record kind 0, an empty slot.
    record.tr_format = 0;
    if (ring >= kTraceRings64)
        return 0;
    unsigned char bytes[kTraceRecordSize64];
    std::uint32_t done = 0;
    // The slot is widened to 64 bits before the multiply. For example, slot 3 lies at base + 168.
    std::uint64_t at = jtrace_ring_base[ring] + std::uint64_t{slot} * kTraceRecordSize64;
    if (!host::readMemory(at, bytes, sizeof bytes, &done) || done != sizeof bytes)
        return 0;
    // Builds each 64-bit word from eight bytes, least significant first. The result is therefore
    // the same whatever the host's byte order.
    auto word = [&](std::size_t offset) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | bytes[offset + static_cast<std::size_t>(i)];
        return v;
    };
    // The layout is stamp at 0, thread at 8, format at 16 and four arguments at 24 to 48, ending
    // exactly at 56.
    record.tr_stamp = static_cast<std::int64_t>(word(0));
    record.tr_thread = word(8);
    record.tr_format = word(16);
    for (std::size_t i = 0; i < 4; ++i)
        record.tr_args[i] = word(24 + 8 * i);
    return 1;
}

bool ringUsable(const RingCopy& ring) {
    // For example, ti_size 100 with ti_slot 100 is not usable, while ti_slot 0xFFFFFFFF is.
    return ring.ti_size != 0 && (ring.ti_slot == kNoSlot64 || ring.ti_slot < ring.ti_size);
}

// Returns the shared clock, which only a successful findJtrace_info replaces.
const trace::TraceClock& jtrace_time_base() { return trace::traceClock; }

}  // namespace brendl::t64
