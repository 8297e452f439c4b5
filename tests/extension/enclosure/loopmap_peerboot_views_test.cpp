// !cmloopmapinfo and !cmpbinfo.
#include "enclosure_fixture.h"
#include "framework/abort.h"
#include "framework/profile.h"

#include <string>

namespace loopmap_peerboot_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// The address that place() resolves LoopMap to.
constexpr std::uint64_t kLoopMap = 0x80600000;

class LoopMapTest : public EnclosureTest {
protected:
    RecordImage loop = testkit::loopCommandImage();
    const brendl::LoopCommandLayout& L = testkit::enclosureLayouts().loopCommand;

    // Tests that never call this leave LoopMap resolved at 0.
    void place() {
        host.resolve("VERIDADOR!LoopMap", kLoopMap);
        loop.place(host.memory, kLoopMap);
    }
};

// Expected head for bus 0. Each status prints in hex followed by its name on the next line.
const std::string kLoopHead =
    " CM Loop CMD Info for bus : 0\n\n"
    " Command Type     :0x8004\n"
    "\t\tReset Loop\n"
    " IOCTL Status     :0x8041\n"
    "\t\tCommand Accepted\n"
    " Discover Status  :0x8061\n"
    "\t\tLoop Discovered\n"
    " Loop Fail Status :0x8064\n"
    "\t\tLoop Offline\n"
    " Command Port     :1\n";

TEST_F(LoopMapTest, ShowsTheCommandAndOneSlot) {
    loop.set(L.commandType, 0x8004).set(L.ioctlStatus, 0x8041).set(L.discoverStatus, 0x8061);
    loop.set(L.loopFailStatus, 0x8064).set(L.commandPort, 1);
    // Slots 5 and 119 are set, and slot 0 is left at 0.
    loop.element(L.slots, 5).set(brendl::u32(0), 0x8084);
    loop.element(L.slots, 119).set(brendl::u32(0), 0x8083);
    place();
    struct Case {
        const char* args;
        std::string slot;
    } cases[] = {
        {"0 5", " CPD CM Slot      :0x8084\n\t\tSlot Normal\n"},
        {"", " CPD CM Slot      :0x0\n\t\tUnknown\n"},
        {"0 119", " CPD CM Slot      :0x8083\n\t\tSlot Failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("cmloopmapinfo", c.args), kLoopHead + c.slot);
    }
}

// Slots run from 0 to 119 and only bus 0 exists. "1 500" reports the bus, so the bus is checked
// before the slot, and no case reads memory.
TEST_F(LoopMapTest, PromptsReadNothing) {
    place();
    struct Case {
        const char* args;
        std::string want;
    } cases[] = {
        {"0 120", "Enter a value for slot between 0 and 119\n"},
        {"0 -1", "Enter a value for slot between 0 and 119\n"},
        {"1 500", "Enter a value for bus between 0 and 0\n"},
        {"-1 0", "Enter a value for bus between 0 and 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("cmloopmapinfo", c.args), c.want);
    }
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(LoopMapTest, ReadFailure) {
    // Without place(), LoopMap resolves to 0 and the read fails.
    EXPECT_EQ(testkit::run("cmloopmapinfo"), "Read CPD_CM_LOOP_COMMAND @ 0x00000000 failed.\n");
}

// Addresses of the peer boot record, its description text and the three name tables.
constexpr std::uint64_t kPeerBoot = 0x80500000;
constexpr std::uint64_t kDescription = 0x80510000;
constexpr std::uint64_t kComponents = 0x80520000;
constexpr std::uint64_t kProgress = 0x80530000;
constexpr std::uint64_t kExceptions = 0x80540000;

class PeerBootTest : public EnclosureTest {
protected:
    RecordImage info = testkit::peerBootImage();
    RecordImage be = testkit::beEnvironImage();
    const brendl::EnclosureLayouts& layouts = testkit::enclosureLayouts();
    const brendl::PeerBootLayout& P = layouts.peerBoot;

    void SetUp() override {
        EnclosureTest::SetUp();
        // Boot state 3 prints Hung, and a timeout of 5 prints the minutes line.
        info.set(P.code, 0x2C).set(P.description, kDescription).set(P.bootState, 3).set(P.timeout, 5);
        // Component 2 names NTBE, and status 0x81 picks exception entry 1.
        info.set(P.component, 2).set(P.status, 0x81);
        // smu_id 555 on bus 0 prints SPB; HeaderVariants uses 0 to get SPA.
        testkit::beBusPart(be, 0).set(layouts.beEnviron.smuId, 555);
        host.memory.putText(kDescription, "Peer hung in POST");
        nameEntry(kComponents, 2, 0x80521000, "NTBE");
        nameEntry(kProgress, 3, 0x80531000, "Loading");
        nameEntry(kExceptions, 0, 0x80541000, "Panic");
        nameEntry(kExceptions, 1, 0x80541100, "Timeout");
        host.resolve("VERIDADOR!ComponentEntries", kComponents);
        host.resolve("VERIDADOR!ComponentProgressEntries", kProgress);
        host.resolve("VERIDADOR!ComponentExceptionEntries", kExceptions);
    }
    // Maps one entry at table + index * entry size and writes a 32-bit pointer to the name text at
    // the entry's text offset. Entries never written stay unmapped.
    void nameEntry(std::uint64_t table, std::uint32_t index, std::uint64_t text, const char* name) {
        host.memory.map(table + P.nameEntrySize * index, P.nameEntrySize);
        host.memory.put32(table + P.nameEntrySize * index + P.nameEntryText.offset, static_cast<std::uint32_t>(text));
        host.memory.putText(text, name);
    }
    void place() {
        host.resolve("VERIDADOR!cm_peer_boot_info_global", kPeerBoot);
        info.place(host.memory, kPeerBoot);
        placeBeEnviron(be);
    }
};

const std::string kPeerHead =
    "  Peer Boot Information is for SPB\n"
    "    Fault/Status code : 0x2c\n"
    "      Peer hung in POST\n"
    "    Boot State : Hung\n"
    "      Time out setting: 5 minute(s)\n"
    "    Extended Information:\n";

// The argument is ignored.
TEST_F(PeerBootTest, NamesTheComponentAndItsStatus) {
    place();
    EXPECT_EQ(testkit::run("cmpbinfo", "ignored"), kPeerHead +
                                                       "      Component Code (0x2) NTBE\n"
                                                       "      Component Exception Info (0x81) Timeout\n");
}

// Status 3 picks progress entry 3 and status 0x80 picks exception entry 0. Component 23 and
// statuses 4, 0x85 and 0x7f are not supported. Each case places the image again because info
// changes.
TEST_F(PeerBootTest, CodesOutsideTheTables) {
    struct Case {
        const char* what;
        std::uint32_t component, status;
        std::string tail;
    } cases[] = {
        {"progress", 2, 3, "      Component Code (0x2) NTBE\n      Component Progress Info (0x3) Loading\n"},
        {"first exception", 2, 0x80, "      Component Code (0x2) NTBE\n      Component Exception Info (0x80) Panic\n"},
        {"component 23", 23, 0x81,
         "      Component Code (0x17) is not supported.\n      Component Exception Info (0x81) Timeout\n"},
        {"status 4", 2, 4, "      Component Code (0x2) NTBE\n      SW Status Code (0x4) is not supported.\n"},
        {"status 0x85", 2, 0x85, "      Component Code (0x2) NTBE\n      SW Status Code (0x85) is not supported.\n"},
        {"status 0x7f", 2, 0x7F, "      Component Code (0x2) NTBE\n      SW Status Code (0x7f) is not supported.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        info.set(P.component, c.component).set(P.status, c.status);
        place();
        EXPECT_EQ(testkit::run("cmpbinfo"), kPeerHead + c.tail);
    }
}

TEST_F(PeerBootTest, HeaderVariants) {
    // Code 0x10 replaces the component lines with "Not Valid during POST", a timeout of 0 drops
    // the timeout line, and the 100-character description is cut to 80.
    info.set(P.code, 0x10).set(P.timeout, 0);
    testkit::beBusPart(be, 0).set(layouts.beEnviron.smuId, 0);
    host.memory.putText(kDescription, std::string(100, 'x'));
    place();
    EXPECT_EQ(testkit::run("cmpbinfo"),
              "  Peer Boot Information is for SPA\n"
              "    Fault/Status code : 0x10\n"
              "      " + std::string(80, 'x') + "\n"
              "    Boot State : Hung\n"
              "    Extended Information:\n"
              "       Not Valid during POST\n");
}

TEST_F(PeerBootTest, EachReadFailureNamesItsRecord) {
    EXPECT_EQ(testkit::run("cmpbinfo"), "Read PEER_BOOT_INFO @ 0x00000000 failed.\n");
    info.set(P.description, 0x80590000);
    place();
    EXPECT_EQ(testkit::run("cmpbinfo"), "Read description @ 0x80590000 failed.\n");
    info.set(P.description, kDescription);
    place();
    host.resolve("VERIDADOR!cm_be_environ", 0);
    // The backend environment symbol is at 0, so smu_id is read at offset 0x48 for bus 0.
    EXPECT_EQ(testkit::run("cmpbinfo"), "Read .smu_id @ 0x00000048 failed.\n");
    placeBeEnviron(be);
    host.resolve("VERIDADOR!ComponentEntries", 0x80580000);
    // The header prints before the component table read fails, and the failing address is entry
    // 2's position in the table.
    EXPECT_EQ(testkit::run("cmpbinfo"), kPeerHead + "Read SW COMPONENT @ 0x80580010 failed.\n");
    host.resolve("VERIDADOR!ComponentEntries", kComponents);
    nameEntry(kComponents, 2, 0x80581000, "NTBE");
    // Only the read of the name text fails.
    host.memory.failReads(0x80581000, 1);
    EXPECT_EQ(testkit::run("cmpbinfo"), kPeerHead + "Read comp id name @ 0x80581000 failed.\n");
}

TEST_F(PeerBootTest, ABreakInATextEndsSilently) {
    place();
    // A break after four polls ends the view with no output.
    host.breakAfterPolls(4);
    EXPECT_EQ(testkit::run("cmpbinfo"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(PeerBootTest, NotInTheSecondPlatformsHelp) {
    // The help entry exists under the default profile and is gone after switching to n2.
    EXPECT_EQ(testkit::run("help", "cmpbinfo"), "!cmpbinfo\n Displays the Peer Boot information.\n\n");
    brendl::useProfile(&brendl::flavours::n2);
    EXPECT_EQ(testkit::run("help", "cmpbinfo"), "");
}

}  // namespace
}  // namespace loopmap_peerboot_views_test
