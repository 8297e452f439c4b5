// !drt as a host runs it: the switch errors, then whole runs over one small array (units 7 and 8 of
// RAID group 5 on drives 0 and 1, an obituary-only drive 2, a groupless drive 3, an empty drive 4
// of group 6, drive 200 beyond the walk), which sections run in which order and which entries each
// shows; filters beyond the selection tables, a break in the group walk, and runs in a row.
#include "drt_drives_fixture.h"
#include "framework/command_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace cmdbtest {
namespace {

constexpr std::uint32_t kCacheVariables = 0x80600000;
constexpr std::uint32_t kPeerSpId = 0x80B00000;
constexpr std::uint32_t kDriverWords = 0x80C00000;  // every other driver word, all 0

const char* const kUsage =
    "!drt [-l lun] [-g rg] [-f fru] [-c] [-A] [-G] [-R] [-F] [-S] [-D]\n"
    "  Display array configuration, optionally filter for lun/rg/fru.\n"
    "  -l lun       Only display information for indicated lun.\n"
    "  -g rg        Only display information for indicated raidgroup.\n"
    "  -f fru       Only display information for indicated fru (disk).\n"
    "  -A           Display empty/unused table entries.\n"
    "  -c           Display read/write cache tables.\n"
    "  -G           Display glut (lun) information.\n"
    "  -R           Display raidgroup table information.\n"
    "  -F           Display fru table information.\n"
    "  -S           Display fru signature information.\n"
    "  -D           Display DH information.\n";

class DrtRunTest : public DrivesTest {
public:
    void SetUp() override {
        DrivesTest::SetUp();
        adm->unit(7).set(R.unit.groupId, 5);
        adm->unit(8).set(R.unit.groupId, 5);
        RecordImage group5 = adm->group(5);
        group5.set(R.group.stateFlags, 2).set(R.group.numDisks, 2);
        group5.element(R.group.diskSet, 0).set(brendl::u32(0), 0);
        group5.element(R.group.diskSet, 1).set(brendl::u32(0), 1);
        adm->group(6).element(R.group.diskSet, 0).set(brendl::u32(0), 4);  // empty
        placeAdm();
        testkit::ddDevInfoImage().place(host.memory, devInfoAddress(120));
        // No cache tables; the peer's SP id; the system section's driver words.
        host.resolve("VERIDADOR!ca_read_cache_table", kCacheVariables);
        host.resolve("VERIDADOR!ca_write_cache_table", kCacheVariables + 4);
        host.memory.put64(kCacheVariables, 0);
        host.resolve("VERIDADOR!cmi_peer_sp_id", kPeerSpId);
        testkit::cmiSpIdImage(0x0807060504030201, 1, 2).place(host.memory, kPeerSpId);
        host.memory.map(kDriverWords, 4);
        host.moreExpressions = [](const std::string& expression) -> std::uint64_t {
            return expression.rfind("VERIDADOR!", 0) == 0 ? kDriverWords : 0;
        };
    }

    std::string drt(const char* args) { return run("drt", args); }
};

// The sections of a run in the order their first lines came.
std::vector<std::string> sectionsOf(const std::string& text) {
    static const std::pair<const char*, const char*> kMarks[] = {
        {"sp_id: ", "identity"},      {"write_cache_size: ", "system"}, {"ca_read_cache_table=NULL", "cache"},
        {"glut[", "units"},           {"raid_group[", "groups"},        {"fru_tbl[", "drives"},
        {"cm_fru_sig_cache[", "signatures"}, {"dd_dev_info[", "device handler"},
    };
    std::vector<std::string> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        for (const auto& [prefix, section] : kMarks)
            if (text.compare(start, std::strlen(prefix), prefix) == 0 && (sections.empty() || sections.back() != section))
                sections.push_back(section);
        start = end + 1;
    }
    return sections;
}

const std::vector<std::string> kDefaultSections = {"identity", "units", "groups", "drives", "signatures"};
const std::vector<std::string> kAllDefault = {"identity", "system", "cache", "units", "groups", "drives", "signatures"};

std::vector<int> drives0To119() {
    std::vector<int> all(120);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

struct RunCase {
    const char* args;
    std::vector<std::string> sections;
    std::vector<int> units, groups, drives, signatures, devInfo;
};

TEST_F(DrtRunTest, SwitchesChooseTheSectionsAndFiltersTheirEntries) {
    const RunCase cases[] = {
        {"", kAllDefault, {7, 8}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-G -R", {"identity", "units", "groups"}, {7, 8}, {5}, {}, {}, {}},
        {"-D", {"identity", "device handler"}, {}, {}, {}, {}, {0, 1, 2}},
        {"-D -A", {"identity", "device handler"}, {}, {}, {}, {}, drives0To119()},
        {"-l 7", kAllDefault, {7}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-l 8 -G -R -F -S -D", {"identity", "units", "groups", "drives", "signatures", "device handler"},
         {8}, {5}, {1, 2}, {1}, {1}},
        {"-g 5", kAllDefault, {7, 8}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-g 6 -G -R -F -S -D", {"identity", "groups", "drives"}, {}, {6}, {2}, {}, {}},
        {"-f 1", kAllDefault, {7, 8}, {5}, {1}, {1}, {}},
        {"-f 200 -G -R -F -S -D", {"identity", "drives", "device handler"}, {}, {}, {200}, {}, {200}},
        {"-f 120 -F -S -D", {"identity", "device handler"}, {}, {}, {}, {}, {120}},
        {"-l 2052 -G -R -F -S -D", {"identity", "units", "drives"}, {2052}, {}, {2}, {}, {}},
        {"-l 3000 -G -R", {"identity", "units"}, {3000}, {}, {}, {}, {}},
        {"-g 600 -R", {"identity", "groups"}, {}, {600}, {}, {}, {}},
        // The switches end at the first word that is not one; only a switch's first letter counts.
        {"-cG", {"identity", "cache"}, {}, {}, {}, {}, {}},
        {"5", kAllDefault, {7, 8}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-G 5 -R", {"identity", "units"}, {7, 8}, {}, {}, {}, {}},
        // Values: text without a number filters for 0 and may be given again; a plus sign is read;
        // a value of 2^31 or more, an overflowing one too, is no filter.
        {"-l abc", {"identity", "system", "cache", "units", "drives"}, {0}, {}, {2}, {}, {}},
        {"-l abc -l 5", {"identity", "system", "cache", "units", "drives"}, {5}, {}, {2}, {}, {}},
        {"-l +7 -G", {"identity", "units"}, {7}, {}, {}, {}, {}},
        {"-f 4294967295", kAllDefault, {7, 8}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-f 99999999999", kAllDefault, {7, 8}, {5}, {0, 1, 2}, {0, 1}, {}},
        {"-g 2147483648 -R", {"identity", "groups"}, {}, {5}, {}, {}, {}},
    };
    for (const RunCase& c : cases) {
        std::string text = drt(c.args);
        EXPECT_EQ(sectionsOf(text), c.sections) << c.args;
        EXPECT_EQ(shown(text, "glut", ".state: "), c.units) << c.args;
        EXPECT_EQ(shown(text, "raid_group", ".state_flags: "), c.groups) << c.args;
        EXPECT_EQ(shown(text, "fru_tbl", ".state: "), c.drives) << c.args;
        EXPECT_EQ(shown(text, "cm_fru_sig_cache", ".fru_sig.fru: "), c.signatures) << c.args;
        EXPECT_EQ(shown(text, "dd_dev_info", ".dev_id: "), c.devInfo) << c.args;
    }
}

TEST_F(DrtRunTest, TheDefaultRunPrintsEachSectionWhole) {
    std::string text = drt("");
    const std::string head =
        "sp_id: 0x0\n"
        "cmi_peer_sp_id.node.bytes[]: 0x0102030405060708\n"
        "cmi_peer_sp_id.engine: 0x1\n"
        "cmi_peer_sp_id.signature: 0x2\n"
        "write_cache_size: 0x0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The system section's last line, then the cache section's without tables.
    EXPECT_NE(text.find("peer_sp_present: 0x0\n"
                        "ca_read_cache_table=NULL\n"
                        "ca_write_cache_table=NULL\n"
                        "Write Cache:\n"
                        " Could not retrieve the write cache table.\n"
                        "Read Cache:\n"
                        " Could not retrieve the read cache table.\n"
                        "glut[7].state: 0x0 LU_UNBOUND\n"),
              std::string::npos);
    EXPECT_EQ(lineCount(text, "glut[7]"), 46u);
    EXPECT_EQ(lineCount(text, "raid_group[5]"), 19u);
    EXPECT_EQ(lineCount(text, "cm_fru_sig_cache[1]"), 437u);
    EXPECT_EQ(text.find("dd_dev_info"), std::string::npos);
}

TEST_F(DrtRunTest, SwitchErrorsEndTheCommandBeforeAnyOutput) {
    const std::pair<const char*, std::string> cases[] = {
        {"-l 1 -l 2", "-l specified more than once.\n"},
        {"-g 1 -g2", "-g specified more than once.\n"},
        {"-f 1 -A -f 1", "-f specified more than once.\n"},
        {"-l", std::string("Missing value for switch -l:\n") + kUsage},
        {"-l -G", std::string("Missing value for switch -l:\n") + kUsage},
        {"-G -f", std::string("Missing value for switch -f:\n") + kUsage},
        {"-h", std::string("Unknown switch: '-h' (0150)\n") + kUsage},
        {"-C", std::string("Unknown switch: '-C' (0103)\n") + kUsage},
        {"-", std::string("Unknown switch: '-' (000)\n") + kUsage},
        {"-G -", std::string("Unknown switch: '-' (000)\n") + kUsage},
    };
    for (const auto& [args, printed] : cases) {
        drt("");  // fills the selection the error run must reset
        host.clearLogs();
        EXPECT_EQ(drt(args), printed) << args;
        EXPECT_TRUE(host.reads.empty()) << args;
        EXPECT_TRUE(selectionIsReset()) << args;
    }
}

TEST_F(DrtRunTest, TheUsageIsTheHelpRecord) {
    const char* record = brendl::helpRecordOf("drt");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record), kUsage);
    EXPECT_EQ(std::strlen(record), 654u);
}

TEST_F(DrtRunTest, ABreakInTheGroupWalkSilencesTheLaterTablesButNotTheDeviceHandler) {
    // One break test per group entry; the fourth is group 3's. The drive and signature entries
    // stop at their own tests after it, so no drive is recorded or selected.
    host.breakAfterPolls(3);
    std::string text = drt("-A -R -F -S -D");
    EXPECT_EQ(sectionsOf(text), (std::vector<std::string>{"identity", "groups", "device handler"}));
    EXPECT_EQ(shown(text, "raid_group", ".state_flags: "), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(shown(text, "dd_dev_info", ".dev_id: "), drives0To119());
}

TEST_F(DrtRunTest, EachRunStartsFromAResetSelectionAndAClearFlag) {
    std::string first = drt("");
    drt("-g 6 -f 1 -A");
    drt("-l 1 -l 2");
    // Without the host's CheckVersion before it, the command clears the flag itself.
    brendl::stickyAbort = 1;
    EXPECT_EQ(testkit::run("drt", "", false), first);
    host.breakAfterPolls(0);
    drt("-R");
    EXPECT_EQ(drt(""), first);
}

TEST_F(DrtRunTest, EveryFlavourRunsTheDump) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        std::string text = testkit::runUnder(p, "drt", "-h");
        EXPECT_EQ(text, std::string("Unknown switch: '-h' (0150)\n") + kUsage) << p.name;
    });
}

}  // namespace
}  // namespace cmdbtest
