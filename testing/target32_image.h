// A 32-bit target image from the fake host's memory, for the older console host (trelvo32).
//
// The record builders lay records out in fakeHost().memory under the active flavour's profile and
// name the globals they fill with FakeHost::resolve. A 32-bit fixture module declares each global
// the commands look up as a zeroed byte array (suite_globals_modules in cmake/fixtures.cmake, from
// a globals list). Target32Image copies each listed global's bytes to its symbol's place in its
// module and writes the modules, at their load bases, with every other mapped range of the fake
// host's memory as the image; trelvo32 then resolves the globals through the modules' symbols.
#pragma once

#include "program_run.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brendl {
struct Profile;
}

namespace testkit {

// A global of a 32-bit fixture module: owner module ("veridador"), symbol, size in bytes.
struct TargetGlobal {
    std::string module, name;
    std::uint32_t bytes = 0;
};

// The globals list: "module symbol bytes" a line; blank lines and "#" lines are skipped.
std::vector<TargetGlobal> readTargetGlobals(const std::string& path);

// A fixture module (<folder>/<name>.sys with its .pdb) and its load base.
struct TargetModule {
    std::string name;
    std::uint64_t base = 0;
};

class Target32Image {
public:
    // Globals that global() lays out go from firstGlobal on, a page or more each.
    explicit Target32Image(std::vector<TargetGlobal> globals, std::uint32_t firstGlobal = 0xA0000000);

    // Lays the listed global out at the next free place, mapped and zeroed, and resolves
    // "MODULE!name" there; its address. A name the list lacks fails the test and answers 0.
    // Builders that resolve a listed global themselves need not call it.
    std::uint32_t global(const std::string& name);
    void word(const std::string& name, std::uint32_t value);

    // Writes the image file: the modules of folder at their bases, each listed global that
    // resolves in the fake host copied to its symbol, the other mapped ranges as they are.
    // False with error when a module does not load, a global does not fit its symbol, a record
    // laid out by global() outgrew its global or a range overlaps a module.
    bool write(const std::string& folder, const std::vector<TargetModule>& modules, const std::string& image,
               std::string* error) const;

    const std::vector<TargetGlobal>& globals() const { return globals_; }

private:
    std::vector<TargetGlobal> globals_;
    std::uint32_t next_;
    std::vector<std::uint64_t> laidOut_;  // where global() put them
};

// How to run trelvo32 over an image.
struct Console32 {
    std::string program;     // trelvo32
    std::string libraryDir;  // where libbrendl_<flavour>.so are
};

// trelvo32 in the local role over image, in dir: "!load" of the flavour's library, then the
// commands (one a line) from a command file, then "q" on its input.
Output runConsole32(const Console32& console, const ScratchDir& dir, const std::string& image,
                    const std::string& flavour, const std::string& commands);

// What a test's build gives for a laid run: the console, the fixture modules' folder, the
// globals list and the modules mapped at their load bases.
struct Console32Fixture {
    Console32 console;
    std::string moduleDir;
    std::string globalsList;
    std::vector<TargetModule> modules = {{"veridador", 0xF7A00000}};
};

// trelvo32 running commands over the image that lay builds, in dir: the fake host reset, the
// flavour's profile in force (it stays so for the caller's expected texts), the image written with
// the fixture's modules. An image that cannot be written fails the test and answers status -1.
Output runLaidConsole32(const Console32Fixture& fixture, const ScratchDir& dir, const brendl::Profile& flavour,
                        const std::function<void(Target32Image&)>& lay, const std::string& commands);

// What the console printed for one command: from its echo "> command\n" to the next prompt
// (exclusive); empty when the command was not echoed.
std::string commandOutput(const std::string& out, const std::string& command);
// The same up to the echo of the command after it, for output that holds "> " itself (the host's
// symbol texts "<%08X>"); empty when either was not echoed.
std::string commandOutputBefore(const std::string& out, const std::string& command, const std::string& next);

}  // namespace testkit
