// A test base over the cache fixture module: its records placed by path, the typed reads answered
// from its symbol file (a record read fails where its memory cannot be read), builders of the
// cache tables and pages, and the write log checked empty.
#pragma once

#include "extapi/extapi.h"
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

namespace cache64test {

constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;  // the driver module
constexpr std::uint64_t kWriteTable = 0xFFFFF80010000000ull;
constexpr std::uint64_t kPeerTable = 0xFFFFF80010800000ull;
constexpr std::uint64_t kReadTable = 0xFFFFF80011000000ull;
constexpr std::uint64_t kPages = 0xFFFFF80020000000ull;  // page i at kPages + i * kPageStep
constexpr std::uint64_t kPageStep = 0x1000;
constexpr std::uint64_t kData = 0xFFFFF80030000000ull;  // page i's data at kData + i * kDataStep
constexpr std::uint64_t kDataStep = 0x10000;
constexpr std::uint64_t kAdmData = 0xFFFFF80040000000ull;
constexpr std::uint32_t kRecordUnreadable = 30;

constexpr std::uint32_t kWritePageFlag = 0x00800000;
constexpr std::uint32_t kSpA = 0x04000000;
constexpr std::uint32_t kSpB = 0x02000000;

inline std::uint64_t page(unsigned i) { return kPages + i * kPageStep; }
inline std::uint64_t data(unsigned i) { return kData + i * kDataStep; }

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

class CacheViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string path = FIXTURE_DIR "/x64/veridador.sys";
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{path, kBase}}, host.memory);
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
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "no cache view writes the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::uint64_t symbol(const char* name) const { return target->symbol(name); }
    void global64(const char* name, std::uint64_t value) { host.memory.put64(symbol(name), value); }
    void global32(const char* name, std::uint32_t value) { host.memory.put32(symbol(name), value); }
    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    testkit::RecordBuilder rec(const char* type, std::uint64_t address) { return target->record(type, address); }

    // The write (or peer) table at address with total pages and a hash table of size chains.
    testkit::RecordBuilder writeTable(std::uint64_t address = kWriteTable, std::uint32_t pages = 16,
                                      std::uint32_t hashSize = 8)
    {
        global64(address == kPeerTable ? "VERIDADOR!ca_peer_write_cache_table" : "VERIDADOR!ca_write_cache_table",
                 address);
        auto t = rec("CA_WRITE_CACHE_TABLE", address);
        t.set("total_number_of_pages", pages).set("hash_table_size", hashSize);
        return t;
    }
    testkit::RecordBuilder readTable(std::uint32_t pages = 16, std::uint32_t hashSize = 8)
    {
        global64("VERIDADOR!ca_read_cache_table", kReadTable);
        auto t = rec("CA_READ_CACHE_TABLE", kReadTable);
        t.set("total_number_of_pages", pages).set("hash_table_size", hashSize);
        return t;
    }
    // Page size in sectors and the driver's LDA shift.
    void geometry(std::uint32_t pageSize, std::uint32_t shift)
    {
        global32("VERIDADOR!ca_cache_page_size", pageSize);
        global32("VERIDADOR!ca_lda_shift_for_pagesize", shift);
    }

    // A write page: its identity in the cache record, its flags (bit 23 set) and data address.
    testkit::RecordBuilder writePage(unsigned i, std::uint32_t number, std::uint32_t lun, std::uint64_t lda,
                                     std::uint32_t flags = kSpA)
    {
        auto p = rec("CA_CACHE_PAGE", page(i));
        p.set("header.w.rec.page_number", number)
            .set("header.w.rec.lun", lun)
            .set("header.w.rec.lda", lda)
            .set("header.w.flags", flags | kWritePageFlag)
            .set("block", data(i));
        return p;
    }
    testkit::RecordBuilder readPage(unsigned i, std::uint32_t number, std::uint32_t lun, std::uint64_t lda,
                                    std::uint32_t flags = kSpA)
    {
        auto p = rec("CA_CACHE_PAGE", page(i));
        p.set("header.r.page_number", number)
            .set("header.r.lun", lun)
            .set("header.r.lda", lda)
            .set("header.r.flags", flags)
            .set("block", data(i));
        return p;
    }
    // The ADM_DATA that the page dump reads the page size from (4 sectors), and the data of pages
    // 0 to 3 mapped.
    void pageData()
    {
        global64("VERIDADOR!adm_data_ptr", kAdmData);
        rec("ADM_DATA", kAdmData).set("sys_config.cache_page_size", 4);
        for (unsigned i = 0; i < 4; ++i)
            host.memory.map(data(i), kDataStep);
    }
    // The header's address of page i, as the views compute it.
    std::uint64_t header(unsigned i) const { return page(i) + pageHeaderOffset(); }
    std::uint64_t pageHeaderOffset() const
    {
        return target->module("veridador").place("CA_CACHE_PAGE", "header").offset;
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::function<std::uint32_t(std::uint16_t, void*, std::uint32_t)> answers;
};

// A row of a table of commands run over scenes: scene builds the target (a read made to fail)
// and gives the text the command prints; the row's name names the test.
template <class Fixture>
struct SceneCase {
    const char* name;
    const char* command;
    const char* args;
    std::string (Fixture::*scene)();
};
struct SceneCaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const { return info.param.name; }
};

}  // namespace cache64test
