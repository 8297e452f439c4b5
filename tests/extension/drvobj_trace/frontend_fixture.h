// The fixture of the front-end request views' tests: a fresh host and extension per test, the
// front end's globals at the kit's fixed addresses, and the check that no view wrote target memory.
#pragma once

#include "../cache/cache_fixture.h"
#include "extension_kit.h"
#include "frontend_records.h"

#include <cstdint>
#include <optional>
#include <string>

namespace frontendtest {

using testkit::FrontEndTarget;
using testkit::RecordImage;

class FrontEndTest : public testkit::ExtensionTest {
protected:
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        frontEnd.emplace(host);
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    FrontEndTarget& target() { return *frontEnd; }

    const brendl::DrvObjLayouts& D = testkit::drvObjLayouts();
    const brendl::HiqeLayout& H = testkit::cacheLayouts().hiqe;
    std::optional<FrontEndTarget> frontEnd;
};

// The formats' own printf and the read-failure line, as the cache views' tests have them.
using cachetest::f;
using cachetest::readFailed;
using cachetest::repeat;

}  // namespace frontendtest
