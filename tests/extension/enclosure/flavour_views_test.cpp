// The enclosure views under the older first-platform, second-platform and older second-platform
// profiles, on records laid out by each flavour.
#include "enclosure/encl_names.h"
#include "enclosure/lcc_rb.h"
#include "enclosure/variants.h"
#include "enclosure/loop_names.h"
#include "enclosure_fixture.h"
#include "framework/profile.h"
#include "lu_raid/status_shared.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace flavour_views_test {
namespace {

using namespace enclosuretest;
using brendl::Profile;
using testkit::RecordImage;
namespace flavours = brendl::flavours;

// Base fixture for the flavour views. Every test calls under() before it builds records, because
// the record images and layouts take their sizes and offsets from the profile in force at that
// moment.
class FlavourViewTest : public EnclosureTest {
protected:
    // The profile is cleared before the base teardown, so the next test never starts under this
    // test's flavour.
    void TearDown() override {
        brendl::useProfile(nullptr);
        EnclosureTest::TearDown();
    }
    // Builders lay records out by the profile in force.
    void under(const Profile& p) { brendl::useProfile(&p); }
    // The result reflects the profile in force when it is called. Call under() first, and fetch
    // the layouts again after switching: a reference taken under one flavour describes only that
    // flavour's offsets.
    const brendl::EnclosureLayouts& layouts() { return testkit::enclosureLayouts(); }

    // The environment record of bus with the fields cmenvironlocal prints; unstable is -1 or an
    // enclosure number.
    void placeEnvironment(std::uint32_t bus, std::uint32_t pbu, std::uint32_t unstable) {
        // Each field goes through the current flavour's layout, so the same values land at
        // different offsets under o1, n2 and o2. The values are the ones EnvironLocalOfEachFlavour
        // expects back: for example, hbaAlpa 0xEF prints as 239, and flags 0x1 adds the CM ENV
        // DEGRADED OPERATION line.
        const brendl::EnvironLocalLayout& E = layouts().environLocal;
        RecordImage env = testkit::environLocalImage();
        env.set(E.maxEnclosures, 8).set(E.numEnclosures, 2).set(E.flags, 0x1).set(E.statusChangeCount, 7);
        env.set(E.pbuState, pbu).set(E.mdDeadsOutstanding, 1).set(E.pfSniffsOutstanding, 2);
        env.set(E.enclMapType, 3).set(E.hbaAlpa, 0xEF).set(E.currentBusSpeed, 4).set(E.possibleBusSpeed, 5);
        env.set(E.speedState, 2).set(E.speedEnclCount, 6).set(E.requestedSpeed, 4);
        env.set(E.lastEnclosureGone, 11).set(E.lastDriveGone, 12).set(E.unstableEnclAddress, unstable);
        placeEnvironLocal(env, bus);
    }
};

// These lines are printed by every flavour for the record placeEnvironment fills: 8 enclosures at
// most, 2 present, flags 0x1 with its one named bit, and change count 7.
const std::string kEnvironHead =
    " Max. Enclosures            :8\n"
    " Number of Encl.            :2\n"
    " Flags                      :0x00000001\n"
    "        CM ENV DEGRADED OPERATION\n"
    " Encl. Status change count  :7\n";
const std::string kDeadsAndSniffs =
    " MD Deads Outstanding       :1\n"
    " PF Sniffs Outstanding      :2\n";
const std::string kRemovals =
    " Last encl removal time     :11\n"
    " Last drv removal time      :12\n";

// Builds the first part of the cmenvironlocal text for one bus, followed by the lines that every
// flavour shares.
std::string busHead(int bus) { return "cm_environ_local Info for bus " + std::to_string(bus) + ": \n" + kEnvironHead; }
// The PBU word is printed in decimal, with its name on the next line. For example, 0x100202 is
// 1,049,090 and 0x100802 is 1,050,626; both are named SPS READY under the flavour that uses them.
std::string pbu(const char* word, const char* name) {
    return std::string(" PBU State                  :") + word + "\n " + name + "\n";
}

// Describes one cmenvironlocal run: the flavour, the raw argument text, the bus whose record is
// filled, the PBU and unstable words to write, and the whole expected output.
struct EnvironCase {
    const Profile* flavour;
    const char* args;
    std::uint32_t bus;  // where the record lies
    std::uint32_t pbuWord;
    std::uint32_t unstable;
    std::string want;
};

// The older first-platform record keeps the newest flavour's bus-speed lines but has no unstable
// enclosure; the second platform's records have four buses, no bus-speed lines, and the older one
// no unstable enclosure either.
TEST_F(FlavourViewTest, EnvironLocalOfEachFlavour) {
    // Only o1 prints this bus-speed block. Speed state 2 is printed with its name, and the
    // enclosure count 6 and requested speed 4 come straight from placeEnvironment.
    const std::string o1Speeds =
        " Enclosure Map Type         :3\n"
        " HBA Alpa                   :239\n"
        " Current Bus Speed          :4\n"
        " Possible Bus Speed         :5\n"
        " Duplicate encl. on this bus:NO\n"
        " Speed Process details:\n"
        "\t\t Speed change State     :2(CM_SPEED_PROCESS_CHANGING_SPEED )\n"
        " \t\t Enclosure Count       :6\n"
        " \t\t Requested Speed       :4\n";
    // An out-of-range or negative bus gets only the range message, whose upper bound is the
    // flavour's last bus: 0 for o1, 3 for n2 and o2. The bus-3 rows expect no PBU lines. Under n2,
    // an unstable word of 0xFFFFFFFF prints the no-unstable text while 5 prints as a number; o1
    // and o2 print no unstable line. Under o2, 0x1010C is 65,804 and names Unknown State.
    const EnvironCase cases[] = {
        {&flavours::o1, "0", 0, 0x100202, 0xFFFFFFFF,
         busHead(0) + pbu("1049090", "SPS READY") + kDeadsAndSniffs + o1Speeds + kRemovals},
        {&flavours::o1, "3", 0, 0, 0, "Enter a value for bus between 0 and 0\n"},
        {&flavours::o1, "4", 0, 0, 0, "Enter a value for bus between 0 and 0\n"},
        {&flavours::o1, "-1", 0, 0, 0, "Enter a value for bus between 0 and 0\n"},
        {&flavours::n2, "0", 0, 0x100802, 0xFFFFFFFF,
         busHead(0) + pbu("1050626", "SPS READY") + kDeadsAndSniffs + kRemovals +
             " Unstable Encl Address      : No enclosure is unstable\n"},
        {&flavours::n2, "3", 3, 0x100802, 5, busHead(3) + kDeadsAndSniffs + kRemovals + " Unstable Encl Address      :5\n"},
        {&flavours::n2, "4", 0, 0, 0, "Enter a value for bus between 0 and 3\n"},
        {&flavours::n2, "-1", 0, 0, 0, "Enter a value for bus between 0 and 3\n"},
        {&flavours::o2, "0", 0, 0x1010C, 0xFFFFFFFF, busHead(0) + pbu("65804", "Unknown State") + kDeadsAndSniffs + kRemovals},
        {&flavours::o2, "3", 3, 0x1017C, 5, busHead(3) + kDeadsAndSniffs + kRemovals},
        {&flavours::o2, "4", 0, 0, 0, "Enter a value for bus between 0 and 3\n"},
        {&flavours::o2, "-1", 0, 0, 0, "Enter a value for bus between 0 and 3\n"},
    };
    // Each case starts from an empty host, so a record placed for an earlier case, possibly at
    // another bus, cannot answer this case's reads.
    for (const EnvironCase& c : cases) {
        SCOPED_TRACE(std::string(c.flavour->name) + " " + c.args);
        host.reset();
        under(*c.flavour);
        // under() ran first, so this record is laid out for the case's flavour and placed at
        // c.bus.
        placeEnvironment(c.bus, c.pbuWord, c.unstable);
        EXPECT_EQ(testkit::run("cmenvironlocal", c.args), c.want);
    }
}

// Bus 3's record lies 3 records after the symbol: 20,352 bytes in the older second-platform
// flavour, 68,376 in the second-platform one.
TEST_F(FlavourViewTest, TheBusRecordLiesWhereTheFlavoursRecordSizePutsIt) {
    // The offset is the bus-3 record's distance from the symbol, which is three record sizes: 3 ×
    // 22,792 = 68,376 for n2 and 3 × 6,784 = 20,352 for o2.
    const struct {
        const Profile* flavour;
        std::uint64_t offset;
        std::uint32_t size;
    } cases[] = {{&flavours::n2, 68376, 22792}, {&flavours::o2, 20352, 6784}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flavour->name);
        host.reset();
        // Only the symbol is resolved and no memory is placed. The read therefore fails, and the
        // failure message reveals the address the view computed for bus 3.
        host.resolve("VERIDADOR!cm_environ_local", kEnvironLocal);
        under(*c.flavour);
        EXPECT_EQ(testkit::run("cmenvironlocal", "3"),
                  "Read CM_ENVIRON_LOCAL @ 0x" + [&] {
                      char text[16];
                      // Formats the expected address as at least eight lower-case hex digits, the
                      // form the failure line uses.
                      std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(kEnvironLocal + c.offset));
                      return std::string(text);
                  }() + " failed.\n");
        // Ties the stepping to the layout: the record size the view steps by between buses must
        // equal the layout size the builders use.
        EXPECT_EQ(layouts().environLocal.size, c.size);
    }
}

// The older first-platform view reads exactly its 8,576-byte record of bus 0.
TEST_F(FlavourViewTest, OlderFirstPlatformReadsExactlyItsRecord) {
    under(flavours::o1);
    placeEnvironment(0, 0, 0);
    // A read that touches the first byte after the 8,576-byte record fails. Any over-read would
    // therefore show up as a failed read in the loop below.
    host.memory.failReads(kEnvironLocal + 8576, 1);
    testkit::run("cmenvironlocal", "0");
    // lowest starts at the largest value, so the first read replaces it. Together, the three
    // checks show that the reads start at the symbol, end at the record's last byte and add up to
    // exactly the record's size.
    std::uint64_t lowest = ~std::uint64_t{0}, end = 0, bytes = 0;
    for (const auto& read : host.reads) {
        EXPECT_TRUE(read.ok);
        lowest = std::min(lowest, read.address);
        end = std::max(end, read.address + read.size);
        bytes += read.size;
    }
    EXPECT_EQ(lowest, kEnvironLocal);
    EXPECT_EQ(end, kEnvironLocal + 8576);
    EXPECT_EQ(bytes, 8576u);
}

// Descriptor values shown by every flavour's cmencldesc.
void fillDescriptor(RecordImage d, const brendl::EnclDescLayout& D, std::uint32_t n) {
    d.set(D.position, n).set(D.state, 1).set(D.faultSymptom, 17).set(D.driveDiscoveryPending, 0x11);
    d.set(D.softwarePbcMask, 0x7FFF).set(D.numWritesOutstanding, 1).set(D.debounceCount, 3).set(D.debounceMatches, 2);
    d.set(D.twoGigMode, 1).set(D.enclType, 4).set(D.enclDriveType, 1);
    d.set(D.currentEnclSpeed, 2).set(D.maxEnclSpeed, 4).set(D.maxLccSpeed, 4).set(D.currentLccSpeed, 2);
    d.set(D.lccType, 3).set(D.verifyAfterWrite, 1);
    d.set(D.psWattageA, 500).set(D.psWattageB, 450);
}

// This is the expected head of one descriptor, as every flavour prints it. Fault symptom 17 shows
// as 0x11 with its name, and fields fillDescriptor leaves at zero, such as the flags, insert and
// remove words and the LED mask, show as zeros.
std::string descHead(int n) {
    return "cm_environ_desc Info for encl " + std::to_string(n) + ": \n"
           " Position                   :" + std::to_string(n) + "\n"
           " Encl. State                :1\n"
           "\t\tCM ENCL OK\n"
           " Fault Symptom              :0x11\n"
           "\t\tCM ENCL INVALID LINK SPEED\n"
           " Encl. Flags                :0x00000000\n"
           " Drive Discovery Pending    :0x0011\n"
           " Drive Inserts Pending      :0x0000\n"
           " Drive Removes Pending      :0x0000\n"
           " Drive Insert Retries       :0x0000\n"
           " Drive Remove Retries       :0x0000\n"
           " Software PBC Mask          :0x7fff\n"
           " Software LED Mask          :0x0000\n"
           " Num Writes Outstanding     :0x0001\n"
           " Debounce Count             :0x0003\n"
           " Debounce Matches           :0x0002\n"
           " Two Gig Mode               :TRUE\n"
           " Cable Port Open            :FALSE\n"
           " Enclosure Type             :4\n"
           "\t\tPalvo 2G Enclosure\n"
           " Enclosure Drive Type       :1\n"
           "\t\tFibre Channel drive in Palvo or Bremic Enclosure\n";
}

// This is o1's tail after descHead: speed, LCC type, error-handling and wattage lines, ending in a
// blank line.
const std::string kOlderFirstTail =
    " Current Encl Speed         :2\n"
    " Max Encl Speed             :4\n"
    " Max Lcc Speed              :4\n"
    " Current Lcc Speed          :2\n"
    " LCC Type                   :3\n"
    "\t\t2G Palvo \n"
    " LCC Comm channel faulted?  :NO\n"
    " Duplicate encl count       :0\n"
    " Verify after write enabled :YES\n"
    " Disable read err handling  :NO\n"
    " Disable write err handling :NO\n"
    " Encl. newly added          :NO\n"
    " PS:A Wattage Rating       :500\n"
    " PS:B Wattage Rating       :450\n"
    "\n";
// n2 and o2 print the wattage lines without the leading space and with a narrower label column.
const std::string kSecondWattage =
    "PS:A Wattage Rating    :500\n"
    "PS:B Wattage Rating    :450\n";
// Only n2 prints this stability block; the removals count 3 comes from placeEnclosures.
const std::string kStability =
    " Enclosure Stability Details:\n"
    "\t\t Is Unstable Enclosure        :NO\n"
    "\t\t Enclosure Removals Count     :3\n"
    "\t\t First Encl Removal Timestamp :0x0\n"
    "\t\t Last Encl Removal Timestamp  :0x0\n";

// Enclosures n of the flavour present in their bus records, each record placed at its bus.
void placeEnclosures(EnclosureTest& test, testkit::FakeHost& host, const std::vector<std::uint32_t>& present,
                     std::uint32_t missingUnstable = 0xFFFFFFFF) {
    // Enclosure n goes to bus n / perBus, slot n % perBus. With eight descriptors per bus, 9 is
    // bus 1 slot 1 and 31 is bus 3 slot 7. Every bus the flavour has is placed, including buses
    // with no present enclosure, so a listing over all buses reads valid records.
    const brendl::EnclosureLayouts& L = testkit::enclosureLayouts();
    std::uint32_t perBus = L.environLocal.descriptors.count;
    host.resolve("VERIDADOR!cm_environ_local", kEnvironLocal);
    for (std::uint32_t bus = 0; bus < L.buses; ++bus) {
        RecordImage env = testkit::environLocalImage();
        // Marks the bus as having no unstable enclosure, unless the missingUnstable step below
        // names one.
        env.set(L.environLocal.unstableEnclAddress, 0xFFFFFFFF);
        for (std::uint32_t n : present)
            if (n / perBus == bus) {
                fillDescriptor(testkit::enclDescPart(env, n % perBus), L.enclDesc, n);
                // Only flavours whose record has stability entries get a removal count.
                if (L.environLocal.stability.count != 0)
                    testkit::stabilityPart(env, n % perBus).set(L.stability.removals, 3);
            }
        // The default 0xFFFFFFFF divides to a bus far beyond any real one, so nothing is placed.
        // For 12, bus 1 slot 4 gets a full descriptor with state 0, and that bus's unstable word
        // names 12.
        if (missingUnstable / perBus == bus) {
            fillDescriptor(testkit::enclDescPart(env, missingUnstable % perBus), L.enclDesc, missingUnstable);
            testkit::enclDescPart(env, missingUnstable % perBus).set(L.enclDesc.state, 0);
            env.set(L.environLocal.unstableEnclAddress, missingUnstable);
        }
        // Buses are laid back to back at the image's own size.
        // TheBusRecordLiesWhereTheFlavoursRecordSizePutsIt ties that size to the layout's record
        // size.
        env.place(host.memory, kEnvironLocal + std::uint64_t{bus} * env.data().size());
    }
    // What the one-bus views read past the last record.
    host.memory.map(kEnvironLocal + std::uint64_t{L.buses} * L.environLocal.size, 16);
    (void)test;
}

// Holds the argument text of one run and its whole expected output.
struct DescCase {
    const char* args;
    std::string want;
};

TEST_F(FlavourViewTest, EnclosureDescriptorsOfTheOlderFirstPlatform) {
    // o1 has one bus of eight enclosures. Any argument above 7 gets the range message, and -1
    // lists the present enclosures 1 and 7 in order.
    under(flavours::o1);
    placeEnclosures(*this, host, {1, 7});
    const std::string range = "Enter a value for encl. between 0 and 7\n";
    const DescCase cases[] = {
        {"9", "New !cmencldesc, input 9\n" + range},
        {"31", "New !cmencldesc, input 31\n" + range},
        {"32", "New !cmencldesc, input 32\n" + range},
        {"-1", "New !cmencldesc, input -1\n" + descHead(1) + kOlderFirstTail + descHead(7) + kOlderFirstTail},
    };
    for (const DescCase& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("cmencldesc", c.args), c.want);
    }
}

// Enclosure 9 is slot 1 of bus 1, 31 slot 7 of bus 3; the listing covers 0-31. The missing
// enclosure 12 that the bus record names unstable is shown where the record has that word.
TEST_F(FlavourViewTest, EnclosureDescriptorsOfTheSecondPlatforms) {
    // Both second-platform flavours share the 0-31 range and the same placed enclosures. They
    // differ only in the stability block and in how the missing enclosure 12 is shown.
    const std::string range = "Enter a value for encl. between 0 and 31\n";
    for (const Profile* p : {&flavours::n2, &flavours::o2}) {
        SCOPED_TRACE(p->name);
        host.reset();
        under(*p);
        placeEnclosures(*this, host, {9, 31}, 12);
        // n2 is the flavour whose record carries stability entries. It also shows the unstable
        // missing enclosure.
        bool stability = p == &flavours::n2;
        std::string tail = kSecondWattage + (stability ? kStability : "") + "\n";
        std::string unstable12;
        if (stability) {
            unstable12 = descHead(12) + kSecondWattage + kStability + "\n";
            // placeEnclosures set enclosure 12's state to 0, so the head's state lines become 0
            // and CM ENCL MISSING.
            unstable12.replace(unstable12.find(" Encl. State                :1\n\t\tCM ENCL OK\n"),
                               std::string(" Encl. State                :1\n\t\tCM ENCL OK\n").size(),
                               " Encl. State                :0\n\t\tCM ENCL MISSING\n");
            // The missing enclosure got no removal count, unlike the present ones, so its count
            // shows 0 instead of 3.
            unstable12.replace(unstable12.find("\t\t Enclosure Removals Count     :3\n"),
                               std::string("\t\t Enclosure Removals Count     :3\n").size(),
                               "\t\t Enclosure Removals Count     :0\n");
        }
        // For o2, unstable12 stays empty: the -1 listing skips enclosure 12, and a direct query
        // reports it not present. For n2, it appears between 9 and 31 in enclosure order.
        const DescCase cases[] = {
            {"9", "New !cmencldesc, input 9\n" + descHead(9) + tail},
            {"31", "New !cmencldesc, input 31\n" + descHead(31) + tail},
            {"32", "New !cmencldesc, input 32\n" + range},
            {"12", "New !cmencldesc, input 12\n" + (stability ? unstable12 : "Enclosure 12 is not present\n")},
            {"-1", "New !cmencldesc, input -1\n" + descHead(9) + tail + unstable12 + descHead(31) + tail},
        };
        for (const DescCase& c : cases) {
            SCOPED_TRACE(c.args);
            EXPECT_EQ(testkit::run("cmencldesc", c.args), c.want);
        }
    }
}

// Enclosure 5 is the descriptor at 4,552 of the 8,576-byte record; its LED word lies at 88 of the
// descriptor, its single-fan fault of supply A at 204.
TEST_F(FlavourViewTest, OlderFirstPlatformFaultLed) {
    under(flavours::o1);
    RecordImage env = testkit::environLocalImage();
    // Raw words are written at offsets from the descriptor's start rather than through the layout,
    // so the test also pins o1's offsets. Here 4552 is the descriptor's place in the record, and
    // the values come back as SingleFltA 7, PsFltA 1, ThermalFltA 1, McCableFltA 1 and the two
    // drive masks.
    env.set({4552 + 28, 4}, 1).set({4552 + 88, 4}, 1).set({4552 + 896, 4}, 0x2).set({4552 + 204, 4}, 7);
    env.set({4552 + 192, 4}, 1).set({4552 + 220, 4}, 1).set({4552 + 312, 4}, 1);
    env.set({4552 + 84, 2}, 0x7FFF).set({4552 + 170, 2}, 0x1234);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmenclflt", "5"),
              "\n"
              "VDX Fault LED status : ON\n"
              "        Power Supply Fault\n"
              "Additional Info related to VDX Fault LED:\n\t"
              "SingleFltA 7, SingleFltB 0, MultiFltA 0, MultiFltB 0\n"
              "\tPsFltA 1, PsFltB 0, ThermalFltA 1, ThermalFltB 0\n"
              "\tVDX Enclosure State CM ENCL OK\n"
              "\tMcCableFltA 1, McCableFltB 0\n"
              "\tDriveLed 0x7fff, DriveInsert 0x1234\n");
    // Clearing only the LED word reduces the output to the OFF line. The detail lines are
    // therefore printed only while the LED word is set.
    env.set({4552 + 88, 4}, 0);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmenclflt", "5"), "\nVDX Fault LED status : OFF\n");
    // No read may run past the 8,576-byte o1 record on either path.
    for (const auto& read : host.reads)
        EXPECT_LE(read.address + read.size, kEnvironLocal + 8576);
}

// The second platforms' xPE reports three fan modules: FanC, FanB, FanA.
TEST_F(FlavourViewTest, ProcessorEnclosureFanModules) {
    // xpe is the offset of the processor-enclosure block in each flavour's record: 21,984 for n2
    // and 6,560 for o2.
    const struct {
        const Profile* flavour;
        std::uint32_t xpe;
    } cases[] = {{&flavours::n2, 21984}, {&flavours::o2, 6560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flavour->name);
        host.reset();
        under(*c.flavour);
        RecordImage env = testkit::environLocalImage();
        env.set({c.xpe, 4}, 1).set({c.xpe + 28, 4}, 1).set({c.xpe + 32, 4}, 1);  // both supplies in
        env.set({c.xpe + 72, 4}, 1);                                              // fan module 2
        env.set({c.xpe + 84, 4}, 1);                                              // fault LED
        placeEnvironLocal(env);
        host.memory.map(kEnvironLocal + env.data().size(), 16);  // what the one-bus views read past it
        EXPECT_EQ(testkit::run("xpereaddata"),
                  "xPE Read Info \n"
                  "PS A Shutdown?               :NO\n"
                  "PS B Shutdown?               :NO\n"
                  "PS A Inserted?               :YES\n"
                  "PS B Inserted?               :YES\n"
                  "PS A Faulted?                :NO\n"
                  "PS B Faulted?                :NO\n"
                  "PS A AC Failed?              :NO\n"
                  "PS B AC Failed?              :NO\n"
                  "Thermal Overtemp in PS A?    :NO\n"
                  "Thermal Overtemp in PS B?    :NO\n"
                  "FanC faulted?\t\t          :NO\n"
                  "FanB faulted?\t\t          :YES\n"
                  "FanA faulted?\t\t          :NO\n"
                  "Multi Fan fault in xPE?      :NO\n"
                  "Encl. Fault Indicated        :YES\n");
        // With only the LED word set and no fault source, the view reports the LED on but not set
        // by the environment.
        EXPECT_EQ(testkit::run("cmxpeflt"),
                  "\nxPE Fault LED status : ON\nEnvironmental did not turn on xPE Fault LED\n");
        // Setting these four words adds the Fan Fault line and the detail block, which print them
        // back as MultFanFlt 1, PsFltA 1, FanFltM2 1 and AmbOtB 1.
        env.set({c.xpe + 156, 4}, 0x1).set({c.xpe + 36, 4}, 1).set({c.xpe + 64, 4}, 1).set({c.xpe + 80, 4}, 1);
        placeEnvironLocal(env);
        EXPECT_EQ(testkit::run("cmxpeflt"),
                  "\nxPE Fault LED status : ON\n"
                  "        Fan Fault\n"
                  "Additional Info related to xPE Fault LED:\n\t"
                  "FanFltM1 0, FanFltM2 1, FanFltM3 0, MultFanFlt 1\n"
                  "\tPsFltA 1, PsFltB 0, AmbOtA 0, AmbOtB 1\n"
                  "\txPE Enclosure State CM ENCL OK\n");
        // These are the write block's words: both shutdown words cleared and the fault-LED request
        // set, which xpewritedata prints as NO, NO and YES.
        env.set({c.xpe + 16, 4}, 0).set({c.xpe + 20, 4}, 0).set({c.xpe + 24, 4}, 1);
        placeEnvironLocal(env);
        EXPECT_EQ(testkit::run("xpewritedata"),
                  "xPE Write Info \n"
                  "Shutdown PS A?               :NO\n"
                  "Shutdown PS B?               :NO\n"
                  "Turn on Encl. Fault LED      :YES\n");
    }
}

// The older second-platform one-bus views (here !cmxpedesc) read 6,796 bytes from the symbol; the
// others, and !cmxpeflt, their record's size.
TEST_F(FlavourViewTest, OneBusViewsReadWhatTheirDriverRead) {
    // oneBusView is how far cmxpedesc reads from the symbol, and recordView how far cmxpeflt
    // reads. Only o2 differs: its one-bus view reads 12 bytes beyond its 6,784-byte record.
    const struct {
        const Profile* flavour;
        std::uint32_t oneBusView, recordView;
    } cases[] = {{&flavours::o1, 8576, 8576}, {&flavours::n2, 22792, 22792}, {&flavours::o2, 6796, 6784}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flavour->name);
        under(*c.flavour);
        for (const auto& [command, size] : {std::pair{"cmxpedesc", c.oneBusView}, {"cmxpeflt", c.recordView}}) {
            host.reset();
            // An all-zero image of exactly the expected read size is placed, and the byte after it
            // fails. A longer read therefore fails, and a shorter one is caught by the end check.
            RecordImage env(size);
            env.place(host.memory, kEnvironLocal);
            host.resolve("VERIDADOR!cm_environ_local", kEnvironLocal);
            host.memory.failReads(kEnvironLocal + size, 1);
            // Both commands treat an all-zero record as no xPE; only cmxpeflt's message starts
            // with an empty line.
            EXPECT_EQ(testkit::run(command), std::string(command) == "cmxpeflt" ? "\nxPE is not present\n" : "xPE is not present\n")
                << command;
            std::uint64_t end = 0;
            for (const auto& read : host.reads)
                end = std::max(end, read.address + read.size);
            EXPECT_EQ(end, kEnvironLocal + size) << command;
        }
    }
}

// The limits of each bus the record holds, whatever the count word says above four.
TEST_F(FlavourViewTest, PlatformLimitsOfEachFlavour) {
    constexpr std::uint64_t kLimits = 0x80400000;
    // Bus i gets maxDrives 10 + i, minDrives 20 + i and maxEnclosures 30 + i, so each printed
    // block shows which bus it came from.
    auto busLines = [](int buses) {
        std::string all;
        for (int i = 0; i < buses; ++i)
            all += "For Bus :" + std::to_string(i) + "\n"
                   "\t Max. Allowed Enclosures: " + std::to_string(30 + i) + "\n"
                   "\t Max. Allowed Drives: " + std::to_string(10 + i) + "\n"
                   "\t Minimum Drives needed: " + std::to_string(20 + i) + "\n\n";
        return all;
    };
    // count is the bus-count word written into the record. The printed bus blocks are capped at
    // the buses the record holds: one for o1 and four for n2 and o2. So o1 with 2 shows one bus,
    // and n2 or o2 with 9 show four. Only n2 prints the FRU count line.
    const struct {
        const Profile* flavour;
        std::uint32_t count;
        std::string want;
    } cases[] = {
        {&flavours::o1, 0, "Max. allowed LUNs            :1024\nHigh Availability Enabled    :YES\n"},
        {&flavours::o1, 2, "Max. allowed LUNs            :1024\nHigh Availability Enabled    :YES\n" + busLines(1)},
        {&flavours::n2, 0, "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n\t Max Fru Count             :480\n"},
        {&flavours::n2, 2,
         "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n\t Max Fru Count             :480\n" +
             busLines(2)},
        {&flavours::n2, 9,
         "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n\t Max Fru Count             :480\n" +
             busLines(4)},
        {&flavours::o2, 0, "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n"},
        {&flavours::o2, 2, "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n" + busLines(2)},
        {&flavours::o2, 9, "Max. allowed LUNs            :2048\nHigh Availability Enabled    :YES\n" + busLines(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flavour->name) + " " + std::to_string(c.count));
        host.reset();
        under(*c.flavour);
        // Fetched after under(), so the element counts and offsets belong to this case's flavour.
        const brendl::PlatformLimitsLayout& P = layouts().platformLimits;
        RecordImage limits = testkit::platformLimitsImage();
        // The loop runs to maxDrives.count and uses the same index for minDrives and
        // maxEnclosures, so the three arrays must have at least that many elements.
        for (std::uint32_t i = 0; i < P.maxDrives.count; ++i) {
            // Writes the first 32-bit word of element i of each array.
            limits.element(P.maxDrives, i).set(brendl::u32(0), 10 + i);
            limits.element(P.minDrives, i).set(brendl::u32(0), 20 + i);
            limits.element(P.maxEnclosures, i).set(brendl::u32(0), 30 + i);
        }
        limits.set(P.busCount, c.count).set(P.maxFruCount, 480).set(P.enableHa, 1);
        limits.place(host.memory, kLimits);
        host.resolve("VERIDADOR!cm_global_platform_limits", kLimits);
        EXPECT_EQ(testkit::run("cmglobalplatformlimits"), "Platform Limits Information \n" + c.want);
        ASSERT_FALSE(host.reads.empty());
        // The first read takes the record in one piece: 28 bytes under o1 and 64 under n2 and o2.
        EXPECT_EQ(host.reads.front().size, c.flavour == &flavours::o1 ? 28u : 64u);
    }
}

// Four 3,764-byte bus entries from 24: bus 2's at 7,552. SP A's marker is 739 here.
TEST_F(FlavourViewTest, BackEndEnvironmentOfTheSecondPlatforms) {
    for (const Profile* p : {&flavours::n2, &flavours::o2}) {
        SCOPED_TRACE(p->name);
        host.reset();
        under(*p);
        RecordImage be = testkit::beEnvironImage();
        // The image is 24 header bytes plus four 3,764-byte bus entries: 24 + 4 × 3,764 = 15,080.
        ASSERT_EQ(be.data().size(), 15080u);
        for (std::uint32_t bus = 0; bus < 4; ++bus) {
            std::uint32_t at = 24 + 3764 * bus;
            // Word 4 of each entry holds its bus number, printed on the Bus line. Word 36 is set
            // to 1 and prints as fault symptom 0x01, Loop Dead.
            be.set({at + 4, 4}, bus).set({at + 36, 4}, 1).set({at + 44, 4}, bus == 1 ? 739 : 555);
        }
        placeBeEnviron(be);
        // Buses 1 to 3 check that each entry is found at 24 + 3,764 × bus and that only bus 1's
        // marker is taken as SP A.
        for (std::uint32_t bus = 1; bus <= 3; ++bus) {
            SCOPED_TRACE(bus);
            std::string b = std::to_string(bus);
            EXPECT_EQ(testkit::run("cmbeenviron", b),
                      "cm_be_environ Info for bus " + b + ": \n"
                      " Flags                      :0x00000000\n"
                      " Bus                        :" + b + "\n"
                      " Timeout Id                 :0x00000000\n"
                      " Discover Mode              :0x00\n"
                      "\t\tAutomatic Discovery Mode\n"
                      " Discover Retries           :0\n"
                      " Discover Count             :0\n"
                      " Discover Found             :0\n"
                      " Discover Attempts          :0\n"
                      " Discover Success           :0\n"
                      " Fault Symptom              :0x01\n"
                      "\t\tLoop Dead\n"
                      " Is this SP A?              :" + (bus == 1 ? "YES" : "NO") + "\n");
        }
        // Bus 4 is past the four entries, so it gets only the range message.
        EXPECT_EQ(testkit::run("cmbeenviron", "4"), "Enter a value for bus between 0 and 3\n");
        // The fault recovery of bus 2: state 6 ends the recovery here, 7 is unknown.
        std::uint32_t at = 24 + 3764 * 2;
        // Within bus 2's entry, word 3,492 is the recovery state, printed as 0x6 with its name.
        // The word at 3,504 + 8 is set to 2, and the output shows Enclosure 1: Faulted. Word 3,568
        // is printed as the drive-info enclosure, 8.
        be.set({at + 3492, 4}, 6).set({at + 3504 + 8, 4}, 2).set({at + 3568, 4}, 8);
        placeBeEnviron(be);
        EXPECT_EQ(testkit::run("cmbefltrecovery", "2"),
                  " Recovery Info for bus :2\n"
                  " Flags          :0x0\n"
                  " Fault Recovery Info:\n"
                  " State          :0x6\n"
                  "\t\tFault Recovery done\n"
                  " Chain Position :0\n"
                  " Loop State     :0x0\n"
                  "\t\tUnknown flag\n"
                  "\tEnclosure 1: Faulted\n"
                  " Fault recovery Drive Info\n"
                  " Enclosure         :8\n"
                  " Array Index       :0\n"
                  " Discovered Drives :0\n"
                  " Failed Drives     :0\n");
    }
}

// The first platform's SFP view names the SP from the bus record, the older one from the local-SP
// word that the status views copy.
TEST_F(FlavourViewTest, SfpProcessorOfTheOlderFirstPlatform) {
    // The bus record is placed once and shared by all three cases; only the local-SP copy changes
    // between them.
    RecordImage be = testkit::beEnvironImage();
    testkit::beBusPart(be, 0).set(layouts().beEnviron.smuId, 555);
    placeBeEnviron(be);
    const struct {
        const Profile* flavour;
        std::uint32_t localSpWord;
        const char* sp;
    } cases[] = {{&flavours::o1, 0, "SPA"}, {&flavours::o1, 1, "SPB"}, {&flavours::n1, 1, "SPA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flavour->name) + " " + std::to_string(c.localSpWord));
        // o1 names the SP from this copy, so 0 gives SPA and 1 gives SPB. n1 ignores it: word 1
        // still yields SPA there, taken from the bus record's smuId.
        brendl::sim_odd_flag_copy = c.localSpWord;
        std::string shown = testkit::runUnder(*c.flavour, "cmbesfpinfo");
        // Compares only the first line, up to and including its newline.
        EXPECT_EQ(shown.substr(0, shown.find('\n') + 1), std::string("Information on SFP for ") + c.sp + "\n");
    }
}

// The second platforms' cards return a short status block for enclosure types 4 and 5; other
// types end after the cable line.
TEST_F(FlavourViewTest, LccReadDataOfTheSecondPlatforms) {
    for (const Profile* p : {&flavours::n2, &flavours::o2}) {
        SCOPED_TRACE(p->name);
        under(*p);
        const brendl::EnclosureLayouts& L = layouts();
        // Descriptors start 32 bytes into the bus record. With eight per bus, enclosure 25 is bus
        // 3 slot 1, so its descriptor lies one stride past 32.
        std::uint32_t desc = 32 + L.environLocal.descriptors.stride * 1;  // enclosure 25: bus 3, slot 1
        for (std::uint32_t type : {2u, 5u}) {
            SCOPED_TRACE(type);
            host.reset();
            RecordImage env = testkit::environLocalImage();
            // The one-byte enclosure type sits at 164 within the LCC part, which starts at 136 of
            // the descriptor. Types 2 and 5 give the two shapes of output, and 0x0F0F comes back
            // as the drive-insert mask.
            env.set({desc + 28, 4}, 1).set({desc + 136 + 164, 1}, type).set({desc + 136 + 2, 2}, 0x0F0F);
            env.set({desc + 136 + 176, 4}, 1).set({desc + 328 + 4, 4}, 0x3).set({desc + 328 + 8, 4}, 2);
            env.set({desc + 328 + 12, 4}, 0xAB).set({desc + 328 + 20, 4}, 0xFFFF);
            placeEnvironLocal(env, 3);
            std::string shown = testkit::run("cmlccreaddata", "25");
            // The header is 28 characters including its newline.
            EXPECT_EQ(shown.substr(0, 28), "LCC Read Info for encl 25: \n");
            EXPECT_NE(shown.find("drv ins bmask                :0x0f0f\n"), std::string::npos);
            std::string cableLine = "Is Cable 1 input port        :NO\n";
            // Takes everything after the cable line; type 2 must print nothing more.
            std::string tail = shown.substr(shown.find(cableLine) + cableLine.size());
            if (type == 2) {
                EXPECT_EQ(tail, "");
                continue;
            }
            EXPECT_EQ(tail,
                      "Enclosure Type               :PALVO 4G\n"
                      "    Ext State Chg :1\n"
                      "    Encl Map Chg  :0\n"
                      "    Volt Marg Hi  :0\n"
                      "    Volt Marg Lo  :0\n"
                      "    Return Encl Status\n"
                      "      Drv Init Flt bmask :0x3\n"
                      "      Gen Flt Chg        :2\n"
                      "      Gen Fault 0 - 0x000000ab\n"
                      "      Gen Fault 1 - 0x00000000\n");
        }
        host.reset();
        EXPECT_EQ(testkit::run("cmlccreaddata", "32"), "Enter a value for encl. between 0 and 31\n");
        // An enclosure past 31 is rejected before any target memory is read.
        EXPECT_TRUE(host.reads.empty());
    }
}

// Four buses of queue heads for each message type.
TEST_F(FlavourViewTest, LccRequestBlockQueueHeadsOfTheSecondPlatforms) {
    constexpr std::uint64_t kHeads = 0x80500000;
    const std::string range = "Enter a value for mess_type between 0 and 1 and bus_num between 0 and 3\n";
    for (const Profile* p : {&flavours::n2, &flavours::o2}) {
        SCOPED_TRACE(p->name);
        host.reset();
        host.resolve("VERIDADOR!lcc_rbq_h_ptr", kHeads);
        host.memory.map(kHeads, 32);
        // Heads are 4-byte words, four buses per message type. Message type 1, bus 2 is therefore
        // index 4 × 1 + 2 = 6, at byte 24. A zero head is shown as an empty queue.
        host.memory.put32(kHeads + 4 * (4 * 1 + 2), 0);
        EXPECT_EQ(testkit::runUnder(*p, "lccrbq", "1 2"), "The LCC_RBQ is empty\n");
        ASSERT_FALSE(host.reads.empty());
        // The first read must be exactly that head, which confirms the index arithmetic.
        EXPECT_EQ(host.reads.front().address, kHeads + 24);
        host.reads.clear();
        EXPECT_EQ(testkit::runUnder(*p, "lccrbq", "2 0"), range);
        EXPECT_EQ(testkit::runUnder(*p, "lccrbq", "0 4"), range);
        // Message type 2 and bus 4 are each rejected before any read.
        EXPECT_TRUE(host.reads.empty());
    }
    host.reset();
    // o1 checks one range, 0 to 1, against the sum of message type and bus, so 1 + 1 = 2 is
    // rejected.
    EXPECT_EQ(testkit::runUnder(flavours::o1, "lccrbq", "1 1"), "Enter a value for mess_type + bus_num between 0 and 1\n");
}

// Holds a decoder, its label for the trace, a value, and the name each flavour should give, in the
// columns n1, o1, n2 and o2.
struct NameCase {
    const char* (*decode)(std::uint32_t);
    const char* decoder;
    std::uint32_t value;
    const char* n1;
    const char* o1;
    const char* n2;
    const char* o2;
};

// The rows that differ between the flavours' name tables.
TEST(FlavourNameRows, EachFlavourHasItsRows) {
    const char* const unknownSymptom = "Unknown Fault Symptom";
    const NameCase cases[] = {
        {brendl::encl_fault_symptom_name, "symptom", 19, "CM ENCL SYM LOOP SPEED MISMATCH", "CM ENCL SYM LOOP SPEED MISMATCH",
         unknownSymptom, unknownSymptom},
        {brendl::encl_fault_symptom_name, "symptom", 25, "CM ENCL SYM SFP INVALID INFO", "CM ENCL SYM SFP INVALID INFO",
         unknownSymptom, unknownSymptom},
        {brendl::encl_fault_symptom_name, "symptom", 29, "CM ENCL SYM UNSTABLE ENCL", unknownSymptom,
         "CM ENCL SYM UNSTABLE ENCL", unknownSymptom},
        // The second code of a back-end fault recovery is the 64-bit-target driver's alone.
        {brendl::encl_fault_symptom_name, "symptom", 39, unknownSymptom, unknownSymptom, unknownSymptom, unknownSymptom},
        {brendl::encl_fault_symptom_abbrev, "symptom abbrev", 29, "UNSTABLE ENCL", "UNKNOWN", "UNSTABLE ENCL", "UNSTABLE ENCL"},
        {brendl::encl_fault_symptom_abbrev, "symptom abbrev", 30, "POST DETECTED FAULT", "UNKNOWN", "POST DETECTED FAULT",
         "POST DETECTED FAULT"},
        {brendl::encl_fault_symptom_abbrev, "symptom abbrev", 28, "SFP UNQUAL FLT", "SFP UNQUAL FLT", "SFP UNQUAL FLT",
         "SFP UNQUAL FLT"},
        {brendl::fault_recovery_state_name, "recovery", 6, "Fault Recovery Chk Tx Init", "Fault Recovery done",
         "Fault Recovery done", "Fault Recovery done"},
        {brendl::fault_recovery_state_name, "recovery", 7, "Fault Recovery Chk Tx", "Unknown state", "Unknown state",
         "Unknown state"},
        {brendl::fault_recovery_state_name, "recovery", 8, "Fault Recovery done", "Unknown state", "Unknown state",
         "Unknown state"},
        {brendl::platform_type_name, "platform", 15, "KILDEN", "KILDEN", "Invalid Platform", "Invalid Platform"},
        {brendl::platform_type_name, "platform", 6, "TIRMANO", "TIRMANO", "TIRMANO", "TIRMANO"},
        {brendl::sps_state_name, "sps", 0x1017C, "Unknown State", "Unknown State", "SPS FAILED", "SPS FAILED"},
        {brendl::sps_state_name, "sps", 0x1010C, "SPS FAILED", "SPS FAILED", "Unknown State", "Unknown State"},
        {brendl::sps_state_name, "sps", 0x100802, "Unknown State", "Unknown State", "SPS READY", "SPS READY"},
        {brendl::sps_state_name, "sps", 0x100202, "SPS READY", "SPS READY", "Unknown State", "Unknown State"},
        {brendl::be_loop_flag_name, "loop flag", 0x100, "Porcess Target Poll", "Porcess Target Poll", "Unknown Flags",
         "Unknown Flags"},
        {brendl::be_loop_flag_name, "loop flag", 0x80, "Reset is Pending", "Reset is Pending", "Reset is Pending",
         "Reset is Pending"},
        {brendl::lcc_cmd_name, "lcc command", 245, "LCC DEBUG (5-byte)", "LCC DEBUG (5-byte)", "Unknown Command",
         "Unknown Command"},
        {brendl::lcc_cmd_name, "lcc command", 242, "LCC DEBUG (8-byte)", "LCC DEBUG (8-byte)", "LCC DEBUG", "LCC DEBUG"},
        {brendl::encl_state_name, "encl state", 5, "UNKNOWN STATE", "UNKNOWN STATE", "Unknown State", "Unknown State"},
        {brendl::encl_state_name, "encl state", 6, "TRANSITIONING", "TRANSITIONING", "Unknown State", "Unknown State"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.decoder) + " " + std::to_string(c.value));
        const char* want[] = {c.n1, c.o1, c.n2, c.o2};
        // want is matched to kTarget32Profiles by position, so these rows hold only while that
        // array lists n1, o1, n2 and o2 in this order.
        for (std::size_t i = 0; i < std::size(testkit::kTarget32Profiles); ++i) {
            brendl::useProfile(testkit::kTarget32Profiles[i]);
            EXPECT_STREQ(c.decode(c.value), want[i]) << testkit::kTarget32Profiles[i]->name;
        }
        // This test has no fixture teardown, so each row clears the profile it set.
        brendl::useProfile(nullptr);
    }
}

// Fixed, non-overlapping addresses for the pool, its common block, the in-use list, the client,
// the client's two lists and the two descriptors.
constexpr std::uint64_t kPool = 0x81010000, kCommon = 0x81011000, kMemLinks = 0x81012000, kClient = 0x81020000;
constexpr std::uint64_t kMinLinks = 0x81023000, kRequests = 0x81022000, kD1 = 0x81013000, kD2 = 0x81013100;

class FlavourCmmTest : public FlavourViewTest {
protected:
    // A pool of 16 one-MiB units with the given free entries and units, whose in-use list holds two
    // descriptors: one of the client, one of another.
    void placePool(std::uint32_t freeEntries, std::uint32_t totalUnits) {
        const brendl::CmmLayouts& L = testkit::cmmLayouts();
        RecordImage pool = testkit::cmmPoolImage(), common = testkit::cmmCommonImage();
        // The pool points at its common block, which holds the 1 MiB unit size, the unit count,
        // the free entries and the in-use list head.
        pool.set(L.commonDescriptor, kCommon);
        common.set(L.allocationUnitSize, 0x100000).set(L.totalAllocationUnits, totalUnits);
        common.set(L.freeEntries, freeEntries).set(L.inuseMemoryQueue, kMemLinks);
        pool.place(host.memory, kPool);
        common.place(host.memory, kCommon);
        RecordImage mine = testkit::cmmDescriptorImage(), other = testkit::cmmDescriptorImage();
        // mine spans 2 units from 0x100000000 and belongs to kClient. other is 1 unit of another
        // client at kClient + 0x1000. Both name kPool as their pool.
        mine.set(L.memoryAddress, 0x100000000).set(L.allocationUnits, 2).set(L.virtualAddress, 0xA0000000);
        mine.set(L.descriptorClient, kClient).set(L.descriptorPool, kPool);
        other.set(L.memoryAddress, 0x200000000).set(L.allocationUnits, 1).set(L.virtualAddress, 0xA0500000);
        other.set(L.descriptorClient, kClient + 0x1000).set(L.descriptorPool, kPool);
        // Links kD1, then kD2, into the in-use list through the descriptor's next-link field.
        testkit::placeCmmList(host.memory, kMemLinks, {{kD1, mine}, {kD2, other}}, L.descriptorNextLink);
    }
};

std::string fragmentationLine(std::string_view shown) {
    // Returns the line with its newline, or an empty string when it is absent. If the line has no
    // newline, npos + 1 wraps to 0, the count becomes huge, and substr returns the rest of the
    // text.
    std::size_t at = shown.find("Percent Fragmentation: ");
    return at == std::string_view::npos ? "" : std::string(shown.substr(at, shown.find('\n', at) + 1 - at));
}

// The older first-platform figure is 2 (n - 1) / U in double precision, hundredths truncated.
TEST_F(FlavourCmmTest, OlderFirstPlatformFragmentation) {
    // Traced: 51 entries over 10,000 units is 2 × 50 / 10,000, shown as 0.01; 151 over 100 is
    // 3.00. For 30 over 200, 2 × 29 / 200 is 0.29 in exact terms, but the double falls just below
    // 0.29, so truncating the hundredths shows 0.28. Zero units shows n/a.
    const struct {
        std::uint32_t entries, units;
        const char* shown;
    } cases[] = {
        {0, 16, "0.00%%"}, {1, 16, "0.00%%"}, {51, 10000, "0.01%%"}, {151, 100, "3.00%%"}, {30, 200, "0.28%%"}, {3, 0, "n/a"},
    };
    under(flavours::o1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + "/" + std::to_string(c.units));
        host.reset();
        placePool(c.entries, c.units);
        char id[16];
        // The pool's address as bare hex digits, the argument form cmm_pool takes.
        std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(kPool));
        EXPECT_EQ(fragmentationLine(testkit::run("cmm_pool", id)), std::string("Percent Fragmentation:   ") + c.shown + "\n");
    }
    // The newest flavour's integer figure of the same pool: (2n - 2) x 100 / U truncated to 0.29.
    host.reset();
    placePool(30, 200);
    EXPECT_EQ(fragmentationLine(testkit::runUnder(flavours::n1, "cmm_pool", "81010000")), "Percent Fragmentation:   0.29%%\n");
}

// Text without a number leaves the address at 0: the older first-platform commands report the
// read of address 0 where the newest flavour reports the argument.
TEST_F(FlavourCmmTest, OlderFirstPlatformTakesAnyArgument) {
    const struct {
        const char* command;
        const char* o1;
        const char* n1;
    } cases[] = {
        {"cmm_pool", "Read pool @ 0x00000000 failed.\n", "Invalid number of args provided to cmm_pool command\n"},
        {"cmm_client", "Read client @ 0x00000000 failed.\n", "Invalid number of args provided to cmm_client command\n"},
        {"cmm_find_addr", "searchingGetExpression(CMM!cmmPools) failed.\n",
         "Invalid number of args provided to cmm_find_addr command\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // "zz" holds no number, so o1 goes on with address 0 while n1 rejects the argument.
        EXPECT_EQ(testkit::runUnder(flavours::o1, c.command, "zz"), c.o1);
        EXPECT_EQ(testkit::runUnder(flavours::n1, c.command, "zz"), c.n1);
    }
}

// The second platforms' 48-byte descriptors: units at 36, pool at 40, client at 44.
TEST_F(FlavourCmmTest, ClientMemoryOnTheSecondPlatformsDescriptors) {
    for (const Profile* p : {&flavours::n2, &flavours::o2}) {
        SCOPED_TRACE(p->name);
        host.reset();
        under(*p);
        const brendl::CmmLayouts& L = testkit::cmmLayouts();
        // Checks the 48-byte descriptor size before the read-size checks below rely on it.
        ASSERT_EQ(testkit::cmmDescriptorImage().data().size(), 48u);
        placePool(0, 16);
        RecordImage client = testkit::cmmClientImage();
        client.text(L.clientName, "cache").set(L.backingPool, kPool).set(L.deferredRequests, kRequests);
        // The client's minimum pool has its own common block, whose in-use list at kMinLinks is
        // left empty. Only backing-pool memory is therefore listed.
        client.part(L.minimumPoolCommon).set(L.allocationUnitSize, 0x100000).set(L.inuseMemoryQueue, kMinLinks);
        client.place(host.memory, kClient);
        testkit::placeCmmList(host.memory, kMinLinks, {}, L.descriptorNextLink);
        testkit::placeCmmList(host.memory, kRequests, {}, L.requestNextLink);
        std::string shown = testkit::run("cmm_client", "81020000");
        std::size_t at = shown.find("\nAllocated Memory:\n");
        ASSERT_NE(at, std::string::npos) << shown;
        char line[128];
        // The row expected for mine: 2 units of 1 MiB from 0x100000000 end at 0x1001FFFFF and
        // total 2,097,152 bytes, followed by the virtual address and the pool the memory came
        // from.
        std::snprintf(line, sizeof line, "%25s%15lu%5s0x%08X%20s\n", "0x0100000000-0x01001FFFFF", 2097152ul, " ",
                      0xA0000000u, "Backing Pool");
        // Keeps only the text between the Allocated Memory and Deferred Requests headings, so the
        // checks see just the allocation rows.
        std::string allocated = shown.substr(at, shown.find("\nDeferred Requests:\n") - at);
        EXPECT_NE(allocated.find(line), std::string::npos) << allocated;
        EXPECT_EQ(allocated.find("0xA0500000"), std::string::npos) << "another client's descriptor is listed";
        for (const auto& read : host.reads) {
            // Each descriptor must be read at its 48-byte size.
            if (read.address == kD1 || read.address == kD2) {
                EXPECT_EQ(read.size, 48u);
            }
        }
    }
}

// The second platform reads each sample from the target: a sample that cannot be read ends that
// port's sample lines, and the port's sums follow as usual.
TEST_F(FlavourViewTest, SecondPlatformLccPortSamples) {
    // Fixed target addresses for the granularity word, the three sample histories and the time
    // history.
    constexpr std::uint64_t kGranularity = 0x80800000, kLcv = 0x80810000, kCrc = 0x80810100, kLip = 0x80810200;
    constexpr std::uint64_t kTimes = 0x80811000;
    under(flavours::n2);
    const brendl::EnclosureLayouts& L = layouts();
    RecordImage env = testkit::environLocalImage();
    RecordImage desc = testkit::enclDescPart(env, 1);  // enclosure 25: bus 3, slot 1
    desc.set(L.enclDesc.state, 1);
    const brendl::LccPortStatsLayout& P = L.lccPortStats;
    // All 17 ports share the same histories and times. Port p's sums are p, 2p and 3p, which its
    // SUM line prints back.
    for (std::uint32_t port = 0; port < 17; ++port) {
        // Port 1's LIP history has no second sample.
        std::uint64_t lip = port == 1 ? kLip + 0x40 - 4 : kLip;
        desc.element(L.enclDesc.portStats, port)
            .set(P.lcvSum, port).set(P.crcSum, 2 * port).set(P.lipSum, 3 * port)
            .set(P.lcvHistory, kLcv).set(P.crcHistory, kCrc).set(P.lipHistory, lip).set(P.timeHistory, kTimes);
    }
    placeEnvironLocal(env, 3);
    for (std::uint32_t j = 0; j < 2; ++j) {
        host.memory.put32(kLcv + 4 * j, j);
        host.memory.put32(kCrc + 4 * j, 10 + j);
        host.memory.put32(kLip + 4 * j, 20 + j);
    }
    // Port 1's only readable sample is 20, the same as the others' first. The word after it is
    // never written, so its second sample cannot be read.
    host.memory.put32(kLip + 0x40 - 4, 20);
    host.memory.put64(kTimes, 128760182150000000);      // 2009-01-09 23:43:35
    host.memory.put64(kTimes + 8, 128760300000000000);  // 2009-01-10 03:00:00
    host.resolve("VERIDADOR!cm_lcc_stats_granularity", kGranularity);
    // Sets a granularity of 1 at the resolved symbol.
    host.memory.put32(kGranularity, 1);
    std::string want = "Bus\tEncl\tPort\tTime\t\t\tLCV Error\tCRC Error\tLip Count\n";
    // Every port gets its first sample line. Port 1 lacks the second line, yet its SUM line still
    // follows.
    for (int port = 0; port < 17; ++port) {
        std::string p = "3\t1\t" + std::to_string(port) + "\t";
        want += p + "01/09/2009 18:43:35\t0\t\t10\t\t20\n";
        if (port != 1)
            want += p + "01/09/2009 22:00:00\t1\t\t11\t\t21\n";
        want += p + "------- SUM--------\t" + std::to_string(port) + "\t\t" + std::to_string(2 * port) + "\t\t" +
                std::to_string(3 * port) + "\n";
    }
    EXPECT_EQ(testkit::run("cmlccenclstats", "25"), want);
}

// Every 32-bit profile points at a body for each function a flavour replaces whole.
TEST(FlavourBodies, EveryProfileFillsEverySlot) {
    // Each 32-bit profile must supply the body table and all five replaceable functions; a null
    // entry would leave that view without a body under that profile.
    for (const Profile* p : testkit::kTarget32Profiles) {
        SCOPED_TRACE(p->name);
        const brendl::EnclosureBodies* b = p->target32.enclosureBodies;
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->sfpProcessorName, nullptr);
        EXPECT_NE(b->cmmScanArgument, nullptr);
        EXPECT_NE(b->cmmFragmentation, nullptr);
        EXPECT_NE(b->lccRbqSlot, nullptr);
        EXPECT_NE(b->lccPortSampleLines, nullptr);
    }
}

}  // namespace
}  // namespace flavour_views_test
