/*
 * Keeps one stored pattern and its compiled GNU regex form as file-wide state. setPatternText
 * stores the text, jselect_compile compiles it with the lower-casing translate table when
 * viewSettings.caseless is on, and jtrace_emit_line tests each finished trace line against it
 * before printing. jtrace_regex_init builds the table once and is called by both compile and emit,
 * so either may run first. A reset hook frees the compiled form and clears every flag, so the
 * table is rebuilt on next use.
 */
#include "drvobj_trace/trace_filter.h"

#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_line.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"

#include <regex.h>

#include <cstdio>
#include <cstring>

namespace brendl::trace {
namespace {

char pattern[kPatternSize] = {};
unsigned char translateTable[256];
re_pattern_buffer compiled{};
bool initialised = false;
bool isCompiled = false;
bool compiledCaseless = false;

// The library owns the compiled form; the translate table is ours and is taken back before the
// library frees the rest.
void freeCompiled() {
    compiled.translate = nullptr;
    regfree(&compiled);
    // Back to a zeroed buffer, so the next compile starts with no buffer and no translate table
    // left over.
    compiled = re_pattern_buffer{};
}

const ResetHook resetFilter([] {
    freeCompiled();
    pattern[0] = '\0';
    initialised = false;
    isCompiled = false;
    compiledCaseless = false;
});

}  // namespace

const char* patternText() { return pattern; }

bool setPatternText(const char* text) {
    std::size_t n = std::strlen(text);
    if (n >= kPatternSize)
        return false;
    std::memcpy(pattern, text, n + 1);
    return true;
}

void jtrace_regex_init() {
    if (initialised)
        return;
    for (unsigned i = 0; i < 256; ++i)
        translateTable[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
    freeCompiled();
    isCompiled = false;
    initialised = true;
}

void jselect_compile(bool force) {
    jtrace_regex_init();
    // An unforced call returns here when the case mode is unchanged, so a new pattern text takes
    // effect only with force set.
    if (!force && viewSettings.caseless == compiledCaseless)
        return;
    freeCompiled();
    compiled.translate = viewSettings.caseless ? translateTable : nullptr;
    // The syntax bits are a process-wide setting of the library: set for this compile only.
    reg_syntax_t saved = re_syntax_options;
    re_syntax_options = kPatternSyntax;
    const char* error = re_compile_pattern(pattern, std::strlen(pattern), &compiled);
    re_syntax_options = saved;
    compiledCaseless = viewSettings.caseless;
    // On a failed compile isCompiled is false, and jtrace_emit_line then prints every line
    // unfiltered.
    isCompiled = error == nullptr;
    const TraceBodies* bodies = profile().bodies.trace;
    if (bodies && bodies->patternThroughOutput) {
        if (isCompiled)
            out("Success for pattern  \"%s\"\n", static_cast<const char*>(pattern));
        else
            out("Error %s for pattern \"%s\"\n", error, static_cast<const char*>(pattern));
    } else if (isCompiled) {
        std::fprintf(stderr, "Success for pattern  \"%s\"\n", pattern);
    } else {
        std::fprintf(stderr, "Error %s for pattern \"%s\"\n", error, pattern);
    }
}

void dropCompiledPattern() { isCompiled = false; }
bool patternCompiled() { return isCompiled; }

int jtrace_emit_line() {
    jtrace_regex_init();
    const char* line = traceLineText();
    if (isCompiled && viewSettings.filter) {
        auto length = static_cast<regoff_t>(traceLineLength());
        // Starts at 0 with a range of the whole length, so every start position is tried; -1 (no
        // match) and -2 (internal error) both count as no match.
        bool matches = re_search(&compiled, line, length, 0, length, nullptr) >= 0;
        // With -v (skipMatches) matching lines are dropped, otherwise non-matching ones: a line
        // that does not match with skipMatches false gives false == false and returns 0.
        if (matches == viewSettings.skipMatches)
            return 0;
    }
    out("%s", line);
    return 1;
}

}  // namespace brendl::trace
