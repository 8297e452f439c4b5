// The target of the configuration-manager request view tests: the module of CM_REQUEST, its
// queues and the FRU table mapped at its load base, typed reads answered from its symbol file.
#pragma once

#include "extension_kit.h"
#include "framework/abort.h"
#include "printf_text.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;  // records placed by the cases
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

using testkit::printfText;
inline unsigned long long ull(std::uint64_t value) { return value; }

class CmRequests : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the views never write the target";
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    std::string run(const char* command, const std::string& args = "")
    {
        host.clearLogs();
        return testkit::run(command, args);
    }
    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    std::uint64_t offsetOf(const char* type, const char* field) const
    {
        return target->module("veridador").place(type, field).offset;
    }
    std::uint32_t sizeOf(const char* type) const { return target->module("veridador").typeSize(type); }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace
