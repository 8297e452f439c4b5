// A 64-bit target for the drt table sections over a hand-written type table: ADM_DATA with its
// table pointers and sp_info, the unit table in a mapped zero range, the run-time FRU count and
// the peer identity. The entry images are built at the fixed offsets the sections decode.
#pragma once

#include "extension_kit.h"
#include "fake_host.h"
#include "typed_table.h"

#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace drttest {

constexpr std::uint64_t kAdmPointer = 0xFFFFF80001400000ull;  // VERIDADOR!adm_data_ptr
constexpr std::uint64_t kAdm = 0xFFFFF80001000000ull, kAdmMoved = 0xFFFFF80001100000ull;
constexpr std::uint64_t kUnits = 0xFFFFF80002000000ull, kUnitsMoved = 0xFFFFF80002800000ull;
constexpr std::uint64_t kGroups = 0xFFFFF80003000000ull;
constexpr std::uint64_t kFrus = 0xFFFFF80004000000ull, kSigs = 0xFFFFF80005000000ull;
constexpr std::uint64_t kCcr = 0xFFFFF80000800000ull;       // VERIDADOR!CoreConfigRuntime_Global
constexpr std::uint64_t kPeer = 0xFFFFF80000900000ull;      // VERIDADOR!cmi_peer_sp_id
constexpr std::uint32_t kFruTabl = 0x20, kFruSigCache = 0x28;
constexpr std::uint32_t kFruSize = 2392, kSigEntrySize = 3400, kFruSigOffset = 0x40, kSignatureSize = 3296;
constexpr std::uint32_t kGlutTabl = 0x10, kRaidGroupTabl = 0x18, kSpInfo = 0x40, kSpId = 12;
constexpr std::uint32_t kAdmSize = 0x200, kSpInfoSize = 200;  // larger than the old 160-byte copy
constexpr std::uint32_t kUnitCount = 4100, kGroupCount = 967;

inline std::map<std::string, testkit::Type> drtTypes(std::uint32_t unitSize, std::uint32_t groupSize)
{
    return {
        {"ADM_DATA",
         {kAdmSize,
          {{"glut_tabl", {kGlutTabl, 8}},
           {"raid_group_tabl", {kRaidGroupTabl, 8}},
           {"fru_tabl", {kFruTabl, 8}},
           {"fru_sig_cache", {kFruSigCache, 8}},
           {"sp_info", {kSpInfo, kSpInfoSize}},
           {"sp_info.sp_id", {kSpInfo + kSpId, 4}}}}},
        {"LOGICAL_UNIT", {unitSize, {}}},
        {"RAID_GROUP", {groupSize, {}}},
        {"FRU", {kFruSize, {}}},
        {"DBA_FRU_SIG_CACHE", {kSigEntrySize, {{"fru_sig", {kFruSigOffset, kSignatureSize}}}}},
        {"FRU_SIGNATURE", {kSignatureSize, {{"partition_table", {12, 272 * 12}}}}},
        {"CORE_CONFIG_RUNTIME", {84, {}}},
    };
}

inline std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The entries of table whose first line (label firstLabel) was printed, in order.
inline std::vector<std::int32_t> printedEntries(const std::string& output, const std::string& table,
                                                const std::string& firstLabel)
{
    std::vector<std::int32_t> entries;
    const std::string head = table + "[", tail = "]" + firstLabel;
    for (std::size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1))
        if (output.compare(output.find(']', at), tail.size(), tail) == 0)
            entries.push_back(std::stoi(output.substr(at + head.size())));
    return entries;
}

// One way of spoiling the target, and the section's whole output on it (or its failure lines,
// with the entries printed among them).
struct FailureCase {
    const char* name;
    void (*spoil)(testkit::FakeHost&, testkit::TypedTable&);
    std::string expected;
    std::vector<std::int32_t> shown{};
};

inline std::string repeated(const std::string& line, std::size_t times)
{
    std::string lines;
    for (std::size_t i = 0; i < times; ++i)
        lines += line;
    return lines;
}

// The lines of output that do not begin with prefix.
inline std::string linesWithout(const std::string& output, const std::string& prefix)
{
    std::string lines;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        if (output.compare(at, prefix.size(), prefix) != 0)
            lines += output.substr(at, end - at + 1);
    return lines;
}

// type's field is not found by the first `failures` questions for it from now on, and then is
// found where the table had it: a lookup that fails for the first entries of a walk only.
inline void findFieldAfter(testkit::FakeHost& host, testkit::TypedTable& table, const std::string& type,
                           const std::string& field, std::size_t failures)
{
    const testkit::Field place = table.types.at(type).fields.at(field);
    table.types.at(type).fields.erase(field);
    const std::size_t from = table.requests.size();
    host.typedReads = [&table, type, field, place, failures, from](std::uint16_t code, void* data,
                                                                   std::uint32_t size) -> std::uint32_t {
        const std::uint32_t answer = table.answer(code, data, size);
        const auto asked = std::count_if(table.requests.begin() + static_cast<std::ptrdiff_t>(from), table.requests.end(),
                                         [&](const testkit::Request& r) { return r.type == type && r.field == field; });
        if (static_cast<std::size_t>(asked) == failures)
            table.types.at(type).fields[field] = place;
        return answer;
    };
}

class DrtTest : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        useUnitSize(brendl::t64::kLogicalUnitSize);
        table.install();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.resolve("VERIDADOR!CoreConfigRuntime_Global", kCcr);
        host.memory.map(kAdmPointer, 8);
        host.memory.put64(kAdmPointer, kAdm);
        placeDatabase(kAdm, kUnits);
        setFruCount(8);
        brendl::t64::drt_reset_caches();
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the drt sections never write the target";
        brendl::t64::drt_forget_target();
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    void useUnitSize(std::uint32_t size)
    {
        unitSize = size;
        table.types = drtTypes(size, groupSize);
    }
    void useGroupSize(std::uint32_t size)
    {
        groupSize = size;
        table.types = drtTypes(unitSize, size);
    }
    void placeDatabase(std::uint64_t adm, std::uint64_t units)
    {
        host.memory.map(adm, kAdmSize);
        host.memory.put64(adm + kGlutTabl, units);
        host.memory.map(units, std::uint64_t(kUnitCount) * 700);
        host.memory.put64(adm + kRaidGroupTabl, kGroups);
        host.memory.map(kGroups, std::uint64_t(kGroupCount + 2) * 1900);
        host.memory.put64(adm + kFruTabl, kFrus);
        host.memory.map(kFrus, 962ull * kFruSize);
        host.memory.put64(adm + kFruSigCache, kSigs);
        host.memory.map(kSigs, 962ull * kSigEntrySize);
    }
    void setFruCount(std::uint32_t count)
    {
        host.memory.map(kCcr, 84);
        host.memory.put32(kCcr + 80, count);
    }
    static std::uint64_t fruAddress(std::uint32_t f) { return kFrus + std::uint64_t(f) * kFruSize; }
    static std::uint64_t sigAddress(std::uint32_t f) { return kSigs + std::uint64_t(f) * kSigEntrySize + kFruSigOffset; }
    std::uint64_t groupAddress(std::uint32_t g) const { return kGroups + std::uint64_t(g) * groupSize; }
    std::uint64_t unitAddress(std::uint32_t n, std::uint64_t units = kUnits) const { return units + std::uint64_t(n) * unitSize; }

    testkit::TypedTable table;
    std::uint32_t unitSize = 0;
    std::uint32_t groupSize = 1832;
};

}  // namespace drttest
