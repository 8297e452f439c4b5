// Typed-read requests as the 64-bit extension sends them, answered from fixture symbol files.
#include "typed_answers.h"

#include "extapi/extapi.h"
#include "fake_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using testkit::fakeHost;

// One target flavour: its fixture folder, its pointer size and where PORT_INFO's name field lands
// under its alignment.
struct Arch {
    const char* folder;
    std::uint32_t pointerSize;
    // PORT_INFO under the target's alignment.
    std::uint32_t nameOffset;
};
// The name offset differs by 4 between the two flavours (24 against 20), while the fixed fields
// before it keep the same offsets.
const Arch kArches[] = {{"x64", 8, 24}, {"x86", 4, 20}};
// gtest calls PrintTo to name the parameter in failure messages, so a failing case shows x64 or
// x86.
void PrintTo(const Arch& a, std::ostream* os) { *os << a.folder; }

constexpr std::uint64_t kPort = 0xFFFFF80000200000ull;

class TypedAnswers : public ::testing::TestWithParam<Arch> {
protected:
    testkit::TypedAnswers answers;

    // Each case resets the shared fake host, loads the answers for the flavour's fixture folder
    // and writes one PORT_INFO record at kPort: state at +0, speed at +2, flags at +4, wwn at +8
    // and the name at the flavour's offset.
    void SetUp() override
    {
        fakeHost().reset();
        answers = testkit::makeTypedAnswers(std::string(FIXTURE_DIR) + "/" + GetParam().folder, "veridador");
        testkit::SparseMemory& m = fakeHost().memory;
        m.put8(kPort, 3);
        m.put16(kPort + 2, 0x1234);
        m.put32(kPort + 4, 0xA5A5A5A5);
        m.put64(kPort + 8, 0x5006016000000001ull);
        m.putText(kPort + GetParam().nameOffset, "port0");
        // The physical copy of speed holds 0x4321 against 0x1234 in virtual memory, so a read can
        // be traced to the space it came from.
        fakeHost().physical.put16(kPort + 2, 0x4321);
    }
    void TearDown() override { fakeHost().reset(); }

    // A request carries at most one field; size must be kSymDumpParamSize, and options default to
    // no printing.
    static extapi::SymDumpParam param(const char* type, std::uint64_t address, extapi::FieldInfo* field,
                                      std::uint32_t options = extapi::DBG_DUMP_NO_PRINT)
    {
        extapi::SymDumpParam p{};
        p.size = extapi::kSymDumpParamSize;
        p.sName = type;
        p.Options = options;
        p.addr = address;
        p.nFields = field ? 1 : 0;
        p.Fields = field;
        return p;
    }
    // The full struct size is passed as the buffer length; MalformedRequestsFail shows that a
    // shorter length is refused.
    std::uint32_t ask(std::uint16_t request, extapi::SymDumpParam& p) { return answers(request, &p, sizeof p); }
    // The size comes back as the return value itself, with 0 for a type that is not found.
    std::uint32_t typeSize(const char* type)
    {
        extapi::SymDumpParam p = param(type, 0, nullptr, extapi::DBG_DUMP_NO_PRINT | extapi::DBG_DUMP_GET_SIZE_ONLY);
        return ask(extapi::IG_GET_TYPE_SIZE, p);
    }
};

TEST_P(TypedAnswers, PointerWidth)
{
    // The answer starts at 7 so the check proves the reply overwrites it with 1 or 0.
    std::uint32_t answer = 7;
    EXPECT_EQ(answers(extapi::IG_IS_PTR64, &answer, sizeof answer), 1u);
    EXPECT_EQ(answer, GetParam().pointerSize == 8 ? 1u : 0u);
}

TEST_P(TypedAnswers, TypeSizes)
{
    const std::uint32_t p = GetParam().pointerSize;
    EXPECT_EQ(typeSize("PORT_INFO"), 40u);
    // A module-qualified name is accepted; 168 = 8 bytes before ports plus 4 PORT_INFO entries of
    // 40 bytes, matching ports at offset 8 with size 160.
    EXPECT_EQ(typeSize("veridador!_PORT_TABLE"), 168u);
    EXPECT_EQ(typeSize("PORT_INFO *"), p);
    EXPECT_EQ(typeSize("ULONG_PTR"), p);
    EXPECT_EQ(typeSize("NO_SUCH_TYPE"), 0u);
    EXPECT_EQ(typeSize(std::string(256, 'T').c_str()), 0u);
}

TEST_P(TypedAnswers, FieldOffsets)
{
    struct Case {
        const char* type;
        const char* field;
        std::uint32_t offset, size;
    };
    const Case cases[] = {
        {"PORT_INFO", "speed", 2, 2},
        {"PORT_INFO", "wwn", 8, 8},
        {"PORT_INFO", "name", GetParam().nameOffset, 16},
        {"PORT_TABLE", "ports", 8, 160},
    };
    for (const Case& c : cases) {
        extapi::FieldInfo f{};
        f.fName = c.field;
        f.printName = "";
        f.fOptions = extapi::kFieldOffsetOptions;
        extapi::SymDumpParam p = param(c.type, 0, &f);
        // Offset requests return 0 on success and report the field's offset in address and its
        // size in size.
        ASSERT_EQ(ask(extapi::IG_DUMP_SYMBOL_INFO, p), 0u) << c.field;
        EXPECT_EQ(f.address, c.offset) << c.field;
        EXPECT_EQ(f.size, c.size) << c.field;
    }
}

TEST_P(TypedAnswers, FieldDataCopiesWhatFitsTheBuffer)
{
    std::uint8_t buffer[8];
    auto getFieldData = [&](const char* field, std::uint32_t size) {
        std::memset(buffer, 0, sizeof buffer);
        extapi::FieldInfo f{};
        f.fName = field;
        f.fOptions = extapi::kFieldDataOptions;
        f.pBuffer = buffer;
        f.BufferSize = size;
        extapi::SymDumpParam p = param("PORT_INFO", kPort, &f);
        std::uint32_t result = ask(extapi::IG_DUMP_SYMBOL_INFO, p);
        return std::make_pair(result, f.size);
    };
    EXPECT_EQ(getFieldData("flags", 8), std::make_pair(0u, 4u));
    // flags is 4 bytes of 0xA5, so the last four bytes keep the zeros from memset.
    EXPECT_EQ(std::memcmp(buffer, "\xA5\xA5\xA5\xA5\0\0\0\0", 8), 0);
    // Too small a buffer: what fits is copied, and the field's size tells the asker.
    EXPECT_EQ(getFieldData("wwn", 4), std::make_pair(0u, 8u));
    // wwn 0x5006016000000001 is stored little-endian, so only its low four bytes 01 00 00 00 fit a
    // 4-byte buffer.
    EXPECT_EQ(std::memcmp(buffer, "\x01\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(getFieldData("wwn", 8), std::make_pair(0u, 8u));
    // With room for all 8 bytes, the top byte 0x50 of wwn lands in buffer[7].
    EXPECT_EQ(buffer[7], 0x50);
    EXPECT_NE(getFieldData("missing", 8).first, 0u);
}

TEST_P(TypedAnswers, ShortFieldRecordThenFields)
{
    // With no field, a request only checks that the type is known and the record's bytes at the
    // address can be read.
    extapi::SymDumpParam record = param("PORT_INFO", kPort, nullptr);
    EXPECT_EQ(ask(extapi::IG_DUMP_SYMBOL_INFO, record), 0u);
    extapi::SymDumpParam unknown = param("NO_SUCH_TYPE", kPort, nullptr);
    EXPECT_NE(ask(extapi::IG_DUMP_SYMBOL_INFO, unknown), 0u);
    // A record whose bytes cannot be read does not open.
    extapi::SymDumpParam unreadable = param("PORT_INFO", 0x1000, nullptr);
    EXPECT_EQ(ask(extapi::IG_DUMP_SYMBOL_INFO, unreadable), testkit::kFieldReadFailed);

    struct Case {
        const char* field;
        std::uint32_t options;
        std::uint64_t address;
        std::uint32_t result;
        std::uint64_t value;
    };
    // Short-field reads return the value in address; the missing field answers 6 and keeps the
    // 0xFEED preset, while the unmapped read answers kFieldReadFailed and zeroes it.
    const Case cases[] = {
        {"state", extapi::DBG_DUMP_NO_PRINT, kPort, 0, 3},
        {"speed", extapi::DBG_DUMP_NO_PRINT, kPort, 0, 0x1234},
        {"wwn", extapi::DBG_DUMP_NO_PRINT, kPort, 0, 0x5006016000000001ull},
        {"speed", extapi::DBG_DUMP_NO_PRINT | extapi::DBG_DUMP_READ_PHYSICAL, kPort, 0, 0x4321},
        {"next", extapi::DBG_DUMP_NO_PRINT, 0x1000, testkit::kFieldReadFailed, 0},  // unmapped
        {"missing", extapi::DBG_DUMP_NO_PRINT, kPort, 6, 0xFEED},
    };
    for (const Case& c : cases) {
        extapi::FieldInfo f{};
        f.fName = c.field;
        f.fOptions = extapi::kShortFieldOptions;
        f.address = 0xFEED;
        extapi::SymDumpParam p = param("PORT_INFO", c.address, &f, c.options);
        EXPECT_EQ(ask(extapi::IG_DUMP_SYMBOL_INFO, p), c.result) << c.field;
        EXPECT_EQ(f.address, c.value) << c.field;
    }
}

TEST_P(TypedAnswers, MalformedRequestsFail)
{
    struct Case {
        const char* type;
        const char* field;
        std::uint32_t options;
        std::uint32_t result;
    };
    const std::string longName(64, 'f');
    const Case cases[] = {
        // Sent without names, as the console host sends it; the device answers no field.
        {"PORT_INFO", "flags", extapi::DBG_DUMP_FIELD_COPY_FIELD_DATA, 6},
        {"PORT_INFO", "flags", 0, 87},
        {"PORT_INFO", longName.c_str(), extapi::kFieldOffsetOptions, 2},
        {longName.c_str(), "flags", extapi::kFieldOffsetOptions, 2},
    };
    for (const Case& c : cases) {
        extapi::FieldInfo f{};
        f.fName = c.field;
        f.fOptions = c.options;
        extapi::SymDumpParam p = param(c.type, kPort, &f);
        EXPECT_EQ(ask(extapi::IG_DUMP_SYMBOL_INFO, p), c.result) << c.options;
    }
    extapi::SymDumpParam p = param("PORT_INFO", kPort, nullptr);
    // A buffer 8 bytes shorter than SymDumpParam must be refused even though its contents are well
    // formed.
    EXPECT_NE(answers(extapi::IG_DUMP_SYMBOL_INFO, &p, sizeof p - 8), 0u);
}

// Every TEST_P above runs once per entry of kArches.
INSTANTIATE_TEST_SUITE_P(Arches, TypedAnswers, ::testing::ValuesIn(kArches));

}  // namespace
