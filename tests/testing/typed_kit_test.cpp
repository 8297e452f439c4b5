// The typed kit: records placed by type and member path over the fixture modules' symbol files,
// read back through the 64-bit-target flavour's typed reads, answered from the same files.
#include "typed_answers.h"
#include "typed_layout.h"
#include "typed_target.h"

#include "extension_kit.h"
#include "target64/typed_read.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace brendl::t64;

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kCmmBase = 0xFFFFF80002000000ull;
constexpr std::uint64_t kHeap = 0xFFFFF80000700000ull;  // outside both modules
const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";
const std::string kCmm = FIXTURE_DIR "/x64/cmm.sys";

// SCB of typed_records.c as a 64-bit target lays it out.
TEST(TypedLayout, PathsThroughRecordsUnionsArraysAndBitFields)
{
    testkit::ModuleLayout m(kVeridador, kVeridadorBase);
    ASSERT_TRUE(m.loaded());
    EXPECT_EQ(m.name(), "VERIDADOR");
    const struct {
        const char* type;
        const char* path;
        std::uint64_t offset;
        std::uint32_t size, bitPosition, bitWidth;
    } cases[] = {
        {"SCB", "id", 0, 4, 0, 0},
        {"SCB", "dead_info", 4, 4, 0, 0},
        {"SCB", "dead_info.retry_limit", 6, 2, 0, 0},
        {"SCB", "u.word", 8, 4, 0, 0},
        {"SCB", "u.bytes[3]", 11, 1, 0, 0},
        {"SCB", "raw", 12, 4, 0, 0},  // a member of the anonymous union
        {"SCB", "halves[1]", 14, 2, 0, 0},
        {"SCB", "state", 16, 4, 0, 3},
        {"SCB", "sparing", 16, 4, 3, 1},
        {"SCB", "level", 16, 4, 4, 12},
        {"SCB", "counts[2]", 28, 4, 0, 0},
        {"SCB", "ports", 32, 120, 0, 0},
        {"SCB", "ports[2].speed", 114, 2, 0, 0},
        {"SCB", "ports[1].name", 96, 16, 0, 0},
        {"SCB", "next", 152, 8, 0, 0},
        // The struct tag and the other names a record goes by.
        {"SCB_TAG", "level", 16, 4, 4, 12},
        {"_SCB", "ports[1].wwn", 80, 8, 0, 0},
        {"_PORT_INFO", "speed", 2, 2, 0, 0},
        {"PORT_INFO_TAG", "wwn", 8, 8, 0, 0},
        // A record declared inside another, named through its container.
        {"SCB.DEAD_INFO_TAG", "retry_count", 0, 2, 0, 0},
        {"SCB.DEAD_INFO", "retry_limit", 2, 2, 0, 0},
        {"DD_DEV_INFO.PROACTIVE_TRIGGERS_INFO_TAG", "fired", 4, 4, 0, 0},  // C++: A::B
        {"DD_DEV_INFO", "triggers.fired", 4, 4, 0, 0},
        // A pointer type's paths are those of the record it points to.
        {"PSCB", "next", 152, 8, 0, 0},
        {"SCB_LINK", "ports[2].speed", 114, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.path);
        testkit::Placement p = m.place(c.type, c.path);
        EXPECT_TRUE(p.found);
        EXPECT_EQ(p.offset, c.offset);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.bitPosition, c.bitPosition);
        EXPECT_EQ(p.bitWidth, c.bitWidth);
    }
    EXPECT_EQ(m.typeSize("SCB"), 160u);
    EXPECT_EQ(m.typeSize("SCB.DEAD_INFO_TAG"), 4u);
    EXPECT_EQ(m.typeSize("PSCB"), 8u);
    EXPECT_EQ(m.typeSize("SCB_LINK"), 8u);
}

TEST(TypedLayout, PathsTheFileDoesNotHaveFailTheTest)
{
    testkit::ModuleLayout m(kVeridador, kVeridadorBase);
    const struct {
        const char* type;
        const char* path;
    } cases[] = {
        {"SCB", "no_such_member"},
        {"SCB", "ports[3]"},          // one past the end
        {"SCB", "counts[1][0]"},      // one dimension only
        {"SCB", "id[0]"},             // no array
        {"SCB", "level.x"},           // a bit field has no members
        {"SCB", "ports[]"},
        {"SCB", "ports[1"},
        {"SCB", "ports[-1]"},
        {"SCB", "dead_info..retry_limit"},
        {"SCB", ""},
        {"NO_SUCH_TYPE", "id"},
        {"PSCB_COUNT", "id"},  // a pointer to no record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.path);
        testkit::Placement p;
        EXPECT_NONFATAL_FAILURE(p = m.place(c.type, c.path), "has no");
        EXPECT_FALSE(p.found);
    }
}

class TypedKit : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();  // empties the host's memory: the modules go in after
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kVeridador, kVeridadorBase}, {kCmm, kCmmBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kVeridador, kCmm});
        target->answerExpressions(host);
        host.clearLogs();
    }
    void TearDown() override
    {
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    template <class T>
    T field(std::uint64_t address, const char* type, const char* path)
    {
        T value{};
        EXPECT_EQ(GetFieldData(address, type, path, sizeof value, &value), 0u) << type << " " << path;
        return value;
    }

    std::unique_ptr<testkit::TypedTarget> target;
};

TEST_F(TypedKit, ARecordBuiltByPathsReadsBackThroughTheTypedReads)
{
    testkit::RecordBuilder scb = target->global("VERIDADOR!g_scb", "SCB");
    scb.set("id", 0x5CB)
        .set("dead_info.retry_limit", 7)
        .set("u.word", 0xA1B2C3D4)
        .set("halves[1]", 0xBEEF)
        .set("state", 5)
        .set("sparing", 1)
        .set("level", 0xABC)
        .set("counts[2]", 0x33)
        .set("ports[2].speed", 0x1234)
        .text("ports[1].name", "port1")
        .set("next", kHeap);
    // A second record built under the struct tag's name.
    testkit::RecordBuilder other = target->record("SCB_TAG", kHeap);
    other.set("level", 0xFFF);

    const std::uint64_t at = scb.address();
    EXPECT_EQ(at, target->symbol("veridador!g_scb"));
    EXPECT_GE(at, kVeridadorBase);
    EXPECT_EQ(field<std::uint32_t>(at, "SCB", "id"), 0x5CBu);
    EXPECT_EQ(field<std::uint16_t>(at, "SCB", "dead_info.retry_limit"), 7u);   // nested member
    EXPECT_EQ(field<std::uint32_t>(at, "SCB", "u.word"), 0xA1B2C3D4u);         // union member
    EXPECT_EQ(field<std::uint32_t>(at, "SCB", "raw"), 0xBEEF0000u);            // anonymous union
    EXPECT_EQ(field<std::uint64_t>(at, "SCB_TAG", "next"), kHeap);             // struct tag
    EXPECT_EQ(GetTypeSize("SCB"), GetTypeSize("SCB_TAG"));

    // Array elements: the whole array, and an element at its offset and stride.
    std::uint32_t counts[3] = {};
    ASSERT_EQ(GetFieldData(at, "SCB", "counts", sizeof counts, counts), 0u);
    EXPECT_EQ(counts[2], 0x33u);
    std::uint32_t ports = 0;
    ASSERT_EQ(GetFieldOffset("SCB", "ports", &ports), 0u);
    const std::uint64_t port2 = at + ports + 2 * std::uint64_t{GetTypeSize("PORT_INFO")};
    EXPECT_EQ(field<std::uint16_t>(port2, "PORT_INFO", "speed"), 0x1234u);
    char name[16] = {};
    ASSERT_EQ(GetFieldData(at + ports + GetTypeSize("PORT_INFO"), "_PORT_INFO", "name", sizeof name, name), 0u);
    EXPECT_STREQ(name, "port1");

    // Bit fields: each reads as its own value, its neighbours in the storage unit set, in the
    // short-field and the copy forms; setting one left the others.
    ASSERT_EQ(GetShortField(at, "SCB", kShortRecord), 0u);
    EXPECT_EQ(GetShortField(0, "level", kShortField), 0xABCu);
    EXPECT_EQ(GetShortField(0, "state", kShortField), 5u);
    EXPECT_EQ(GetShortField(0, "sparing", kShortField), 1u);
    EXPECT_EQ(field<std::uint32_t>(at, "SCB", "level"), 0xABCu);
    EXPECT_EQ(field<std::uint32_t>(at, "SCB", "sparing"), 1u);
    std::uint32_t levelOffset = 0;
    ASSERT_EQ(GetFieldOffset("SCB", "level", &levelOffset), 0u);
    EXPECT_EQ(levelOffset, scb.place("level").offset);  // the offset form: the unit's byte offset
    ASSERT_EQ(GetShortField(kHeap, "SCB_TAG", kShortRecord), 0u);
    EXPECT_EQ(GetShortField(0, "level", kShortField), 0xFFFu);
    EXPECT_EQ(GetShortField(0, "sparing", kShortField), 0u);
    EXPECT_EQ(host.output, "");
}

TEST_F(TypedKit, ContainerQualifiedAndModuleQualifiedNames)
{
    target->global("veridador!g_dead_info", "SCB.DEAD_INFO_TAG").set("retry_count", 3).set("retry_limit", 9);
    const std::uint64_t dead = target->symbol("VERIDADOR!g_dead_info");
    EXPECT_EQ(GetTypeSize("SCB.DEAD_INFO_TAG"), 4u);
    EXPECT_EQ(GetTypeSize("veridador!SCB.DEAD_INFO_TAG"), 4u);
    EXPECT_EQ(field<std::uint16_t>(dead, "SCB.DEAD_INFO_TAG", "retry_limit"), 9u);
    EXPECT_EQ(field<std::uint16_t>(dead, "DEAD_INFO_TAG", "retry_count"), 3u);
    // A C++ source: the file knows the nested record only as "DD_DEV_INFO::PROACTIVE_TRIGGERS_INFO_TAG".
    testkit::RecordBuilder dev = target->global("VERIDADOR!g_dd_dev_info", "DD_DEV_INFO");
    dev.set("triggers.fired", 0xF1);
    const char* triggers = "DD_DEV_INFO.PROACTIVE_TRIGGERS_INFO_TAG";
    EXPECT_EQ(GetTypeSize(triggers), 8u);
    EXPECT_EQ(GetTypeSize("PROACTIVE_TRIGGERS_INFO_TAG"), 0u);
    EXPECT_EQ(field<std::uint32_t>(dev.at("triggers"), triggers, "fired"), 0xF1u);

    // The second module: its symbols and types by module name in any case.
    target->global("CMM!cmm_pool", "CMM_POOL").set("pool_id", 0x77).set("base", kHeap).set("chunks[3]", 0xC3);
    std::uint64_t pool = 0;
    for (const char* text : {"CMM!cmm_pool", "cmm!cmm_pool", "Cmm!cmm_pool"}) {
        SCOPED_TRACE(text);
        std::uint32_t id = 0;
        ASSERT_TRUE(read_symbol_value64(text, sizeof id, &id));
        EXPECT_EQ(id, 0x77u);
    }
    pool = target->symbol("cmm!cmm_pool");
    EXPECT_GE(pool, kCmmBase);
    EXPECT_EQ(target->symbol("veridador!cmm_pool"), 0u) << "the symbol is in the other module";
    EXPECT_EQ(field<std::uint64_t>(pool, "CMM!CMM_POOL", "base"), kHeap);
    EXPECT_EQ(field<std::uint64_t>(pool, "cmm!CMM_POOL", "base"), kHeap);
    std::uint32_t chunks[4] = {};
    ASSERT_EQ(GetFieldData(pool, "CMM_POOL", "chunks", sizeof chunks, chunks), 0u);
    EXPECT_EQ(chunks[3], 0xC3u);
}

// A pointer type, or a typedef of one, is a pointer's size and has the fields of its record.
TEST_F(TypedKit, PointerTypesAnswerForTheirRecords)
{
    testkit::RecordBuilder scb = target->record("SCB", kHeap);
    scb.set("id", 0x5CB).set("ports[2].speed", 0x4444).set("next", kHeap + 0x1000);
    for (const char* type : {"PSCB", "SCB_LINK", "veridador!PSCB", "PSCB_COUNT"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(GetTypeSize(type), 8u);
    }
    EXPECT_EQ(field<std::uint64_t>(kHeap, "PSCB", "next"), kHeap + 0x1000);
    EXPECT_EQ(field<std::uint16_t>(kHeap, "SCB_LINK", "ports[2].speed"), 0x4444u);
    EXPECT_EQ(field<std::uint32_t>(kHeap, "VERIDADOR!SCB_LINK", "id"), 0x5CBu);
    std::uint32_t offset = 0;
    EXPECT_EQ(GetFieldOffset("PSCB", "next", &offset), 0u);
    EXPECT_EQ(offset, 152u);
    // A pointer to a number has no fields.
    std::uint32_t value = 0;
    EXPECT_NE(GetFieldData(kHeap, "PSCB_COUNT", "id", sizeof value, &value), 0u);
    EXPECT_NE(GetFieldOffset("PSCB_COUNT", "id", &offset), 0u);
}

TEST_F(TypedKit, ValuesThatDoNotFitTheirMemberAreRefused)
{
    testkit::RecordBuilder scb = target->record("SCB", kHeap);
    EXPECT_NONFATAL_FAILURE(scb.set("state", 8), "does not fit");
    EXPECT_NONFATAL_FAILURE(scb.set("dead_info.retry_limit", 0x10000), "does not fit");
    EXPECT_NONFATAL_FAILURE(scb.text("ports[0].name", "sixteen chars..."), "do not fit");
    EXPECT_NONFATAL_FAILURE(scb.set("ports[0]", 1), "is no number");
    EXPECT_EQ(host.memory.bytes(kHeap, 160), std::vector<std::uint8_t>(160, 0)) << "nothing was written";
}

}  // namespace
