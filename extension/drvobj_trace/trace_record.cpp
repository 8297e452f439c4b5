/*
 * Turns one trace record into one display line. jtrace_print_record writes the prefix columns the
 * run's view settings ask for: slot number, raw stamp, clock time, elapsed microseconds, thread,
 * CPU, four raw arguments and ring label. appendMessage then chooses the body from the record's
 * format word. A format word above kLastRecordKind is the target address of a format text, which
 * is read and printed either plainly or expanded with the arguments; smaller values select a
 * built-in kind. previousStamp and rememberedDay carry over between records of a run, and a reset
 * hook zeroes them.
 */
#include "drvobj_trace/trace_record.h"

#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_filter.h"
#include "drvobj_trace/trace_line.h"
#include "drvobj_trace/trace_names.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/output.h"
#include "framework/state.h"

#include <string>

namespace brendl::trace {
namespace {

// Stamp of the last record whose line the output filter let through; elapsed times count from it.
// While it is zero, the next record takes its own stamp, so that record's elapsed time counts from
// itself.
std::int64_t previousStamp = 0;
// Day of the last clock time shown. When the day changes, a DATE line is printed before the clock
// column.
int rememberedDay = 0;

// Zeroes both values so that a new session starts with no earlier stamp or day.
const ResetHook resetRecord([] {
    previousStamp = 0;
    rememberedDay = 0;
});

// When all four arguments hold this marker, a plain format text is printed alone, without argument
// columns.
constexpr std::uint32_t kNoArguments = 0xDEADBEEF;

void appendDump(const TraceRecord& r) {
    TimeFields t;
    // args[0] is the low half and args[1] the high half of a 64-bit file time; args[2] is shown as
    // the dump's number.
    fileTimeFields((static_cast<std::uint64_t>(r.args[1]) << 32) | r.args[0], t);
    jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d  DUMP %d\n", t.year, t.month, t.day, t.hour, t.minute,
                       t.second, t.milliseconds, static_cast<int>(r.args[2]));
}

// Fallback body that shows the raw format word in hex. It is used when the format text cannot be
// read, and for kLastRecordKind.
void appendSlotLine(std::uint32_t slot, const TraceRecord& r) {
    jtrace_line_printf("slot=%d id=%8x  %8x, %8x, %8x %8x\n", static_cast<int>(slot), r.format, r.args[0], r.args[1],
                       r.args[2], r.args[3]);
}

void appendSystemTime(const TraceRecord& r) {
    TimeFields t;
    fileTimeFields((static_cast<std::uint64_t>(r.args[1]) << 32) | r.args[0], t);
    char where[96];
    // args[2] is the target address of a text shown as text:number with args[3]. A zero address or
    // an unreadable text drops that part.
    if (r.args[2] != 0 && readText96(r.args[2], where))
        jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d  %s:%d\n", t.year, t.month, t.day, t.hour, t.minute,
                           t.second, t.milliseconds, static_cast<const char*>(where), static_cast<int>(r.args[3]));
    else
        jtrace_line_printf("%4d/%02d/%02d %02d:%02d:%02d.%03d\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
                           t.milliseconds);
}

// A format text without "%": printed as it is, or with the four arguments beside it.
void appendPlainText(std::string text, const TraceRecord& r) {
    // A text that already holds a newline is printed by itself, with no argument columns and no
    // added newline.
    if (text.find('\n') != std::string::npos) {
        cutBlanksAfterNewline(text);
        jtrace_line_printf("%s", text.c_str());
        return;
    }
    bool noArguments = r.args[0] == kNoArguments && r.args[1] == kNoArguments && r.args[2] == kNoArguments &&
                       r.args[3] == kNoArguments;
    if (noArguments)
        jtrace_line_printf("%s\n", text.c_str());
    else
        jtrace_line_printf("%-22s %8x, %8x, %8x, %8x\n", text.c_str(), r.args[0], r.args[1], r.args[2], r.args[3]);
}

// A format text with conversions, expanded by the tagged-argument formatter with the record's
// arguments (texts read from the target); a conversion the driver's printer does not know shows
// the raw text instead.
void appendFormatted(const std::string& raw, const TraceRecord& r) {
    TraceFormat f = examineTraceFormat(raw);
    if (f.unknown) {
        if (f.letter)
            jtrace_line_printf("?%%%c:%8x: %s\n", static_cast<int>(static_cast<unsigned char>(f.letter)), r.format,
                               raw.c_str());
        else
            jtrace_line_printf("?%%:%8x: %s\n", r.format, raw.c_str());
        return;
    }
    // These buffers are declared outside the loop so that they still exist when
    // traceLineAppendArgs reads args.
    char texts[kTraceConversions][96];
    std::u16string wide[kTraceConversions];
    msfmt::Arg args[kTraceConversions];
    for (int i = 0; i < kTraceConversions; ++i) {
        // Every slot starts as the raw number. Only text conversions within f.conversions are
        // replaced by texts read from the target.
        args[i] = msfmt::Arg::num(r.args[i]);
        if (i >= f.conversions || f.kinds[i] == ConversionKind::Number)
            continue;
        // An address that cannot be read shows as its own hex text instead.
        if (!readText96(r.args[i], texts[i]))
            jtrace_hex8(r.args[i], texts[i]);
        bool isWide = f.kinds[i] == ConversionKind::WideText;
        // Ends the buffer even when the read filled all 96 bytes. For wide text the last two
        // bytes, one UTF-16 unit, are zeroed as well.
        texts[i][95] = '\0';
        if (isWide)
            texts[i][94] = '\0';
        args[i] = textArgument(texts[i], isWide, wide[i]);
    }
    std::string text = f.text;
    cutBlanksAfterNewline(text);
    traceLineAppendArgs(text.c_str(), args);
    // Adds the line end only when the format text had none.
    if (text.find('\n') == std::string::npos)
        jtrace_line_printf("\n");
}

void appendMessage(std::uint32_t slot, const TraceRecord& r) {
    // Values above kLastRecordKind are target addresses of a format text; values at or below it
    // are built-in record kinds.
    if (r.format > kLastRecordKind) {
        char bytes[96];
        if (!readText96(r.format, bytes)) {
            appendSlotLine(slot, r);
            return;
        }
        std::string text = cleanTraceText(bytes, sizeof bytes);
        // The cleaned text decides the path: with no '%' it is plain text, otherwise it is
        // expanded as a format.
        if (text.find('%') == std::string::npos)
            appendPlainText(text, r);
        else
            appendFormatted(text, r);
        return;
    }
    switch (r.format) {
    case 1:
        appendSystemTime(r);
        return;
    case 2:
        appendDump(r);
        return;
    case kLastRecordKind:
        appendSlotLine(slot, r);
        return;
    default:
        // Other small kinds take their format from jtrace_kind_text, given all four arguments.
        jtrace_line_printf(jtrace_kind_text(r.format), r.args[0], r.args[1], r.args[2], r.args[3]);
        jtrace_line_printf("\n");
    }
}

}  // namespace

void clearPreviousStamp() { previousStamp = 0; }
void forgetRememberedDay() { rememberedDay = 0; }

int jtrace_print_record(std::uint32_t ring, std::uint32_t slot, const TraceRecord& r) {
    // Format 0 marks an empty slot; nothing is printed, but 1 is still returned so the caller goes
    // on.
    if (r.format == 0)
        return 1;
    const TraceViewSettings& v = viewSettings;
    if (previousStamp == 0)
        previousStamp = r.stamp;
    traceLineStart();
    if (v.slotNumbers)
        jtrace_line_printf("%05d: ", static_cast<int>(slot));
    // Elapsed time is taken before any output, from previousStamp, and cut to 32 bits.
    auto elapsed = static_cast<std::uint32_t>(elapsedMicroseconds(traceClock, r.stamp, previousStamp));
    if (v.stamp40)
        jtrace_line_printf("%02x%08x ", static_cast<std::uint32_t>((static_cast<std::uint64_t>(r.stamp) >> 32) & 0xFF),
                           static_cast<std::uint32_t>(r.stamp));
    TimeFields t;
    if (v.clockTime && stampClockTime(traceClock, r.stamp, t)) {
        // The DATE line goes straight to out, not into the pending trace line, so the output
        // filter never sees it.
        if (t.day != rememberedDay)
            out("DATE: %4d/%02d/%02d %02d:%02d:%02d.%03d\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
                t.milliseconds);
        rememberedDay = t.day;
        jtrace_line_printf("%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.milliseconds);
    }
    if (!v.quiet)
        jtrace_line_printf("%10u ", elapsed);
    // The low three bits of thread hold the CPU shown by -C, so the thread column masks them off.
    if (v.showThread && !v.quiet)
        jtrace_line_printf("%08x ", r.thread & ~7u);
    if (v.cpu && !v.quiet)
        jtrace_line_printf("%x ", r.thread & 7u);
    if (v.fourArgs)
        jtrace_line_printf("%8x, %8x, %8x, %8x  %8x:", r.args[0], r.args[1], r.args[2], r.args[3], r.format);
    // Labels exist only for rings below kNamedRings.
    if ((v.allRings || v.ringLabel) && ring < kNamedRings)
        jtrace_line_printf("%s", jtrace_ring_label(ring));
    appendMessage(slot, r);
    // previousStamp moves forward only when the filter emitted the line, so elapsed times count
    // between shown lines.
    if (jtrace_emit_line())
        previousStamp = r.stamp;
    return 1;
}

}  // namespace brendl::trace
