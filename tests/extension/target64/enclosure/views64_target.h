// A test base over the fixture module's records for the processor-enclosure, LED, statistics and
// I/O-module views: every bus record placed, the typed reads answered from the module's symbol
// file (a record read fails where its memory cannot be read), and the write log checked empty.
#pragma once

#include "environ_target.h"

#include "extapi/extapi.h"
#include "extension_kit.h"
#include "typed_answers.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace views64 {

constexpr std::uint64_t kUnmapped = 0xFFFFF80000900000ull;
constexpr std::uint32_t kRecordUnreadable = 30;

inline std::string hex16(std::uint64_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, address);
    return text;
}

// A row as the views' printf-style formats give it.
[[gnu::format(printf, 1, 2)]] inline std::string fmt(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

class Views64 : public testkit::ExtensionTest {
protected:
    explicit Views64(std::string modulePath = FIXTURE_DIR "/x64/veridador.sys") : path(std::move(modulePath)) {}

    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{path, environtest::kVeridadorBase}}, host.memory);
        answers = testkit::makeTypedAnswers(std::vector<std::string>{path});
        host.typedReads = [this](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
            if (request == extapi::IG_DUMP_SYMBOL_INFO) {
                auto* param = static_cast<extapi::SymDumpParam*>(data);
                std::uint8_t byte = 0;
                if (param->nFields == 0 && param->addr != 0 && !host.memory.read(param->addr, &byte, 1))
                    return kRecordUnreadable;
            }
            return answers(request, data, size);
        };
        target->answerExpressions(host);
        environ = target->symbol("VERIDADOR!cm_environ_local");
        busSize = target->module("veridador").typeSize("CM_ENVIRON_LOCAL");
        for (std::uint32_t bus = 0; bus < environtest::kBuses; ++bus) {
            buses.push_back(target->record("CM_ENVIRON_LOCAL", environ + bus * busSize));
            buses.back().set("unstable_encl_address", 0xFFFFFFFF);
        }
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no view of this family writes the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    testkit::RecordBuilder limits() { return target->global("VERIDADOR!cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS"); }
    // Bus 0's processor-enclosure descriptor, set by member path below xpe_encl_environ.
    testkit::RecordBuilder& xpe() { return buses[0]; }
    static std::string x(const std::string& path) { return "xpe_encl_environ." + path; }

    std::string path;
    std::unique_ptr<testkit::TypedTarget> target;
    testkit::TypedAnswers answers;
    std::uint64_t environ = 0;
    std::uint32_t busSize = 0;
    std::vector<testkit::RecordBuilder> buses;
};

}  // namespace views64
