/*
 * Runs command exports as a debugger would and resets extension state between tests. run finds the
 * export by name in the command table and notes how long the host's output is. It then optionally
 * calls CheckVersion and passes runCommand a NUL-terminated copy of args. It returns only the text
 * printed from the noted point on.
 */
#include "extension_kit.h"

#include "framework/command.h"
#include "framework/state.h"

#include <memory>

extern "C" void CheckVersion();

namespace testkit {
namespace {

std::string outputSince(std::size_t mark) { return fakeHost().output.substr(mark); }

}  // namespace

std::string run(std::string_view command, std::string_view args, bool checkVersion) {
    const brendl::CommandEntry* entry = nullptr;
    // The scan does not stop at a match, so if two entries share a name, the last one is used.
    for (const auto& candidate : brendl::commandTable())
        if (command == candidate.name)
            entry = &candidate;
    if (!entry) {
        ADD_FAILURE() << "no export named " << command;
        return {};
    }
    // The mark is taken before CheckVersion, so whatever it prints is part of the returned text.
    std::size_t mark = fakeHost().output.size();
    if (checkVersion)
        CheckVersion();
    // The text is NUL-terminated because the export receives a C string; it is freed when run
    // returns.
    auto text = std::make_unique<char[]>(args.size() + 1);
    args.copy(text.get(), args.size());
    text[args.size()] = '\0';
    brendl::runCommand(entry->name, entry->fn, {nullptr, nullptr, 0, 0, text.get()});
    return outputSince(mark);
}

void resetAll() {
    fakeHost().reset();
    brendl::resetExtensionState();
}

void ExtensionTest::SetUp() {
    resetAll();
    load();
    // Clearing the logs after load keeps the load's reads and output out of what the test
    // inspects.
    host.clearLogs();
}

void ExtensionTest::TearDown() { brendl::resetExtensionState(); }

std::string ExtensionTest::reload() {
    // Extension state is reset but the fake host is kept, so the reload sees the test's current
    // memory and symbols.
    brendl::resetExtensionState();
    return load();
}

}  // namespace testkit
