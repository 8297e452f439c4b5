// The rebuild views' target over the module of their records: the array database with its unit,
// group and drive tables at fixed addresses, and the helpers that place units, drives, logs and
// tracking structures by type and member path.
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

namespace rebuildtest {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull;
constexpr std::uint64_t kGroups = 0xFFFFF80011000000ull;
constexpr std::uint64_t kFrus = 0xFFFFF80012000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;  // logs, tracking structures, requests
constexpr std::uint32_t kNone = 0xFFFFFFFF;

inline const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// A value as "%I64x" prints it.
inline std::string hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}
// An address as "%p" prints it.
inline std::string pointer(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

class RebuildTest : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        unitSize = target->module("veridador").typeSize("LOGICAL_UNIT");
        groupSize = target->module("veridador").typeSize("RAID_GROUP");
        fruSize = target->module("veridador").typeSize("FRU");
        target->global("VERIDADOR!adm_data_ptr", "DRIVER_POINTER").set("value", target->symbol("VERIDADOR!adm_data"));
        target->global("VERIDADOR!adm_data", "ADM_DATA")
            .set("glut_tabl", kUnits)
            .set("raid_group_tabl", kGroups)
            .set("fru_tabl", kFrus);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the rebuild views never write the target";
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

    testkit::RecordBuilder unit(std::uint32_t n)
    {
        return target->record("LOGICAL_UNIT", kUnits + std::uint64_t(n) * unitSize);
    }
    testkit::RecordBuilder group(std::uint32_t g)
    {
        return target->record("RAID_GROUP", kGroups + std::uint64_t(g) * groupSize);
    }
    testkit::RecordBuilder fru(std::uint32_t f) { return target->record("FRU", kFrus + std::uint64_t(f) * fruSize); }

    // A drive whose partitions hold no unit.
    testkit::RecordBuilder freeDrive(std::uint32_t f)
    {
        testkit::RecordBuilder d = fru(f);
        for (int p = 0; p < 288; ++p)
            d.set("partition_table[" + std::to_string(p) + "].lun", kNone);
        return d;
    }

    std::uint64_t symbol(const char* name) const { return target->symbol(name); }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint32_t unitSize = 0, groupSize = 0, fruSize = 0;
};

}  // namespace rebuildtest
