// The switch loops of both forms, each checked against what its command does with a switch it
// does not know: ignore it and go on, tell it and go on, print the usage for every rejected switch
// and end, or end at the first bad switch. Every loop is run over zero memory in which every
// symbol resolves, with five texts: the valid switch alone, an unknown switch before it, two
// unknown switches before it, a lone "-" before it and a lone "-" after it.
//
// Shared by the table test of the 32-bit table form and that of the 64-bit form.
#pragma once

#include "extension_kit.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace switch_rows {

// What an unknown switch does.
enum class Row {
    Ignored,    // passed over silently; the scan goes on
    Reported,   // told, and the command goes on
    UsageEach,  // the usage once for every rejected switch, then the command ends
    Fatal,      // the first bad switch ends the command
};

// How far the switches are read.
enum class Scan {
    Whole,       // every switch of the text
    ToFirstBad,  // up to the first bad switch
    FirstOnly,   // only the first switch of the text
};

struct Loop {
    const char* command;
    const char* prefix;  // words before the switches ("" for none)
    const char* valid;   // a switch the command takes
    Row row;
    Scan scan;
    // The line(s) one bad switch prints. A lone "-" before a blank has the blank as its letter; at
    // the text's end it has none (letter 0, last set). Reported and Fatal rows.
    std::string (*told)(char letter, bool last);
    // Reported rows whose valid switch prints a line of its own only when the scan ends well:
    // that line, left out when a bad switch follows the valid one.
    const char* takenLine;
    // The valid switch changes the output over zero memory (checked, so that the table cannot pass
    // on a switch that has no effect there).
    bool shows;
};

// The strOpt reporter's line for one bad switch.
inline std::string unknownSwitch(char letter, bool) {
    // No NUL byte for the missing letter.
    if (letter == 0)
        return "Unknown switch: '-' (000)\n";
    return testkit::printfText("Unknown switch: '-%c' (0%02o)\n", letter, static_cast<unsigned>(letter));
}

// text with its first occurrence of lines taken out; a failure when it holds none.
inline std::string without(std::string text, const std::string& lines) {
    std::size_t at = text.find(lines);
    EXPECT_NE(at, std::string::npos) << "expected\n" << lines << "in\n" << text;
    if (at != std::string::npos)
        text.erase(at, lines.size());
    return text;
}

using Runner = std::string (*)(const std::string& command, const std::string& args);

inline std::string join(const char* prefix, const std::string& switches) {
    return *prefix ? std::string(prefix) + " " + switches : switches;
}

// The five texts and what each must print, in the terms of the loop's row.
inline void check(const Loop& loop, Runner run, const std::string& usage) {
    const std::string v = loop.valid;
    auto out = [&](const std::string& switches) { return run(loop.command, join(loop.prefix, switches)); };
    SCOPED_TRACE(std::string("!") + loop.command + " with " + v);
    const std::string alone = out(v);
    const std::string none = out("");
    if (loop.shows) {
        EXPECT_NE(alone, none) << "the valid switch shows nothing here";
    }
    const std::string oneBad = out("-z " + v), twoBad = out("-z -y " + v), dashFirst = out("- " + v),
                      dashLast = out(v + " -");
    switch (loop.row) {
    case Row::Ignored: {
        const std::string before = loop.scan == Scan::FirstOnly ? none : alone;
        EXPECT_EQ(oneBad, before);
        EXPECT_EQ(twoBad, before);
        EXPECT_EQ(dashFirst, before);
        EXPECT_EQ(dashLast, alone);
        break;
    }
    case Row::Reported: {
        // Each bad switch is told where the command reads its switches (some print lines before
        // that); without those lines the output is that of the switches taken.
        auto told = loop.told;
        if (loop.scan == Scan::Whole) {
            EXPECT_EQ(without(oneBad, {told('z', false)}), alone);
            EXPECT_EQ(without(twoBad, {told('z', false) + told('y', false)}), alone);
            EXPECT_EQ(without(dashFirst, {told(' ', false)}), alone);
            EXPECT_EQ(without(dashLast, {told(0, true)}), alone);
        } else {
            // The scan ends at the bad switch: the valid one after it is not taken.
            EXPECT_EQ(without(oneBad, {told('z', false)}), none);
            EXPECT_EQ(without(twoBad, {told('z', false)}), none);
            EXPECT_EQ(without(dashFirst, {told(' ', false)}), none);
            std::string kept = alone;
            if (loop.takenLine)
                kept = without(alone, {loop.takenLine});
            EXPECT_EQ(without(dashLast, {told(0, true)}), kept);
        }
        break;
    }
    case Row::UsageEach: {
        // A switch after a rejected one is rejected too: the usage once for each switch.
        ASSERT_FALSE(usage.empty());
        EXPECT_EQ(out("-z"), usage);
        EXPECT_EQ(oneBad, usage + usage);
        EXPECT_EQ(twoBad, usage + usage + usage);
        EXPECT_EQ(dashFirst, usage + usage);
        EXPECT_EQ(out("-"), usage);
        EXPECT_EQ(dashLast, alone);
        break;
    }
    case Row::Fatal: {
        const std::string z = out("-z"), dash = out("- ");
        EXPECT_EQ(z.find(loop.told('z', true)), 0u) << z;
        EXPECT_EQ(dash.find(loop.told(' ', true)), 0u) << dash;
        EXPECT_EQ(oneBad, z);
        EXPECT_EQ(twoBad, z);
        EXPECT_EQ(dashFirst, dash);
        if (loop.scan == Scan::FirstOnly) {
            EXPECT_EQ(dashLast, alone);
        } else {
            EXPECT_NE(dashLast.find(loop.told(0, true)), std::string::npos) << dashLast;
        }
        break;
    }
    }
}

}  // namespace switch_rows
