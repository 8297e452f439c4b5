// The target of the messaging views: the storage driver's module at its load base, typed reads
// answered from its symbol file.
#pragma once

#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace messagingtest {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;

inline const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";

// A value as "%I64x" and "%p" print it (lower case, no leading zeros after "0x").
inline std::string hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

class MessagingTest : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kVeridador, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kVeridador});
        target->answerExpressions(host);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "these views never write the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace messagingtest
