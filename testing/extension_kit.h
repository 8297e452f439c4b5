// Running the extension against the fake host as a debugger would: load it with the host's
// table, then CheckVersion and one command export per command line.
//
// The extension is linked in statically (the newest first-platform flavour, with every flavour's
// profile at hand); resetAll() puts it back to the state of a fresh load.
#pragma once

#include "fake_host.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testkit {

// WinDbgExtensionDllInit with the fake host's 32-bit table; returns what the load printed.
std::string load();
// The same with a table of the test's own (the extension must copy it; the caller may drop it).
std::string loadWith(const extapi::Apis32& table);

// CheckVersion (unless told not to), then the command's export with zeros for process, thread,
// program counter and processor and a host-owned copy of args that is freed after the call.
// Returns what the command printed.
std::string run(std::string_view command, std::string_view args = "", bool checkVersion = true);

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
