// A test base over the module of the cache driver's trace ring, logs and messages: its records
// placed by path, the typed reads answered from its symbol file (a record read fails where its
// memory cannot be read), the kernel-trace time base cleared, and the write log checked empty.
#pragma once

#include "drvobj_trace/trace_clock.h"
#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tracetest {

constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;

// A line as the views' formats give it; "%p" and "%I64x" of the views are "%llx" here.
[[gnu::format(printf, 1, 2)]] inline std::string fmt(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
inline unsigned long long ull(std::uint64_t v) { return v; }

class TraceViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/veridador.sys";
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        brendl::trace::traceClock = {};
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no trace, log or message view writes the target";
        brendl::trace::traceClock = {};
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    testkit::RecordBuilder rec(const char* type, std::uint64_t address) { return target->record(type, address); }
    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace tracetest
