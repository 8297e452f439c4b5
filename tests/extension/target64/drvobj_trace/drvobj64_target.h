// The process, clock and abort views of the 64-bit-target flavour over the drvobj fixture module:
// the fake host over its records, the builders of its records, and the write log checked empty.
#pragma once

#include "extension_kit.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace drvobj64 {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ULL;

using testkit::printfText;
inline unsigned long long ull(std::uint64_t v) { return v; }

class DrvObjViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/veridador.sys";
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kVeridadorBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no process, clock or abort view writes the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    testkit::RecordBuilder rec(const char* type, std::uint64_t address) { return target->record(type, address); }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace drvobj64
