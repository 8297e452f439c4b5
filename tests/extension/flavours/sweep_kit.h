// Every export of a flavour run against hostile target memory and hostile arguments, as a user
// on a damaged array would: zero memory, all-ones memory and memory whose words all point back
// into one small window (lists close into cycles, counts read as huge), with every symbol
// resolving into that memory. Each run must end by itself, print at most a few thousand lines
// (a whole-table view: what its full table prints) and not outgrow a bound on the host's work;
// the sanitized build reports the rest.
//
// Shared by the sweep of the 32-bit table form (testkit) and that of the 64-bit form
// (testkit_t64); each program links one form.
#pragma once

#include "extension_kit.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sweep {

// What a run may do before it counts as a flood or a walk without end.
constexpr std::size_t kMaxLines = 20000;
// Past a run's line limit, or this many bytes a line on average, the host reports a break, so
// that a run that floods ends soon after.
constexpr std::size_t kFloodBytesPerLine = 128;
// No run, whatever its line limit, prints more than this.
constexpr std::size_t kMaxBytes = std::size_t(50) << 20;
constexpr std::size_t kMaxHostCalls = 400000;  // memory reads and Ctrl-C polls

// Whole-table views that print more than kMaxLines for a full table on a sound array: the most
// lines each may print, from the flavour's own table sizes and the lines the view prints for one
// entry. Every other command is held to kMaxLines.
using LineLimits = std::map<std::string, std::size_t>;
// A lower budget than a user's keeps the sweep short; the budget's own stop is what is tested.
constexpr std::uint32_t kSweepWalkSteps = 500;

constexpr std::size_t kWindowBytes = 0x100;    // where every word of cyclic memory points
constexpr std::size_t kRegionBytes = 0x10000;  // the mapped target memory
constexpr std::size_t kSymbolSpan = 0x8000;    // symbols resolve into the region's first half

enum class Memory { Zero, Ones, Cyclic };
inline const char* memoryName(Memory m) {
    static const char* const kNames[] = {"zero", "ones", "cyclic"};
    return kNames[static_cast<int>(m)];
}

inline const std::vector<std::string>& hostileArguments() {
    static const std::vector<std::string> kArgs = {"", "-", "0xffffffff"};
    return kArgs;
}

// !redirect writes the file its argument names ("-", "0xffffffff"): a sweep runs in a directory of
// its own, made when the test starts and removed with what the commands left in it.
class ScratchDirectory {
public:
    ScratchDirectory() : home_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sweep.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no scratch directory " << pattern;
            return;
        }
        scratch_ = pattern;
        std::filesystem::current_path(scratch_);
    }
    ~ScratchDirectory() {
        if (scratch_.empty())
            return;
        std::filesystem::current_path(home_);
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::filesystem::path home_, scratch_;
};

// The command names of a flavour's export list (entry points left out).
inline std::vector<std::string> exportedCommands(const std::string& flavour) {
    static const char* const kEntryPoints[] = {"WinDbgExtensionDllInit", "CheckVersion", "ExtensionApiVersion"};
    std::ifstream in(std::string(BRENDL_FLAVOURS_DIR) + "/" + flavour + ".exports");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#')
            continue;
        if (std::find(std::begin(kEntryPoints), std::end(kEntryPoints), line) == std::end(kEntryPoints))
            names.push_back(line);
    }
    return names;
}

// The region filled the way the memory kind says; Word is the target's pointer width. Each
// kind's bytes are made once: a program sweeps one base.
template <class Word>
void fill(testkit::SparseMemory& memory, std::uint64_t base, Memory kind) {
    static std::vector<std::uint8_t> images[3];
    std::vector<std::uint8_t>& bytes = images[static_cast<int>(kind)];
    if (bytes.empty()) {
        bytes.assign(kRegionBytes, kind == Memory::Ones ? 0xFF : 0);
        if (kind == Memory::Cyclic)
            for (std::size_t offset = 0; offset < kRegionBytes; offset += sizeof(Word)) {
                auto word = static_cast<Word>(base + (offset + 0x40) % kWindowBytes);
                std::memcpy(bytes.data() + offset, &word, sizeof word);
            }
    }
    memory.put(base, bytes.data(), bytes.size());
}

// A number (the debugger's radix is 16) is itself; any other name is a symbol somewhere in the
// region's first half.
inline std::function<std::uint64_t(const std::string&)> resolver(std::uint64_t base) {
    return [base](const std::string& expression) -> std::uint64_t {
        const char* text = expression.c_str();
        char* end = nullptr;
        std::uint64_t value = std::strtoull(text, &end, 16);
        if (!expression.empty() && end && *end == '\0')
            return value;
        return base + (std::hash<std::string>{}(expression) % kSymbolSpan & ~std::uint64_t{0xF});
    };
}

inline std::size_t lineCount(const char* text, std::size_t size) {
    std::size_t lines = 0;
    for (const char* end = text + size; (text = static_cast<const char*>(std::memchr(text, '\n', end - text)));
         ++text)
        ++lines;
    return lines;
}

inline std::size_t lineCount(const std::string& text) { return lineCount(text.data(), text.size()); }

// The bounds of the run in progress and what the guard has counted of its output so far.
struct RunBounds {
    std::size_t lines = kMaxLines;
    std::size_t counted = 0;  // lines in the output's first `scanned` bytes
    std::size_t scanned = 0;
    bool tripped = false;     // the guarded Ctrl-C slot reported a break because the run outgrew them
};

inline RunBounds& runBounds() {
    static RunBounds bounds;
    return bounds;
}

inline std::uint32_t guardedCheckControlC() {
    testkit::FakeHost& host = testkit::fakeHost();
    RunBounds& run = runBounds();
    // Only the output since the last poll is counted, so that a long run is not counted anew at
    // every poll.
    if (run.scanned < host.output.size()) {
        run.counted += lineCount(host.output.data() + run.scanned, host.output.size() - run.scanned);
        run.scanned = host.output.size();
    }
    if (run.counted > run.lines || host.output.size() > std::min(run.lines * kFloodBytesPerLine, kMaxBytes) ||
        host.readCalls + host.polls > kMaxHostCalls) {
        run.tripped = true;
        return 1;
    }
    return host.checkControlC() ? 1 : 0;
}

// The kit's table with a Ctrl-C slot that ends a run that floods or walks on without end.
template <class Apis>
Apis guardedTable(Apis table) {
    table.CheckControlC = &guardedCheckControlC;
    return table;
}

inline std::string excerpt(const std::string& text) {
    constexpr std::size_t kShown = 600;
    if (text.size() <= 2 * kShown)
        return text;
    return text.substr(0, kShown) + "\n[...]\n" + text.substr(text.size() - kShown);
}

// One command with one argument text over freshly filled memory and a fresh extension; `prepare`
// adds what the form needs (typed answers), `load` loads over the guarded table and `invoke`
// runs the command. A command is held to its line limit in `limits`, else to kMaxLines. Failures
// name the command, argument and memory.
template <class Word>
void sweepOne(std::uint64_t base, Memory kind, const LineLimits& limits,
              const std::string& command, const std::string& arg,
              const std::function<void()>& prepare, const std::function<void()>& load,
              const std::function<std::string(const std::string&, const std::string&)>& invoke) {
    testkit::FakeHost& host = testkit::fakeHost();
    testkit::resetAll();
    fill<Word>(host.memory, base, kind);
    host.moreExpressions = resolver(base);
    prepare();
    load();
    brendl::walkStepLimit = kSweepWalkSteps;
    host.clearLogs();
    host.polls = 0;
    host.logOutputCalls = false;  // nothing here reads them, and a long run makes many
    host.logReads = false;        // counted only
    auto limit = limits.find(command);
    runBounds() = RunBounds{limit == limits.end() ? kMaxLines : limit->second};

    std::string shown = invoke(command, arg);
    std::size_t lines = lineCount(shown);
    std::size_t calls = host.readCalls + host.polls;
    // Whatever the memory and the argument, no NUL byte reaches the output.
    EXPECT_EQ(shown.find('\0'), std::string::npos)
        << "!" << command << " \"" << arg << "\" on " << memoryName(kind) << " memory\n" << excerpt(shown);
    if (!runBounds().tripped && lines <= runBounds().lines && shown.size() <= kMaxBytes && calls <= kMaxHostCalls)
        return;
    std::ostringstream what;
    what << "!" << command << " \"" << arg << "\" on " << memoryName(kind) << " memory: " << lines << " lines (limit "
         << runBounds().lines << "), "
         << shown.size() << " bytes, " << calls << " reads and polls";
    ADD_FAILURE() << what.str() << "\n" << excerpt(shown);
}

}  // namespace sweep
