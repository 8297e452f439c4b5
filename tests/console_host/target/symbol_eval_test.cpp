// Symbol texts resolved to target addresses through the driver list and the symbol files.
#include "target/symbol_eval.h"
#include "target_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace trelvo;
using targettest::Arch;
using targettest::TargetEnv;

// k63 is 2 + 61 = 63 characters, the longest name accepted; k64 is one longer and refused.
const std::string k63 = "g_" + std::string(61, 'a');
const std::string k64 = "g_" + std::string(62, 'b');

// Each test runs once per architecture in kArches with that architecture's fixture driver loaded.
class SymbolValue : public ::testing::TestWithParam<Arch> {
protected:
    TargetEnv env;
    void SetUp() override { env.setFixtureDriver(GetParam()); }
};

TEST_P(SymbolValue, ResolvedTextsPointAtTheirDataInTheTarget)
{
    // Each text names a 32-bit global; its address in the target must hold the value the
    // module was built with.
    struct Case {
        std::string text;
        std::uint32_t value;
    };
    // Module names match in any case, with or without the .sys extension, and a leading & is
    // accepted; bare names are looked up in a loaded module.
    const Case cases[] = {
        {"VERIDADOR!g_magic", 0xC0DEF00D},     {"&VERIDADOR!g_magic", 0xC0DEF00D},
        {"veridador.sys!g_magic", 0xC0DEF00D}, {"Veridador.SYS!g_magic", 0xC0DEF00D},
        {"veridador!adm_data", 0xC0DEF00D},    {"VERIDADOR!" + k63, 63},
        {"unit_table", 12},                     {"&unit_table", 12},
    };
    for (const Case& c : cases) {
        std::uint64_t value = 0;
        ASSERT_EQ(JtGetSymbolValue(c.text.c_str(), &value), kJtSuccess) << c.text;
        // The value is rebased to the driver's load base, so it can't lie below it.
        EXPECT_GE(value, GetParam().loadBase) << c.text;
        EXPECT_EQ(env.read32(value), c.value) << c.text;
    }
}

TEST_P(SymbolValue, SameSymbolSameAddressWhateverTheSpelling)
{
    std::uint64_t plain = 0, other = 0;
    ASSERT_EQ(JtGetSymbolValue("VERIDADOR!adm_data_ptr", &plain), kJtSuccess);
    // All spellings resolve to one cache slot rather than filling a slot each.
    for (const char* text : {"&VERIDADOR!adm_data_ptr", "veridador.sys!adm_data_ptr", "VeriDador!adm_data_ptr"}) {
        ASSERT_EQ(JtGetSymbolValue(text, &other), kJtSuccess) << text;
        EXPECT_EQ(other, plain) << text;
    }
    // One module, one slot.
    EXPECT_EQ(JtGetFileCacheEntry("VERIDADOR", "", nullptr)->useCount, 6u);
}

TEST_P(SymbolValue, FailuresAnswerTheirStatusAndNoValue)
{
    struct Case {
        std::string text;
        std::uint32_t status;
    };
    // A 64-character module, extension, symbol or bare name is refused; VERIDADOR.dbg names a file
    // not among the loaded drivers, and NT is not loaded in this fixture.
    const Case cases[] = {
        {"VERIDADOR!", kJtNoSymbol},
        {"!g_magic", kJtNoSymbol},
        {"", kJtNoSymbol},
        {"g_magic", kJtNoSymbol},  // a bare name that is no type
        {"VERIDADOR!g_nothing", kJtNotFound},
        {"VERIDADOR!" + k64, kJtNameTooLong},
        {std::string(64, 'M') + "!g_magic", kJtNameTooLong},
        {"VERIDADOR." + std::string(64, 'S') + "!g_magic", kJtNameTooLong},
        {std::string(64, 'u'), kJtNameTooLong},  // bare
        {"VERIDADOR!" + std::string(200, 'x'), kJtNameTooLong},
        {"VERIDADOR.dbg!g_magic", kJtModuleNotLoaded},
        {"NT!KeTickCount", kJtModuleNotLoaded},
    };
    for (const Case& c : cases) {
        std::uint64_t value = 0x5A5A;
        EXPECT_EQ(JtGetSymbolValue(c.text.c_str(), &value), c.status) << c.text;
        // On failure the value is either left as it was or zeroed; the test accepts both.
        EXPECT_TRUE(value == 0x5A5A || value == 0) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Arches, SymbolValue, ::testing::ValuesIn(targettest::kArches));

TEST(SymbolParse, Parts)
{
    struct Case {
        const char* text;
        const char* module;
        const char* extension;
        const char* symbol;
    };
    // Module and extension are upper-cased, the symbol keeps its case; the text splits at the
    // first '!' and the first '.', so "a.b.c!x!y" gives A, B.C and x!y.
    const Case cases[] = {
        {"veridador!adm_data", "VERIDADOR", "", "adm_data"},
        {"&Veridador.Sys!Adm_Data", "VERIDADOR", "SYS", "Adm_Data"},
        {"a.b.c!x!y", "A", "B.C", "x!y"},
        {"plain_name", "", "", "plain_name"},
        {"&plain_name", "", "", "plain_name"},
    };
    for (const Case& c : cases) {
        char module[64], extension[64], symbol[64];
        std::uint32_t status = 0;
        ASSERT_EQ(JtGetSymbolValue_parse(c.text, module, extension, symbol, &status), 1) << c.text;
        EXPECT_STREQ(module, c.module);
        EXPECT_STREQ(extension, c.extension);
        EXPECT_STREQ(symbol, c.symbol);
    }
    // Each part at 63 characters: 63 + 1 + 63 + 1 + 63 = 191 characters in all, still accepted,
    // also with a leading &.
    std::string longest = std::string(63, 'm') + "." + std::string(63, 'e') + "!" + k63;
    char module[64], extension[64], symbol[64];
    std::uint32_t status = 0;
    EXPECT_EQ(JtGetSymbolValue_parse(longest.c_str(), module, extension, symbol, &status), 1);
    EXPECT_EQ(JtGetSymbolValue_parse(("&" + longest).c_str(), module, extension, symbol, &status), 1);
    // One more symbol character makes that part 64 long and fails the parse.
    EXPECT_EQ(JtGetSymbolValue_parse((longest + "x").c_str(), module, extension, symbol, &status), 0);
    EXPECT_EQ(status, kJtNameTooLong);
}

TEST(SymbolReload, ModuleLoadedAfterTheFirstLookupIsFoundOnTheNext)
{
    TargetEnv env;
    const Arch& arch = targettest::kArches[0];
    env.setSearchPath(TargetEnv::moduleFolder(arch));
    std::uint64_t value = 0;
    // On the search path but not among the loaded drivers: no load base.
    EXPECT_EQ(JtGetSymbolValue("VERIDADOR!g_magic", &value), kJtModuleNotLoaded);
    EXPECT_EQ(value, 0u);

    env.setFixtureDriver(arch);
    // The next lookup reloads the driver list and finds the module.
    ASSERT_EQ(JtGetSymbolValue("VERIDADOR!g_magic", &value), kJtSuccess);
    EXPECT_EQ(env.read32(value), 0xC0DEF00Du);
    auto slot = JtGetFileCacheEntry("VERIDADOR", "SYS", nullptr);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->loadBase, arch.loadBase);
    EXPECT_EQ(slot->inDriverList, 1u);
}

TEST(SymbolReload, DriverListFolderPrefixes)
{
    const Arch& arch = targettest::kArches[0];
    std::string folder = TargetEnv::moduleFolder(arch);
    std::string parent = folder.substr(0, folder.rfind('/'));
    ::setenv("SYSTEMROOT", parent.c_str(), 1);
    // Both driver-list path forms must yield the same plain folder in the cache slot.
    for (std::string path : {"/??" + folder + "/veridador.sys", "/SystemRoot/" + std::string(arch.folder) + "/veridador.sys"}) {
        TargetEnv env;
        env.setDrivers({{path, arch.loadBase}});
        std::uint64_t value = 0;
        EXPECT_EQ(JtGetSymbolValue("VERIDADOR!g_magic", &value), kJtSuccess) << path;
        auto slot = JtGetFileCacheEntry("VERIDADOR", "", nullptr);
        ASSERT_TRUE(slot) << path;
        EXPECT_STREQ(slot->folder, folder.c_str());
    }
    ::unsetenv("SYSTEMROOT");
}

}  // namespace
