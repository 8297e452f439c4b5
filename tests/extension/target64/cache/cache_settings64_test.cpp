// !ca_setcache of the 64-bit-target flavour over the fixture module of the driver's state globals.
#include "cache64_target.h"

#include "framework/abort.h"

#include <gmock/gmock.h>

namespace cache_settings64_test {
namespace {

using namespace cache64test;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Widens a 64-bit address to unsigned long long so it matches the %llx conversion in the fmt calls
// that build expected failure messages.
unsigned long long ull(std::uint64_t v) { return v; }

// Gives every test one baseline: an ADM_DATA record with its sys_config, state words for an
// enabled mirrored cache, a peer in state 1 and a mapped read-cache table, so each test changes
// only the words it checks.
class Setcache64 : public CacheViews64 {
protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        // The ADM_DATA pointer is written first because sysconfig() finds the SYSCONFIG record
        // through the sys_config field of the record at kAdmData.
        global64("VERIDADOR!adm_data_ptr", kAdmData);
        // settings() expects these values back: 512 and 100/200 in the size columns, page size 129
        // as 64 KB, and the watermarks as 80 % and 60 %.
        sysconfig().set("write_cache_size", 512)
            .set("SPA_read_cache_size", 100)
            .set("SPB_read_cache_size", 200)
            .set("cache_page_size", 129)
            .set("high_watermark", 80)
            .set("low_watermark", 60);
        global32("VERIDADOR!ca_mirrored_cache", 1);
        global32("VERIDADOR!ca_cache_state", 3);
        global32("VERIDADOR!ca_read_cache_state", 3);
        global32("VERIDADOR!ca_peer_read_cache_state", 7);
        global32("VERIDADOR!SpsTestingInfo", 0x400);
        // With peer state 1 the peer's read-cache word is printed, so 7 shows as DISABLING;
        // StateWordsAndConfigurationBits shows that state 2 replaces it with N/A.
        peer(1);
        global64("VERIDADOR!ca_read_cache_table", kReadTable);
        // The table is mapped so the command's copy of it succeeds; making a single byte of it
        // unreadable is enough to fail the whole copy.
        host.memory.map(kReadTable, typeSize("CA_READ_CACHE_TABLE"));
        host.clearLogs();
    }
    // Rebuilt from kAdmData on each call, so each chained set() lands in the sys_config of the
    // current ADM_DATA record.
    testkit::RecordBuilder sysconfig() { return rec("SYSCONFIG", rec("ADM_DATA", kAdmData).at("sys_config")); }
    // Writes peer_state into the CM_LOCAL record at the cm_local symbol, which decides whether the
    // peer read-cache column shows a state or N/A.
    void peer(std::uint32_t state) { rec("CM_LOCAL", symbol("VERIDADOR!cm_local")).set("peer_state", state); }

    // Expected block up to the column table for SetUp's words: sp is the letter on the first line
    // and peerState is the peer column of the read-cache line. SpsTestingInfo 0x400 prints
    // ENABLED. The text ends in a blank line after the reading line, which the read-table test
    // trims before it appends its failure.
    static std::string settings(char sp, const char* peerState)
    {
        return fmt("SP %c\n", sp) + "Write Cache type and state:   MIRRORED\t ENABLED\n" +
               "Local, Peer read cache state: ENABLED \t " + peerState + "\n" +
               "Cache Page Size: \t\t\t  64 KB\nHigh, Low watermark levels:   80 %\t\t 60 %\n"
               "HA Cache Vault and state:     ENABLED\nWrite Cache Availability:     DISABLED\n"
               "CHRB Enabler:                 NOT INSTALLED\nSPS testing is: \t\t\t  ENABLED"
               "\nReading in values, this may take a minute.\n\n";
    }
};

// The column header and sizes depend on SimOddFlag (0 prints SP A, 1 prints SP B) and on
// sys_config's system_config word.
TEST_F(Setcache64, ColumnsFollowTheLocalSpAndTheConfiguredSps)
{
    struct Case {
        const char* name;
        std::uint32_t odd;
        std::uint32_t systemConfig;
        std::string columns;
    };
    const std::string both = "\t\t         \t\t\t  SP-A \t\t  SP-B\n"
                             "Write cache size: \t\t\t 512 MB \t 512 MB\nRead cache size: \t\t\t 100 MB \t 200 MB\n";
    // system_config 0x0 and 0x3 both give two columns; 0x1 with SP A drops SP-B, and 0x2 with SP B
    // drops SP-A. A single column shows that SP's read size, so it is 100 MB for SP A and 200 MB
    // for SP B.
    const Case cases[] = {
        {"SP A, both", 0, 0x0, both},
        {"SP B, both", 1, 0x3, both},
        {"SP A, SP B unconfigured", 0, 0x1,
         "\t\t\t \t\t\t SP-A (SP-B not configured)\nWrite cache size: \t\t\t 512 MB\nRead cache size: \t\t\t 100 MB\n"},
        {"SP B, SP A unconfigured", 1, 0x2,
         "\t\t\t\t\t SP-B (SP-A not configured)\nWrite cache size: \t\t\t 512 MB\nRead cache size: \t\t\t 200 MB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes both words, so no case depends on what the previous one left.
        global32("VERIDADOR!SimOddFlag", c.odd);
        sysconfig().set("system_config", c.systemConfig);
        // Compares the whole output, so the heading letter, the peer column and the column block
        // must all match.
        EXPECT_EQ(testkit::run("ca_setcache", ""), settings(c.odd ? 'B' : 'A', "DISABLING") + c.columns);
    }
}

// Each case changes one word, checks only the line it affects, then puts the old value back so
// later cases start from SetUp's baseline.
TEST_F(Setcache64, StateWordsAndConfigurationBits)
{
    struct Case {
        const char* symbol;
        std::uint32_t value;
        const char* text;
    };
    // Cache state 9 prints RECOVERING and 10 UNKNOWN, read state 4 prints UNKNOWN, peer read state
    // 8 prints DISABLED, a mirrored flag of 0 prints NON-MIRRORED, and SpsTestingInfo 0x3FF prints
    // DISABLED where SetUp's 0x400 prints ENABLED.
    const Case cases[] = {
        {"VERIDADOR!ca_cache_state", 9, "MIRRORED\t RECOVERING\n"},
        {"VERIDADOR!ca_cache_state", 10, "MIRRORED\t UNKNOWN\n"},
        {"VERIDADOR!ca_read_cache_state", 4, "state: UNKNOWN \t DISABLING\n"},
        {"VERIDADOR!ca_peer_read_cache_state", 8, "state: ENABLED \t DISABLED\n"},
        {"VERIDADOR!ca_mirrored_cache", 0, "NON-MIRRORED\t ENABLED\n"},
        {"VERIDADOR!SpsTestingInfo", 0x3FF, "SPS testing is: \t\t\t  DISABLED\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old value is read back from host memory rather than restated, so the restore follows
        // whatever SetUp wrote.
        std::uint32_t old = host.memory.get32(symbol(c.symbol));
        global32(c.symbol, c.value);
        EXPECT_THAT(testkit::run("ca_setcache", ""), HasSubstr(c.text));
        global32(c.symbol, old);
    }
    // Peer down: N/A whatever its state word holds.
    peer(2);
    EXPECT_THAT(testkit::run("ca_setcache", ""), HasSubstr("Local, Peer read cache state: ENABLED \t N/A\n"));
    // Any peer state other than 2 prints the peer word again: 7 in the peer state word shows
    // DISABLING.
    peer(7);
    EXPECT_THAT(testkit::run("ca_setcache", ""), HasSubstr("Local, Peer read cache state: ENABLED \t DISABLING\n"));
    // A page-size word of 16 prints 8 KB; cache_flags of 2 turn the vault line to DISABLED and
    // availability to ENABLED.
    sysconfig().set("cache_page_size", 16).set("cache_flags[0]", 2).set("cache_flags[1]", 2);
    // A raw 32-bit write 515 bytes into sys_config, not a named field, is what makes the CHRB line
    // read "INSTALLED, Overrides HACV".
    host.memory.put32(rec("ADM_DATA", kAdmData).at("sys_config") + 515, 1);
    EXPECT_THAT(testkit::run("ca_setcache", ""),
                HasSubstr("Cache Page Size: \t\t\t  8 KB\nHigh, Low watermark levels:   80 %\t\t 60 %\n"
                          "HA Cache Vault and state:     DISABLED\nWrite Cache Availability:     ENABLED\n"
                          "CHRB Enabler:                 INSTALLED, Overrides HACV\n"));
}

TEST_F(Setcache64, TheReadTableIsCopiedOrSaidToBeMissing)
{
    // A null table pointer prints ca_read_cache_table=NULL and a blank line after the reading
    // line, and the column header still follows.
    global64("VERIDADOR!ca_read_cache_table", 0);
    EXPECT_THAT(testkit::run("ca_setcache", ""), HasSubstr("minute.\nca_read_cache_table=NULL\n\n\t\t "));
    // The pointer is read at its full width: an address above 4 GB is the table's.
    global64("VERIDADOR!ca_read_cache_table", kReadTable);
    // One unreadable byte 2048 bytes into the table fails the copy; the message carries
    // kReadTable's full 64-bit address and ends the output without settings()' final blank line,
    // hence the substr.
    host.memory.failReads(kReadTable + 2048, 1);
    EXPECT_EQ(testkit::run("ca_setcache", ""),
              settings('A', "DISABLING").substr(0, settings('A', "DISABLING").size() - 1) +
                  fmt("Read ca_read_cache_table @ 0x%llx failed.\n", ull(kReadTable)));
}

TEST_F(Setcache64, ABreakDuringTheTableCopyEndsTheCommand)
{
    // The break comes at the first poll, during the table copy, so output stops after the reading
    // line and the abort flag is left set.
    host.breakAfterPolls(1);
    std::string got = testkit::run("ca_setcache", "");
    EXPECT_THAT(got, EndsWith("Reading in values, this may take a minute.\n"));
    EXPECT_TRUE(brendl::abortRequested());
}

TEST_F(Setcache64, AGlobalThatCannotBeReadEndsTheCommand)
{
    // Output stops right after "SP A", so the SP letter is printed before the mirrored-cache word
    // is read, and the message names the symbol and its address.
    host.memory.failReads(symbol("VERIDADOR!ca_mirrored_cache"), 4);
    EXPECT_EQ(testkit::run("ca_setcache", ""),
              fmt("SP A\nRead VERIDADOR!ca_mirrored_cache @ 0x%llx failed.\n", ull(symbol("VERIDADOR!ca_mirrored_cache"))));
}

TEST_F(Setcache64, AConfigurationThatCannotBeReadEndsTheCommand)
{
    // Failing the first four bytes of sys_config ends the output with a message that names
    // SYSCONFIG at sys_config's address.
    std::uint64_t config = rec("ADM_DATA", kAdmData).at("sys_config");
    host.memory.failReads(config, 4);
    EXPECT_THAT(testkit::run("ca_setcache", ""), EndsWith(fmt("Read SYSCONFIG @ 0x%llx failed.\n", ull(config))));
}

}  // namespace
}  // namespace cache_settings64_test
