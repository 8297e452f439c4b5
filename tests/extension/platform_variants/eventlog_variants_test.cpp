// The unit event log's texts and unit names under the older first-platform, second-platform and
// older second-platform flavours, and !getlog -n over the second platform's smaller image.
#include "../drvobj_trace/process_fixture.h"

#include "drvobj_trace/getlog_events.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace processtest;
namespace flavours = brendl::flavours;
using testkit::run;

// Text a flavour returns for a code it lacks, including its trailing spaces.
constexpr const char* kUnknown = "(Unknown)                   ";

// Chooses a flavour for the rest of a test; the newest again afterwards.
class ProfileScope {
public:
    explicit ProfileScope(const brendl::Profile& p) { brendl::useProfile(&p); }
    ~ProfileScope() { brendl::useProfile(nullptr); }
    // Copying is deleted so each scope restores the profile exactly once.
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};

// Names a unit word through a buffer of kCruNameRoom bytes and copies the returned text into a
// string.
std::string cru(std::uint32_t word) {
    char buffer[brendl::kCruNameRoom];
    return brendl::getlog_cru_name(word, buffer, sizeof buffer);
}

// Event-code ranges only the newest first-platform driver has, those the older drivers lack and
// those the second platform lacks.
struct KeyRange {
    // Both bounds are inclusive, so {0x70A9, 0x70B0} covers eight codes.
    std::uint32_t first, last;
};
constexpr KeyRange kNewestOnly[] = {{0x60B5, 0x60BB}, {0x70FC, 0x70FC}, {0x8087, 0x8087}, {0x80A1, 0x80A1},
                                    {0xA057, 0xA057}, {0xB03C, 0xB03E}};
constexpr KeyRange kNotOlder[] = {{0x70FA, 0x70FA}, {0x808C, 0x808E}, {0x80A0, 0x80A0},
                                  {0xB009, 0xB00C}, {0xB010, 0xB010}, {0xB01A, 0xB01A}};
constexpr KeyRange kNotSecond[] = {{0x603D, 0x603D}, {0x7069, 0x7069}, {0x70A9, 0x70B0}, {0x70B2, 0x70B2},
                                   {0x70B8, 0x70B9}, {0x70CD, 0x70CF}, {0x70DC, 0x70E0}, {0x70E2, 0x70E2},
                                   {0x70E4, 0x70E7}, {0x70E9, 0x70EB}, {0x70ED, 0x70F8}, {0x807C, 0x807F},
                                   {0x8086, 0x8086}, {0x9015, 0x9015}, {0x904C, 0x904C}, {0x907F, 0x907F},
                                   {0x9083, 0x9084}, {0x9087, 0x908C}, {0xA030, 0xA032}};

// A key counts as known when its text differs from kUnknown. The scope restores the default
// profile when each call returns.
template <std::size_t N>
void expectKnown(const brendl::Profile& p, const KeyRange (&ranges)[N], bool known) {
    ProfileScope scope(p);
    for (const KeyRange& r : ranges)
        for (std::uint32_t key = r.first; key <= r.last; ++key)
            EXPECT_EQ(std::string(brendl::getlog_event_text(key)) != kUnknown, known) << p.name << " " << std::hex << key;
}

// n1 knows all three sets. o1 lacks kNotOlder but knows kNotSecond, n2 is the reverse, and o2
// lacks both.
TEST(EventTextVariants, CodesEachDriverLacks) {
    expectKnown(flavours::n1, kNewestOnly, true);
    expectKnown(flavours::n1, kNotOlder, true);
    expectKnown(flavours::n1, kNotSecond, true);
    for (const brendl::Profile* p : {&flavours::o1, &flavours::n2, &flavours::o2})
        expectKnown(*p, kNewestOnly, false);
    expectKnown(flavours::o1, kNotOlder, false);
    expectKnown(flavours::o2, kNotOlder, false);
    expectKnown(flavours::n2, kNotOlder, true);
    expectKnown(flavours::o1, kNotSecond, true);
    expectKnown(flavours::n2, kNotSecond, false);
    expectKnown(flavours::o2, kNotSecond, false);
}

// The same code can differ by flavour in wording or only in trailing spaces, so an exact string
// compare is used. %08x placeholders stay literal in the table.
TEST(EventTextVariants, TextsPerFlavour) {
    struct Case {
        const brendl::Profile* flavour;
        std::uint32_t key;
        const char* text;
    } cases[] = {
        {&flavours::o2, 0x8050, "(Dasmir BCC state change for Encl: ) "},
        {&flavours::n2, 0x8050, "(Dasmir BCC state change for Encl: ) "},
        {&flavours::o1, 0x8050, "(LCC reset for Encl: ) "},
        {&flavours::o2, 0x7068, "(xPE Single Fan Faulted)      "},
        {&flavours::n1, 0x7068, "(xPE Single Fan Faulted)  "},
        {&flavours::o2, 0x7083, "(xPE PSA AC Failure Detected)  "},
        {&flavours::o2, 0x7084, "(xPE PSB AC Failure Detected)  "},
        {&flavours::n2, 0x7083, "(xPE PSA AC Failure Detected) "},
        {&flavours::o1, 0x7084, "(xPE PSB AC Failure Detected) "},
        {&flavours::o2, 0x8082, "(xPE Fan A faulted or removed.)  "},
        {&flavours::n2, 0x8085, "(xPE Fan D faulted or removed.)  "},
        {&flavours::n1, 0x8083, "(xPE Fan B faulted or removed.)       "},
        {&flavours::o2, 0x7060, "(xPE PSA Restored)           "},
        {&flavours::o2, 0x7061, "(xPE PSB Restored)           "},
        {&flavours::o2, 0xB008, "(Ext LCC Request, not enoug memory for request"},
        {&flavours::n2, 0x80A0, "(Disk firmware download error.)"},
        {&flavours::n1, 0x80A0, "(Disk firmware download error with Status:0x%08x.)"},
        {&flavours::o1, 0x7060, "(xPE PSA Restored. Serial Number is 0x%08x) "},
        {&flavours::o1, 0x7061, "(xPE PSB Restored. Serial Number is 0x%08x) "},
        {&flavours::n2, 0x7060, "(xPE PSA Restored)           "},
        {&flavours::n1, 0x7061, "(xPE PSB Restored)           "},
        {&flavours::o2, 0x80A0, kUnknown},
        {&flavours::o2, 0xB009, kUnknown},
        {&flavours::o2, 0x70FA, kUnknown},
        {&flavours::o1, 0x70FA, kUnknown},
        {&flavours::n2, 0x70FA, "(LCC Port Statistics found suspect components) "},
    };
    for (const Case& c : cases) {
        // Each case gets its own scope, so its flavour ends with the iteration.
        ProfileScope scope(*c.flavour);
        EXPECT_STREQ(brendl::getlog_event_text(c.key), c.text) << c.flavour->name << " " << std::hex << c.key;
    }
}

// Every case is checked under both second-platform flavours. The 0x400 bit does not change the
// name, so 0x400 | 576 still gives VSCA.
TEST(EventTextVariants, SecondPlatformUnitNames) {
    struct Case {
        std::uint32_t word;
        std::string name;
    } cases[] = {
        {479, "31_14"}, {480, "FANA"},  {512, "FANa"},         {575, std::string("FAN") + char(160)},
        {576, "VSCA"},  {639, "VSC\x80"}, {640, "LCCA"},       {704, "SPS0"},
        {705, "SPS1"},  {706, "ENC0"},  {737, "ENC1f"},        {738, "SP B"},
        {739, "SP A"},  {740, "????"},  {1023, "????"},        {0x400 | 576, "VSCA"},
        {0x400 | 738, "SP B"},
    };
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        ProfileScope scope(*p);
        for (const Case& c : cases)
            EXPECT_EQ(cru(c.word), c.name) << p->name << " " << c.word;
    }
    // The older first-platform driver keeps the first platform's ranges.
    ProfileScope scope(flavours::o1);
    // Under o1, 512 gives VSCA rather than FANa and 554 gives SP B, while 556 and 576 have no
    // name.
    EXPECT_EQ(cru(512), "VSCA");
    EXPECT_EQ(cru(554), "SP B");
    EXPECT_EQ(cru(556), "????");
    EXPECT_EQ(cru(576), "????");
}

constexpr std::uint32_t kImage = 0x83000000;
// Size of the second platform's image; the first platform's is 86528 bytes.
constexpr std::uint32_t kImageSize = 77824;

// !getlog -n under the older and second-platform flavours, over an image mapped only as far as the
// second platform's.
class NvLogVariantTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!NVimage", kImage);
        // Only the smaller image is mapped, so any read past its end fails.
        host.memory.map(kImage, kImageSize);
    }
    void TearDown() override {
        brendl::useProfile(nullptr);
        ProcessViewTest::TearDown();
    }
    // Writes big-endian: 0x12345678 is stored as the bytes 12 34 56 78.
    void be32(std::uint32_t pos, std::uint32_t value) {
        std::uint8_t b[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                             std::uint8_t(value)};
        host.memory.put(kImage + pos, b, 4);
    }
    // Kind-1 record at ring position p.
    void nvRecord(std::uint32_t p, std::uint32_t unit, std::uint32_t code, std::uint32_t argument, std::uint32_t status1) {
        // Records start at image offset 56 and are 20 bytes long. The unit word holds kind 1 in
        // its top byte.
        be32(56 + p, 1u << 24 | unit);
        // The code sits in the upper half of the word, so 0x850 is stored as 0x08500000.
        be32(60 + p, code << 16);
        be32(64 + p, 0xFFFFFFFF);
        be32(68 + p, argument);
        be32(72 + p, status1);
    }
    static std::string heading() { return "\t Event Date     CRU  Event  (Message) \t\t\tExtended Status\n"; }
    static std::string line(std::uint32_t n, const char* unit, std::uint32_t code, const std::string& text,
                            std::uint32_t status1) {
        // Each line is the entry number right-aligned in 4 columns, a zero date, the unit in 4
        // columns, the code in 3 hex digits, the text and status1.
        return f("%4u. 00/00/00 00:00:00 %4s 0x%03x  %s0x%08x\n", n, unit, code, text.c_str(), status1);
    }
};

TEST_F(NvLogVariantTest, TheWholeSmallerImageIsReadAndNamedBySecondPlatformRows) {
    nvRecord(0, 738, 0x850, 0, 0x11);
    nvRecord(20, 512, 0x882, 0, 0x22);
    // Word 52 is the offset just past the newest record, here two 20-byte records. The walk goes
    // back from it, so the record at 20 is listed as entry 1.
    be32(52, 40);
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        // Both second-platform flavours report the smaller image size.
        EXPECT_EQ(brendl::target32().drvObj->unitLog.nvImageSize, kImageSize);
        EXPECT_EQ(run("getlog", "-n"), heading() + line(1, "FANa", 0x882, "(xPE Fan A faulted or removed.)  ", 0x22) +
                                           line(2, "SP B", 0x850, "(Dasmir BCC state change for Encl: ) ", 0x11))
            << p->name;
    }
}

TEST_F(NvLogVariantTest, WordsPastTheSmallerImageAreRefused) {
    brendl::useProfile(&flavours::o2);
    // Inside the first platform's image, outside this one's.
    be32(52, 0x14000);
    std::string want = heading();
    std::uint32_t p = 0x14000 - 20;
    for (std::uint32_t n = 1; n <= 8; ++n, p -= 20) {
        for (std::uint32_t w = 0; w < 5; ++w)
            want += f("read_non_vol_word 0x%x > 0x%x\n", 56 + p + 4 * w, 0x13000);
        want += f("%4u. 00/00/00 00:00:00 %4s 0x%03x  %s", n, "????", 0xFFFF, kUnknown) + "       0xff\n";
    }
    EXPECT_EQ(run("getlog", "-n"), want);
    // The image's last word is part of the copy: a failed read there fails the command.
    host.memory.failReads(kImage + kImageSize - 4, 4);
    EXPECT_EQ(run("getlog", "-n"), readFailed("VERIDADOR!NVimage", kImage));
}

TEST_F(NvLogVariantTest, OlderPowerSupplyTextsShowTheSerialNumber) {
    brendl::useProfile(&flavours::o1);
    // The first platform's image is the larger one.
    host.memory.map(kImage + kImageSize, 86528 - kImageSize);
    // Under o1, unit 554 is named SP B, and the argument fills the text's %08x as 0x12ab34cd.
    nvRecord(0, 554, 0x760, 0x12AB34CD, 0x33);
    be32(52, 20);
    EXPECT_EQ(run("getlog", "-n"), heading() + line(1, "SP B", 0x760, "(xPE PSA Restored. Serial Number is 0x12ab34cd) ", 0x33));
}

}  // namespace
