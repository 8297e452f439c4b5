// The environment, platform-limit, back-end bus and LCC data views of the 64-bit-target flavour
// over records placed by type and member path in the fixture module's layouts, read through the
// typed reads answered from its symbol file.
#include "views64_target.h"

#include "extapi/extapi.h"
#include "extension_kit.h"
#include "typed_answers.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using environtest::kVeridadorBase;

using views64::hex16;
using views64::kUnmapped;

// Fixture shared by every view test here. Tests set fields through the per-bus record builders in
// buses, run a command through testkit::run and compare the whole text it returns, or the part
// under test.
class EnvironViews : public views64::Views64 {
protected:
    // These are the fixture module's layouts. Tests add member offsets from them to kUnmapped to
    // predict the addresses that the read-failure lines print.
    const testkit::ModuleLayout& module() const { return target->module("veridador"); }
    // Maps an enclosure number to its descriptor address: the bus is encl / 8 and the slot is encl
    // % 8. For example, 9 gives buses[1].at("encl[1]") and 63 gives buses[7].at("encl[7]").
    std::uint64_t descAddress(std::uint32_t encl) const
    {
        return buses[encl / 8].at("encl[" + std::to_string(encl % 8) + "]");
    }
    // The views' records moved to memory that cannot be read.
    void unmapEnvironment() { host.resolve("VERIDADOR!cm_environ_local", kUnmapped); }
};

// --- !cmenvironlocal

TEST_F(EnvironViews, LocalEnvironmentOfBus0WithoutArgument)
{
    // Running with no argument must give the same text as bus 0, so a missing argument selects bus
    // 0.
    environtest::setBus0(buses[0]);
    EXPECT_EQ(testkit::run("cmenvironlocal"), environtest::kBus0Text);
}

TEST_F(EnvironViews, LocalEnvironmentOfAnotherBusHasNoStandbyPowerLines)
{
    // pbu_state is set here, yet the expected text has no PBU State lines, while bus 0 prints them
    // even from a zeroed record. Those lines therefore follow the bus number, not the data. The
    // speed-process count of 2 and the drive removal time of 7 each appear on their own line.
    buses[3]
        .set("max_enclosures", 8)
        .set("pbu_state", 0x100202)
        .set("speed_process.encl_count", 2)
        .set("last_time_drive_gone", 0x7)
        .set("unstable_encl_address", 0);
    // Number of Encl. stays 0 although max_enclosures is 8, because the two fields are printed
    // separately.
    EXPECT_EQ(testkit::run("cmenvironlocal", "3"),
              "cm_environ_local Info for bus 3: \n"
              " Max. Enclosures            :8\n"
              " Number of Encl.            :0\n"
              " Flags                      :0x00000000\n"
              " Encl. Status change count  :0\n"
              " MD Deads Outstanding       :0\n"
              " PF Sniffs Outstanding      :0\n"
              " Enclosure Map Type         :0\n"
              " HBA Alpa                   :0\n"
              " Current Bus Speed          :0\n"
              " Possible Bus Speed         :0\n"
              " Duplicate encl. on this bus:NO\n"
              " Speed Process details:\n"
              "\t\t Speed change State     :0( CM_SPEED_PROCESS_IDLE)\n"
              " \t\t Enclosure Count       :2\n"
              " \t\t Requested Speed       :0\n"
              " Last encl removal time     :0\n"
              " Last drv removal time      :7\n"
              " Unstable Encl Address      :0\n");
}

TEST_F(EnvironViews, OnlyTheWholeValue0xFFFFFFFFMeansNoUnstableEnclosure)
{
    // The value is 64-bit so that a value with bits above the low 32 can be stored. 0x1FFFFFFFF
    // has all low 32 bits set, but only the exact value 0xFFFFFFFF prints the "No enclosure is
    // unstable" text. The larger value prints as -1, which is its low 32 bits shown as a signed
    // number.
    const struct {
        std::uint64_t value;
        const char* line;
    } cases[] = {
        {0xFFFFFFFF, " Unstable Encl Address      : No enclosure is unstable\n"},
        {0, " Unstable Encl Address      :0\n"},
        {17, " Unstable Encl Address      :17\n"},
        {0x1FFFFFFFFull, " Unstable Encl Address      :-1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        buses[0].set("unstable_encl_address", c.value);
        std::string out = testkit::run("cmenvironlocal", "0");
        // Guards the substr below. If the output were shorter than the line, out.size() minus the
        // length would wrap around and substr would throw std::out_of_range instead of failing the
        // check.
        ASSERT_GE(out.size(), std::string(c.line).size());
        // The unstable address is the view's last line, so only the tail of the output is
        // compared.
        EXPECT_EQ(out.substr(out.size() - std::string(c.line).size()), c.line);
    }
}

TEST_F(EnvironViews, LocalEnvironmentBusOutsideZeroToSeven)
{
    // Each spelling, including a negative number and a hexadecimal one, gets only the range
    // message and no record output.
    for (const char* args : {"8", "-1", "0x10"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("cmenvironlocal", args), "Enter a value for bus between 0 and 7\n");
    }
}

TEST_F(EnvironViews, AnUnreadableBusRecordStillShowsEveryLine)
{
    // Resolves the environment symbol to kUnmapped, so every read of the bus records fails.
    unmapEnvironment();
    const std::string record = hex16(kUnmapped);
    // The embedded speed-process record sits at the record address plus the offset of its member.
    // The expected text has three error lines: the whole record, the speed process, and a second
    // read of the record just before the removal-time lines. Every field still prints as 0, so a
    // failed read leaves zeroed data.
    const std::string speed = hex16(kUnmapped + module().place("CM_ENVIRON_LOCAL", "speed_process").offset);
    EXPECT_EQ(testkit::run("cmenvironlocal"),
              "Err in Reading CM_ENVIRON_LOCAL at " + record + "\n"
              "cm_environ_local Info for bus 0: \n"
              " Max. Enclosures            :0\n"
              " Number of Encl.            :0\n"
              " Flags                      :0x00000000\n"
              " Encl. Status change count  :0\n"
              " PBU State                  :0\n"
              " Unknown State\n"
              " MD Deads Outstanding       :0\n"
              " PF Sniffs Outstanding      :0\n"
              " Enclosure Map Type         :0\n"
              " HBA Alpa                   :0\n"
              " Current Bus Speed          :0\n"
              " Possible Bus Speed         :0\n"
              " Duplicate encl. on this bus:NO\n"
              "Err in Reading CM_BUS_ENCL_SPEED_PROCESS at " + speed + "\n"
              " Speed Process details:\n"
              "\t\t Speed change State     :0( CM_SPEED_PROCESS_IDLE)\n"
              " \t\t Enclosure Count       :0\n"
              " \t\t Requested Speed       :0\n"
              "Err in Reading CM_ENVIRON_LOCAL at " + record + "\n"
              " Last encl removal time     :0\n"
              " Last drv removal time      :0\n"
              " Unstable Encl Address      :0\n");
}

// --- !cmencldesc

// The lines of a descriptor whose fields are all 0 but position and state, with an empty
// stability record.
std::string plainDescriptor(std::uint32_t encl, std::uint32_t position, std::uint32_t state, const char* stateName)
{
    // Builds the text expected for a descriptor. Its header names the enclosure with a leading v,
    // and the state line is followed by a tabbed state name. Everything after that line is the
    // fixed text of all-zero fields.
    std::string s = "cm_environ_desc Info for encl v" + std::to_string(encl) + ": \n";
    s += " Position                   :" + std::to_string(position) + "\n";
    s += " Encl. State                :" + std::to_string(state) + "\n\t\t" + stateName + "\n";
    s += " Fault Symptom              :0x00\n\t\tCM ENCL SYM NO FAULT\n"
         " Encl. Flags                :0x00000000\n"
         " Drive Discovery Pending    :0x0000\n"
         " Drive Inserts Pending      :0x0000\n"
         " Drive Removes Pending      :0x0000\n"
         " Drive Insert Retries       :0x0000\n"
         " Drive Remove Retries       :0x0000\n"
         " Software PBC Mask          :0x0000\n"
         " Software LED Mask          :0x0000\n"
         " Num Writes Outstanding     :0x0000\n"
         " Debounce Count             :0x0000\n"
         " Debounce Matches           :0x0000\n"
         " Two Gig Mode               :FALSE\n"
         " Cable Port Open            :FALSE\n"
         " Enclosure Type             :0\n\t\tUnknown Encl type\n"
         " Enclosure Drive Type       :0\n\t\tUnknown Enclosure Drive type\n"
         " Current Encl Speed         :0\n"
         " Max Encl Speed             :0\n"
         " Max Lcc Speed              :0\n"
         " Current Lcc Speed          :0\n"
         " LCC Type                   :0\n\t\tUnknown LCC Type\n"
         " LCC Comm channel faulted?  :NO\n"
         " Duplicate encl count       :0\n"
         " Verify after write enabled :NO\n"
         " Disable read err handling  :NO\n"
         " Disable write err handling :NO\n"
         " Encl. newly added          :NO\n"
         " PS:A Wattage Rating       :0\n"
         " PS:B Wattage Rating       :0\n";
    return s;
}

// The stability block of a descriptor with no removals. Its final blank line ends each descriptor
// in a walk, so descriptors joined together stay separated.
const std::string kPlainStability =
    " Enclosure Stability Details:\n"
    "\t\t Is Unstable Enclosure        :NO\n"
    "\t\t Enclosure Removals Count     :0\n"
    "\t\t First Encl Removal Timestamp :0x0\n"
    "\t\t Last Encl Removal Timestamp  :0x0\n"
    "\n";

TEST_F(EnvironViews, DescriptorOfEnclosure9IsSlot1OfBus1)
{
    // Enclosure 9 is bus 1, slot 1 (9 / 8 = 1, 9 % 8 = 1).
    environtest::setEnclosure9(buses[1]);
    // Slot 1 of bus 0 is filled with a different position. If the view read the wrong bus,
    // position 77 would show instead of kEnclosure9Text.
    buses[0].set("encl[1].state", 1).set("encl[1].position", 77);  // enclosure 1, not 9
    // Every run of this command starts with a line that echoes its input.
    EXPECT_EQ(testkit::run("cmencldesc", "9"), "New !cmencldesc, input 9\n" + environtest::kEnclosure9Text);
}

TEST_F(EnvironViews, DescriptorWithoutArgumentIsEnclosure0)
{
    // With no argument the view shows enclosure 0. Its state is 0 here, so it is reported as not
    // present. Setting state 1 prints it in full as CM ENCL OK.
    EXPECT_EQ(testkit::run("cmencldesc"), "New !cmencldesc, input 0\nEnclosure 0 is not present\n");
    buses[0].set("encl[0].state", 1);
    EXPECT_EQ(testkit::run("cmencldesc"),
              "New !cmencldesc, input 0\n" + plainDescriptor(0, 0, 1, "CM ENCL OK") + kPlainStability);
}

TEST_F(EnvironViews, AnAbsentEnclosureThatIsTheUnstableOneIsShownInFull)
{
    // Unstable enclosure 0 of bus 0 is shown although its state is 0.
    buses[0].set("unstable_encl_address", 0);
    // State 0 prints as CM ENCL MISSING. The enclosure is still shown because its number matches
    // the bus's unstable address.
    EXPECT_EQ(testkit::run("cmencldesc", "0"),
              "New !cmencldesc, input 0\n" + plainDescriptor(0, 0, 0, "CM ENCL MISSING") + kPlainStability);
    // With 0xFFFFFFFF (no unstable enclosure), state 0 again means the enclosure is not present.
    buses[0].set("unstable_encl_address", 0xFFFFFFFF);
    EXPECT_EQ(testkit::run("cmencldesc", "0"), "New !cmencldesc, input 0\nEnclosure 0 is not present\n");
}

TEST_F(EnvironViews, EnclosureNumberAbove63)
{
    // Eight buses of eight slots give enclosures 0 to 63, so 64 is refused after the input line is
    // echoed.
    EXPECT_EQ(testkit::run("cmencldesc", "64"), "New !cmencldesc, input 64\nEnter a value for encl. between 0 and 63\n");
}

TEST_F(EnvironViews, ANegativeNumberWalksEveryPresentEnclosure)
{
    // Enclosure 2 is bus 0, slot 2, with state 1.
    buses[0].set("encl[2].state", 1).set("encl[2].position", 2);
    environtest::setEnclosure9(buses[1]);
    // Enclosure 17 is absent but its bus names it unstable; enclosure 40 is absent.
    buses[2].set("unstable_encl_address", 17).set("encl[1].position", 1);
    // Enclosure 40 (bus 5, slot 0) has a position but state 0 and is not the unstable one, so the
    // walk skips it.
    buses[5].set("encl[0].position", 5);
    // Enclosure 63 (bus 7, slot 7) has state 6, which prints as TRANSITIONING.
    buses[7].set("encl[7].state", 6).set("encl[7].position", 7);
    // -1 prints the input line once, then the shown enclosures in ascending order: 2, 9, 17 and
    // 63.
    EXPECT_EQ(testkit::run("cmencldesc", "-1"),
              "New !cmencldesc, input -1\n" + plainDescriptor(2, 2, 1, "CM ENCL OK") + kPlainStability +
                  environtest::kEnclosure9Text + plainDescriptor(17, 1, 0, "CM ENCL MISSING") + kPlainStability +
                  plainDescriptor(63, 7, 6, "TRANSITIONING") + kPlainStability);
}

TEST_F(EnvironViews, AnUnreadableEnvironmentShowsWhatTheFailedReadsGive)
{
    unmapEnvironment();
    const std::string bus = hex16(kUnmapped);
    // "encl" with no index is the offset of slot 0, so this is the descriptor address of enclosure
    // 0. The stability array is placed the same way.
    const std::uint64_t desc0 = kUnmapped + module().place("CM_ENVIRON_LOCAL", "encl").offset;
    const std::uint64_t stability0 = kUnmapped + module().place("CM_ENVIRON_LOCAL", "encl_stability").offset;
    // The unstable number reads as 0: enclosure 0 is shown, enclosure 9 is not.
    EXPECT_EQ(testkit::run("cmencldesc", "0"),
              "New !cmencldesc, input 0\n"
              "Err in Reading CM_ENVIRON_LOCAL at " + bus + "\n"
              "Err reading the CM_ENCL_DESC at " + hex16(desc0) + "\n" +
                  plainDescriptor(0, 0, 0, "CM ENCL MISSING") +
                  "Err reading the ENCL_STABILITY_INFO at " + hex16(stability0) + "\n");
    // Bus records sit one after another, busSize bytes apart. Bus 1 therefore starts busSize past
    // the unmapped base.
    const std::uint64_t bus1 = kUnmapped + busSize;
    const std::uint64_t desc9 = bus1 + module().place("CM_ENVIRON_LOCAL", "encl[1]").offset;
    // The unstable number reads as 0, which is not 9. The zeroed state then makes enclosure 9 not
    // present after its two error lines.
    EXPECT_EQ(testkit::run("cmencldesc", "9"),
              "New !cmencldesc, input 9\n"
              "Err in Reading CM_ENVIRON_LOCAL at " + hex16(bus1) + "\n"
              "Err reading the CM_ENCL_DESC at " + hex16(desc9) + "\n"
              "Enclosure 9 is not present\n");
}

TEST_F(EnvironViews, UnreadableWattageRatingsShowZero)
{
    environtest::setEnclosure9(buses[1]);
    // Fails only the 4 bytes of the second rating. The first rating keeps the 450 set by
    // setEnclosure9 and the second prints 0, so each rating is read on its own.
    host.memory.failReads(buses[1].at("encl[1].ps_wattage_rating[1]"), 4);
    std::string out = testkit::run("cmencldesc", "9");
    EXPECT_NE(out.find(" PS:A Wattage Rating       :450\n PS:B Wattage Rating       :0\n"), std::string::npos) << out;
}

// --- !cmglobalplatformlimits

class PlatformLimits : public EnvironViews {
protected:
    void SetUp() override
    {
        EnvironViews::SetUp();
        // The builder writes the platform-limits record at the address of its global symbol.
        limits = std::make_unique<testkit::RecordBuilder>(
            target->global("VERIDADOR!cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS"));
        // Entry 7 of the core configuration values gives the "Max. allowed LUNs" line. This value
        // comes from a different global than the limits record.
        target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("values[7]", 2048);
        limits->set("licensed_platform_type", 19).set("enable_ha", 1).set("max_fru_count", 1000);
        // Each bus gets its own values so that a printed block shows which index it came from. For
        // example, bus 3 gives 5 enclosures, 123 maximum drives and 8 minimum drives.
        for (std::uint32_t bus = 0; bus < environtest::kBuses; ++bus) {
            const std::string i = "[" + std::to_string(bus) + "]";
            limits->set("max_allowed_enclosures" + i, 8 - bus)
                .set("max_drives" + i, 120 + bus)
                .set("min_drives" + i, 5 + bus);
        }
        // Clears what the host recorded during setup, so later checks see only the view's own run.
        host.clearLogs();
    }

    // The block of bus b as the fixture's arrays give it.
    static std::string busBlock(std::uint32_t b)
    {
        // Uses the same formulas as SetUp, so busBlock(b) is the exact text expected for index b.
        return "For Bus :" + std::to_string(b) + "\n\t Max. Allowed Enclosures: " + std::to_string(8 - b) +
               "\n\t Max. Allowed Drives: " + std::to_string(120 + b) +
               "\n\t Minimum Drives needed: " + std::to_string(5 + b) + "\n\n";
    }

    std::unique_ptr<testkit::RecordBuilder> limits;
};

// Platform type 19 prints with the name HOLMAR. The other tests show that 16 and 0 print as
// Invalid Platform.
const std::string kLimitsHead =
    "Platform Limits Information \n"
    "Max. allowed LUNs            :2048\n"
    "Licensed Platform Type       :19 (HOLMAR)\n";

TEST_F(PlatformLimits, TwoLicensedBuses)
{
    // A count of 2 lists blocks for buses 0 and 1 only.
    limits->set("licensed_be_bus_count", 2);
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"),
              kLimitsHead +
                  "Licensed Bus Count           :2\n"
                  "High Availability Enabled    :YES\n"
                  "\t Max Fru Count             :1000\n" +
                  busBlock(0) + busBlock(1));
}

TEST_F(PlatformLimits, TheBusListingStopsAtTheCountAndAtEightBuses)
{
    // count is 64-bit so that a value above 32 bits can be written.
    const struct {
        std::uint64_t count;
        const char* countLine;
        std::uint32_t blocks;
    } cases[] = {
        {0, "Licensed Bus Count           :0\n", 0},
        {8, "Licensed Bus Count           :8\n", 8},
        {9, "Licensed Bus Count           :9\n", 8},
        // Compared whole: a count whose low 32 bits are 0 still lists the buses.
        {0x100000000ull, "Licensed Bus Count           :0\n", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        limits->set("licensed_be_bus_count", c.count);
        std::string want = kLimitsHead + c.countLine +
                           "High Availability Enabled    :YES\n"
                           "\t Max Fru Count             :1000\n";
        // The listing stops at whichever comes first, the count or eight buses. A count of 9
        // therefore still gives blocks 0 to 7.
        for (std::uint32_t b = 0; b < c.blocks; ++b)
            want += busBlock(b);
        EXPECT_EQ(testkit::run("cmglobalplatformlimits"), want);
    }
}

TEST_F(PlatformLimits, AnUnknownPlatformAndUnreadableBusEntries)
{
    limits->set("licensed_platform_type", 16).set("enable_ha", 0).set("licensed_be_bus_count", 1);
    // Fails only bus 0's maximum drives, which prints as 0. The enclosure and minimum-drive lines
    // of the same block keep 8 and 5.
    host.memory.failReads(limits->at("max_drives[0]"), 4);
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"),
              "Platform Limits Information \n"
              "Max. allowed LUNs            :2048\n"
              "Licensed Platform Type       :16 (Invalid Platform)\n"
              "Licensed Bus Count           :1\n"
              "High Availability Enabled    :NO\n"
              "\t Max Fru Count             :1000\n"
              "For Bus :0\n\t Max. Allowed Enclosures: 8\n\t Max. Allowed Drives: 0\n\t Minimum Drives needed: 5\n\n");
}

TEST_F(PlatformLimits, AnUnreadableRecord)
{
    // The whole limits record is unreadable, so its fields print as 0 and the zero count lists no
    // buses. The LUN line keeps 2048 because it is read from the core configuration global.
    host.resolve("VERIDADOR!cm_global_platform_limits", kUnmapped);
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"),
              "Err reading the CM_GLOBAL_PLATFORM_LIMITS at " + hex16(kUnmapped) + "\n"
              "Platform Limits Information \n"
              "Max. allowed LUNs            :2048\n"
              "Licensed Platform Type       :0 (Invalid Platform)\n"
              "Licensed Bus Count           :0\n"
              "High Availability Enabled    :NO\n"
              "\t Max Fru Count             :0\n");
}

// --- !cmbeenviron

class BackEnd : public EnvironViews {
protected:
    void SetUp() override
    {
        EnvironViews::SetUp();
        // The back-end record is written at the address of the cm_be_environ global.
        backEnd = std::make_unique<testkit::RecordBuilder>(target->global("VERIDADOR!cm_be_environ", "CM_BE_ENVIRON"));
        host.clearLogs();
    }
    std::unique_ptr<testkit::RecordBuilder> backEnd;
};

TEST_F(BackEnd, Bus0WithoutArgument)
{
    // Flags 0x11 print two flag lines, "Loop Is Held" and "Discovery In Progress". Discover mode 2
    // prints as unknown, fault symptom 6 as "Loop is Hung", and smu_id 0x603 answers YES to "Is
    // this SP A?". The Bus line prints the entry's own bus field, which is left at 0 here.
    backEnd->set("bus[0].flags", 0x11)
        .set("bus[0].discover_timeout_id", 0xDEAD)
        .set("bus[0].discover_mode", 2)
        .set("bus[0].discover_retries", 1)
        .set("bus[0].discover_count", 2)
        .set("bus[0].discover_found", 3)
        .set("bus[0].discover_attempts", 4)
        .set("bus[0].discover_success", 5)
        .set("bus[0].loop_fault_symptom", 6)
        .set("bus[0].smu_id", 0x603);
    EXPECT_EQ(testkit::run("cmbeenviron"),
              "cm_be_environ Info for bus 0: \n"
              " Flags                      :0x00000011\n"
              "        Loop Is Held\n"
              "        Discovery In Progress\n"
              " Bus                        :0\n"
              " Timeout Id                 :0x0000dead\n"
              " Discover Mode              :0x02\n"
              "\t\tUnknown Discovery Mode\n"
              " Discover Retries           :1\n"
              " Discover Count             :2\n"
              " Discover Found             :3\n"
              " Discover Attempts          :4\n"
              " Discover Success           :5\n"
              " Fault Symptom              :0x06\n"
              "\t\tLoop is Hung\n"
              " Is this SP A?              :YES\n");
}

TEST_F(BackEnd, OnlyTheWholeValue0x603IsSpA)
{
    // smu_id has 0x603 in its low 32 bits but is not 0x603 as a whole, so the answer is NO.
    // Discover mode 1 is manual, and zero flags print no flag lines.
    backEnd->set("bus[5].bus", 5).set("bus[5].discover_mode", 1).set("bus[5].smu_id", 0x100000603ull);
    EXPECT_EQ(testkit::run("cmbeenviron", "5"),
              "cm_be_environ Info for bus 5: \n"
              " Flags                      :0x00000000\n"
              " Bus                        :5\n"
              " Timeout Id                 :0x00000000\n"
              " Discover Mode              :0x01\n"
              "\t\tManual Discovery Mode\n"
              " Discover Retries           :0\n"
              " Discover Count             :0\n"
              " Discover Found             :0\n"
              " Discover Attempts          :0\n"
              " Discover Success           :0\n"
              " Fault Symptom              :0x00\n"
              "\t\tNo Fault\n"
              " Is this SP A?              :NO\n");
}

TEST_F(BackEnd, BusOutsideZeroToSevenIsRefusedBeforeAnyLookup)
{
    for (const char* args : {"8", "-1"}) {
        SCOPED_TRACE(args);
        // Cleared on each pass, so each argument is checked on its own.
        host.clearLogs();
        EXPECT_EQ(testkit::run("cmbeenviron", args), "Enter a value for bus between 0 and 7\n");
        // No expression was evaluated and no ioctl was issued: the range check runs before any
        // symbol lookup or read.
        EXPECT_TRUE(host.expressions.empty());
        EXPECT_TRUE(host.ioctls.empty());
    }
}

TEST_F(BackEnd, AnUnreadableBusEntryEndsTheView)
{
    host.resolve("VERIDADOR!cm_be_environ", kUnmapped);
    // The entry's address is the unmapped base plus the offset of bus[2]. Its failed read prints
    // only the error line.
    const std::uint64_t entry = kUnmapped + module().place("CM_BE_ENVIRON", "bus[2]").offset;
    EXPECT_EQ(testkit::run("cmbeenviron", "2"), "Err reading the CM_BE_BUS_INFO at " + hex16(entry) + "\n");
}

// --- !cmlccreaddata, !cmlccwritedata, !cmlccdebugdata

// Enclosure 63 (slot 7 of bus 7) with LCC read data of every kind of line.
class LccData : public EnvironViews {
protected:
    void SetUp() override
    {
        EnvironViews::SetUp();
        // Enclosure 63 is slot 7 of bus 7, and state 1 makes it present.
        testkit::RecordBuilder& bus7 = buses[7];
        // drv_pbc_bmask 0x10000ABCD prints as 0xabcd, while drv_pbc_status_bmask 0x12345 prints in
        // full. Paired fields with index 0 and 1 print as PS A and PS B, or as cable 0 and cable
        // 1. An lcc_slot of 1 prints as B.
        bus7.set("encl[7].state", 1)
            .set("encl[7].read_state.drv_pbc_bmask", 0x10000ABCDull)
            .set("encl[7].read_state.drv_ins_bmask", 0xFF)
            .set("encl[7].read_state.drv_flt_bmask", 0x100)
            .set("encl[7].read_state.drv_pbc_status_bmask", 0x12345)
            .set("encl[7].read_state.single_fan_fault[1]", 1)
            .set("encl[7].read_state.mult_fan_fault[0]", 1)
            .set("encl[7].read_state.ps_present[0]", 1)
            .set("encl[7].read_state.ps_present[1]", 1)
            .set("encl[7].read_state.ps_fault[1]", 1)
            .set("encl[7].read_state.peer_lcc_ins", 1)
            .set("encl[7].read_state.rack", 1)
            .set("encl[7].read_state.midplane_rev", 3)
            .set("encl[7].read_state.lcc_slot", 1)
            .set("encl[7].read_state.bus_id", 7)
            .set("encl[7].read_state.enclosure_fault_indicated", 1)
            .set("encl[7].read_state.cable_port_byp[0]", 1)
            .set("encl[7].read_state.cable_in_1_gig[1]", 1)
            .set("encl[7].read_state.cable_latched_signal_loss[0]", 1)
            .set("encl[7].read_state.ps_ac_fail[1]", 1)
            .set("encl[7].read_state.mc_cable_fault[0]", 1)
            .set("encl[7].read_state.cable_1_input", 1)
            .set("encl[7].read_state.extStateChg", 1)
            .set("encl[7].read_state.enclMapReq", 2)
            .set("encl[7].read_state.voltMarginHigh", 3)
            .set("encl[7].read_state.voltMarginLow", 4)
            .set("encl[7].retEnclStatInfo.drvInitFltBmask", 0x8000)
            .set("encl[7].retEnclStatInfo.drvWrongSpeedBmask", 0x4)
            .set("encl[7].retEnclStatInfo.midplane_speed", 2)
            .set("encl[7].retEnclStatInfo.current_speed", 1)
            .set("encl[7].retEnclStatInfo.peer_cmi_error", 0x11)
            .set("encl[7].retEnclStatInfo.peer_com_error", 0x22)
            .set("encl[7].retEnclStatInfo.peer_rcv_error", 0x33)
            .set("encl[7].retEnclStatInfo.midplane_id", 0xA5)
            .set("encl[7].retEnclStatInfo.pcb_id", 0x5A)
            .set("encl[7].retEnclStatInfo.genFltChg", 9)
            .set("encl[7].retEnclStatInfo.genFltBytes[0]", 0xDEADBEEF)
            .set("encl[7].retEnclStatInfo.genFltBytes[1]", 0x1)
            .set("encl[7].retEnclStatInfo.genFltBytes[2]", 0x77);
        host.clearLogs();
    }
    // lcc_type picks the tail printed after kReadLines, starting with the Enclosure Type line.
    void setType(std::uint32_t type) { buses[7].set("encl[7].read_state.lcc_type", type); }
};

// These lines are printed for every enclosure type. For example, single_fan_fault[1] = 1 gives
// "Single fan fault on PS B? :YES".
const std::string kReadLines =
    "drv pbc bmask                :0xabcd\n"
    "drv ins bmask                :0x00ff\n"
    "drv flt bmask                :0x0100\n"
    "drv pbc status bmask         :0x12345\n"
    "Single fan fault on PS A?    :NO\n"
    "Single fan fault on PS B?    :YES\n"
    "Multi fan fault on PS A?     :YES\n"
    "Multi fan fault on PS B?     :NO\n"
    "PS A Shutdown?               :NO\n"
    "PS B Shutdown?               :NO\n"
    "PS A Inserted?               :YES\n"
    "PS B Inserted?               :YES\n"
    "PS A Faulted?                :NO\n"
    "PS B Faulted?                :YES\n"
    "PS A Thermal Fault?          :NO\n"
    "PS B Thermal Fault?          :NO\n"
    "Peer LCC Inserted?           :YES\n"
    "Peer LCC Faulted?            :NO\n"
    "Rack Mount?                  :YES\n"
    "Midplane Rev                 :3\n"
    "LCC Slot                     :B\n"
    "Is it a DPE Encl?            :NO\n"
    "Bus ID                       :7\n"
    "Encl. Fault Indicated        :YES\n"
    "Cable Port 0 Bypassed?       :YES\n"
    "Cable Port 1 Bypassed?       :NO\n"
    "Cable 0 in 1 Gig Mode?       :NO\n"
    "Cable 1 in 1 Gig Mode?       :YES\n"
    "Cable 0 signal loss?         :NO\n"
    "Cable 1 signal loss?         :NO\n"
    "Cable 0 latched signal loss? :YES\n"
    "Cable 1 latched signal loss? :NO\n"
    "PS A AC Failed?              :NO\n"
    "PS B AC Failed?              :YES\n"
    "Media Converted Cable 0 flt? :YES\n"
    "Media Converted Cable 1 flt? :NO\n"
    "Is Cable 1 input port        :YES\n";

// These lines are printed only for types 4 and 5, starting with the extended state fields and the
// header of the returned status.
const std::string kExtendedLines =
    "    Ext State Chg :1\n"
    "    Encl Map Chg  :2\n"
    "    Volt Marg Hi  :3\n"
    "    Volt Marg Lo  :4\n"
    "    Return Encl Status\n"
    "      Drv Init Flt bmask    :0x8000\n";

// Only two general fault words are printed. genFltBytes[2] is set to 0x77 but never appears.
const std::string kGeneralFaults =
    "      Gen Flt Chg        :9\n"
    "      Gen Fault 0 - 0xdeadbeef\n"
    "      Gen Fault 1 - 0x00000001\n";

TEST_F(LccData, ReadDataByEnclosureType)
{
    // Types 0 and 1 print only a named type line. Types 2 and 3 add nothing. Type 4 adds the
    // extended lines and the faults. Type 5 also adds speeds and error counters between them: a
    // current_speed of 1 prints as 4G, and a midplane_speed of 2 prints in hex.
    const struct {
        std::uint32_t type;
        std::string tail;
    } cases[] = {
        {0, "Enclosure Type               :BREMIC\n"},
        {1, "Enclosure Type               :TRASKE\n"},
        {2, ""},
        {3, ""},
        {4, "Enclosure Type               :PALVO 2G\n" + kExtendedLines + kGeneralFaults},
        {5, "Enclosure Type               :PALVO 4G\n" + kExtendedLines +
                "      Drv Wrong Speed bmask :0x4\n"
                "      Midplane  Speed       :0x2\n"
                "      Current Speed         : 4G\n"
                "      Peer CMI Error        :0x11\n"
                "      Peer Com Error        :0x22\n"
                "      Peer Rcv Error        :0x33\n"
                "      Midplane ID           :0xa5\n"
                "      PCB ID                :0x5a\n" +
                kGeneralFaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        setType(c.type);
        EXPECT_EQ(testkit::run("cmlccreaddata", "63"), kReadLines + c.tail);
    }
}

TEST_F(LccData, ReadDataSpeedsOfTwoGigabits)
{
    setType(5);
    // A midplane speed of 0 prints as 2G, and a current speed of 3 prints in hex. These two
    // branches use labels spaced differently from the type-5 case above.
    buses[7].set("encl[7].retEnclStatInfo.midplane_speed", 0).set("encl[7].retEnclStatInfo.current_speed", 3);
    std::string out = testkit::run("cmlccreaddata", "63");
    EXPECT_NE(out.find("      Midplane Speed        : 2G\n      Current  Speed        :0x3\n"), std::string::npos)
        << out;
}

TEST_F(LccData, UnreadablePairsAndGeneralFaultWordsShowZero)
{
    setType(4);
    // Each member of a pair is read separately. A failed PS B read prints NO without touching PS
    // A.
    host.memory.failReads(buses[7].at("encl[7].read_state.ps_present[1]"), 4);
    // A failed first fault word prints 0, while the second word keeps 0x00000001.
    host.memory.failReads(buses[7].at("encl[7].retEnclStatInfo.genFltBytes[0]"), 4);
    std::string out = testkit::run("cmlccreaddata", "63");
    EXPECT_NE(out.find("PS A Inserted?               :YES\nPS B Inserted?               :NO\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("      Gen Fault 0 - 0x00000000\n      Gen Fault 1 - 0x00000001\n"), std::string::npos) << out;
}

TEST_F(LccData, EnclosureNumbersOutsideZeroTo63AndAbsentEnclosures)
{
    for (const char* command : {"cmlccreaddata", "cmlccwritedata", "cmlccdebugdata"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(testkit::run(command, "64"), "Enter a value for encl. between 0 and 63\n");
        EXPECT_EQ(testkit::run(command, "-1"), "Enter a value for encl. between 0 and 63\n");
        // Enclosure 62 (bus 7, slot 6) has state 0, so all three views report it as not present.
        EXPECT_EQ(testkit::run(command, "62"), "Enclosure 62 is not present\n");
        // No argument: enclosure 0.
        EXPECT_EQ(testkit::run(command), "Enclosure 0 is not present\n");
    }
}

TEST_F(LccData, UnreadableDescriptors)
{
    unmapEnvironment();
    // The descriptor address is the unmapped base, plus seven bus records, plus the offset of slot
    // 7.
    const std::uint64_t desc = kUnmapped + 7 * std::uint64_t{busSize} +
                               module().place("CM_ENVIRON_LOCAL", "encl[7]").offset;
    EXPECT_EQ(testkit::run("cmlccreaddata", "63"), "Reading of CM_ENCL_DESC at " + hex16(desc) + " failed\n");
    EXPECT_EQ(testkit::run("cmlccdebugdata", "63"), "Reading of CM_ENCL_DESC at " + hex16(desc) + " failed\n");
    // The write view names the write_state field, but it prints the descriptor's address rather
    // than the field's address.
    EXPECT_EQ(testkit::run("cmlccwritedata", "63"),
              "Err reading CM_ENCL_DESC field:write_state at " + hex16(desc) + "\n");
}

// An embedded record whose memory cannot be read fails its record read; what was printed stays.
TEST_F(LccData, UnreadableEmbeddedRecords)
{
    setType(4);
    const std::uint64_t readData = buses[7].at("encl[7].read_state");
    const std::uint64_t status = buses[7].at("encl[7].retEnclStatInfo");
    const std::uint64_t register2 = buses[7].at("encl[7].debug_state[2]");
    // Failing a single byte is enough to make the whole embedded record read fail. Lines printed
    // before the failure stay, and the Return Encl Status header does not appear.
    host.memory.failReads(status, 1);
    EXPECT_EQ(testkit::run("cmlccreaddata", "63"),
              kReadLines + "Enclosure Type               :PALVO 2G\n"
                           "    Ext State Chg :1\n"
                           "    Encl Map Chg  :2\n"
                           "    Volt Marg Hi  :3\n"
                           "    Volt Marg Lo  :4\n"
                           "Error reading the LCC_RetEnclStatB at " + hex16(status) + "\n");
    // Failures add up, so the status stays unreadable. Once the read record itself is unreadable,
    // only its error line is printed.
    host.memory.failReads(readData, 1);
    EXPECT_EQ(testkit::run("cmlccreaddata", "63"), "Initing of LCC_ReadB at " + hex16(readData) + " failed\n");
    // Registers 0 and 1 print their zero masks before the failed third register ends the view.
    host.memory.failReads(register2, 1);
    EXPECT_EQ(testkit::run("cmlccdebugdata", "63"),
              "LCC Debug Info for encl 63: \n"
              "Register:0x00\nPower Supply A Register \n\t And Mask  :0x0000\n\t Or Mask   :0x0000\n\n"
              "Register:0x01\nPower Supply B Register\n\t And Mask  :0x0000\n\t Or Mask   :0x0000\n\n"
              "Reading LCC_DebugB at " + hex16(register2) + " failed\n");
}

TEST_F(LccData, WriteDataAtItsFixedPositions)
{
    testkit::RecordBuilder& bus1 = buses[1];
    // Enclosure 9 is bus 1, slot 1. spare and reserved are set to all ones, yet no printed line
    // changes, so each line is read at its own member position.
    bus1.set("encl[1].state", 1)
        .set("encl[1].write_state.pbc_bmask", 0xF0)
        .set("encl[1].write_state.pbc_odis_bmask", 0xF)
        .set("encl[1].write_state.shutdown_ps[0]", 1)
        .set("encl[1].write_state.drv_led_bmask", 0x8001)
        .set("encl[1].write_state.spare", 0xFFFF)
        .set("encl[1].write_state.lcc_fault_led", 1)
        .set("encl[1].write_state.bypass_loop[1]", 1)
        .set("encl[1].write_state.disable_cable_output[0]", 1)
        .set("encl[1].write_state.bypass_cable[1]", 1)
        .set("encl[1].write_state.disable_pbc_output[0]", 1)
        .set("encl[1].write_state.disable_mc_output[1]", 1)
        .set("encl[1].write_state.reserved[0]", 0xFF);
    EXPECT_EQ(testkit::run("cmlccwritedata", "9"),
              "LCC Write Info for encl 9: \n"
              "pbc bmask                         :0x00f0\n"
              "pbc odis bmask                    :0x000f\n"
              "drv led bmask                     :0x8001\n"
              "Shutdown PS A?                    :YES\n"
              "Shutdown PS B?                    :NO\n"
              "Turn on LCC fault LED?            :YES\n"
              "Turn on Encl Fault LED?           :NO\n"
              "Bypass Cable 0 Loop?              :NO\n"
              "Bypass Cable 1 Loop?              :YES\n"
              "Disable O/P from Cable 0?         :YES\n"
              "Disable O/P from Cable 1?         :NO\n"
              "Bypass Cable 0?                   :NO\n"
              "Bypass Cable 1?                   :YES\n"
              "Disable O/P from PBC to SPA?      :YES\n"
              "Disable O/P from PBC to SPB?      :NO\n"
              "Disable O/P of MC from Cable 0?   :NO\n"
              "Disable O/P of MC from Cable 1?   :YES\n");
}

TEST_F(LccData, FourteenDebugRegisters)
{
    // Register 13 gets a value wider than 16 bits in its Or mask.
    for (std::uint32_t r = 0; r < 14; ++r) {
        const std::string reg = "encl[7].debug_state[" + std::to_string(r) + "]";
        buses[7].set(reg + ".and_mask", 0x100 + r).set(reg + ".or_mask", r == 13 ? 0x10000ABCull : 0x20 + r);
    }
    // Only registers 0 to 3 have names; the others print as Unknown Register.
    const char* const names[] = {"Power Supply A Register ", "Power Supply B Register", "Insert 1 Register(Disks 8-14)",
                                 "Insert 2 Register(Disks 0-7)"};
    std::string want = "LCC Debug Info for encl 63: \n";
    for (std::uint32_t r = 0; r < 14; ++r) {
        char block[200];
        // %04x sets only a minimum width, so register 13's 0x10000abc prints in full. The 200-byte
        // buffer holds the longest block with room to spare.
        std::snprintf(block, sizeof block, "Register:0x%02x\n%s\n\t And Mask  :0x%04x\n\t Or Mask   :0x%04x\n\n", r,
                      r < 4 ? names[r] : "Unknown Register", 0x100 + r, r == 13 ? 0x10000ABCu : 0x20 + r);
        want += block;
    }
    EXPECT_EQ(testkit::run("cmlccdebugdata", "63"), want);
}

}  // namespace
