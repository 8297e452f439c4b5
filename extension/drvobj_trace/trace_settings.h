// The switches of the trace display commands: the defaults jdefault keeps while the extension
// stays loaded, and the working copy one run of jtrace, jtail or jselect takes from them. Also the
// sleep between polls and the internal debug printer. No target record is read here.
#pragma once

#include <cstdint>

namespace brendl::trace {

struct TraceDefaults {
    bool fourArgs = false;
    bool showAll = false;
    bool caseless = false;
    bool debug = false;
    bool skipMatches = false;
    bool slotNumbers = false;
    bool filter = false;
    bool clockTime = true;
    bool showThread = true;
    bool cpu = false;
    bool stamp40 = false;
    bool allRings = false;
    bool ringLabel = false;
    bool quiet = false;
    std::uint32_t ring = 0;
    std::uint32_t count = 64;
    std::uint32_t sleep = 500;
    std::uint32_t last = 0;
    std::uint32_t show = 0;
};

struct TraceViewSettings {
    bool fourArgs = false;
    bool showAll = false;
    bool slotNumbers = false;
    bool clockTime = false;
    bool showThread = false;
    bool cpu = false;
    bool stamp40 = false;
    bool skipMatches = false;
    bool filter = false;
    bool allRings = false;
    bool ringLabel = false;
    bool quiet = false;
    bool altBuffer = false;  // -A, one run only
    bool fromSlot0 = false;  // -0, one run only
    std::uint32_t ring = 0;
    std::uint32_t sleep = 0;  // jtstats sleeps what the last run used
    std::uint32_t last = 0;
    std::uint32_t show = 0;
    // Caseless pattern compares; kept between commands, changed only by -i, -I and jselect.
    bool caseless = false;
};

extern TraceDefaults traceDefaults;
extern TraceViewSettings viewSettings;

// The factory column: show all, clock time, all rings, ring label and quiet stay as they are.
void jdefault_factory_reset();
// A run's working settings from the defaults (the working case mode stays).
void startViewSettings();

// jdefault without switches: the defaults as the commands that would reproduce them; 0 when the
// trace driver's information cannot be read.
int jdefault_show();

// The rings a -r switch names, as a flavour keeps them.
struct TraceSwitchRings {
    int (*byName)(const char* text);     // the ring's number; -1 after its message
    void (*select)(std::uint32_t ring);  // marks the ring's cursor selected and counts it
};
// A letter of the option string that the shared rules do not take; false: reported as unexpected.
using TraceExtraSwitch = bool (*)(int letter, const char* value);

// The switch rules of jtrace, jtail and jselect: a run's working settings from the defaults, then
// the switches of letters. 1 when the command goes on (the positional rest is then strOpt's
// value), 0 after a message or the usage of command.
int takeTraceSwitches(const char* text, const char* letters, const char* command, const TraceSwitchRings& rings,
                      TraceExtraSwitch extra = nullptr);

// With internal debug on: the text formatted into 256 bytes, through Output.
void jtrace_debug_printf(const char* format, ...);

// The sleep between polls: slices of at most 100 ms (at least 1 ms in all) with a break test
// after each. False when a break came (the sticky flag is then set).
bool traceSleep(std::uint32_t milliseconds);
// What one slice of sleep calls; tests replace it so that they do not wait.
extern void (*traceSleepHook)(std::uint32_t milliseconds);

}  // namespace brendl::trace
