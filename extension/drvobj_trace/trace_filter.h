// The output filter of the trace displays: one regular expression (GNU regex, egrep syntax) that
// every finished trace line passes. No target record is read here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brendl::trace {

// The pattern store: the last pattern jselect took; longer patterns are refused.
constexpr std::size_t kPatternSize = 256;
// The library's egrep syntax bits as this filter was written for them (glibc's own
// RE_SYNTAX_EGREP has changed since).
constexpr unsigned long kPatternSyntax = 0xA91C;

const char* patternText();
// False (nothing stored) for a text of kPatternSize characters or more.
bool setPatternText(const char* text);

void jtrace_regex_init();
// Compiles the stored pattern; unforced only when the working case mode differs from the mode
// of the last compilation. Reports on standard error, or through Output where the flavour's trace
// bodies say so.
void jselect_compile(bool force);
// jselect switches the compiled pattern off before it parses its options.
void dropCompiledPattern();
bool patternCompiled();

// Prints the current trace line (1) unless the filter suppresses it (0).
int jtrace_emit_line();

}  // namespace brendl::trace
