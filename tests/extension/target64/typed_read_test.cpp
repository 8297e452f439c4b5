// Typed target access: the requests each operation sends, what it makes of the answers, and the
// failure texts.
#include "extapi/extapi.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/output.h"
#include "t64_fixture.h"
#include "target64/typed_read.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace brendl::t64;
using t64test::T64Test;

constexpr std::uint64_t kEncl = 0xFFFFF80000401000;  // a CM_ENCL_DESC above 4 GB

// Writes the CM_ENCL_DESC fields little-endian at the offsets sampleTypes gives. The name's eight
// characters fill half of its 16 bytes, and the tests expect the other half to read as zero.
void putEncl(testkit::FakeHost& host) {
    host.memory.map(kEncl, 0x40);
    host.memory.put32(kEncl + 0x0, 0x11223344);
    host.memory.put32(kEncl + 0x4, 0x80000001);
    host.memory.put8(kEncl + 0x8, 0xA5);
    host.memory.put16(kEncl + 0xC, 0xBEEF);
    host.memory.put64(kEncl + 0x10, 0xFFFFF80000402000);
    host.memory.putText(kEncl + 0x18, "ENCL 0_1");
}

// Each GetTypeSize call sends its own IG_GET_TYPE_SIZE request carrying the type name. ULONG_PTR
// follows the reported pointer width, a pointer type is 8 bytes on a 64-bit target, and an unknown
// type gives 0.
TEST_F(T64Test, TypeSizesComeFromTheHostAndZeroForAnUnknownType) {
    const struct {
        const char* type;
        bool pointers64;
        std::uint32_t size;
    } cases[] = {
        {"CM_ENCL_DESC", true, 0x40},
        {"ULONG_PTR", true, 8},
        {"ULONG_PTR", false, 4},
        {"ADM_DATA*", true, 8},
        {"NO_SUCH_TYPE", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        table.pointers64 = c.pointers64;
        table.requests.clear();
        EXPECT_EQ(GetTypeSize(c.type), c.size);
        auto sent = table.sent(extapi::IG_GET_TYPE_SIZE);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type);
    }
}

// The offset is obtained by an IG_DUMP_SYMBOL_INFO request for one field of a record at address 0,
// with field options 0x1008 and options 0x40. A result of 0 means success, and a failure prints
// nothing.
TEST_F(T64Test, FieldOffsetsAreAskedOfTheRecordAtZero) {
    const struct {
        const char* type;
        const char* field;
        bool ok;
        std::uint32_t offset;
    } cases[] = {
        {"CM_ENCL_DESC", "state", true, 0x0},
        {"CM_ENCL_DESC", "name", true, 0x18},
        {"ADM_DATA", "fru_tabl", true, 0x110},
        {"CM_ENCL_DESC", "no_such_field", false, 0},
        {"NO_SUCH_TYPE", "state", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        table.requests.clear();
        // Prefilled to show that a failure writes 0 to the offset instead of leaving the caller's
        // value.
        std::uint32_t offset = 0xDEAD;  // written on failure too
        std::uint32_t result = GetFieldOffset(c.type, c.field, &offset);
        EXPECT_EQ(result == 0, c.ok);
        EXPECT_EQ(offset, c.offset);
        auto sent = table.sent(extapi::IG_DUMP_SYMBOL_INFO);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type);
        EXPECT_EQ(sent[0].field, c.field);
        EXPECT_EQ(sent[0].fieldOptions, 0x1008u);
        EXPECT_EQ(sent[0].options, 0x40u);
        EXPECT_EQ(sent[0].address, 0u);
    }
    EXPECT_EQ(host.output, "");
}

// A field shorter than the buffer is copied to its start, and the rest of the buffer is zeroed:
// the 1-byte encl_type 0xA5 read into 4 bytes gives A5 00 00 00. The request carries the record's
// address, field options 0x1028, and the caller's size as the buffer size.
TEST_F(T64Test, FieldDataIsZeroExtendedIntoTheCallersBuffer) {
    putEncl(host);
    const struct {
        const char* field;
        std::uint32_t size;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"state", 8, {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}},
        {"state", 4, {0x44, 0x33, 0x22, 0x11}},
        {"encl_type", 4, {0xA5, 0, 0, 0}},
        {"fault_symptom", 2, {0xEF, 0xBE}},
        {"next", 8, {0x00, 0x20, 0x40, 0x00, 0x00, 0xF8, 0xFF, 0xFF}},
        {"name", 16, {'E', 'N', 'C', 'L', ' ', '0', '_', '1', 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        table.requests.clear();
        std::vector<std::uint8_t> buffer(c.size, 0xFF);
        EXPECT_EQ(GetFieldData(kEncl, "CM_ENCL_DESC", c.field, c.size, buffer.data()), 0u);
        EXPECT_EQ(buffer, c.want);
        auto sent = table.sent(extapi::IG_DUMP_SYMBOL_INFO);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].fieldOptions, 0x1028u);
        EXPECT_EQ(sent[0].options, 0x40u);
        EXPECT_EQ(sent[0].address, kEncl);
        EXPECT_EQ(sent[0].bufferSize, c.size);
    }
    EXPECT_EQ(host.output, "");
}

TEST_F(T64Test, FailedFieldDataLeavesTheBufferCleared) {
    putEncl(host);
    const struct {
        const char* what;
        std::uint64_t address;
        const char* field;
    } cases[] = {
        {"unknown field", kEncl, "no_such_field"},
        {"record not readable", 0xFFFFF80000900000, "state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t value = 0xFFFFFFFF;
        // An unknown field and an unreadable record both return nonzero, clear the caller's buffer
        // to 0, and print nothing.
        EXPECT_NE(GetFieldData(c.address, "CM_ENCL_DESC", c.field, sizeof value, &value), 0u);
        EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(host.output, "");
}

TEST_F(T64Test, AFieldLargerThanTheBufferAbandonsTheCommandWithoutOverrunningIt) {
    putEncl(host);
    unsigned char buffer[12];
    std::memset(buffer, 0xCC, sizeof buffer);
    // The 8-byte next field does not fit a 4-byte buffer. GetFieldData prints the message and
    // throws CommandAbandoned. The check from byte 4 onward shows nothing past the stated size is
    // written.
    EXPECT_THROW(GetFieldData(kEncl, "CM_ENCL_DESC", "next", 4, buffer), CommandAbandoned);
    EXPECT_EQ(host.output, "Not enough space to read CM_ENCL_DESC-next\n");
    for (std::size_t i = 4; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0xCC) << "byte " << i;
}

constexpr std::uint64_t kOther = kEncl + 0x1000;  // a second CM_ENCL_DESC

// Both records, a host that tells where the fields it reads lie, and a bit field "level" (bits 3
// to 7 of flags).
void putPlacedRecords(testkit::FakeHost& host, testkit::TypedTable& table) {
    // tellsPlacement makes the host report each field's offset and size. The level field is at
    // offset 4, 4 bytes, bit 3, 5 bits long. For kOther, flags 0xF8 gives (0xF8 >> 3) & 0x1F =
    // 0x1F. For kEncl, flags 0x80000001 gives 0.
    table.tellsPlacement = true;
    table.types["CM_ENCL_DESC"].fields["level"] = {0x4, 4, 3, 5};
    putEncl(host);
    host.memory.map(kOther, 0x40);
    host.memory.put32(kOther + 0x0, 0x55667788);
    host.memory.put32(kOther + 0x4, 0x000000F8);
    host.memory.put8(kOther + 0x8, 0x5A);
    host.memory.put64(kOther + 0x10, 0xFFFFF80000403000);
}

// What one probe command read, in order; the probe is a plain function, as a command is.
std::vector<std::uint64_t> probed;
// Records 0xBAD when the read fails and the value otherwise, so the probe's results can be checked
// in order.
std::uint64_t fieldValue(std::uint64_t record, const char* field, std::uint32_t size = 4) {
    std::uint64_t value = 0;
    std::uint32_t result = GetFieldData(record, "CM_ENCL_DESC", field, size, &value);
    probed.push_back(result == 0 ? value : 0xBAD);
    return value;
}

// Within one command, once the host has placed a field, any record of that type reads it straight
// from memory with no new request. A field the host never places is asked every time.
// GetShortField's field form reuses those placements too: kOther's state needs no request, but its
// encl_type is asked once, and later serves kEncl. kOther's next is placed at 8 bytes, so reading
// it into 4 abandons the command before 0xEEEE is pushed.
TEST_F(T64Test, AFieldTheHostPlacedIsReadWithoutAskingForTheRestOfTheCommand) {
    constexpr std::uint64_t kUnmapped = 0xFFFFF80000900000;
    putPlacedRecords(host, table);
    const auto probe = [](const brendl::Call&) {
        fieldValue(kEncl, "state");
        fieldValue(kOther, "state");                     // placed: read here
        fieldValue(kUnmapped, "state");                  // placed, unreadable: a failure, 0 left
        fieldValue(kOther, "level");
        fieldValue(kEncl, "level");                      // placed: its bits taken here
        fieldValue(kEncl, "no_such_field");              // never placed: asked each time
        fieldValue(kOther, "no_such_field");
        GetShortField(kOther, "CM_ENCL_DESC", kShortRecord);
        probed.push_back(GetShortField(0, "state", kShortField));  // placed by the reads above
        probed.push_back(GetShortField(0, "encl_type", kShortField));
        GetShortField(kEncl, "CM_ENCL_DESC", kShortRecord);
        probed.push_back(GetShortField(0, "encl_type", kShortField));
        fieldValue(kEncl, "next", 8);
        fieldValue(kOther, "next", 4);                    // placed at 8 bytes: too large for 4
        probed.push_back(0xEEEE);                         // not reached
    };
    probed.clear();
    // runCommand catches the abandonment and prints "Caught exception in probe()" after the space
    // message.
    brendl::runCommand("probe", probe, {nullptr, nullptr, 0, 0, ""});
    const std::vector<std::uint64_t> values{0x11223344, 0x55667788, 0xBAD, 0x1F, 0x0, 0xBAD, 0xBAD,
                                            0x55667788, 0x5A, 0xA5, 0xFFFFF80000402000};
    EXPECT_EQ(probed, values);
    EXPECT_EQ(host.output, "Not enough space to read CM_ENCL_DESC-next\nCaught exception in probe()\n");
    std::vector<std::string> asked;
    for (const auto& r : table.sent(extapi::IG_DUMP_SYMBOL_INFO))
        asked.push_back(r.field + "@" + std::to_string(r.address - kEncl));
    // The entries are field@offset from kEncl, in request order. An empty field name is the record
    // form of GetShortField.
    const std::vector<std::string> firstCommand{"state@0", "level@4096", "no_such_field@0", "no_such_field@4096",
                                                "@4096", "encl_type@4096", "@0", "next@0"};
    EXPECT_EQ(asked, firstCommand);

    // The next command asks again.
    table.requests.clear();
    probed.clear();
    // Placements do not outlive the command: the next command's first read of a field sends a
    // request again.
    brendl::runCommand("probe", [](const brendl::Call&) { fieldValue(kOther, "state"); }, {nullptr, nullptr, 0, 0, ""});
    EXPECT_EQ(probed, std::vector<std::uint64_t>{0x55667788});
    EXPECT_EQ(table.sent(extapi::IG_DUMP_SYMBOL_INFO).size(), 1u);
}

// Fields of records read whole, as a command reading several fields of each record reads them.
struct CopiedField {
    const char* what;
    std::uint64_t record;
    const char* type;
    const char* field;
    std::uint64_t value;  // 0xBAD: the read fails
    bool fromCopy;        // no request and no read of its own
};

// readRecord copies a whole record when the type's size is known. Fields already placed by the
// host then come from that copy, with no request and no read. The first record's fields are each
// asked, which is how they become placed. kShort cannot be read whole, so its fields go one by
// one: state at 0 reads, while 8-byte next at 0x10 runs past 0x14 and fails. A type with no size
// also falls back to field by field.
TEST_F(T64Test, ARecordReadWholeGivesTheFieldsTheHostPlacedFromOneRead) {
    constexpr std::uint64_t kShort = kEncl + 0x2000;  // only its first 0x14 bytes readable
    putPlacedRecords(host, table);
    host.memory.map(kShort, 0x14);
    host.memory.put32(kShort + 0x0, 0x99AABBCC);
    static const CopiedField cases[] = {
        {"first record: each field placed by the host", kEncl, "CM_ENCL_DESC", "state", 0x11223344, false},
        {"", kEncl, "CM_ENCL_DESC", "level", 0x0, false},
        {"", kEncl, "CM_ENCL_DESC", "next", 0xFFFFF80000402000, false},
        {"next record: placed fields from its copy", kOther, "CM_ENCL_DESC", "state", 0x55667788, true},
        {"", kOther, "CM_ENCL_DESC", "level", 0x1F, true},
        {"", kOther, "CM_ENCL_DESC", "next", 0xFFFFF80000403000, true},
        {"a field never placed is asked each time", kOther, "CM_ENCL_DESC", "no_such_field", 0xBAD, false},
        {"record not readable whole: field by field", kShort, "CM_ENCL_DESC", "state", 0x99AABBCC, false},
        {"", kShort, "CM_ENCL_DESC", "next", 0xBAD, false},
        {"type without a size: field by field", kEncl, "NO_SUCH_TYPE", "state", 0xBAD, false},
    };
    struct Seen {
        std::uint64_t value;
        std::size_t asked;  // requests and reads of the field's own
    };
    // These are static so the capture-less probe lambda, which must be a plain function like a
    // command, can still reach them.
    static std::vector<Seen> seen;
    static const testkit::TypedTable* requests;
    static const testkit::FakeHost* target;
    seen.clear();
    requests = &table;
    target = &host;
    const auto probe = [](const brendl::Call&) {
        // Counts field requests plus memory reads, so a field served from the copy adds zero.
        const auto asked = [] { return requests->sent(extapi::IG_DUMP_SYMBOL_INFO).size() + target->reads.size(); };
        RecordCopy record;
        for (const CopiedField& c : cases) {
            // A new copy is read only when the record's address or type changes, so consecutive
            // fields of one record share one read.
            if (record.address != c.record || std::strcmp(record.type, c.type) != 0)
                readRecord(record, c.record, c.type);
            const std::size_t before = asked();
            std::uint64_t value = 0;
            const bool ok = GetFieldData(record, c.field, sizeof value, &value) == 0;
            seen.push_back({ok ? value : 0xBAD, asked() - before});
        }
        readRecord(record, kOther, "CM_ENCL_DESC");
        std::uint32_t narrow = 0;
        // The copy's next field was placed at 8 bytes, so a 4-byte buffer abandons the command
        // here, as with the address form.
        GetFieldData(record, "next", sizeof narrow, &narrow);  // placed at 8 bytes: too large for 4
        seen.push_back({0xEEEE, 0});                            // not reached
    };
    brendl::runCommand("probe", probe, {nullptr, nullptr, 0, 0, ""});
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const CopiedField& c = cases[i];
        SCOPED_TRACE(std::string(c.what) + " " + c.field + " @" + std::to_string(c.record - kEncl));
        EXPECT_EQ(seen[i].value, c.value);
        EXPECT_EQ(seen[i].asked == 0, c.fromCopy) << seen[i].asked;
    }
    auto sizes = table.sent(extapi::IG_GET_TYPE_SIZE);
    // Type sizes are asked once per type within the command, even though several readRecord calls
    // use CM_ENCL_DESC.
    ASSERT_EQ(sizes.size(), 2u) << "each type's size once in the command";
    EXPECT_EQ(sizes[0].type, "CM_ENCL_DESC");
    EXPECT_EQ(sizes[1].type, "NO_SUCH_TYPE");
    EXPECT_EQ(host.output, "Not enough space to read CM_ENCL_DESC-next\nCaught exception in probe()\n");
}

TEST_F(T64Test, TheExportWrapperCatchesTheAbandonedCommandAndTheNextOneRuns) {
    putEncl(host);
    brendl::runCommand(
        "probe",
        [](const brendl::Call&) {
            std::uint32_t narrow = 0;
            GetFieldData(kEncl, "CM_ENCL_DESC", "name", sizeof narrow, &narrow);
            brendl::out("not reached\n");
        },
        {nullptr, nullptr, 0, 0, ""});
    EXPECT_EQ(host.output, "Not enough space to read CM_ENCL_DESC-name\nCaught exception in probe()\n");
    // After the abandoned command, the next command runs normally. "10" reads as 0xa, and no
    // symbol is known there.
    EXPECT_EQ(testkit::run("what", "10"), "0xa = \n");
}

TEST_F(T64Test, ShortFieldsReadTheRememberedRecord) {
    putEncl(host);
    // The record form, given kShortRecord, remembers the record's address and type and returns 0.
    // Later kShortField calls ignore their address argument and read fields of that remembered
    // record.
    ASSERT_EQ(GetShortField(kEncl, "CM_ENCL_DESC", kShortRecord), 0u);
    EXPECT_EQ(GetShortField(0, "state", kShortField), 0x11223344u);
    EXPECT_EQ(GetShortField(0, "encl_type", kShortField), 0xA5u);
    EXPECT_EQ(GetShortField(0, "next", kShortField), 0xFFFFF80000402000u);
    // An unknown field gives 0, which cannot be told apart from a real zero value.
    EXPECT_EQ(GetShortField(0, "no_such_field", kShortField), 0u);

    auto sent = table.sent(extapi::IG_DUMP_SYMBOL_INFO);
    ASSERT_EQ(sent.size(), 5u);
    // Five requests are sent: the record form with no field, then one per field read, each at
    // kEncl with field options 0x8 and options 0x40.
    EXPECT_EQ(sent[0].fieldCount, 0u) << "the record form sends no field";
    for (const auto& r : sent) {
        EXPECT_EQ(r.type, "CM_ENCL_DESC");
        EXPECT_EQ(r.address, kEncl);
        EXPECT_EQ(r.options, 0x40u);
    }
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].fieldOptions, 0x8u);
    EXPECT_EQ(host.output, "");
}

TEST_F(T64Test, ARecordAtZeroSendsNothingAndItsFieldsAreZero) {
    putEncl(host);
    ASSERT_EQ(GetShortField(kEncl, "CM_ENCL_DESC", kShortRecord), 0u);
    table.requests.clear();
    // A record at address 0 returns 1 and sends no request. It still replaces the remembered
    // record, so its fields read 0 without asking.
    EXPECT_EQ(GetShortField(0, "CM_ENCL_DESC", kShortRecord), 1u);
    EXPECT_EQ(GetShortField(0, "state", kShortField), 0u) << "the record at 0 replaced the one before";
    EXPECT_TRUE(table.requests.empty());
}

TEST_F(T64Test, AFailedRecordReadKeepsTheRecordAndItsFieldsAskAgainAndGiveZero) {
    putEncl(host);
    // The failed record read still remembers its type and address, so the next field read asks
    // NO_SUCH_TYPE at kEncl and gets 0.
    EXPECT_EQ(GetShortField(kEncl, "NO_SUCH_TYPE", kShortRecord), t64test::TypedTable::kFailed);
    EXPECT_EQ(GetShortField(0, "state", kShortField), 0u);
    auto sent = table.sent(extapi::IG_DUMP_SYMBOL_INFO);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type, "NO_SUCH_TYPE");
    EXPECT_EQ(sent[1].address, kEncl);
    EXPECT_EQ(sent[1].field, "state");
}

// Physical and virtual memory hold different words at the same address, so the state value shows
// which one was read. Flags 1 and 0x8001 read virtual memory with options 0x40. Flags 2 and 3 read
// physical memory with options 0x80040, and that choice carries over to the field requests.
TEST_F(T64Test, TheFlagWordChoosesTheFormAndPhysicalMemory) {
    constexpr std::uint64_t kPhysical = 0x7F000000;
    host.physical.map(kPhysical, 0x40);
    host.physical.put32(kPhysical, 0x5150);
    host.memory.map(kPhysical, 0x40);
    host.memory.put32(kPhysical, 0x7170);
    const struct {
        std::uint32_t recordFlags;
        std::uint32_t options;
        std::uint64_t state;
    } cases[] = {
        {1, 0x40, 0x7170},
        {3, 0x80040, 0x5150},
        {2, 0x80040, 0x5150},
        {0x8001, 0x40, 0x7170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordFlags);
        table.requests.clear();
        ASSERT_EQ(GetShortField(kPhysical, "CM_ENCL_DESC", c.recordFlags), 0u);
        EXPECT_EQ(GetShortField(0, "state", kShortField), c.state);
        // Only the low 16 bits choose the record form.
        EXPECT_EQ(GetShortField(0, "state", 0x10000), c.state);
        for (const auto& r : table.requests)
            EXPECT_EQ(r.options, c.options);
        // Each case sends three requests: the record form and two field reads.
        EXPECT_EQ(table.requests.size(), 3u);
    }
}

// A successful IsPtr64 answer, asked at load, is kept, so the three later calls send nothing.
// While the host fails, every call asks again and returns 0: the load plus three calls make 4
// requests.
TEST_F(T64Test, ThePointerWidthIsAskedUntilTheHostAnswers) {
    const struct {
        const char* what;
        bool pointers64;
        bool fails;
        std::uint32_t answer;
        std::size_t requests;  // by the load and three calls after it
    } cases[] = {
        {"64-bit", true, false, 1, 1},
        {"32-bit", false, false, 0, 1},
        {"failing", true, true, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table.pointers64 = c.pointers64;
        table.ptr64Fails = c.fails;
        table.requests.clear();
        reload();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(IsPtr64(), c.answer);
        EXPECT_EQ(table.sent(extapi::IG_IS_PTR64).size(), c.requests);
    }
    // A host that answers after failing is believed from then on.
    table.ptr64Fails = false;
    EXPECT_EQ(IsPtr64(), 1u);
    EXPECT_EQ(IsPtr64(), 1u);
    // The first success after failing costs one more request (the 5th); the next call asks
    // nothing.
    EXPECT_EQ(table.sent(extapi::IG_IS_PTR64).size(), 5u);
}

struct BlockCase {
    const char* what;
    std::int32_t size;
    std::vector<std::uint32_t> readSizes;
    // polls counts the host's break checks during the block read.
    unsigned polls;
};

// readTargetBlock64 splits a block into 1024-byte reads at successive addresses. A break is
// checked before each piece after the first: 3100 bytes give pieces of 1024, 1024, 1024 and 28,
// with 3 checks. A size of zero or below reads nothing and still returns true.
TEST_F(T64Test, BlockReadsGoInPiecesOf1024AboveFourGigabytes) {
    constexpr std::uint64_t kBlock = 0xFFFFF80000400000;
    const BlockCase cases[] = {
        {"nothing", 0, {}, 0},
        {"negative", -5, {}, 0},
        {"one piece", 1024, {1024}, 0},
        {"a piece and a byte", 1025, {1024, 1}, 1},
        {"three and a bit", 3100, {1024, 1024, 1024, 28}, 3},
    };
    host.memory.map(kBlock, 4096);
    for (std::uint32_t i = 0; i < 4096; i += 4)
        host.memory.put32(kBlock + i, i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.clearLogs();
        host.polls = 0;
        std::vector<std::uint32_t> words(1024, 0xFFFFFFFF);
        EXPECT_TRUE(readTargetBlock64(kBlock, "RECORD", words.data(), c.size));
        std::vector<std::uint32_t> sizes;
        for (std::size_t i = 0; i < host.reads.size(); ++i) {
            sizes.push_back(host.reads[i].size);
            EXPECT_EQ(host.reads[i].address, kBlock + 1024 * i);
        }
        EXPECT_EQ(sizes, c.readSizes);
        EXPECT_EQ(host.polls, c.polls);
        for (std::int32_t i = 0; i < c.size / 4; ++i)
            ASSERT_EQ(words[i], 4u * i);
        EXPECT_EQ(host.output, "");
    }
}

TEST_F(T64Test, AFailedPieceNamesTheBlocksStartAddress) {
    constexpr std::uint64_t kBlock = 0xFFFFF80000400000;
    host.memory.map(kBlock, 3072);
    // One failing byte at offset 2048 makes the third piece fail. The read stops there, after 3
    // reads, and the message names the block's start in uppercase hex, not the failing piece.
    host.memory.failReads(kBlock + 2048, 1);
    std::vector<unsigned char> buffer(3072);
    EXPECT_FALSE(readTargetBlock64(kBlock, "CA_CACHE_PAGE", buffer.data(), 3072));
    EXPECT_EQ(host.output, "Read CA_CACHE_PAGE @ 0xFFFFF80000400000 failed.\n");
    EXPECT_EQ(host.reads.size(), 3u);
    EXPECT_EQ(brendl::stickyAbort, 0u);
}

TEST_F(T64Test, ABreakStopsALongBlockSilentlyAndStaysSet) {
    constexpr std::uint64_t kBlock = 0x400000;
    host.memory.map(kBlock, 4096);
    std::vector<unsigned char> buffer(4096);
    // The first break check, made after the first piece, reports a break. The read returns false
    // without a message and sets stickyAbort to 1.
    host.breakAfterPolls(1);
    EXPECT_FALSE(readTargetBlock64(kBlock, "RECORD", buffer.data(), 3000));
    EXPECT_EQ(host.reads.size(), 1u) << "the first piece went before the break";
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // With stickyAbort still set, a two-piece read stops at its first check without a new break. A
    // single piece never checks, so it succeeds.
    EXPECT_FALSE(readTargetBlock64(kBlock, "RECORD", buffer.data(), 1025)) << "no further break needed";
    EXPECT_TRUE(readTargetBlock64(kBlock, "RECORD", buffer.data(), 1024)) << "one piece has no break test";
    EXPECT_EQ(host.output, "");
}

TEST_F(T64Test, SymbolValuesAreReadAtTheWholeAddressAndSilentWhenUnresolved) {
    std::uint64_t value = 7;
    // An unresolved symbol returns false silently and leaves the value and memory untouched.
    EXPECT_FALSE(read_symbol_value64("nt!KeMaximumIncrement", 4, &value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(host.output, "");

    host.resolve("VERIDADOR!cm_environ_local", 0xFFFFF80000500000);
    host.memory.put64(0xFFFFF80000500000, 0x123456789);
    EXPECT_TRUE(read_symbol_value64("VERIDADOR!cm_environ_local", 8, &value));
    EXPECT_EQ(value, 0x123456789u);

    host.resolve("VERIDADOR!unmapped", 0xFFFFF80000600000);
    // A resolved but unreadable symbol prints its name and full address in uppercase hex.
    EXPECT_FALSE(read_symbol_value64("VERIDADOR!unmapped", 8, &value));
    EXPECT_EQ(host.output, "Read VERIDADOR!unmapped @ 0xFFFFF80000600000 failed.\n");
}

TEST_F(T64Test, TheThirtyTwoBitSymbolReaderUsesTheLowHalfOfTheAddress) {
    // A debugger may hand a 32-bit target's kernel address sign-extended.
    host.resolve("nt!KeTickCount", 0xFFFFFFFF80400000);
    host.memory.put64(0x80400000, 0x55AA);
    std::uint64_t ticks = 0;
    EXPECT_TRUE(read_symbol_value("nt!KeTickCount", 8, &ticks));
    EXPECT_EQ(ticks, 0x55AAu);
    ASSERT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.reads[0].address, 0x80400000u);

    host.resolve("nt!Unmapped", 0x80500000);
    EXPECT_FALSE(read_symbol_value("nt!Unmapped", 8, &ticks));
    EXPECT_EQ(host.output, "Read nt!Unmapped @ 0x80500000 failed.\n");
}

// The pointer field is read at record + field offset, with a size equal to the target's pointer
// width: 8 bytes, or 4 giving the low half 0x00402000. The 8-byte read stays even when ULONG_PTR
// reports 16.
TEST_F(T64Test, PointerFieldsAreReadInTheTargetsPointerWidth) {
    putEncl(host);
    const struct {
        const char* what;
        bool pointers64;
        std::uint32_t ulongPtrSize;  // 0: the table's own answer
        std::uint64_t want;
        std::uint32_t readSize;
    } cases[] = {
        {"64-bit", true, 0, 0xFFFFF80000402000, 8},
        {"32-bit", false, 0, 0x00402000, 4},
        {"wider than a pointer", true, 16, 0xFFFFF80000402000, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table.pointers64 = c.pointers64;
        table.types.erase("ULONG_PTR");
        if (c.ulongPtrSize)
            table.types["ULONG_PTR"] = {c.ulongPtrSize, {}};
        host.clearLogs();
        std::uint64_t value = 1;
        ASSERT_TRUE(readPointerField(kEncl, "CM_ENCL_DESC", "next", &value));
        EXPECT_EQ(value, c.want);
        ASSERT_EQ(host.reads.size(), 1u);
        EXPECT_EQ(host.reads[0].address, kEncl + 0x10);
        EXPECT_EQ(host.reads[0].size, c.readSize);
        EXPECT_EQ(host.output, "");
    }
}

TEST_F(T64Test, PointerReadFailuresAreReportedAndTheWalkGoesOn) {
    constexpr std::uint64_t kLost = 0xFFFFF80000700000;  // not mapped
    std::uint64_t value = 1;
    // An unreadable pointer still returns true with the value set to 0, so a walk can go on. The
    // message names the field's own address, record + 0x10, in lowercase hex.
    ASSERT_TRUE(readPointerField(kLost, "CM_ENCL_DESC", "next", &value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(host.output, "Error:Failed to Read address from 0xfffff80000700010 for CM_ENCL_DESC\n");

    host.clearLogs();
    // An unknown field returns false, prints the offset failure, and reads no memory.
    EXPECT_FALSE(readPointerField(kEncl, "CM_ENCL_DESC", "prev", &value));
    EXPECT_EQ(host.output, "Error in reading prev offset of CM_ENCL_DESC \n");
    EXPECT_TRUE(host.reads.empty());
}

// The field-data text gives the address as bare lowercase hex, the pointer text uses a 0x prefix,
// and the offset text keeps a space before its newline.
TEST_F(T64Test, FailureTexts) {
    const struct {
        void (*print)();
        const char* want;
    } cases[] = {
        {[] { printFieldDataFailure("CM_ENCL_DESC", "state", 0xFFFFF80000401000); },
         "Err reading CM_ENCL_DESC field:state at fffff80000401000\n"},
        {[] { printFieldOffsetFailure("glut_tabl", "ADM_DATA"); }, "Error in reading glut_tabl offset of ADM_DATA \n"},
        {[] { printPointerReadFailure(0x1000, "CA_QUEUE_ELEMENT"); },
         "Error:Failed to Read address from 0x1000 for CA_QUEUE_ELEMENT\n"},
        {[] { printPointerReadFailure("CA_QUEUE_ELEMENT"); }, "Error:Failed to Read address for CA_QUEUE_ELEMENT\n"},
    };
    for (const auto& c : cases) {
        host.clearLogs();
        c.print();
        EXPECT_EQ(host.output, c.want);
    }
}

}  // namespace
