// The 64-bit-target cache summaries (!ca_pwc, !ca_prc), session ids (!ca_sessionid) and flushes
// (!flushes) over the fixture module of the cache driver's state globals and tables.
#include "cache64_target.h"

#include "framework/abort.h"

#include <gmock/gmock.h>

namespace cache_summary64_test {
namespace {

using namespace cache64test;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Unit table placed above 4 GB so addresses must be carried at full width; 4134 entries make unit
// indexes 0 to 4133 readable, and ca_sessionid's test uses 4133 as the last.
constexpr std::uint64_t kGlut = 0xFFFFF80050000000ull;
constexpr std::uint32_t kGlutEntries = 4134;

// Widens an address for %llx in the expected failure messages.
unsigned long long ull(std::uint64_t v) { return v; }

// Shared base for the summary commands: ADM_DATA points glut_tabl at a mapped array of
// LOGICAL_UNIT records, sys_config holds sizes and page size, and unit 4100 carries session id 77,
// which the commands print as "Cache SessionId=77".
class CacheSummary64 : public CacheViews64 {
protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        global64("VERIDADOR!adm_data_ptr", kAdmData);
        auto adm = rec("ADM_DATA", kAdmData);
        adm.set("glut_tabl", kGlut)
            .set("sys_config.write_cache_size", 512)
            .set("sys_config.SPA_read_cache_size", 100)
            .set("sys_config.SPB_read_cache_size", 200)
            .set("sys_config.cache_page_size", 17);
        // The mapped length is computed in 64 bits: entry count times the LOGICAL_UNIT size.
        host.memory.map(kGlut, std::uint64_t{kGlutEntries} * typeSize("LOGICAL_UNIT"));
        unit(4100).set("lun_SessionID", 77);
        host.clearLogs();
    }
    // No bounds check: n must stay below kGlutEntries for the record to land in mapped memory.
    testkit::RecordBuilder unit(std::uint32_t n)
    {
        return rec("LOGICAL_UNIT", kGlut + std::uint64_t{n} * typeSize("LOGICAL_UNIT"));
    }
    // A mapped write (or peer) table with every unit readable.
    testkit::RecordBuilder table(const char* symbol, std::uint64_t address)
    {
        global64(symbol, address);
        host.memory.map(address, typeSize("CA_WRITE_CACHE_TABLE"));
        return rec("CA_WRITE_CACHE_TABLE", address);
    }
    // Points the read-table global at kReadTable and maps one CA_READ_CACHE_TABLE there.
    testkit::RecordBuilder readCache()
    {
        global64("VERIDADOR!ca_read_cache_table", kReadTable);
        host.memory.map(kReadTable, typeSize("CA_READ_CACHE_TABLE"));
        return rec("CA_READ_CACHE_TABLE", kReadTable);
    }
    // Start of the unit array in the table plus u entries of CA_UNIT_TABLE; e.g. u = 3 gives the
    // address printed at the head of the detailed row for unit 3.
    std::uint64_t unitEntry(std::uint64_t table, std::uint32_t u)
    {
        return rec("CA_WRITE_CACHE_TABLE", table).at("unit") + std::uint64_t{u} * typeSize("CA_UNIT_TABLE");
    }
};

// ---- !ca_pwc ----

class Pwc64 : public CacheSummary64 {
protected:
    void SetUp() override
    {
        CacheSummary64::SetUp();
        // Chosen so every head line has text: cache state 3 ENABLED, peer state 14 shown in hex as
        // "e  ENABLED", hardware 6 HW OK, raid3 2 ENABLED; dump statuses 23 and 22 appear in hex
        // as 17 and 16.
        global32("VERIDADOR!ca_cache_state", 3);
        global32("VERIDADOR!ca_peer_state", 14);
        global32("VERIDADOR!ca_hw_state", 6);
        global32("VERIDADOR!ca_raid3_state", 2);
        global32("VERIDADOR!ca_peer_channel_open", 1);
        global32("VERIDADOR!ca_dump_status", 23);
        global32("VERIDADOR!ca_peer_dump_status", 22);
        global32("VERIDADOR!ca_rebuild_status", 1);
        global32("VERIDADOR!ca_allow_cache_to_enable", 1);
        global32("VERIDADOR!SpsTestingInfo", 0x601);
        global32("VERIDADOR!caqe_running_count", 3);
        global32("VERIDADOR!ca_read_cache_state", 3);
        // Unit 3 has pages and flags and so appears in both forms; the table's counters print in
        // decimal in localHead.
        auto t = table("VERIDADOR!ca_write_cache_table", kWriteTable);
        t.set("total_number_of_pages", 100).set("total_unassigned_pages", 5).set("max_pages_per_sp", 40);
        t.set("freelist.queue_length", 7).set("cache_lru.queue_length", 9);
        t.set("first_dirty_unit", 2).set("dirty_unit_count", 3);
        t.set("unit[3].unit_lru.queue_length", 4).set("unit[3].unassigned_lru.queue_length", 1);
        t.set("unit[3].page_count", 6).set("unit[3].n_dirty_unit", 9).set("unit[3].p_dirty_unit", 1);
        t.set("unit[3].flags.unit_idle", 1).set("unit[3].flags.abort_flushes", 1);
        t.set("unit[3].total_flushes_running", 2).set("unit[3].nonforced_flushes_running", 1);
        // Flushes running but no pages: the detailed form shows nothing of it.
        t.set("unit[4].total_flushes_running", 5).set("unit[4].unit_lru.queue_length", 2);
        // The peer table's counters print in hex, and unit 9's LRU length only shows in the
        // detailed form.
        auto p = table("VERIDADOR!ca_peer_write_cache_table", kPeerTable);
        p.set("total_number_of_pages", 0x20).set("total_unassigned_pages", 0x10).set("max_pages_per_sp", 0x18);
        p.set("freelist.queue_length", 1).set("cache_lru.queue_length", 2);
        p.set("unit[9].unit_lru.queue_length", 3);
        host.clearLogs();
    }
    // Page size 17 prints as 8 KB and WC size is sys_config's 512; the peer state argument lets
    // one case replace the default text.
    static std::string head(const char* local = "3  ENABLED", const char* peer = "e  ENABLED")
    {
        return std::string("\nWrite Cache Settings:\n\n") + "LWC State:  " + local + "\nPWC State:  " + peer +
               "\n HW State:  6  HW OK\n R3 State:  2  ENABLED\n\nCache SessionId=77\n"
               "\n WC Size: 512 MB, Pg Size 8 KB\n \nPeerCMIChannel: OPEN\n";
    }
    static std::string dirtyHead() { return "Dirty Units:\n\tDCUa Glut\n\t---- ----\n"; }
    // Everything before the local table with the settings of SetUp.
    static std::string beforeTables()
    {
        // Dump-needed and safe-state words left at zero print NO_DUMP_NEEDED and "Safe Load Data
        // OK", and no dirty_cache_unit entry is set, so the dirty list is empty.
        return head() + "Dump Needed:  NO_DUMP_NEEDED\nDump Status: 17      CA_BACKUP_OK"
                        "\ncm_SafeState:  0     Safe Load Data OK\nca_our_safe_status:  0     Safe Load Data OK"
                        "\nPeer Dump Status: 16 CA_PEER_BACKUP_NOT_NEEDED"
                        "\ncm_PeerSafeState:  0 Safe Load Data OK\nca_peer_safe_status:  0 Safe Load Data OK"
                        "\nca_rebuild_status:  1 TRI_TRUE: Rebuild has been completed successfully."
                        "\nAllow Cache to Enable: 0x1\nSPS Testing Info: 0x601\nSPS_TEST_TEST_IN_PROGRESS \n" +
               dirtyHead() + "\n\nCAQE Running Count: 3\n";
    }
    static std::string localHead()
    {
        // The table address prints in lower-case hex without 0x, and counts in decimal.
        return fmt("WC Table %llx:\n", ull(kWriteTable)) +
               "   Tot # pgs: 100,  Tot Usgn Pgs: 5\n   Max pgs per SP: 40\n   FreeList:   7 pages\n"
               "   CacheLRU:   9 pages\n   First Dirty: 2, Count 3\n";
    }
    static std::string peerHead()
    {
        // Unlike localHead, the counts are hex with 0x and FreeList has a single space.
        return "PWC Table:\n   Tot # pgs: 0x20,  Tot Usgn Pgs: 0x10\n   Max pgs per SP: 0x18\n"
               "   FreeList: 1 pages\n   CacheLRU: 2 pages\n";
    }
    static std::string tail()
    {
        // The pointer lines print both table addresses with 0x, with a trailing space after the
        // peer's, and the read-cache state line closes the output.
        return fmt("\nLWC Tbl: 0x%llx\nPWC Tbl: 0x%llx \n\n", ull(kWriteTable), ull(kPeerTable)) +
               "LRC State:  3  ENABLED\n\n";
    }
};

TEST_F(Pwc64, DefaultFormShowsEveryStateTheDirtyUnitsAndBothTables)
{
    // Dump-needed 5 prints two flags; cm_SafeState 0xFFFFFFFF prints "Safe Not Yet Loaded", our
    // safe status 6 prints no text, and the peer's 10 and 11 print Dump Done OK and Dump Failed.
    global32("VERIDADOR!ca_dump_needed", 5);
    global32("VERIDADOR!cm_SafeState", 0xFFFFFFFF);
    global32("VERIDADOR!ca_our_safe_status", 6);
    global32("VERIDADOR!cm_PeerSafeState", 10);
    global32("VERIDADOR!ca_peer_safe_status", 11);
    // dirty_cache_unit is an array of 32-bit words: entries 2 and 7 go in the DCUa column, units
    // with a non-zero cache dirty word (5 and 7) in the Glut column, and unit 7 has both on one
    // row.
    host.memory.put32(symbol("VERIDADOR!dirty_cache_unit") + 2 * 4, 1);
    host.memory.put32(symbol("VERIDADOR!dirty_cache_unit") + 7 * 4, 1);
    unit(5).set("unit_cache_params.cache_dirty_word", 4);
    unit(7).set("unit_cache_params.cache_dirty_word", 1);
    // In the default form only local units with pages get lines, UsgnLru only when non-zero (unit
    // 3 yes, unit 4 no), and peer units get none.
    std::string want = head() +
                       "Dump Needed flag(s):  DIRTY_CACHE   NEW_CACHE\n"
                       "Dump Status: 17      CA_BACKUP_OK"
                       "\ncm_SafeState: ffffffff     Safe Not Yet Loaded"
                       "\nca_our_safe_status:  6     "
                       "\nPeer Dump Status: 16 CA_PEER_BACKUP_NOT_NEEDED"
                       "\ncm_PeerSafeState:  a Safe Dump Done OK"
                       "\nca_peer_safe_status:  b Safe Dump Failed"
                       "\nca_rebuild_status:  1 TRI_TRUE: Rebuild has been completed successfully."
                       "\nAllow Cache to Enable: 0x1\nSPS Testing Info: 0x601\nSPS_TEST_TEST_IN_PROGRESS \n" +
                       dirtyHead() + "\t  2     \n\t       5\n\t  7    7\n\n\nCAQE Running Count: 3\n" + localHead() +
                       "   Unit 3 UnitLru:        4 pages\n   Unit 3 UsgnLru: 1 pages\n"
                       "   Unit 4 UnitLru:        2 pages\n" +
                       peerHead() + tail();
    EXPECT_EQ(testkit::run("ca_pwc", ""), want);
}

// Only the exact argument "-v" selects the detailed form; "-vv", "-v " and no argument all give
// the plain one, and the pwc alias behaves the same.
TEST_F(Pwc64, OnlyTheTextDashVSelectsTheDetailedForm)
{
    std::string common = beforeTables() + localHead();
    // Unit 3's row: entry address in upper-case hex, unit 3, next 9 and prev 1 from its dirty
    // links, 6 pages, LRU 4, flags i and a, then total and non-forced flushes 2 and 1.
    std::string detailed = common + "cu_table unit next prev  pages    lru flags flush\n" +
                           fmt("%llX", ull(unitEntry(kWriteTable, 3))) + "   3,   9,   1      6,     4 i  a   2  1\n" +
                           peerHead() + "   Unit 9 UnitLru: 3 pages\n" + tail();
    std::string plain = common + "   Unit 3 UnitLru:        4 pages\n   Unit 3 UsgnLru: 1 pages\n"
                                 "   Unit 4 UnitLru:        2 pages\n" +
                        peerHead() + tail();
    struct Case {
        const char* args;
        const std::string* want;
    };
    const Case cases[] = {{"-v", &detailed}, {"-vv", &plain}, {"-v ", &plain}, {"", &plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("ca_pwc", c.args), *c.want);
        EXPECT_EQ(testkit::run("pwc", c.args), *c.want);
    }
}

// Each case writes a state or vault word with no text, checks its line, then restores the old
// value; only cache state 12 still prints a word, INVALID.
TEST_F(Pwc64, StateAndVaultWordsWithoutATextShowTheirNumberOnly)
{
    struct Case {
        const char* symbol;
        std::uint32_t value;
        const char* line;
    };
    const Case cases[] = {
        {"VERIDADOR!ca_cache_state", 12, "LWC State:  c  INVALID\n"},
        {"VERIDADOR!ca_peer_state", 8, "\nPWC State:  8  \n"},
        {"VERIDADOR!cm_SafeState", 6, "\ncm_SafeState:  6     \n"},
        {"VERIDADOR!ca_our_safe_status", 9, "\nca_our_safe_status:  9     \n"},
        {"VERIDADOR!cm_PeerSafeState", 7, "\ncm_PeerSafeState:  7 \n"},
        {"VERIDADOR!ca_peer_safe_status", 8, "\nca_peer_safe_status:  8 \n"},
        {"VERIDADOR!ca_rebuild_status", 2, "\nca_rebuild_status:  2 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        std::uint32_t old = host.memory.get32(symbol(c.symbol));
        global32(c.symbol, c.value);
        std::string got = testkit::run("ca_pwc", "");
        // The next text starts on a new line: no word follows the number.
        std::string line = c.line;
        EXPECT_THAT(got, HasSubstr(line.substr(0, line.size() - 1))) << got;
        global32(c.symbol, old);
    }
}

TEST_F(Pwc64, UnreadableSessionAndConfigurationShowZeroNotAnEarlierValue)
{
    // A first run fills the copy; then the configuration and the unit table cannot be read.
    EXPECT_THAT(testkit::run("ca_pwc", ""), HasSubstr("\n WC Size: 512 MB, Pg Size 8 KB\n"));
    // Eight bytes at sys_config and the whole unit table become unreadable for the second run.
    host.memory.failReads(rec("ADM_DATA", kAdmData).at("sys_config"), 8);
    host.memory.failReads(kGlut, std::uint64_t{kGlutEntries} * typeSize("LOGICAL_UNIT"));
    std::string got = testkit::run("ca_pwc", "");
    // The zeros show a failed read does not leave the first run's 512 MB or session 77 in place.
    EXPECT_THAT(got, HasSubstr("\n\nCache SessionId=0\n\n WC Size: 0 MB, Pg Size 0 KB\n"));
    // The dirty word is read by name: its failure ends the command after the dirty-unit heading.
    EXPECT_THAT(got, EndsWith(dirtyHead() + fmt("Err reading UNIT_CACHE_PARAMS field:cache_dirty_word at %llx\n",
                                                  ull(kGlut + rec("LOGICAL_UNIT", kGlut).place("unit_cache_params").offset))));
}

TEST_F(Pwc64, NullTablesAreSkippedAndShowAsZero)
{
    // With both pointers null neither table block prints, and the pointer lines show 0x0.
    global64("VERIDADOR!ca_write_cache_table", 0);
    global64("VERIDADOR!ca_peer_write_cache_table", 0);
    std::string got = testkit::run("ca_pwc", "");
    EXPECT_THAT(got, Not(HasSubstr("WC Table")));
    EXPECT_THAT(got, EndsWith("CAQE Running Count: 3\n\nLWC Tbl: 0x0\nPWC Tbl: 0x0 \n\nLRC State:  3  ENABLED\n\n"));
}

TEST_F(Pwc64, ABreakInTheUnitWalkEndsWithoutTheClosingLines)
{
    // The tenth poll falls inside the per-unit walk, so the closing pointer lines never print and
    // the abort flag is left set.
    host.breakAfterPolls(10);
    std::string got = testkit::run("ca_pwc", "");
    EXPECT_THAT(got, Not(HasSubstr("LWC Tbl")));
    EXPECT_TRUE(brendl::abortRequested());
}

// ---- !ca_pwc and !ca_prc after a failed read ----

class SummaryFailedReads64;
using SummaryCase = SceneCase<SummaryFailedReads64>;

// Each scene makes one read fail, after a sound record with non-zero values, and gives the text
// the command prints: !ca_pwc shows a length it cannot read as 0 after its failure and goes on.
class SummaryFailedReads64 : public Pwc64, public testing::WithParamInterface<SummaryCase> {
public:
    // Unit 2 gets a readable LRU so a line precedes the failure; unit 3's unit LRU read fails, its
    // message takes the place of its UnitLru line, and its UsgnLru line and unit 4 still follow.
    std::string localUnitLru()
    {
        t().set("unit[2].unit_lru.queue_length", 8);
        const std::uint64_t lru = failLru(unitEntry(kWriteTable, 3), "unit_lru");
        return beforeTables() + localHead() + "   Unit 2 UnitLru:        8 pages\n" + lruFailure(lru) +
               "   Unit 3 UsgnLru: 1 pages\n   Unit 4 UnitLru:        2 pages\n" + peerHead() + tail();
    }
    // The failure message comes before the FreeList line, which then shows 0, and the rest of the
    // table prints as usual.
    std::string localFreeList()
    {
        const std::uint64_t lru = t().at("freelist");
        host.memory.failReads(lru, typeSize("CA_CACHE_LRU"));
        return beforeTables() + fmt("WC Table %llx:\n", ull(kWriteTable)) +
               "   Tot # pgs: 100,  Tot Usgn Pgs: 5\n   Max pgs per SP: 40\n" + lruFailure(lru) +
               "   FreeList:   0 pages\n   CacheLRU:   9 pages\n   First Dirty: 2, Count 3\n"
               "   Unit 3 UnitLru:        4 pages\n   Unit 3 UsgnLru: 1 pages\n   Unit 4 UnitLru:        2 pages\n" +
               peerHead() + tail();
    }
    // The detailed form: the peer's cache LRU and unit 9's unit LRU, after unit 8's.
    std::string peerLengthsDetailed()
    {
        // Unit 8's queues stay readable, so its two lines print between the cache LRU failure and
        // unit 9's failure, and the closing lines follow.
        auto p = rec("CA_WRITE_CACHE_TABLE", kPeerTable);
        p.set("unit[8].unit_lru.queue_length", 6).set("unit[8].unassigned_lru.queue_length", 5);
        const std::uint64_t cacheLru = p.at("cache_lru");
        host.memory.failReads(cacheLru, typeSize("CA_CACHE_LRU"));
        const std::uint64_t unitLru = failLru(unitEntry(kPeerTable, 9), "unit_lru");
        return beforeTables() + localHead() + "cu_table unit next prev  pages    lru flags flush\n" +
               fmt("%llX", ull(unitEntry(kWriteTable, 3))) + "   3,   9,   1      6,     4 i  a   2  1\n" +
               "PWC Table:\n   Tot # pgs: 0x20,  Tot Usgn Pgs: 0x10\n   Max pgs per SP: 0x18\n" + lruFailure(cacheLru) +
               "   FreeList: 1 pages\n   CacheLRU: 0 pages\n   Unit 8 UnitLru: 6 pages\n   Unit 8 UsgnLru: 5 pages\n" +
               lruFailure(unitLru) + tail();
    }
    // The peer's three counters read without a check show 0, silently.
    std::string peerCounters()
    {
        host.memory.failReads(kPeerTable, 12);
        return beforeTables() + localHead() +
               "   Unit 3 UnitLru:        4 pages\n   Unit 3 UsgnLru: 1 pages\n   Unit 4 UnitLru:        2 pages\n"
               "PWC Table:\n   Tot # pgs: 0x0,  Tot Usgn Pgs: 0x0\n   Max pgs per SP: 0x0\n"
               "   FreeList: 1 pages\n   CacheLRU: 2 pages\n" +
               tail();
    }
    // The channel's label comes before its word is read; the failure ends the command.
    std::string peerChannel()
    {
        // The output stops right after the "PeerCMIChannel: " label, so head() is cut at "OPEN\n"
        // before the failure is appended.
        const std::uint64_t open = symbol("VERIDADOR!ca_peer_channel_open");
        host.memory.failReads(open, 4);
        const std::string h = head();
        return h.substr(0, h.find("OPEN\n")) + fmt("Read VERIDADOR!ca_peer_channel_open @ 0x%llx failed.\n", ull(open));
    }
    // !ca_prc reads sys_config by name: its failure names the field and ADM_DATA's address.
    std::string readCacheConfiguration()
    {
        readCacheScene();
        host.memory.failReads(rec("ADM_DATA", kAdmData).at("sys_config"), 4);
        return prcHead() + fmt("Err reading ADM_DATA field:sys_config at %llx\n", ull(kAdmData));
    }
    // The table's heading comes before its page count is read.
    std::string readCachePages()
    {
        readCacheScene();
        // The first four bytes at kReadTable fail, and the message gives kReadTable as the field's
        // address.
        host.memory.failReads(kReadTable, 4);
        return prcTable() +
               fmt("Err reading CA_READ_CACHE_TABLE field:total_number_of_pages at %llx\n", ull(kReadTable));
    }
    // Each of the table's offsets is looked up before the read that needs it: a missing one
    // keeps the lines before it.
    std::string readCacheWithoutItsCacheLru()
    {
        readCacheScene();
        // Drops cache_lru from the host's typed reads so its offset lookup fails; the page count
        // line, read before it, still prints.
        host.typedReads = testkit::withoutField(host.typedReads, "cache_lru");
        return prcTable() + "   Tot # pgs: 300\nError in reading cache_lru offset of CA_READ_CACHE_TABLE \n";
    }
    std::string readCacheWithoutItsExemptQueues()
    {
        readCacheScene();
        // With exempt_lru dropped, the cache LRU line still prints, then the offset error ends the
        // command.
        host.typedReads = testkit::withoutField(host.typedReads, "exempt_lru");
        return prcTable() + "   Tot # pgs: 300\n   CacheLRU: 12 pages\n"
                            "Error in reading exempt_lru offset of CA_READ_CACHE_TABLE \n";
    }

protected:
    // Builder over the local write table at kWriteTable.
    testkit::RecordBuilder t() { return rec("CA_WRITE_CACHE_TABLE", kWriteTable); }
    // Finds the named LRU inside the unit entry through its field offset, makes one CA_CACHE_LRU
    // there unreadable and returns that address for the expected message.
    std::uint64_t failLru(std::uint64_t entry, const char* field)
    {
        const std::uint64_t lru = entry + rec("CA_UNIT_TABLE", entry).place(field).offset;
        host.memory.failReads(lru, typeSize("CA_CACHE_LRU"));
        return lru;
    }
    static std::string lruFailure(std::uint64_t lru)
    {
        return fmt("Err reading CA_CACHE_LRU field:queue_length at %llx\n", ull(lru));
    }
    void readCacheScene()
    {
        // Next read state 8 prints DISABLED; the table gives 300 pages, cache LRU 12 and unit 2's
        // unit and exempt queues.
        global32("VERIDADOR!ca_next_read_cache_state", 8);
        auto table = readCache();
        table.set("total_number_of_pages", 300).set("cache_lru.queue_length", 12);
        table.set("exempt_lru[2].queue_length", 3).set("unit_lru[2].queue_length", 4);
    }
    static std::string prcHead() { return "\nRead Cache Settings:\n\nCRC State:  3  ENABLED\nNRC State:  8  DISABLED\n"; }
    // With SimOddFlag at zero the size line shows SP A's 100 MB.
    static std::string prcTable() { return prcHead() + "RC MC-Current Size: 100 MB, Pg Size 8 KB\n\nRC Table:\n"; }
};

TEST_P(SummaryFailedReads64, TheSummaryGoesOnAsItsCommandDoes)
{
    const SummaryCase& c = GetParam();
    // The scene runs before the command, since it both arranges memory and returns the expected
    // text.
    const std::string want = (this->*c.scene)();
    EXPECT_EQ(testkit::run(c.command, c.args), want);
}

// One test instance per row: the scene member builds the memory and the text that the command with
// these arguments must print.
const SummaryCase kSummaryCases[] = {
    {"LocalUnitLru", "ca_pwc", "", &SummaryFailedReads64::localUnitLru},
    {"LocalFreeList", "ca_pwc", "", &SummaryFailedReads64::localFreeList},
    {"PeerLengthsDetailed", "ca_pwc", "-v", &SummaryFailedReads64::peerLengthsDetailed},
    {"PeerCounters", "ca_pwc", "", &SummaryFailedReads64::peerCounters},
    {"PeerChannel", "ca_pwc", "", &SummaryFailedReads64::peerChannel},
    {"ReadCacheConfiguration", "ca_prc", "", &SummaryFailedReads64::readCacheConfiguration},
    {"ReadCachePages", "ca_prc", "", &SummaryFailedReads64::readCachePages},
    {"ReadCacheWithoutItsCacheLru", "ca_prc", "", &SummaryFailedReads64::readCacheWithoutItsCacheLru},
    {"ReadCacheWithoutItsExemptQueues", "ca_prc", "", &SummaryFailedReads64::readCacheWithoutItsExemptQueues},
};

INSTANTIATE_TEST_SUITE_P(Cases, SummaryFailedReads64, testing::ValuesIn(kSummaryCases), SceneCaseName());

// ---- !ca_prc ----

TEST_F(CacheSummary64, PrcShowsTheLocalSizeAndUnitsWithAnExemptQueue)
{
    // Units get a line only when their exempt queue is non-zero: unit 5, with a unit LRU of 9 and
    // no exempt pages, is left out.
    global32("VERIDADOR!ca_read_cache_state", 3);
    global32("VERIDADOR!ca_next_read_cache_state", 8);
    auto t = readCache();
    t.set("total_number_of_pages", 300).set("cache_lru.queue_length", 12);
    t.set("exempt_lru[2].queue_length", 3).set("unit_lru[2].queue_length", 4);
    t.set("unit_lru[5].queue_length", 9);  // no exempt pages: no line
    // Unit 4099 is listed with UnitLru 0 because only its exempt queue is set.
    t.set("exempt_lru[4099].queue_length", 1);
    const std::string tableLines = "\nRC Table:\n   Tot # pgs: 300\n   CacheLRU: 12 pages\n"
                                   "   Unit    2, UnitLru     4, ExemptLru     3 pages\n"
                                   "   Unit 4099, UnitLru     0, ExemptLru     1 pages\n";
    struct Case {
        std::uint32_t odd;
        std::uint32_t next;
        std::string sizeLine;
    };
    // The size follows SimOddFlag, 0 for 100 MB and 1 for 200 MB; next state 2 has no text, so the
    // size line runs on after it.
    const Case cases[] = {
        {0, 8, "\nNRC State:  8  DISABLED\nRC MC-Current Size: 100 MB, Pg Size 8 KB\n"},
        {1, 7, "\nNRC State:  7  DISABLING\nRC MC-Current Size: 200 MB, Pg Size 8 KB\n"},
        {0, 2, "\nNRC State:  2  RC MC-Current Size: 100 MB, Pg Size 8 KB\n"},
    };
    for (const Case& c : cases) {
        global32("VERIDADOR!SimOddFlag", c.odd);
        global32("VERIDADOR!ca_next_read_cache_state", c.next);
        std::string want = "\nRead Cache Settings:\n\nCRC State:  3  ENABLED" + c.sizeLine + tableLines;
        EXPECT_EQ(testkit::run("ca_prc", ""), want);
        // The prc alias ignores its argument and prints the same text.
        EXPECT_EQ(testkit::run("prc", "anything"), want);
    }
}

TEST_F(CacheSummary64, PrcEndsAtANullReadTable)
{
    global32("VERIDADOR!ca_read_cache_state", 8);
    global64("VERIDADOR!ca_read_cache_table", 0);
    // A null table ends output after the size line; next state 0 has no text, so the size stays on
    // the NRC line.
    EXPECT_EQ(testkit::run("ca_prc", ""), "\nRead Cache Settings:\n\nCRC State:  8  DISABLED\nNRC State:  0  "
                                          "RC MC-Current Size: 100 MB, Pg Size 8 KB\n");
}

// ---- !ca_sessionid ----

TEST_F(CacheSummary64, SessionIdsListUnitsInUseThreeALineAndTheCacheEntry)
{
    const std::string head = "\nCache related Session ID and other flags/words:\n\n\nCache SessionId=77\n\n"
                             "LUN Info(Unit:state:CA_Inv_Cache flag:Glut dirty word:CLD dirty word)\n\n";
    // Flags 0x9 print 8 in the CA_Inv_Cache column; unit 1, left at state 0, is not listed.
    unit(0).set("state", 3).set("flags", 0x9).set("dirty_word", 2).set("unit_cache_params.cache_dirty_word", 5);
    unit(1).set("flags", 0x8);  // state 0: not listed
    unit(6).set("state", 14);
    // Unit 4100, which holds the session id, is listed even at state 0, as LU_UNBOUND; entries are
    // separated by ", " with a newline after each third, so these three end in the break and two
    // more.
    EXPECT_EQ(testkit::run("ca_sessionid", ""),
              head + "0:LU_READY:8:2:5, 6:LU_PEER_ENABLED:0:0:0, 4100:LU_UNBOUND:0:0:0, \n\n\n");
    // A fourth unit starts a new line, and state 99 has no name, so it prints "Unknown LU state".
    unit(4133).set("state", 99);
    EXPECT_EQ(testkit::run("ca_sessionid", ""), head + "0:LU_READY:8:2:5, 6:LU_PEER_ENABLED:0:0:0, "
                                                       "4100:LU_UNBOUND:0:0:0, \n4133:Unknown LU state:0:0:0, \n\n");
}

TEST_F(CacheSummary64, SessionEntryThatCannotBeReadShowsZeroAndTheWalkGoesOn)
{
    unit(2).set("state", 3).set("dirty_word", 6);
    std::uint64_t params = rec("LOGICAL_UNIT", kGlut).place("unit_cache_params").offset;
    // Unit 2's 36-byte parameter block fails, so its cache dirty word shows 0 while dirty_word 6,
    // read from the unit itself, still prints, and unit 3 follows.
    host.memory.failReads(kGlut + 2 * typeSize("LOGICAL_UNIT") + params, 36);
    unit(3).set("state", 3).set("unit_cache_params.cache_dirty_word", 1);
    EXPECT_THAT(testkit::run("ca_sessionid", ""), HasSubstr("2:LU_READY:0:6:0, 3:LU_READY:0:0:1, 4100:"));
}

TEST_F(CacheSummary64, SessionIdFailures)
{
    // The whole unit 4100 record fails: output stops after the heading with the session id's
    // error, before any unit is listed.
    host.memory.failReads(kGlut + 4100 * typeSize("LOGICAL_UNIT"), typeSize("LOGICAL_UNIT"));
    EXPECT_EQ(testkit::run("ca_sessionid", ""),
              "\nCache related Session ID and other flags/words:\n\n" +
                  fmt("Err reading LOGICAL_UNIT field:lun_SessionID at %llx\n",
                      ull(kGlut + 4100 * typeSize("LOGICAL_UNIT"))));
    // The message names ADM_DATA's own address, not the address of sys_config inside it.
    host.memory.failReads(rec("ADM_DATA", kAdmData).at("sys_config"), 4);
    EXPECT_EQ(testkit::run("ca_sessionid", ""), "\nCache related Session ID and other flags/words:\n\n" +
                                                    fmt("Err reading ADM_DATA field:sys_config at %llx\n", ull(kAdmData)));
}

// ---- !flushes ----

TEST_F(CacheSummary64, FlushesShowEachUnitAndTheTableCounts)
{
    // Each unit line shows flush level, non-forced and total flushes, UNIT_IDLE or UNIT_BUSY, then
    // a tag for each flag whose field is exactly 1.
    auto t = table("VERIDADOR!ca_write_cache_table", kWriteTable);
    t.set("forced_flushes_needed", 1).set("watermark_flushes_running", 2);
    t.set("unit[0].flush_level", 3).set("unit[0].nonforced_flushes_running", 1).set("unit[0].total_flushes_running", 4);
    t.set("unit[0].flags.unit_idle", 1).set("unit[0].flags.sync_flush_running", 1);
    t.set("unit[0].flags.priority_flush_running", 1).set("unit[0].flags.abort_flushes", 1);
    t.set("unit[0].flags.disable_flushes", 1).set("unit[0].idle_detect_time", 0x30);
    // Fields set to 2 print no tag, so unit 1 shows UNIT_BUSY alone.
    t.set("unit[1].flags.unit_idle", 2).set("unit[1].flags.sync_flush_running", 2);  // not 1: not set
    host.memory.put32(symbol("VERIDADOR!ca_idle_unit_timeout_id"), 0x44);
    unit(0).set("dirty_word", 0x11).set("unit_cache_params.cache_dirty_word", 0x22);
    unit(0).set("unit_cache_params.idle_threshold", 0x33).set("unit_cache_params.idle_delay", 0x55);
    std::string got = testkit::run("flushes", "");
    EXPECT_THAT(got, StartsWith("\nFlushes in progress:\n\n"
                                "Unit  0:  FlLev: 3, NonForced: 1   Total: 4  UNIT_IDLE SYNC-FL   PRIO-FL   ABRT-FL   DSBL-FL   "
                                "\n         IdleDetect: 0x30  TimeoutID: 0x44\n"
                                "          Dirty: 0x11  CDirty: 0x22  IThreshold: 0x33  IDelay: 0x55\n"
                                "Unit  1:  FlLev: 0, NonForced: 0   Total: 0  UNIT_BUSY "
                                "\n         IdleDetect: 0x0  TimeoutID: 0x0\n"));
    // The walk stops at unit 4099 and then prints the table's forced and watermark counts in hex.
    EXPECT_THAT(got, EndsWith("Unit 4099:  FlLev: 0, NonForced: 0   Total: 0  UNIT_BUSY "
                              "\n         IdleDetect: 0x0  TimeoutID: 0x0\n"
                              "          Dirty: 0x0  CDirty: 0x0  IThreshold: 0x0  IDelay: 0x0\n"
                              "\nForced Flushes Needed: 0x1\nWatermark Flushes Running: 0x2\n"));
    EXPECT_THAT(got, Not(HasSubstr("Unit 4100:")));
}

TEST_F(CacheSummary64, FlushesEndAtANullTableOrAFailedRead)
{
    // A null table leaves only the heading.
    global64("VERIDADOR!ca_write_cache_table", 0);
    EXPECT_EQ(testkit::run("flushes", ""), "\nFlushes in progress:\n\n");
    table("VERIDADOR!ca_write_cache_table", kWriteTable);
    std::uint64_t third = unitEntry(kWriteTable, 2);
    // Unit 2's entry fails: unit 1 still prints, the error gives the entry's address, and the
    // table counts never follow.
    host.memory.failReads(third, typeSize("CA_UNIT_TABLE"));
    std::string got = testkit::run("flushes", "");
    EXPECT_THAT(got, HasSubstr("Unit  1:"));
    EXPECT_THAT(got, EndsWith(fmt("Err reading CA_UNIT_TABLE field:flush_level at %llx\n", ull(third))));
    EXPECT_THAT(got, Not(HasSubstr("Forced Flushes")));
}

TEST_F(CacheSummary64, FlushesUnreadableCacheParametersShowZero)
{
    table("VERIDADOR!ca_write_cache_table", kWriteTable);
    unit(0).set("unit_cache_params.cache_dirty_word", 0x22).set("unit_cache_params.idle_delay", 0x55);
    std::uint64_t params = rec("LOGICAL_UNIT", kGlut).place("unit_cache_params").offset;
    // Two unreadable bytes at offset 30 of the 36-byte parameter block zero all four of unit 0's
    // values, so the block is read as one unit, and unit 1 still prints.
    host.memory.failReads(kGlut + params + 30, 2);  // inside the 36 bytes
    EXPECT_THAT(testkit::run("flushes", ""),
                HasSubstr("IdleDetect: 0x0  TimeoutID: 0x0\n          Dirty: 0x0  CDirty: 0x0  IThreshold: 0x0  IDelay: 0x0\n"
                          "Unit  1:"));
}

TEST_F(CacheSummary64, FlushesBreakSetsTheFlag)
{
    table("VERIDADOR!ca_write_cache_table", kWriteTable);
    // The break on the 40th poll comes during the unit walk, so the table counts are not printed
    // and the abort flag is left set.
    host.breakAfterPolls(40);
    std::string got = testkit::run("flushes", "");
    EXPECT_THAT(got, Not(HasSubstr("Forced Flushes")));
    EXPECT_TRUE(brendl::abortRequested());
}

}  // namespace
}  // namespace cache_summary64_test
