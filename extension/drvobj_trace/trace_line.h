// The line a trace record becomes, and the pieces that turn a record's format text from the
// target into text. No target record is read here: the caller reads the format text and the text
// arguments and passes them in.
#pragma once

#include "msfmt/msfmt.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brendl::trace {

// The line buffer: a longer line is cut at kTraceLineSize - 1 characters (the 64-bit trace's
// line at kTraceLineSize64 - 1).
constexpr std::size_t kTraceLineSize = 576;
constexpr std::size_t kTraceLineSize64 = 768;
// Format texts and text arguments are read 96 bytes at a time and cut at 95 characters.
constexpr std::uint32_t kTraceTextSize = 96;
// At most this many conversions of a format text are expanded.
constexpr int kTraceConversions = 4;

// A new line of size bytes at most (kTraceLineSize64 at most).
void traceLineStart(std::size_t size = kTraceLineSize);
// format is one of ours; it is formatted at the write position.
void jtrace_line_printf(const char* format, ...);
// A format that came from the target, with tagged arguments only.
void traceLineAppendArgs(const char* format, std::span<const msfmt::Arg> args);
const char* traceLineText();
std::size_t traceLineLength();

// A format text as read (size bytes): cut at size - 1 characters; the first carriage return
// removed when it ends the text and made a blank otherwise.
std::string cleanTraceText(const char* bytes, std::size_t size);
// When only blanks (at least one) follow the first newline, the text ends after that newline.
void cutBlanksAfterNewline(std::string& text);

enum class ConversionKind { Number, Text, WideText };

struct TraceFormat {
    bool unknown = false;  // a conversion letter outside the known ones
    char letter = 0;       // that letter
    std::string text;      // rewritten for the formatter ("%n", "%p" as "%x"), cut at a fifth "%"
    int conversions = 0;
    ConversionKind kinds[kTraceConversions] = {};
};

// Examines a format text that holds "%" from the left, as the trace driver's own printer would
// take it; the result's text names each conversion in a form the formatter reads as meant.
TraceFormat examineTraceFormat(const std::string& text);

// The text of a "%s" argument: its size bytes with the last (and, wide, the one before) made 0.
msfmt::Arg textArgument(const char* bytes, bool wide, std::u16string& wideStore,
                        std::uint32_t size = kTraceTextSize);

}  // namespace brendl::trace
