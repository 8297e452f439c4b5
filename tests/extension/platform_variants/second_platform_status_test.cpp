// !spstat, !spsinfo and the slot records of the second-platform and older second-platform
// flavours: the processor enclosure's supplies and fan modules, the SPS states of the second
// platform, and the slot map of four buses.
#include "framework/flavour_sets.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/spstat_slots.h"
#include "lu_raid_fixture.h"
#include "variant_fixture.h"

#include <string>

namespace second_platform_status_test {
namespace {

using luraidtest::LuRaidTest;
using testkit::RecordImage;
using brendl::u32;

template <class Fixture>
class SecondPlatformStatusTest : public Fixture {
protected:
    // buses is sized from E in its initializer, so E must stay declared before buses or it would
    // be read before it is bound.
    const brendl::EnclosureLayouts& E = testkit::enclosureLayouts();
    // Every bus's environment, one block.
    RecordImage buses{E.buses * E.environLocal.size};

    // The base SetUp runs first, since L and the record images come from it. 150 dirty pages of
    // 2000 print as DP 07%. Local SPS status 2 prints as SPS B: OK and peer 0x80 as SPS A: TE,
    // because this SP is B.
    void SetUp() override {
        Fixture::SetUp();
        const brendl::LuRaidLayouts& L = this->L;
        auto& words = this->words;
        words["VERIDADOR!SimOddFlag"] = 1;
        words["VERIDADOR!log_enabled"] = 1;
        words["VERIDADOR!cm_WriteCacheAllowed"] = 1;
        words["VERIDADOR!ca_cache_state"] = 3;
        words["VERIDADOR!ca_read_cache_state"] = 3;
        words["VERIDADOR!ca_allow_caching"] = 1;
        this->adm.record().set(L.adm.systemConfig, 3);
        this->cmLocal.set(L.snapshot.peerState, 1);
        this->writeCache.set(L.snapshot.totalPages, 2000).set(L.snapshot.dirtyPages, 150);
        this->writeCache.set(L.snapshot.unassignedPages, 100);
        this->peerWriteCache.set(L.snapshot.totalPages, 1800);
        this->hostInfo.set(L.snapshot.requestsComplete, 12345);
        this->hardware.set(L.snapshot.localSpsStatus, 2).set(L.snapshot.peerSpsStatus, 0x80);
        // The processor enclosure: supply B faulted, fan module 2 faulted.
        RecordImage xpe = buses.part(E.environLocal.xpe);
        // The AC failure on supply B prints as PSB: FLT, and fan module element 1 prints as Mod2.
        xpe.set(E.xpe.psInsertedA, 1).set(E.xpe.psInsertedB, 1).set(E.xpe.psAcFailB, 1);
        xpe.element(E.xpe.fanModules, 1).set(u32(0), 1);
        // One enclosure, at position 7 of bus 3: enclosure 31, drives 465 to 479.
        RecordImage d = enclosure(31);
        d.set(E.enclDesc.state, 1).set(E.enclDesc.position, 7).set(E.enclDesc.enclType, 2);
        // The LCC's own fault bit for supply B gives the enclosure line PS's A/B: OK FLT.
        RecordImage read = d.part(E.enclDesc.readState);
        read.set(E.lccRead.psPresentA, 1).set(E.lccRead.psPresentB, 1).set(E.lccRead.psFaultB, 1);
    }
    // Each bus holds eight descriptors. Enclosure 31 is bus 3, descriptor 7, and enclosure 9 is
    // bus 1, descriptor 1.
    RecordImage enclosure(std::uint32_t n) {
        return buses.part(n / 8 * E.environLocal.size).element(E.environLocal.descriptors, n % 8);
    }
    // Records are placed again on every call, so edits made after SetUp show up in the next run.
    std::string spstat() {
        this->placeAll();
        buses.place(this->host.memory, luraidtest::kEnvironLocal);
        return testkit::run("spstat");
    }
};

template <const brendl::Profile* P>
using On = varianttest::Under<LuRaidTest, P>;
using Flavours = ::testing::Types<On<&brendl::flavours::n2>, On<&brendl::flavours::o2>>;
// Every test below runs once under n2 and once under o2.
TYPED_TEST_SUITE(SecondPlatformStatusTest, Flavours);

// This builds the expected slot block for 15 slots: a row with the label in each slot, then a row
// with text repeated 15 times.
std::string slotRows(const char* label, const char* text) {
    std::string rows = "  ";
    for (int k = 0; k < 15; ++k)
        rows += std::string(" ") + label + " ";
    rows += "\n ";
    for (int k = 0; k < 15; ++k)
        rows += text;
    return rows + "\n";
}

TYPED_TEST(SecondPlatformStatusTest, StatusOfSpBWithAnEnclosureOnTheLastBus) {
    EXPECT_EQ(this->spstat(),
              "About to start transfering DRAVEL globals\n"
              "SP B\n"
              "Statistics Logging: ENABLED\t PEER SP: PRESENT\n"
              "WRITE CACHE: ENABLED\t\t READ CACHE: ENABLED\n"
              "A: TOTAL 1800 \n"
              "B: DP 07% TOTAL 2000 DIRTY 0150\n"
              "U: DP 100% TOTAL 0100\n"
              "Requests Complete: 12345\n"
              "SPS A: TE\n"
              "SPS B: OK"
              "\nxPE Power Supplies:\tPSA: OK\tPSB: FLT\n"
              "xPE Fan Modules:\tMod1: OK\tMod2: FLT\tMod3: OK\n"
              "xPE Multiple Fan Failures: NO\n"
              "\nSlot 0    1    2    3    4    5    6    7    8    9   10   11   12   13   14\n"
              "VDX2 31 (Bus 3, Pos 7)\n"
              "PS's A/B:   OK  FLT   Fans A/B:   OK   OK \n" +
                  slotRows("REM", "     "));
    // The second platform does not ask for the 2.2 KW supply.
    for (const auto& read : this->host.reads)
        EXPECT_NE(read.address, luraidtest::wordSymbols().at("VERIDADOR!ZOV_2_2KwSpsPresent"));
}

TYPED_TEST(SecondPlatformStatusTest, EveryFanModuleAndTheMultipleFailure) {
    // xpe edits the fixture's bus block, which spstat places again, so each change shows in the
    // next output.
    RecordImage xpe = this->buses.part(this->E.environLocal.xpe);
    xpe.element(this->E.xpe.fanModules, 1).set(u32(0), 0);
    std::string shown = this->spstat();
    EXPECT_NE(shown.find("xPE Fan Modules:\tMod1: OK\tMod2: OK\tMod3: OK\nxPE Multiple Fan Failures: NO\n"),
              std::string::npos);
    xpe.element(this->E.xpe.fanModules, 0).set(u32(0), 1);
    xpe.element(this->E.xpe.fanModules, 2).set(u32(0), 1);
    xpe.set(this->E.xpe.multFanFault, 1);
    shown = this->spstat();
    EXPECT_NE(shown.find("xPE Fan Modules:\tMod1: FLT\tMod2: OK\tMod3: FLT\nxPE Multiple Fan Failures: YES\n"),
              std::string::npos);
}

TYPED_TEST(SecondPlatformStatusTest, SpsStatesOfTheSecondPlatform) {
    const struct {
        std::uint32_t state, testing;
        const char* text;
    } cases[] = {
        {0x200, 0, "NR"},
        {0x40, 0, "FLT"},
        {0x10004, 0, "FLT"},
        {0x81, 0, "TE"},
        {0x80, 0, "TE"},
        {0x20000, 0, "--"},
        {2, 3 << 16, "OK  Invalid Multiple Cables"},
        {2, 8 << 16, "OK  Unknown Config"},
        // No supply type is refused on this platform.
        {2, 1u << 28, "OK"},
        {0x1000, 0, "NR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        this->hardware.set(this->L.snapshot.localSpsStatus, c.state);
        this->words["VERIDADOR!SpsTestingInfo"] = c.testing;
        // spstat is called first only to place the records. Its output is ignored, and spsinfo
        // then reads the placed state.
        this->spstat();
        EXPECT_EQ(testkit::run("spsinfo"), std::string("Information on SPS for SPB\n  State/Configuration  : ") +
                                               c.text + "\nZOV Caching Status - \tNo Problems\n");
    }
    // The peer's text never carries the local notes.
    this->words["VERIDADOR!zov_short_sps_test"] = 1;
    // With both SPS states at 2 and the short-test word set, the note appears only on the local SP
    // B line.
    this->hardware.set(this->L.snapshot.localSpsStatus, 2).set(this->L.snapshot.peerSpsStatus, 2);
    this->words["VERIDADOR!SpsTestingInfo"] = 0;
    std::string shown = this->spstat();
    EXPECT_NE(shown.find("SPS A: OK\nSPS B: OK  SPS SHORT TEST ENABLED\n"), std::string::npos);
}

TYPED_TEST(SecondPlatformStatusTest, EnclosuresOfEveryBusInOrder) {
    const auto& E = this->E;
    RecordImage nine = this->enclosure(9);
    nine.set(E.enclDesc.state, 1).set(E.enclDesc.position, 1).set(E.enclDesc.enclType, 5);
    std::string shown = this->spstat();
    // Enclosure 9 on bus 1 must be listed before enclosure 31 on bus 3. The EnclState and Speeds
    // lines must not appear at all.
    std::size_t first = shown.find("VDX4S 9 (Bus 1, Pos 1)\n");
    std::size_t last = shown.find("VDX2 31 (Bus 3, Pos 7)\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_EQ(shown.find("EnclState"), std::string::npos);
    EXPECT_EQ(shown.find("Speeds"), std::string::npos);
}

// A Hi-5 array is flagged like a RAID-5 one by the older second-platform driver.
TYPED_TEST(SecondPlatformStatusTest, SlotFlagOfAParityUnit) {
    const brendl::LuRaidLayouts& L = this->L;
    // Unit 20 of Hi-5 type 0x200000 is bound on drive 470. Group 2 lists the unit, and the drive
    // is marked valid in the snapshot.
    testkit::bindUnit(this->adm, 20, 0x200000, 4096, {470});
    this->adm.group(2).set(L.group.stateFlags, 2).set(L.group.lunList, 20);
    this->adm.fru(470).element(L.fru.groups, 0).set(u32(0), 2);
    this->cmLocal.element(L.snapshot.validDrives, 470).set(brendl::u8(0), 1);
    this->spstat();
    brendl::SpstatSlot slot{};
    slot.drive = 470;
    brendl::spstat_slot_status(slot);
    // The expected candidate flag comes from the flavour in force: 1 only when it is at the older
    // source level.
    bool older = brendl::inFlavours(brendl::kOlderSourceLevel);
    EXPECT_EQ(slot.first_type, 0x200000u);
    EXPECT_LE(slot.code, 1u);
    EXPECT_EQ(slot.candidate, older ? 1u : 0u);
}

}  // namespace
}  // namespace second_platform_status_test
