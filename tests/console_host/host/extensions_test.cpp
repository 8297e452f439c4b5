// The extension manager with small test libraries: loading and choosing them, running their
// commands under the guard, and refusing what does not fit this host.
#include "callbacks.h"
#include "extensions.h"
#include "fake_back.h"
#include "startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// TEST_EXTENSION is a full path, and kGoodFolder is everything before its last slash, so
// '/x/y/lib.so' gives '/x/y'.
const std::string kGood = TEST_EXTENSION;
const std::string kGoodFolder = kGood.substr(0, kGood.rfind('/'));

// SetUp initialises the host's callbacks before each test, and TearDown unloads every library and
// clears the control handler and folder variable so no test sees another's extensions. back is
// built before SetUp and serves as the back device, giving an empty reply to each request because
// no answer is set.
class Extensions : public ::testing::Test {
protected:
    void SetUp() override { trelvo::JtWinDbgExtensionDllInit(); }
    void TearDown() override
    {
        trelvo::JtDll_unloadAll();
        console::setControlHandler(nullptr);
        unsetenv(trelvo::kExtensionDirVariable);
    }
    // A typed bang command line ("!" already taken off) and what it printed.
    std::string bang(const std::string& word, const std::string& arguments = "")
    {
        ::testing::internal::CaptureStdout();
        trelvo::JtBangCmd(word.c_str(), arguments.c_str());
        return ::testing::internal::GetCapturedStdout();
    }
    std::string load(const std::string& name) { return bang("load", name); }
    hosttest::FakeBack back;
};

TEST_F(Extensions, ParseSplitsExtensionAndCommand)
{
    const struct {
        const char* text;
        int kind;
        const char* extension;
        const char* command;
    } cases[] = {
        {"brendl.monitor", trelvo::kExtensionCommand, "BRENDL", "monitor"},
        {"MONITOR", trelvo::kExtensionCommand, "", "monitor"},
        {"Default", 0, "", "default"},
        {"listexts", 1, "", "listexts"},
        {"load", 2, "", "load"},
        {"pagein", 4, "", "pagein"},
        {"unload", 7, "", "unload"},
        {"?", 8, "", "?"},
        {"..help", trelvo::kExtensionCommand, "", "help"},
        {"ext.a.b", trelvo::kExtensionCommand, "EXT", "a.b"},
        {"brendl.load", trelvo::kExtensionCommand, "BRENDL", "load"},
        {"", trelvo::kNoCommandName, "", ""},
        {"brendl.", trelvo::kNoCommandName, "BRENDL", ""},
    };
    // The extension part comes back in upper case and the command in lower case. Splitting happens
    // at the first dot, so 'ext.a.b' keeps 'a.b' and '..help' gives an empty extension. A built-in
    // word after an extension name, as in 'brendl.load', counts as an extension command.
    for (const auto& c : cases) {
        char extension[128], command[128];
        EXPECT_EQ(trelvo::JtDllParse(c.text, extension, command), c.kind) << c.text;
        EXPECT_STREQ(extension, c.extension) << c.text;
        EXPECT_STREQ(command, c.command) << c.text;
    }
}

TEST_F(Extensions, LoadInitialisesAndMakesTheDefault)
{
    EXPECT_EQ(bang("listexts"), "Trelvo -- no extension dlls loaded\n");
    // A first load prints the library's own banner and makes it the default; a second load under
    // the same name prints nothing.
    EXPECT_EQ(load(kGood), "test extension 15.1381\n");
    EXPECT_EQ(load(kGood), "");  // already loaded under that name
    EXPECT_EQ(bang("listexts"), kGood + " (default)\n");
    // The count in the reply grows by one per command run, and the command name matches in any
    // case.
    EXPECT_EQ(bang("hello", "a b"), "hello [a b] after 1 checks\n");
    EXPECT_EQ(bang("HELLO"), "hello [] after 2 checks\n");
    // unload with no name removes the default, so a second unload finds none and the command is
    // gone.
    EXPECT_EQ(bang("unload"), "");
    EXPECT_EQ(bang("unload"), "Trelvo -- entension dll not found\n");
    EXPECT_EQ(bang("hello"), "Trelvo -- extension command not found\n");
}

TEST_F(Extensions, NamesWithoutSlashAreFoundInTheExtensionFolder)
{
    // With the folder variable set, a bare name is looked up there; the failure below shows a file
    // named after it with .so being tried.
    setenv(trelvo::kExtensionDirVariable, kGoodFolder.c_str(), 1);
    EXPECT_EQ(load("TestExt"), "test extension 15.1381\n");
    // An extension name in the command loads the library under that (upper-case) name.
    EXPECT_EQ(bang("testext.hello", "x"), "test extension 15.1381\nhello [x] after 1 checks\n");
    // Two entries for one file: the bang with an extension name loaded it again under the
    // upper-case name, printed the banner again, and that entry became the default.
    EXPECT_EQ(bang("listexts"), "TestExt \nTESTEXT (default)\n");
    std::string missing = load("nosuchext");
    EXPECT_EQ(missing.rfind("Trelvo -- LoadLibrary() failed\n\t", 0), 0u) << missing;
    EXPECT_NE(missing.find("/nosuchext.so: "), std::string::npos) << missing;
    // A failed load leaves the list as it was.
    EXPECT_EQ(bang("listexts"), "TestExt \nTESTEXT (default)\n");
}

TEST_F(Extensions, FaultsBecomeTheHostsMessages)
{
    ASSERT_EQ(load(kGood), "test extension 15.1381\n");
    const std::string in = " in '" + kGood + "'\n";
    const struct {
        const char* command;
        std::string printed;
    } cases[] = {
        {"segv", "Trelvo -- failure running segv" + in},
        {"fpe", "Trelvo Default -- failure running fpe" + in},
        {"ill", "Trelvo Default -- failure running ill" + in},
        {"trap", "Trelvo Default -- failure running trap" + in},
        {"throwcpp", "Trelvo Default -- failure running throwcpp" + in},
        // The callbacks throw nothing: the command goes on with the failure answer.
        {"badsym", "value 0\nTrelvo -- Drivers not loaded or Symbol files incorrect\n"},
        {"disasm", "?duvazizar-E-unsupported extension API: JtDisasm\ndisasm answered 0\n"},
    };
    // Each faulting command also counts one check, so after segv hello reports 2 checks and after
    // fpe 4; the loop mirrors that with two increments per case.
    int checks = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(bang(c.command), c.printed) << c.command;
        ++checks;
        // The host goes on, and so does the extension.
        EXPECT_EQ(bang("hello"), "hello [] after " + std::to_string(++checks) + " checks\n") << c.command;
    }
}

TEST_F(Extensions, FaultingCommandIsNotOfferedToTheNextExtension)
{
    ASSERT_EQ(load(kGood), "test extension 15.1381\n");
    std::string second = kGoodFolder + "/./libtestext.so";
    // The same file under a second name loads as a second library and becomes the default.
    ASSERT_EQ(load(second), "test extension 15.1381\n");
    EXPECT_EQ(bang("segv"), "Trelvo -- failure running segv in '" + second + "'\n");
    // A failed !default clears the default, as listexts shows below, so the next segv runs in the
    // first library and is reported once.
    EXPECT_EQ(bang("default", "nothing-loaded-by-this-name"), "Trelvo -- extension dll is not loaded\n");
    EXPECT_EQ(bang("segv"), "Trelvo -- failure running segv in '" + kGood + "'\n");
    EXPECT_EQ(bang("listexts"), kGood + " \n" + second + " \nTrelvo -- no default extension dll\n");
}

TEST_F(Extensions, CommandsAreOnlyTheLibrarysOwnSymbols)
{
    ASSERT_EQ(load(kGood), "test extension 15.1381\n");
    // Symbols reachable through the library's dependencies are not offered as commands.
    for (const char* libc : {"strlen", "puts", "abort", "malloc", "exit"})
        EXPECT_EQ(bang(libc), "Trelvo -- extension command not found\n") << libc;
}

TEST_F(Extensions, LibrariesOfTheOtherTableFormAreRefused)
{
    // Each 32-form library is refused outright and leaves nothing in the list.
    for (const char* form32 : {TEST_EXTENSION_FORM32, BRENDL_FIRST_PLATFORM}) {
        const std::string library = form32;
        std::string printed = load(library);
        EXPECT_EQ(printed, "Trelvo -- '" + library +
                               "' is not built for this host's callback table (revision 5, not 6); not loaded\n");
        EXPECT_EQ(bang("listexts"), "Trelvo -- no extension dlls loaded\n");
    }
}

TEST_F(Extensions, InitialisationProblemsLeaveTheLibraryLoadedButNotDefault)
{
    ASSERT_EQ(load(kGood), "test extension 15.1381\n");
    const std::string noInit = TEST_EXTENSION_NOINIT;
    const std::string initFault = TEST_EXTENSION_INITFAULT;
    EXPECT_EQ(load(noInit), "Trelvo -- no WinDbgExtensionDllInit() in '" + noInit + "'\n");
    EXPECT_EQ(load(initFault), "Trelvo -- failure running WinDbgExtensionDllInit() in '" + initFault + "'\n");
    // Both problem libraries stay listed after kGood, which keeps the default.
    EXPECT_EQ(bang("listexts"), kGood + " (default)\n" + noInit + " \n" + initFault + " \n");
}

TEST_F(Extensions, ThirtyThirdLibraryFindsNoRoom)
{
    std::string name = kGood;
    for (int i = 0; i < trelvo::kMaxExtensions; ++i) {
        // The same file under another name each time: names compare exactly.
        name = kGoodFolder + std::string(i + 1, '/') + "libtestext.so";
        ASSERT_EQ(load(name), "test extension 15.1381\n") << i;
    }
    // Forty slashes give a name not used above as long as kMaxExtensions stays under 40.
    EXPECT_EQ(load(kGoodFolder + std::string(40, '/') + "libtestext.so"), "Trelvo -- no room for more extension dlls\n");
    EXPECT_EQ(load(name), "");  // a loaded name is still fine
}

TEST_F(Extensions, BuiltInHelpThenTheDefaultExtensionsHelp)
{
    const std::string builtIn =
        "Trelvo built in bang commands:\n"
        "\n"
        "!?                     - Display this help information\n"
        "!default               - Change the default extension dll\n"
        "!listexts              - Display names of loaded extension dlls\n"
        "!load                  - Load an extension dll\n"
        "!unload                - Unload the default extension dll\n"
        "\n";
    // With nothing loaded only the built-in list prints; once a default exists its help follows
    // and receives the same arguments.
    EXPECT_EQ(bang("?", "monitor"), builtIn);
    ASSERT_EQ(load(kGood), "test extension 15.1381\n");
    EXPECT_EQ(bang("?", "monitor"), builtIn + "test help [monitor]\n");
    EXPECT_EQ(bang("load"), "Trelvo -- dll not specified\n");
}

}  // namespace
