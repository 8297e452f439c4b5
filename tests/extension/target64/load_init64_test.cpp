// The load-time caches of the 64-bit-target flavour: tick values and the array database's table
// pointer fields.
#include "framework/load_init.h"
#include "regex_text.h"
#include "t64_fixture.h"
#include "target64/load_caches.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace brendl::t64;
using brendl::cachedMaxIncrement;
using brendl::cachedTickCount;
using t64test::T64Test;

// The addresses below are places in the fake memory. The tick symbol lies below 4 GiB, while the
// increment symbol, the database pointer and the database itself sit at sign-extended kernel
// addresses.
constexpr std::uint64_t kTickSymbol = 0x80401000;
constexpr std::uint64_t kIncrementSymbol = 0xFFFFF80000402000;
constexpr std::uint64_t kAdmPointer = 0xFFFFF80000403000;
constexpr std::uint64_t kAdmData = 0xFFFFF80000500000;

// A read counts only when a logged read starts exactly at address. A read that begins earlier and
// covers it does not match.
bool wasRead(const testkit::FakeHost& host, std::uint64_t address) {
    return std::any_of(host.reads.begin(), host.reads.end(), [&](const auto& r) { return r.address == address; });
}

// SetUp puts the target values and reloads, so the caches start filled. It then clears the logs,
// so each test sees only its own reads and output.
class LoadInitTest : public T64Test {
protected:
    void SetUp() override {
        T64Test::SetUp();
        putTarget();
        reload();
        host.clearLogs();
    }
    // A fresh target with the kernel tick values and the array database.
    void freshTarget() {
        // After the reset, the table is installed again and given the sample types before the
        // target values are put back. Each case then starts from the same database.
        host.reset();
        table.install();
        table.types = t64test::sampleTypes();
        putTarget();
    }
    void putTarget() {
        host.memory.put64(kSharedTickCountAddress, 0x1111);
        host.resolve("nt!KeTickCount", kTickSymbol);
        host.memory.put64(kTickSymbol, 0x2222);
        host.resolve("nt!KeMaximumIncrement", kIncrementSymbol);
        host.memory.put64(kIncrementSymbol, 0xFFFFFFFF00027100);  // only 4 bytes are the value
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put64(kAdmPointer, kAdmData);
    }
};

// With 64-bit pointers, the tick count comes from the shared page (0x1111). With 32-bit pointers
// it comes from the kernel symbol (0x2222). A failed pointer-width query is taken as 32-bit. The
// read-log checks demand that exactly one of the two sources was read. The increment is 0x27100 in
// every case.
TEST_F(LoadInitTest, TheTickCountComesFromWhereThePointerWidthSays) {
    const struct {
        const char* what;
        bool pointers64;
        bool fails;
        std::uint64_t ticks;
    } cases[] = {
        {"64-bit pointers: the shared page", true, false, 0x1111},
        {"32-bit pointers: the kernel symbol", false, false, 0x2222},
        {"no answer: as 32-bit", true, true, 0x2222},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table.pointers64 = c.pointers64;
        table.ptr64Fails = c.fails;
        // Clearing here makes wasRead reflect this case's reload only.
        host.clearLogs();
        reload();
        EXPECT_EQ(cachedTickCount, c.ticks);
        EXPECT_EQ(cachedMaxIncrement, 0x27100u);
        EXPECT_EQ(wasRead(host, kSharedTickCountAddress), c.ticks == 0x1111);
        EXPECT_EQ(wasRead(host, kTickSymbol), c.ticks == 0x2222);
    }
}

// The values are read again only when both are zero. Zeroing the tick count alone reads nothing.
// Once the increment is zeroed as well, the 0x9999 put on the shared page is picked up.
TEST_F(LoadInitTest, FilledTickValuesAreNotReadAgain) {
    ASSERT_NE(cachedTickCount, 0u);
    host.memory.put64(kSharedTickCountAddress, 0x9999);
    host.clearLogs();
    brendl::cacheKernelTickValues();
    EXPECT_TRUE(host.reads.empty());

    cachedTickCount = 0;
    brendl::cacheKernelTickValues();
    EXPECT_TRUE(host.reads.empty()) << "the increment alone keeps the cache";

    cachedMaxIncrement = 0;
    brendl::cacheKernelTickValues();
    EXPECT_EQ(cachedTickCount, 0x9999u);
}

// The increment symbol resolves to 0 and the shared page fails its read, so nothing is read
// successfully. Both values stay 0 and no text is printed.
TEST_F(LoadInitTest, UnreadableTickValuesStayZeroSilently) {
    host.resolve("nt!KeMaximumIncrement", 0);
    host.memory.failReads(kSharedTickCountAddress, 8);
    cachedTickCount = cachedMaxIncrement = 0;
    brendl::cacheKernelTickValues();
    EXPECT_EQ(cachedTickCount, 0u);
    EXPECT_EQ(cachedMaxIncrement, 0u);
    EXPECT_EQ(host.output, "");
}

// Each cache holds the address of a field inside the record at kAdmData: the database address plus
// that field's offset. It does not hold the table pointer stored at that field.
TEST_F(LoadInitTest, TheTableFieldsLieInsideTheDatabaseRecord) {
    EXPECT_EQ(cachedRaidGroupTableField, kAdmData + 0x100);
    EXPECT_EQ(cachedLogicalUnitTableField, kAdmData + 0x108);
    EXPECT_EQ(cachedFruTableField, kAdmData + 0x110);
}

// Only the low four bytes of the stored pointer are taken under 32-bit pointers. That gives
// 0x600000, and the raid-group field is 0x600000 + 0x100 = 0x600100.
TEST_F(LoadInitTest, AThirtyTwoBitDatabasePointerIsReadInItsWidth) {
    table.pointers64 = false;
    host.memory.put64(kAdmPointer, 0xDEADBEEF00600000);
    brendl::cacheAdmTablePointers();
    EXPECT_EQ(cachedRaidGroupTableField, 0x600100u);
}

// The fields are filled in order up to the first one ADM_DATA lacks, which is reported; the
// entries after it keep their earlier values. A database address that was not read, or read as 0,
// fills 0, and a missing field is still reported.
TEST_F(LoadInitTest, AMissingFieldStopsTheFillingAndNoDatabaseFillsZeros) {
    // Moving the database pointer after the first fill makes a refilled entry read as kNew while a
    // kept entry stays kOld.
    constexpr std::uint64_t kMoved = 0xFFFFF80000700000;
    constexpr std::uint64_t kOld[] = {kAdmData + 0x100, kAdmData + 0x108, kAdmData + 0x110};
    constexpr std::uint64_t kNew[] = {kMoved + 0x100, kMoved + 0x108, kMoved + 0x110};
    using Break = void (*)(testkit::FakeHost&, t64test::TypedTable&);
    const Break noGlut = [](testkit::FakeHost&, t64test::TypedTable& t) { t.types["ADM_DATA"].fields.erase("glut_tabl"); };
    const Break nullPointer = [](testkit::FakeHost& h, t64test::TypedTable&) { h.memory.put64(kAdmPointer, 0); };
    const struct {
        const char* what;
        std::vector<Break> breaks;
        const char* output;
        std::uint64_t raidGroups, units, frus;
    } cases[] = {
        {"no raid_group_tabl",
         {[](testkit::FakeHost&, t64test::TypedTable& t) { t.types["ADM_DATA"].fields.erase("raid_group_tabl"); }},
         "Error in reading raid_group_tabl offset of ADM_DATA \n", kOld[0], kOld[1], kOld[2]},
        {"no glut_tabl", {noGlut}, "Error in reading glut_tabl offset of ADM_DATA \n", kNew[0], kOld[1], kOld[2]},
        {"no fru_tabl",
         {[](testkit::FakeHost&, t64test::TypedTable& t) { t.types["ADM_DATA"].fields.erase("fru_tabl"); }},
         "Error in reading fru_tabl offset of ADM_DATA \n", kNew[0], kNew[1], kOld[2]},
        {"unresolved symbol", {[](testkit::FakeHost& h, t64test::TypedTable&) { h.resolve("VERIDADOR!adm_data_ptr", 0); }},
         "", 0, 0, 0},
        {"unreadable pointer", {[](testkit::FakeHost& h, t64test::TypedTable&) { h.memory.failReads(kAdmPointer, 8); }},
         "", 0, 0, 0},
        {"null pointer", {nullPointer}, "", 0, 0, 0},
        {"no pointer type", {[](testkit::FakeHost&, t64test::TypedTable& t) { t.types["ADM_DATA*"] = {0, {}}; }}, "", 0,
         0, 0},
        {"null pointer and no glut_tabl", {nullPointer, noGlut}, "Error in reading glut_tabl offset of ADM_DATA \n", 0,
         kOld[1], kOld[2]},
    };
    // Trace of "no glut_tabl": raid_group_tabl is refilled to kMoved + 0x100, the missing
    // glut_tabl is reported and stops the fill, and units and drives keep kOld. In "null pointer
    // and no glut_tabl", the database is 0, so the raid-group field is filled with 0 before the
    // report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshTarget();
        brendl::cacheAdmTablePointers();
        // This guards that the first fill completed, so the kOld expectations of the later fill
        // are meaningful.
        ASSERT_EQ(cachedFruTableField, kOld[2]);
        host.memory.put64(kAdmPointer, kMoved);
        for (Break b : c.breaks)
            b(host, table);
        host.clearLogs();
        brendl::cacheAdmTablePointers();
        EXPECT_EQ(host.output, c.output);
        EXPECT_EQ(cachedRaidGroupTableField, c.raidGroups);
        EXPECT_EQ(cachedLogicalUnitTableField, c.units);
        EXPECT_EQ(cachedFruTableField, c.frus);
    }
}

// The banner must start the output, and the only thing after it is the missing-field report. The
// banner is therefore printed first, with the failure right after it.
TEST_F(LoadInitTest, TheLoadPrintsTheBannerThenItsFailures) {
    table.types["ADM_DATA"].fields.erase("raid_group_tabl");
    std::string printed = reload();
    // The day may be a blank followed by a digit, as well as two digits.
    const testkit::Regex banner(R"(brendl \(free\) [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n)");
    testkit::RegexMatch m;
    ASSERT_TRUE(banner.search(printed, &m)) << printed;
    EXPECT_EQ(m.position, 0u);
    EXPECT_EQ(m.suffix, "Error in reading raid_group_tabl offset of ADM_DATA \n");
}

}  // namespace
