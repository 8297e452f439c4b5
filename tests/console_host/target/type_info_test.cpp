// Type sizes and field answers on the fixture module, by bare and module-qualified names.
#include "target/type_info.h"
#include "target_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace trelvo;
using targettest::Arch;
using targettest::TargetEnv;

// fieldOptions values of the three answer forms. kOffsetForm answers with a zero address and the
// field's offset. kDataForm and kShortForm answer with the request address plus the offset, and
// put bit-field data in the offset slot.
constexpr std::uint32_t kOffsetForm = 0x1008;
constexpr std::uint32_t kDataForm = 0x1028;
constexpr std::uint32_t kShortForm = 0x8;

// Runs once per kArches entry; a fresh TargetEnv member is built before SetUp and destroyed after
// each test, so no cached symbols leak between tests.
class TypeRequests : public ::testing::TestWithParam<Arch> {
protected:
    TargetEnv env;
    void SetUp() override
    {
        env.setFixtureDriver(GetParam());
        // Bare names are found in the modules already loaded.
        ASSERT_EQ(JtGetSymbolValue_drivers(), 1);
    }

    std::uint32_t typeSize(const std::string& text, std::uint32_t* size)
    {
        // The length counts the terminating null; TypeSizeFailures shows that a count without it
        // is kJtBadRequest.
        return JtGetTypeSize_serve(text.c_str(), text.size() + 1, size);
    }
    // snprintf truncates and terminates both names. The address defaults to 0 as the offset form
    // uses it, and the field count defaults to 1, while RecordFormChecksTheTypeOnly passes 0.
    static JtFieldRequest field(const char* type, const char* name, std::uint32_t options,
                                std::uint64_t address = 0, std::uint32_t count = 1)
    {
        JtFieldRequest r{};
        r.paramSize = 72;
        r.dumpOptions = 0x40;
        r.address = address;
        r.fieldCount = count;
        std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
        std::snprintf(r.fieldName, sizeof r.fieldName, "%s", name);
        r.fieldOptions = options;
        return r;
    }
};

// The same record must size alike under its typedef name, its underscore tag, and with either the
// upper-case module name or the file name as prefix; any pointer spelling is the arch's pointer
// size.
TEST_P(TypeRequests, TypeSizes)
{
    const Arch& a = GetParam();
    struct Case {
        std::string text;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"ADM_DATA", a.admDataSize},
        {"_ADM_DATA", a.admDataSize},
        {"VERIDADOR!ADM_DATA", a.admDataSize},
        {"veridador.sys!_ADM_DATA", a.admDataSize},
        {"UNIT_COUNT", 4},
        {"_UNIT_STATE", 4},
        {"SEVENTY", 280},
        {"ULONG_PTR", a.pointerSize},
        {"_ADM_DATA *", a.pointerSize},
        {"*", a.pointerSize},
        {"VERIDADOR!SOMETHING *", a.pointerSize},
        // "A.B" is the record B declared inside A: "A::B" in a C++ symbol file, chosen over a
        // global record of the inner name (12 bytes); plain "B" where the source was C.
        {"DD_DEV_INFO.DEAD_INFO_TAG", 8},
        {"VERIDADOR!DD_DEV_INFO.DEAD_INFO_TAG", 8},
        {"veridador.sys!DD_DEV_INFO.DEAD_INFO_TAG", 8},
        {"DEAD_INFO_TAG", 12},
        {"DRIVE_SLOT.SPARING_INFO_TAG", 8},
        {"VERIDADOR!_DRIVE_SLOT.SPARING_INFO_TAG", 8},
        // A typedef of a pointer, and a typedef of one, is a pointer's size.
        {"TEXT_PTR", a.pointerSize},
        {"VERIDADOR!TEXT_PTR", a.pointerSize},
        {"TEXT_HANDLE", a.pointerSize},
        {"PQUEUE_ENTRY", a.pointerSize},
        {"veridador.sys!QUEUE_LINK", a.pointerSize},
        {"PUNIT_COUNTER", a.pointerSize},
        {"QUEUE_ENTRY", 8 + a.pointerSize},
    };
    // QUEUE_ENTRY, for example, is 16 bytes on x64 and 12 on x86: eight fixed bytes plus one
    // pointer.
    for (const Case& c : cases) {
        // 0xFFFF is a sentinel that a success must overwrite with the real size.
        std::uint32_t size = 0xFFFF;
        EXPECT_EQ(typeSize(c.text, &size), kJtSuccess) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

// A target whose symbol files define no ULONG_PTR: the pointer size comes from the machine
// type in the driver image's PE header, not a guess of 32 bits.
TEST_P(TypeRequests, PointerSizeWithoutUlongPtrIsTheImagesMachine)
{
    const Arch& a = GetParam();
    // Cleared before the image is swapped, so symbols cached from veridador.sys cannot answer for
    // plain.sys.
    JtGetSymbolValue_cleanup();
    env.setDrivers({{TargetEnv::moduleFolder(a) + "/plain.sys", a.loadBase}});
    ASSERT_EQ(JtGetSymbolValue_drivers(), 1);
    const struct {
        const char* text;
        bool found;
        std::uint32_t size;
    } cases[] = {
        {"ULONG_PTR", true, a.pointerSize},
        {"*", true, a.pointerSize},
        {"PLAIN!ULONG_PTR", true, a.pointerSize},
        {"plain.sys!int *", true, a.pointerSize},
        {"NOT_A_TYPE", false, 0},  // only the pointer size has an answer without symbols
    };
    for (const auto& c : cases) {
        std::uint32_t size = 0xFFFF;
        // Only success is pinned here, not which failure status NOT_A_TYPE gets.
        EXPECT_EQ(typeSize(c.text, &size) == kJtSuccess, c.found) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

// Bare unknown names give kJtNoSymbol, while names qualified with a loaded module give
// kJtNotFound. An unloaded module prefix gives kJtModuleNotLoaded, and a 64-character type name is
// too long with or without a prefix.
TEST_P(TypeRequests, TypeSizeFailures)
{
    struct Case {
        std::string text;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"NO_SUCH_TYPE", kJtNoSymbol},
        {"VERIDADOR!NO_SUCH_TYPE", kJtNotFound},
        {"NOMODULE!ADM_DATA", kJtModuleNotLoaded},
        {std::string(64, 'T'), kJtNameTooLong},
        {"VERIDADOR!" + std::string(64, 'T'), kJtNameTooLong},
        {"DD_DEV_INFO.NO_SUCH_TAG", kJtNoSymbol},
        {"VERIDADOR!DD_DEV_INFO.NO_SUCH_TAG", kJtNotFound},
        {"VERIDADOR!DD_DEV_INFO.", kJtNotFound},
    };
    for (const Case& c : cases) {
        std::uint32_t size = 0xFFFF;
        EXPECT_EQ(typeSize(c.text, &size), c.status) << c.text;
        // Every failure must also clear the size, not leave the 0xFFFF sentinel.
        EXPECT_EQ(size, 0u) << c.text;
    }
    // The text must end within the bytes that came.
    std::uint32_t size = 0;
    // Eight bytes cover "ADM_DATA" without its null, so the text does not end within the request.
    EXPECT_EQ(JtGetTypeSize_serve("ADM_DATA", 8, &size), kJtBadRequest);
    EXPECT_EQ(JtGetTypeSize_serve("ADM_DATA", 9, &size), kJtSuccess);
}

TEST_P(TypeRequests, FieldAnswers)
{
    const Arch& a = GetParam();
    const std::uint32_t p = a.pointerSize;
    // A kernel-range base address; answers in the data and short forms are this plus the field
    // offset.
    const std::uint64_t at = 0xFFFFF80000010000ull;
    struct Case {
        const char* type;
        const char* field;
        std::uint32_t options;
        JtFieldReply reply;
    };
    // The grid offsets show a 48-byte array of rows of four 4-byte cells starting at p + 16. On
    // x64, grid[2][3] is 8 + 16 + 2*16 + 3*4 = 68 bytes in. Empty path parts ("..") and trailing
    // blanks are ignored.
    const Case cases[] = {
        {"ADM_DATA", "cookie", kOffsetForm, {0, p, 0}},
        {"ADM_DATA", "middle.inner.value", kOffsetForm, {0, 4, a.valueOffset}},
        {"ADM_DATA", "middle.inner.value", kDataForm, {at + a.valueOffset, 4, 0}},
        {"ADM_DATA", "middle.inner.value", kShortForm, {at + a.valueOffset, 4, 0}},
        {"ADM_DATA", "middle..inner.value", kOffsetForm, {0, 4, a.valueOffset}},
        {"VERIDADOR!_ADM_DATA", "next", kDataForm, {at + a.nextOffset, p, 0}},
        {"ADM_DATA", "next \t ", kOffsetForm, {0, p, a.nextOffset}},
        {"ADM_DATA", "grid", kDataForm, {at + p + 16, 48, 0}},
        {"ADM_DATA", "units", kShortForm, {at + p + 16 + 52, 4, 0}},
        // Array elements: the element's offset and size, one index per bracket.
        {"ADM_DATA", "grid[1]", kOffsetForm, {0, 16, p + 16 + 16}},
        {"ADM_DATA", "grid[2][3]", kDataForm, {at + p + 16 + 32 + 12, 4, 0}},
        {"ADM_DATA", "grid[0][1] ", kShortForm, {at + p + 16 + 4, 4, 0}},
        {"ADM_DATA", "middle.tag[5]", kOffsetForm, {0, 1, p + 5}},
        {"DRIVE", "size", kOffsetForm, {0, 4, 4}},
        {"DRIVE", "slot", kDataForm, {at + 8, 4, 0}},
        {"VERIDADOR!HEADER", "size", kShortForm, {at + 4, 4, 0}},
        // A bit field: its storage unit, with its position and width in the copy and short forms.
        {"FLAG_WORD", "first", kDataForm, {at, 4, fieldBitsWord(0, 1)}},
        {"FLAG_WORD", "middle", kShortForm, {at, 4, fieldBitsWord(1, 3)}},
        {"FLAG_WORD", "rest", kDataForm, {at, 4, fieldBitsWord(4, 28)}},
        {"FLAG_WORD", "middle", kOffsetForm, {0, 4, 0}},
        // Records declared inside records ("A.B").
        {"DD_DEV_INFO.DEAD_INFO_TAG", "when", kOffsetForm, {0, 4, 4}},
        {"DD_DEV_INFO.DEAD_INFO_TAG", "retries", kDataForm, {at + 2, 2, 0}},
        {"VERIDADOR!DD_DEV_INFO.DEAD_INFO_TAG", "reason", kShortForm, {at, 2, 0}},
        {"DEAD_INFO_TAG", "other", kOffsetForm, {0, 12, 0}},
        {"DD_DEV_INFO", "dead_info.when", kDataForm, {at + 8, 4, 0}},
        {"DRIVE_SLOT.SPARING_INFO_TAG", "progress", kDataForm, {at + 4, 4, 0}},
        {"veridador!_DRIVE_SLOT.SPARING_INFO_TAG", "target", kOffsetForm, {0, 2, 2}},
        // A pointer typedef's fields are those of the record it points to.
        {"PQUEUE_ENTRY", "next", kOffsetForm, {0, p, 8}},
        {"VERIDADOR!PQUEUE_ENTRY", "flags", kDataForm, {at + 4, 4, 0}},
        {"QUEUE_LINK", "next", kShortForm, {at + 8, p, 0}},
        {"veridador.sys!QUEUE_LINK", "flags", kOffsetForm, {0, 4, 4}},
    };
    for (const Case& c : cases) {
        // The offset form is sent with address 0, the others with at, which matches the zero or
        // at-based addresses expected above.
        JtFieldRequest r = field(c.type, c.field, c.options, c.options == kOffsetForm ? 0 : at);
        // Primed with ones so that any field the call leaves unwritten shows up as a mismatch.
        JtFieldReply reply{1, 1, 1};
        ASSERT_EQ(JtDumpSymbolInfo_serve(&r, sizeof r, &reply), kJtSuccess) << c.type << " " << c.field;
        EXPECT_EQ(reply.fieldAddress, c.reply.fieldAddress) << c.type << " " << c.field;
        EXPECT_EQ(reply.fieldSize, c.reply.fieldSize) << c.type << " " << c.field;
        EXPECT_EQ(reply.fieldOffset, c.reply.fieldOffset) << c.type << " " << c.field;
    }
}

// Covers unknown members, malformed or out-of-range indexes, indexing a non-array, wrong case,
// unknown types, and bad fieldOptions. Every failure must come back with a non-success status and
// a zeroed reply.
TEST_P(TypeRequests, FieldFailuresAreNeverSuccess)
{
    struct Case {
        JtFieldRequest request;
        std::uint32_t status;
    };
    JtFieldRequest unterminated = field("ADM_DATA", "cookie", kOffsetForm);
    // The field name fills its whole buffer with no terminator, which counts as too long rather
    // than as a bad request.
    std::memset(unterminated.fieldName, 'f', sizeof unterminated.fieldName);
    JtFieldRequest longType = field("ADM_DATA", "cookie", kOffsetForm);
    std::memset(longType.typeName, 'T', sizeof longType.typeName);
    const Case cases[] = {
        {field("ADM_DATA", "missing", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "missing", kDataForm, 0x1000), kJtNotFound},
        {field("ADM_DATA", "middle.missing.value", kShortForm, 0x1000), kJtNotFound},
        {field("ADM_DATA", "", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "grid[3]", kOffsetForm), kJtNotFound},  // past the array's end
        {field("ADM_DATA", "grid[2][4]", kDataForm, 0x1000), kJtNotFound},
        {field("ADM_DATA", "grid[1", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "grid[]", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "grid[x]", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "grid[1]x", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "units[0]", kOffsetForm), kJtNotFound},  // not an array
        {field("ADM_DATA", "middle[0].inner", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "Cookie", kOffsetForm), kJtNotFound},  // member names keep their case
        {field("NO_SUCH_TYPE", "cookie", kOffsetForm), kJtNoSymbol},
        {field("VERIDADOR!NO_SUCH_TYPE", "cookie", kDataForm), kJtNotFound},
        // The inner record's members, not those of a global record of its name.
        {field("DD_DEV_INFO.DEAD_INFO_TAG", "other", kOffsetForm), kJtNotFound},
        {field("DD_DEV_INFO.NO_SUCH_TAG", "when", kDataForm, 0x1000), kJtNoSymbol},
        // A pointer to no record has no fields; a pointer typedef has no members of its own name.
        {field("PUNIT_COUNTER", "state", kOffsetForm), kJtNotFound},
        {field("TEXT_HANDLE", "next", kDataForm, 0x1000), kJtNotFound},
        {field("PQUEUE_ENTRY", "missing", kShortForm, 0x1000), kJtNotFound},
        {field("PNO_SUCH_ENTRY", "next", kOffsetForm), kJtNoSymbol},
        {field("VERIDADOR!PNO_SUCH_ENTRY", "next", kOffsetForm), kJtNotFound},
        {field("ADM_DATA", "cookie", 0x20), kJtBadRequest},
        {field("ADM_DATA", "cookie", 0), kJtBadRequest},
        {unterminated, kJtNameTooLong},
        {longType, kJtNameTooLong},
    };
    for (const Case& c : cases) {
        JtFieldReply reply{1, 1, 1};
        EXPECT_EQ(JtDumpSymbolInfo_serve(&c.request, sizeof c.request, &reply), c.status)
            << c.request.typeName << " " << c.request.fieldName;
        // OR of the three reply words: all must be zero after a failure, even though the reply
        // began as ones.
        EXPECT_EQ(reply.fieldAddress | reply.fieldSize | reply.fieldOffset, 0u);
    }
    JtFieldRequest r = field("ADM_DATA", "cookie", kOffsetForm);
    JtFieldReply reply{};
    // A request one byte shorter than the structure is rejected before any name is read.
    EXPECT_EQ(JtDumpSymbolInfo_serve(&r, sizeof r - 1, &reply), kJtBadRequest);
}

// With a field count of 0 and an empty name, only the type is looked up: a known one succeeds with
// an all-zero reply, and an unknown one fails as usual.
TEST_P(TypeRequests, RecordFormChecksTheTypeOnly)
{
    JtFieldRequest known = field("ADM_DATA", "", kShortForm, 0x1000, 0);
    JtFieldReply reply{1, 1, 1};
    EXPECT_EQ(JtDumpSymbolInfo_serve(&known, sizeof known, &reply), kJtSuccess);
    EXPECT_EQ(reply.fieldAddress | reply.fieldSize | reply.fieldOffset, 0u);
    JtFieldRequest unknown = field("VERIDADOR!NO_SUCH_TYPE", "", kShortForm, 0x1000, 0);
    EXPECT_EQ(JtDumpSymbolInfo_serve(&unknown, sizeof unknown, &reply), kJtNotFound);
}

// Asks the same successes and failures repeatedly, so a cached answer must match the first one and
// a failure must not be cached as a success.
TEST_P(TypeRequests, AnswersAskedAgainAreTheSameAndFailuresFailAgain)
{
    const Arch& a = GetParam();
    const std::uint64_t at = 0x2000;
    struct Case {
        JtFieldRequest request;
        std::uint32_t status;
        JtFieldReply reply;
    };
    const Case cases[] = {
        {field("ADM_DATA", "next", kOffsetForm), kJtSuccess, {0, a.pointerSize, a.nextOffset}},
        {field("ADM_DATA", "next", kDataForm, at), kJtSuccess, {at + a.nextOffset, a.pointerSize, 0}},
        {field("ADM_DATA", "next", kShortForm, 0x10), kJtSuccess, {0x10 + a.nextOffset, a.pointerSize, 0}},
        {field("FLAG_WORD", "middle", kShortForm, at), kJtSuccess, {at, 4, fieldBitsWord(1, 3)}},
        {field("FLAG_WORD", "middle", kOffsetForm), kJtSuccess, {0, 4, 0}},
        {field("ADM_DATA", "missing", kDataForm, at), kJtNotFound, {}},
        {field("ADM_DATA", "grid[3]", kOffsetForm), kJtNotFound, {}},
    };
    // Each round in another order, so that any answer may be the first of its member.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Rounds 0 and 2 go forward and round 1 backward. For instance, FLAG_WORD middle is
            // met in short form before offset form in round 0, and the other way round in round 1.
            const Case& c = cases[round == 1 ? std::size(cases) - 1 - i : i];
            JtFieldReply reply{1, 1, 1};
            EXPECT_EQ(JtDumpSymbolInfo_serve(&c.request, sizeof c.request, &reply), c.status)
                << round << " " << c.request.typeName << " " << c.request.fieldName;
            EXPECT_EQ(reply.fieldAddress, c.reply.fieldAddress) << round << " " << c.request.fieldName;
            EXPECT_EQ(reply.fieldSize, c.reply.fieldSize) << round << " " << c.request.fieldName;
            EXPECT_EQ(reply.fieldOffset, c.reply.fieldOffset) << round << " " << c.request.fieldName;
        }
}

// Four threads each send 200 requests. Each thread counts its mistakes in its own slot of wrong,
// so no counter is shared between threads.
TEST_P(TypeRequests, ClientThreadsShareTheCache)
{
    const Arch& a = GetParam();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The parity of i + t makes thread 0 start with DRIVE and thread 1 with ADM_DATA,
                // so the two requests interleave across threads.
                bool drive = (i + t) % 2 == 0;
                JtFieldRequest r = drive ? field("DRIVE", "size", kOffsetForm)
                                         : field("ADM_DATA", "middle.inner.value", kOffsetForm);
                JtFieldReply reply{};
                std::uint32_t expected = drive ? 4 : a.valueOffset;
                if (JtDumpSymbolInfo_serve(&r, sizeof r, &reply) != kJtSuccess || reply.fieldOffset != expected)
                    ++wrong[t];
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Not parameterised: it needs both builds loaded at once, each at its own arch's load base.
TEST(FieldType, RememberedTypeBelongsToItsModule)
{
    // Two modules with records of one name but different layouts, asked in turn.
    TargetEnv env;
    const Arch& wide = targettest::kArches[0];
    const Arch& narrow = targettest::kArches[1];
    // The x86 build gets another file name, so it loads as module OTHER next to VERIDADOR.
    std::string other = env.link(TargetEnv::moduleFolder(narrow) + "/veridador.sys", "other.sys");
    env.setDrivers({{TargetEnv::moduleFolder(wide) + "/veridador.sys", wide.loadBase}, {other, narrow.loadBase}});
    // The second round must get answers remembered per module, not the last module's layout for a
    // shared record name.
    for (int round = 0; round < 2; ++round)
        for (const auto& [type, expected] : {std::pair{"VERIDADOR!ADM_DATA", wide.nextOffset},
                                             std::pair{"OTHER!ADM_DATA", narrow.nextOffset}}) {
            JtFieldRequest r{};
            std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
            std::snprintf(r.fieldName, sizeof r.fieldName, "next");
            r.fieldOptions = kOffsetForm;
            JtFieldReply reply{};
            ASSERT_EQ(JtDumpSymbolInfo_serve(&r, sizeof r, &reply), kJtSuccess) << type;
            EXPECT_EQ(reply.fieldOffset, expected) << type;
        }
}

TEST(FieldType, KeptAnswersEndWithTheirModule)
{
    // The module of one name is loaded again from another file whose record lies otherwise.
    TargetEnv env;
    const Arch& wide = targettest::kArches[0];
    const Arch& narrow = targettest::kArches[1];
    auto nextOffset = [] {
        JtFieldRequest r{};
        std::snprintf(r.typeName, sizeof r.typeName, "VERIDADOR!ADM_DATA");
        std::snprintf(r.fieldName, sizeof r.fieldName, "next");
        r.fieldOptions = kOffsetForm;
        JtFieldReply reply{};
        EXPECT_EQ(JtDumpSymbolInfo_serve(&r, sizeof r, &reply), kJtSuccess);
        return reply.fieldOffset;
    };
    env.setFixtureDriver(wide);
    EXPECT_EQ(nextOffset(), wide.nextOffset);
    EXPECT_EQ(nextOffset(), wide.nextOffset);
    // Between the two loads the cache is cleared and the x86 build replaces the x64 one under the
    // same module name. The next answer must then come from the new layout, not the one remembered
    // before.
    JtGetSymbolValue_cleanup();
    env.setFixtureDriver(narrow);
    EXPECT_EQ(nextOffset(), narrow.nextOffset);
}

// gtest prints each parameter through PrintTo, so failure messages name the arch by its folder.
INSTANTIATE_TEST_SUITE_P(Arches, TypeRequests, ::testing::ValuesIn(targettest::kArches));

}  // namespace
