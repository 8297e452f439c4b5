// The target of the bind-driver and clean/dirty view tests: the module of their records mapped at
// its load base, typed reads answered from its symbol file, and helpers that place a unit's
// BIND_DRIVER_DB, BD_TS records and the clean/dirty table.
#pragma once

#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;  // records placed by the cases
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

inline std::string hex(std::uint64_t value, bool upper = false)
{
    char text[24];
    std::snprintf(text, sizeof text, upper ? "%llX" : "%llx", static_cast<unsigned long long>(value));
    return text;
}

// A line of the documented formats, as printf writes it.
__attribute__((format(printf, 1, 2))) inline std::string format(const char* text, ...)
{
    char line[256];
    va_list args;
    va_start(args, text);
    std::vsnprintf(line, sizeof line, text, args);
    va_end(args);
    return line;
}

class BindClean : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        host.memory.put64(target->symbol("VERIDADOR!bind_driver_gb_ptr"), target->symbol("VERIDADOR!bind_driver_gb"));
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the views never write the target";
        brendl::walkStepLimit = 100000;
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    std::string run(const char* command, const std::string& args = "")
    {
        host.clearLogs();
        return testkit::run(command, args);
    }
    template <class F>
    std::string printed(F f)
    {
        host.clearLogs();
        brendl::clearAbort();
        brendl::startCommandWalks();  // as a command starts
        f();
        return host.output;
    }
    std::uint64_t offsetOf(const char* type, const char* field) const
    {
        return target->module("veridador").place(type, field).offset;
    }
    std::uint32_t sizeOf(const char* type) const { return target->module("veridador").typeSize(type); }

    testkit::RecordBuilder gb() { return target->global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB"); }
    // Unit's BIND_DRIVER_DB at kRecords + 0x10000 × unit.
    static std::uint64_t bddbAt(std::uint32_t unit) { return kRecords + 0x10000ull * unit; }
    testkit::RecordBuilder bddb(std::uint32_t unit, std::uint32_t group = 0)
    {
        gb().set("open_bddb_ptr[" + std::to_string(unit) + "]", bddbAt(unit));
        testkit::RecordBuilder r = target->record("BIND_DRIVER_DB", bddbAt(unit));
        r.set("signature", 0xFFFFFFFF).set("unit", unit).set("group", group);
        return r;
    }
    // A BD_TS of unit with the kind bits given, linked to next.
    testkit::RecordBuilder bdts(std::uint64_t at, std::uint32_t unit, std::uint64_t next = 0,
                                std::uint32_t kind = 0x200000)
    {
        testkit::RecordBuilder r = target->record("BD_TS", at);
        r.set("common.flags", kind).set("common.next_ptr", next).set("unit", unit);
        return r;
    }

    std::unique_ptr<testkit::TypedTarget> target;
};

}  // namespace
