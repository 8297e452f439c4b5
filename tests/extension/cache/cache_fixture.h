// The fixture of the cache views' tests: a fresh host and extension per test, the CAQE machinery
// at the kit's fixed addresses, and the check that no view wrote target memory.
#pragma once

#include "cache_records.h"
#include "extension_kit.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace cachetest {

using testkit::CacheTarget;
using testkit::RecordImage;

class CacheTest : public testkit::ExtensionTest {
protected:
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        cacheTarget.emplace(host);
    }
    void TearDown() override {
        if (expectNoWrites) {
            EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        }
        testkit::ExtensionTest::TearDown();
    }

    CacheTarget& target() { return *cacheTarget; }

    const brendl::CacheLayouts& L = testkit::cacheLayouts();
    const brendl::CaqeLayout& C = L.caqe;
    bool expectNoWrites = true;
    std::optional<CacheTarget> cacheTarget;
};

// The formats' own printf, for lines whose columns the documented formats lay out.
inline std::string f(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

inline std::string repeat(const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += text;
    return all;
}

inline std::string readFailed(const char* name, std::uint32_t address) {
    return f("Read %s @ 0x%08x failed.\n", name, address);
}

}  // namespace cachetest
