// The 256-slot cache: default extensions, hits and eviction of the least-used slot.
#include "target/symbol_eval.h"
#include "target/target_state.h"
#include "target_env.h"

#include "jtrace/device.h"
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace trelvo;
using targettest::TargetEnv;

std::string fixtureImage() { return TargetEnv::moduleFolder(targettest::kArches[0]) + "/veridador.sys"; }

TEST(FileCache, DefaultExtensionsInTheirOrder)
{
    TargetEnv env;
    // helper.exe and helper.dll: "exe" comes first; other.dll only as "dll".
    env.link(fixtureImage(), "helper.dll");
    env.link(fixtureImage(), "helper.exe");
    env.link(fixtureImage(), "other.dll");
    env.setSearchPath(env.file(""));

    struct Case {
        const char* module;
        const char* extension;
        const char* loaded;  // null: no image
    };
    const Case cases[] = {
        {"HELPER", "", "exe"}, {"HELPER", "DLL", "DLL"}, {"OTHER", "", "dll"},
        {"OTHER", "SYS", nullptr}, {"NONE", "", nullptr},
    };
    for (const Case& c : cases) {
        std::uint32_t status = 0;
        int slot = JtGetSymbolValue_cache(c.module, c.extension, nullptr, &status);
        if (!c.loaded) {
            EXPECT_EQ(slot, -1) << c.module << "." << c.extension;
            EXPECT_EQ(status, kJtModuleNotLoaded);
            EXPECT_FALSE(JtGetFileCacheEntry(c.module, c.extension, nullptr));
            continue;
        }
        ASSERT_GE(slot, 0) << c.module << "." << c.extension;
        auto entry = JtGetFileCacheEntry(c.module, c.extension, nullptr);
        ASSERT_TRUE(entry);
        EXPECT_STREQ(entry->extension, c.loaded);
        EXPECT_NE(entry->imageBase, 0u);
        EXPECT_EQ(entry->loadBase, 0u);
    }
    // A lookup without extension finds the default-extension slot, with one it must match.
    EXPECT_EQ(JtGetFileCacheEntry("helper", "", nullptr)->extension, std::string("exe"));
    EXPECT_EQ(JtGetFileCacheEntry("helper", "dll", nullptr)->extension, std::string("DLL"));
}

TEST(FileCache, FullCacheEvictsTheFirstLeastUsedSlot)
{
    TargetEnv env;
    for (int i = 0; i <= kFileCacheSlots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d.sys", i);
        env.link(fixtureImage(), name);
    }
    env.setSearchPath(env.file(""));
    auto load = [](int i) {
        char module[16];
        std::snprintf(module, sizeof module, "M%03d", i);
        std::uint32_t status = 0;
        return JtGetSymbolValue_cache(module, "SYS", nullptr, &status);
    };
    for (int i = 0; i < kFileCacheSlots; ++i) ASSERT_EQ(load(i), i);
    // Hits on slots 0 and 2 leave slot 1 the first with the smallest use count.
    EXPECT_EQ(load(0), 0);
    EXPECT_EQ(load(2), 2);

    const FileCacheSlot* cache = targetState().fileCache;
    // The old symbol handler of slot 1 must be ended for the new one to start.
    EXPECT_EQ(load(kFileCacheSlots), 1);
    EXPECT_STREQ(cache[1].module, "M256");
    EXPECT_EQ(cache[1].useCount, 1u);
    EXPECT_STREQ(cache[0].module, "M000");
    EXPECT_EQ(cache[0].useCount, 2u);
    // The newcomer, used once, is the first least-used slot again.
    EXPECT_EQ(load(1), 1);
    EXPECT_STREQ(cache[1].module, "M001");
}

TEST(FileCache, CleanupEmptiesEverySlot)
{
    TargetEnv env;
    env.setFixtureDriver(targettest::kArches[0]);
    ASSERT_EQ(JtGetSymbolValue_drivers(), 1);
    ASSERT_EQ(targetState().fileCache[0].useCount, 1u);
    JtGetSymbolValue_cleanup();
    for (const FileCacheSlot& s : targetState().fileCache) EXPECT_EQ(s.useCount, 0u);
    std::uint64_t address = 0;
    EXPECT_FALSE(symbols::symbolFromName(0, "g_magic", &address));
}

TEST(FileCache, UnreadableDriverListFailsTheReload)
{
    TargetEnv env;
    env.setSearchPath(TargetEnv::moduleFolder(targettest::kArches[0]));
    jtrace::setDeviceSettings(jtrace::DeviceSettings{env.file("missing.img"), false});
    EXPECT_EQ(JtGetSymbolValue_drivers(), 0);
    std::uint64_t value = 0;
    EXPECT_EQ(JtGetSymbolValue("VERIDADOR!g_magic", &value), kJtDriverListFailed);
}

}  // namespace
