// The fixture of the process, clock, pipe, scoreboard, event-log and port-trace views' tests: a
// fresh host and extension per test, the profile's layouts, and the check that no view wrote
// target memory.
#pragma once

#include "../cache/cache_fixture.h"
#include "extension_kit.h"
#include "process_records.h"

#include <cstdint>
#include <string>

namespace processtest {

using testkit::RecordImage;
using cachetest::f;
using cachetest::readFailed;
using cachetest::repeat;

class ProcessViewTest : public testkit::ExtensionTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // A symbol that resolves to address, whose word there holds value.
    void word(const char* symbol, std::uint32_t address, std::uint32_t value) {
        host.resolve(symbol, address);
        host.memory.put32(address, value);
    }

    const brendl::DrvObjLayouts& D = *brendl::target32().drvObj;
    const brendl::ProcessTableLayouts& P = D.process;
};

}  // namespace processtest
