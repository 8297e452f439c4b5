// The trace record formatter of the 64-bit-target jtrace and jtail: the line's prefix pieces and
// the message, expanded from the record's format text in the target. A target's format text never
// reaches printf: each conversion is rebuilt here and formatted alone through the tagged-argument
// formatter with the one argument it takes.
#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_filter.h"
#include "drvobj_trace/trace_line.h"
#include "drvobj_trace/trace_names.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "target64/drvobj_trace/jtrace64.h"

#include <cstring>
#include <string>

namespace brendl::t64 {
namespace {

// The stamp the relative column counts from. It is taken from the first record printed after a
// clear, and moves to each record whose line jtrace_emit_line reports as emitted, so the column
// shows microseconds since the last emitted line.
std::int64_t reference_stamp = 0;
// The day of month of the last clock time printed. A record whose day differs gets a DATE line
// first; zero, set by clearLastDay from each ring header, makes the next clock-time record print
// one too.
int last_day = 0;

const ResetHook resetFormatter([] {
    reference_stamp = 0;
    last_day = 0;
});

// Format texts and text arguments are read 128 bytes at a time and used up to 127 characters.
constexpr std::uint32_t kTextSize = 128;
// A rebuilt conversion: at most 31 characters.
constexpr std::size_t kSpecLength = 31;
// One conversion per tr_args entry, so a fifth conversion has no argument and expand cuts the text
// there.
constexpr int kConversions = 4;
// A format value whose high half is zero and which is at most 17 is a record kind, not the address
// of a format text.
constexpr std::uint64_t kLastKind = 17;
// A record whose four arguments all hold this value prints its text with no argument columns.
constexpr std::uint64_t kNoArguments = 0xDEADBEEF;

std::uint32_t low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t high(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

// All 128 bytes must be read. A short or failed read leaves the buffer all zero and returns false;
// otherwise byte 127 is forced to zero, so at most 127 characters are used.
bool readText128(std::uint64_t address, char (&text)[kTextSize]) {
    std::memset(text, 0, sizeof text);
    std::uint32_t done = 0;
    if (!host::readMemory(address, text, sizeof text, &done) || done != sizeof text) {
        std::memset(text, 0, sizeof text);
        return false;
    }
    text[kTextSize - 1] = '\0';
    return true;
}

// Goes through "%s" so a "%" in target text is printed and never taken as a conversion.
void appendText(const std::string& text) { trace::jtrace_line_printf("%s", text.c_str()); }

// The fallback line when a kind has no text or the format text can't be read: the slot, the format
// value and the four raw arguments.
void appendSlotLine(std::uint32_t slot, const TraceRecord64& r) {
    trace::jtrace_line_printf("slot=%d id=%16I64x, %16I64X, %16I64X, %16I64X, %16I64X\n", static_cast<int>(slot),
                              r.tr_format, r.tr_args[0], r.tr_args[1], r.tr_args[2], r.tr_args[3]);
}

// Kinds 1 and 2: the file time of the low halves of arguments 1 and 2.
TimeFields kindTime(const TraceRecord64& r) {
    TimeFields t;
    // The low half of tr_args[1] becomes the high 32 bits: low halves 0x89ABCDEF (arg 0) and
    // 0x01234567 (arg 1) give the file time 0x0123456789ABCDEF.
    trace::fileTimeFields(std::uint64_t{low(r.tr_args[1])} << 32 | low(r.tr_args[0]), t);
    return t;
}

// Kind 1 is a time with an optional place, kind 2 is a time with a dump number, and any other kind
// goes through the text jtrace_kind_text gives for it.
void appendKind(std::uint32_t slot, const TraceRecord64& r) {
    if (r.tr_format == 1) {
        TimeFields t = kindTime(r);
        char where[kTextSize];
        // A zero or unreadable place address drops the place and line number and keeps only the
        // time.
        if (r.tr_args[2] != 0 && readText128(r.tr_args[2], where))
            trace::jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d  %s:%d\n", t.year, t.month, t.day, t.hour,
                                      t.minute, t.second, t.milliseconds, static_cast<const char*>(where),
                                      static_cast<int>(low(r.tr_args[3])));
        else
            trace::jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d\n", t.year, t.month, t.day, t.hour, t.minute,
                                      t.second, t.milliseconds);
        return;
    }
    if (r.tr_format == 2) {
        TimeFields t = kindTime(r);
        trace::jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d  DUMP %d\n", t.year, t.month, t.day, t.hour,
                                  t.minute, t.second, t.milliseconds, static_cast<int>(low(r.tr_args[2])));
        return;
    }
    const char* text = trace::jtrace_kind_text(static_cast<std::uint32_t>(r.tr_format));
    if (!text) {
        appendSlotLine(slot, r);
        return;
    }
    // The four 64-bit arguments as eight 32-bit halves, low half first.
    const std::uint64_t* a = r.tr_args;
    // The kind text is the format. Whatever conversions it holds take the halves in this order,
    // and unused halves are ignored.
    trace::jtrace_line_printf(text, low(a[0]), high(a[0]), low(a[1]), high(a[1]), low(a[2]), high(a[2]), low(a[3]),
                              high(a[3]));
    trace::jtrace_line_printf("\n");
}

bool isFlag(char c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One conversion of a format text, read from its "%".
struct Conversion {
    std::string prefix;  // "%", flags, width, precision
    bool shortMark = false;
    bool longMark = false;  // "w", "l" or "L"
    bool bits32 = false;    // "I32"
    char letter = 0;        // 0: the text ended inside the conversion
    std::size_t end = 0;    // index after the letter
};

Conversion readConversion(const std::string& text, std::size_t at) {
    Conversion c;
    std::size_t p = at + 1;
    std::string& s = c.prefix;
    s = "%";
    auto take = [&](bool (*accept)(char)) {
        while (p < text.size() && accept(text[p]))
            s.push_back(text[p++]);
    };
    take(isFlag);
    take(isDigit);
    if (p < text.size() && text[p] == '.') {
        s.push_back(text[p++]);
        take(isDigit);
    }
    if (p < text.size() && text[p] == 'h') {
        c.shortMark = true;
        ++p;
    }
    if (p < text.size() && (text[p] == 'w' || text[p] == 'l' || text[p] == 'L')) {
        c.longMark = true;
        ++p;
    }
    // compare at p == size is allowed and simply fails, so a text ending here falls through to
    // letter 0.
    if (text.compare(p, 3, "I32") == 0) {
        c.bits32 = true;
        p += 3;
    } else if (text.compare(p, 3, "I64") == 0) {
        p += 3;
    } else if (p < text.size() && text[p] == 'I') {
        ++p;
    }
    // The suffixes below are at most four characters.
    if (s.size() > kSpecLength - 4)
        s.resize(kSpecLength - 4);
    if (p < text.size()) {
        c.letter = text[p];
        c.end = p + 1;
    }
    return c;
}

enum class Expansion { Done, Ended };

// Appends one conversion with argument n; Ended when the message ends here.
Expansion appendConversion(const Conversion& c, const TraceRecord64& r, int n, const std::string& text) {
    // n counts the conversions already expanded (0 to 3), so each conversion takes the next
    // argument in turn.
    std::uint64_t arg = r.tr_args[n];
    switch (c.letter) {
    // Without I32 the whole 64-bit argument is printed with an I64 size ("%5d" becomes "%5I64d").
    // With I32 only the low half is used, and h is kept only then.
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c': case 'C': {
        std::string spec = c.prefix;
        if (!c.bits32)
            spec += "I64";
        else if (c.shortMark)
            spec += "h";
        spec.push_back(c.letter);
        msfmt::Arg a[] = {msfmt::Arg::num(c.bits32 ? low(arg) : arg)};
        trace::traceLineAppendArgs(spec.c_str(), a);
        return Expansion::Done;
    }
    // A pointer is always shown as 64-bit upper-case hex, keeping the text's flags and width.
    case 'p': {
        msfmt::Arg a[] = {msfmt::Arg::num(arg)};
        trace::traceLineAppendArgs((c.prefix + "I64X").c_str(), a);
        return Expansion::Done;
    }
    // The argument is the address of the text. If it can't be read, the address is printed in hex
    // in its place and the expansion goes on.
    case 's': case 'S': {
        char slot[kTextSize];
        if (!readText128(arg, slot)) {
            trace::jtrace_line_printf("%16I64X", arg);
            return Expansion::Done;
        }
        bool wide = c.longMark || c.letter == 'S';
        // For wide text, byte 126 is also zeroed so the last 16-bit unit (bytes 126 and 127) is a
        // terminator.
        if (wide)
            slot[kTextSize - 2] = '\0';
        std::u16string store;
        msfmt::Arg a[] = {trace::textArgument(slot, wide, store, kTextSize)};
        trace::traceLineAppendArgs((c.prefix + (wide ? "ws" : "s")).c_str(), a);
        return Expansion::Done;
    }
    // The format text ended inside a conversion, which happens when it was cut at 127 characters.
    // The line is closed here.
    case 0:
        trace::jtrace_line_printf("[MAX %d]\n", static_cast<int>(kTextSize));
        return Expansion::Ended;
    // An unknown letter prints itself, the format address and the whole text, then ends the
    // message; nothing after it is expanded.
    default:
        trace::jtrace_line_printf("?%%%c:%16I64X: %s\n", static_cast<int>(static_cast<unsigned char>(c.letter)),
                                  r.tr_format, text.c_str());
        return Expansion::Ended;
    }
}

// The format text with the record's arguments, four conversions at most.
void expand(const std::string& text, const TraceRecord64& r) {
    // Literal text collects between conversions and is flushed before each one, so output keeps
    // the text's order. "\r" is dropped and "%%" becomes a single "%".
    std::string literal;
    bool newlineCopied = false;
    int conversions = 0;
    auto flush = [&] {
        appendText(literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c != '%') {
            if (c != '\r')
                literal.push_back(c);
            // Only a newline copied into the output counts. One after a fifth conversion is cut
            // off, so the final check adds it.
            newlineCopied = newlineCopied || c == '\n';
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            literal.push_back('%');
            i += 2;
            continue;
        }
        if (conversions == kConversions) {
            literal.push_back('#');
            break;
        }
        flush();
        Conversion conv = readConversion(text, i);
        if (appendConversion(conv, r, conversions, text) == Expansion::Ended)
            return;
        ++conversions;
        i = conv.end;
    }
    flush();
    // A line ends with a newline even when the text's own came after a fifth conversion.
    if (!newlineCopied)
        trace::jtrace_line_printf("\n");
}

// Tried in order: a kind number; the slot line if the text can't be read; text inside the ring's
// own buffer, printed as it is; text with "%", expanded; otherwise the text followed by the four
// arguments in hex.
void appendMessage(std::uint32_t ring, std::uint32_t slot, const TraceRecord64& r) {
    if (high(r.tr_format) == 0 && r.tr_format <= kLastKind) {
        appendKind(slot, r);
        return;
    }
    char bytes[kTextSize];
    if (!readText128(r.tr_format, bytes)) {
        appendSlotLine(slot, r);
        return;
    }
    std::string text = trace::cleanTraceText(bytes, sizeof bytes);
    trace::cutBlanksAfterNewline(text);
    bool newline = text.find('\n') != std::string::npos;
    std::uint64_t base = jtrace_ring_base[ring];
    // The >= test comes first so the subtraction can't wrap. With base 0x1000 and ti_alloc_size
    // 0x200, format 0x1100 lies inside (0x100) and its text is printed unexpanded.
    if (r.tr_format >= base && r.tr_format - base < jtraceInfoCopy.rings[ring].ti_alloc_size) {
        appendText(text);
        if (!newline)
            trace::jtrace_line_printf("\n");
        return;
    }
    if (text.find('%') != std::string::npos) {
        expand(text, r);
        return;
    }
    const std::uint64_t* a = r.tr_args;
    if (newline)
        appendText(text);
    else if (a[0] == kNoArguments && a[1] == kNoArguments && a[2] == kNoArguments && a[3] == kNoArguments)
        trace::jtrace_line_printf("%s\n", text.c_str());
    else
        trace::jtrace_line_printf("%-22s %16I64X, %16I64X, %16I64X, %16I64X\n", text.c_str(), a[0], a[1], a[2], a[3]);
}

}  // namespace

// Each jtrace and jtail pass calls this so the first record it prints becomes the reference.
void clearReferenceStamp() { reference_stamp = 0; }
void clearLastDay() { last_day = 0; }

// Always returns 1. An empty slot (format 0) or a ring number out of range prints nothing.
// Otherwise the line is built piece by piece in a fixed order and emitted once, at the end.
int jtrace_print_record(std::uint32_t ring, std::uint32_t slot, const TraceRecord64& r) {
    if (r.tr_format == 0 || ring >= kTraceRings64)
        return 1;
    const trace::TraceViewSettings& v = trace::viewSettings;
    const trace::TraceClock& clock = trace::traceClock;
    if (reference_stamp == 0)
        reference_stamp = r.tr_stamp;
    trace::traceLineStart(trace::kTraceLineSize64);
    if (v.slotNumbers)
        trace::jtrace_line_printf("%05d: ", static_cast<int>(slot));
    // Measured against the previous reference before it moves; the cast keeps only 32 bits.
    auto relative = static_cast<std::uint32_t>(trace::elapsedMicroseconds(clock, r.tr_stamp, reference_stamp));
    auto stamp = static_cast<std::uint64_t>(r.tr_stamp);
    // The low 40 bits of the stamp: 0x123456789A prints as "123456789a".
    if (v.stamp40)
        trace::jtrace_line_printf("%02x%08x ", high(stamp) & 0xFF, low(stamp));
    TimeFields t;
    // The DATE line goes straight to output, ahead of the trace line still being built.
    if (v.clockTime && trace::stampClockTime(clock, r.tr_stamp, t)) {
        if (t.day != last_day)
            out("DATE: %4d/%02d/%02d %02d:%02d:%02d.%03d\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
                t.milliseconds);
        last_day = t.day;
        trace::jtrace_line_printf("%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.milliseconds);
    }
    if (!v.quiet)
        trace::jtrace_line_printf("%10u ", relative);
    // The low three bits of tr_thread are masked off the thread and shown as the cpu: 0x...F5
    // gives thread 0x...F0 and cpu 5.
    if (v.showThread && !v.quiet)
        trace::jtrace_line_printf("%16I64X ", r.tr_thread & ~std::uint64_t{7});
    if (v.cpu && !v.quiet)
        trace::jtrace_line_printf("%x ", low(r.tr_thread) & 7u);
    if (v.fourArgs)
        trace::jtrace_line_printf("%16I64X, %16I64X, %16I64X, %16I64X  %16I64X:", r.tr_args[0], r.tr_args[1],
                                  r.tr_args[2], r.tr_args[3], r.tr_format);
    if (v.allRings || v.ringLabel)
        trace::jtrace_line_printf("%s", trace::jtrace_ring_label(ring));
    appendMessage(ring, slot, r);
    // The reference moves only when a line was really emitted, so a suppressed record does not
    // reset the relative time.
    if (trace::jtrace_emit_line())
        reference_stamp = r.tr_stamp;
    return 1;
}

}  // namespace brendl::t64
