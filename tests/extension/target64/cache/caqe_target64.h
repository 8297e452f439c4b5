// The cache queue elements placed by path over the CAQE fixture module: the two element arrays
// with their free chains (every element not named in use is free, chained in index order), the
// FRU count that sizes the internal array, and the records the views read beside them.
#pragma once

#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace caqetest {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ULL;
constexpr std::uint64_t kInternal = 0xFFFFF80010000000ULL;
constexpr std::uint64_t kHost = 0xFFFFF80020000000ULL;
constexpr std::uint32_t kFrus = 2;
constexpr std::uint32_t kInternalCount = 4 * kFrus + 64;
constexpr std::uint32_t kHostCount = 1040;

struct CaqeRecords {
    testkit::TypedTarget& target;
    testkit::SparseMemory& memory;
    std::uint32_t size = 0;
    std::uint32_t nextOffset = 0;

    CaqeRecords(testkit::TypedTarget& t, testkit::SparseMemory& m) : target(t), memory(m)
    {
        testkit::RecordBuilder first = t.record("CA_QUEUE_ELEMENT", kInternal);
        size = first.size();
        nextOffset = static_cast<std::uint32_t>(first.place("next_caqe").offset);
        t.global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("values[20]", kFrus);
    }

    std::uint64_t internal(std::uint32_t i) const { return kInternal + std::uint64_t{size} * i; }
    std::uint64_t host(std::uint32_t i) const { return kHost + std::uint64_t{size} * i; }
    void pointer(const char* symbol, std::uint64_t value) { memory.put64(target.symbol(symbol), value); }
    testkit::RecordBuilder caqe(std::uint64_t address) { return target.record("CA_QUEUE_ELEMENT", address); }
    // The flag word's bit fields of the element at address.
    testkit::RecordBuilder flags(std::uint64_t address)
    {
        return target.record("CA_CAQE_FLAGS", caqe(address).at("flags"));
    }

    // Both arrays placed, the pointers to their element 0 set, and the free chains of every
    // element not in use.
    void arrays(const std::set<std::uint32_t>& internalInUse, const std::set<std::uint32_t>& hostInUse)
    {
        pointer("VERIDADOR!ca_internal_caqe_array", kInternal);
        pointer("VERIDADOR!ca_caqe_array", kHost);
        chain("VERIDADOR!ca_internal_caqe_pool", kInternal, kInternalCount, internalInUse);
        chain("VERIDADOR!ca_caqe_pool", kHost, kHostCount, hostInUse);
    }

    void chain(const char* poolSymbol, std::uint64_t base, std::uint32_t count, const std::set<std::uint32_t>& inUse)
    {
        std::uint64_t previous = target.symbol(poolSymbol);
        std::uint32_t link = 0;  // the pool symbol's word first, then each element's next_caqe
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t at = base + std::uint64_t{size} * i;
            caqe(at);
            if (inUse.count(i)) continue;
            memory.put64(previous + link, at);
            previous = at;
            link = nextOffset;
        }
        memory.put64(previous + link, 0);
    }
};

// A line as the views' formats give it: "%16I64X" is "%16llX", "%p" and "%I64x" "%llx" here.
[[gnu::format(printf, 1, 2)]] inline std::string fmt(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
inline unsigned long long ull(std::uint64_t v) { return v; }

// The fake host over the fixture module (a record read fails where its memory cannot be read),
// the element arrays' builders, and the write log checked empty.
class CaqeViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/veridador.sys";
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kVeridadorBase}},
                                                        host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{path});
        target->answerExpressions(host);
        records = std::make_unique<CaqeRecords>(*target, host.memory);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no CAQE view writes the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    testkit::RecordBuilder rec(const char* type, std::uint64_t address) { return target->record(type, address); }

    std::unique_ptr<testkit::TypedTarget> target;
    std::unique_ptr<CaqeRecords> records;
};

}  // namespace caqetest
