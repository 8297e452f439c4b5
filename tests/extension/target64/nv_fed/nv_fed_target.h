// The target of the non-volatile, remap, tracking-table and EMM views: the storage driver's module
// at its load base, typed reads answered from its symbol file.
#pragma once

#include "extension_kit.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nvfedtest {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;

inline const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";
inline const std::string kWideVeridador = FIXTURE_DIR "/wide/veridador.sys";

class NvFedTest : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string module = image();
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{module, kVeridadorBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{module});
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

    // The driver's build the target runs.
    virtual std::string image() const { return kVeridador; }

    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace nvfedtest
