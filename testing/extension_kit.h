// Running the extension against the fake host as a debugger would: load it with the host's
// table, then CheckVersion and one command export per command line.
//
// The extension is linked in statically: in testkit the newest first-platform flavour (with every
// flavour's profile at hand) over the 32-bit table form, in testkit_t64 the 64-bit-target flavour
// over the 64-bit form. resetAll() puts it back to the state of a fresh load.
#pragma once

#include "fake_host.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testkit {

// WinDbgExtensionDllInit with the fake host's table of the kit's form; returns what the load
// printed.
std::string load();
// The same with a table of the test's own (the extension must copy it; the caller may drop it).
// Only the kit's own form is defined.
std::string loadWith(const extapi::Apis32& table);
std::string loadWith(const extapi::Apis64& table);

namespace detail {
// The host's table lives only for the call: the extension must keep a copy.
template <class Apis>
std::string loadThrough(void (*init)(Apis*, std::uint16_t, std::uint16_t), const Apis& table) {
    std::size_t mark = fakeHost().output.size();
    auto hostTable = std::make_unique<Apis>(table);
    init(hostTable.get(), 15, 0);
    return fakeHost().output.substr(mark);
}
}  // namespace detail

// CheckVersion (unless told not to), then the command's export with zeros for process, thread,
// program counter and processor and a host-owned copy of args that is freed after the call.
// Returns what the command printed.
std::string run(std::string_view command, std::string_view args = "", bool checkVersion = true);

// The 32-bit kit (testkit) only: the four 32-bit-target profiles, n1, o1, n2, o2; fn run once
// under each of them (traced with the flavour's name), then the library's own profile again.
extern const brendl::Profile* const kTarget32Profiles[4];
void forEachTarget32Flavour(const std::function<void(const brendl::Profile&)>& fn);
// One command under one profile; returns what it printed.
std::string runUnder(const brendl::Profile& profile, std::string_view command, std::string_view args = "");

// An empty fake host and an extension as after unloading (nothing loaded yet).
void resetAll();

// Every test starts from a fresh host and a freshly loaded extension with empty logs.
class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Unload and load again over the current fake host (for tests of the load itself);
    // returns what the load printed.
    std::string reload();

    FakeHost& host = fakeHost();
};

}  // namespace testkit
