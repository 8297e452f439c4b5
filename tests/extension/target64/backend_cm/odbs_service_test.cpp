// !odbsinfo, !odbsfruinfo and !odbsddedata of the 64-bit-target flavour over the module of the
// on-disk database service: every line, the FRU and type checks, the dead FRU, the absent area,
// the bounded disk and management lists, and the names this driver adds.
#include "odbs_target.h"

#include "extapi/extapi.h"
#include "lu_raid/odbs_names.h"
#include "target64/backend_cm/odbs64.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

using namespace odbstest;

// Appends spaces until the name fills the width, so callers pass a width no smaller than the name;
// for example, "DD_MS_SPA_ULOG_TYPE" has 19 characters, so at width 39 it gets 20 trailing spaces.
std::string padded(const std::string& name, std::size_t width) { return name + std::string(width - name.size(), ' '); }

// The management table's heading is two lines, and `tableRow` puts a copy of it before each row,
// so expected output repeats it once per entry.
const std::string kTableHeader =
    "\t\t      Man Type      |     Prim Addr      |      Sec Addr      |      Num Entr      |     Entr Size      \n"
    "\t\t--------------------|--------------------|--------------------|--------------------|--------------------\n";

// Builds one expected management-table row with its own heading; `prim` and `sec` are hex text
// without the "0x", because the format adds it.
std::string tableRow(std::uint32_t type, const std::string& prim, const std::string& sec, std::uint32_t entries,
                     std::uint32_t bpe)
{
    char text[160];
    // Type, entry count and bytes per entry print as lowercase hex, so `tableRow(0x200000, ..., 1,
    // 0x200)` shows "0x200000", "0x1" and "0x200".
    std::snprintf(text, sizeof text, "\t\t\t 0x%x     |\t 0x%s    \t\t|\t 0x%s   \t|\t 0x%x \t\t\t|\t 0x%x\n", type,
                  prim.c_str(), sec.c_str(), entries, bpe);
    return kTableHeader + text;
}

// A fixture over `OdbsTarget` whose helpers build the expected text of a FRU's lines from the
// values the target data holds.
class OdbsService : public OdbsTarget {
protected:
    std::string fruInfoHead(std::uint32_t n)
    {
        // The FRU's address comes from `fruAddress` and prints in upper-case hex, while the disk
        // number prints in decimal.
        return " \n\nfru_info structure(0x" + hexUpper(fruAddress(n)) + ") for disk " + std::to_string(n) + ":\n";
    }
    // FRU n's lines up to its management table: handle, state and the master entry's five words.
    std::string fruInfoToTable(std::uint32_t n, std::uint32_t handle, const std::string& state,
                               const std::array<std::uint32_t, 5>& master)
    {
        // The master entry's five words map in order to revision, update count, logical ID, quota
        // and number of types.
        return fruInfoHead(n) + "   Disk Handle           : " + std::to_string(handle) + "\n" +
               "   State                 : " + state + "\n" + "   Master DDE Data       : \n" +
               "         Revision Number  : " + std::to_string(master[0]) + "\n" +
               "         Update Count     : " + std::to_string(master[1]) + "\n" +
               "         Logical ID       : " + std::to_string(master[2]) + "\n" +
               "         Man Qouta        : " + std::to_string(master[3]) + "\n" +
               "         Man Num Types    : " + std::to_string(master[4]) + "\n";
    }
};

TEST_F(OdbsService, InfoShowsTheServiceRecord)
{
    // The addresses of the record, active set and busy queue come from the fixture's symbols;
    // every other value is fixed target data.
    EXPECT_EQ(testkit::run("odbsinfo"),
              "\n\n ODBS INFORMATION (0x" + hexUpper(symbol("odbs_service")) + "):\n"
              "   VID                   : 40\n"
              "   State                 : ODBS ENABLED STATE\n"
              "   Open Count            : 3\n"
              "   XOR VID               : 41\n"
              "   FRU Count             : 4\n"
              "   No. of Request Sent   : 1234\n"
              "   No. of FRUs initing   : 1\n"
              "   Fru_Info              : 0xFFFFF80020000000\n"
              "   Active Set            : 0x" + hexUpper(symbol("odbs_active_set")) + "\n"
              "   Busy Queue            : 0x" + hexUpper(symbol("odbs_busy_queue")) + "\n");
}

TEST_F(OdbsService, InfoEndsAtTheFirstFieldThatCannotBeRead)
{
    constexpr std::uint64_t kNowhere = 0xFFFFF800DEAD0000ull;
    // Points the driver pointer at an address whose reads fail; the heading still shows that
    // address, then one error line names the first field, vid, with the address in lowercase hex.
    global("odb_dd_services", "DRIVER_POINTER").set("value", kNowhere);
    EXPECT_EQ(testkit::run("odbsinfo"), "\n\n ODBS INFORMATION (0xFFFFF800DEAD0000):\n"
                                        "Err reading OdbsShouldNotBeUsed_TAG field:vid at fffff800dead0000\n");
}

TEST_F(OdbsService, FruInfoShowsEveryLine)
{
    // FRU 1's master entry holds three types, so exactly three table rows follow it. Its flag word
    // prints as named flags, with a separate "Unknown flag" line for what has no name.
    EXPECT_EQ(testkit::run("odbsfruinfo", "1"),
              fruInfoToTable(1, 17, "FRU ENABLED STATE", {2, 9, 5, 8, 3}) +
                  tableRow(0x200000, "100000000", "200000000", 1, 0x200) + tableRow(0x200001, "0", "0", 0, 0) +
                  tableRow(0x400000, "0", "0", 7, 0) +
                  "   USER DDE DATA         : 0xFFFFF80030000000\n"
                  "   EXTERNAL USE DDE DATA : 0xFFFFF80040000000\n"
                  "   PUBLIC BIND ADDRESS   : 0xABCDEF012345\n"
                  "   FLAGS                 : 0x30001\n"
                  "         Odbs_FRU_GET_LOCK_FLAG\n"
                  "         Odbs_FRU_PEER_LOCK_REQUEST_FLAG\n"
                  "        Unknown flag\n"
                  "   Lock_info             : \n"
                  "         Sender           : 3\n"
                  "         Request          : 0xFFFFF80000ABC000\n"
                  "         Message Code     : 12\n\n");
}

TEST_F(OdbsService, FruNumbersAgainstTheRunTimeCount)
{
    struct Case {
        std::uint32_t count;
        const char* args;
        std::string expected;
        // When false, the case compares only the first `expected.size()` characters of the output.
        bool whole;  // else the head of a FRU's lines
    };
    // Valid numbers run from 0 to count minus one, even though the message names the count as the
    // upper bound. With a count of 4, both "4" and "-1" are refused, and a count of 0 refuses even
    // "0".
    const std::string refused4 = "Invalid FRU number. Enter a number between 0 and 4\n";
    const Case cases[] = {
        {4, "4", refused4, true},
        {4, "-1", refused4, true},
        {0, "0", "Invalid FRU number. Enter a number between 0 and 0\n", true},
        {4, "0", fruInfoHead(0) + "   Disk Handle           : 16\n", false},
        {4, "", fruInfoHead(0) + "   Disk Handle           : 16\n", false},
        {4, "3", fruInfoHead(3) + "   Disk Handle           : 19\n", false},
    };
    for (const Case& c : cases) {
        // The run-time count changes before each run, so each case sees only its own count.
        setFruCount(c.count);
        const std::string output = testkit::run("odbsfruinfo", c.args);
        EXPECT_EQ(c.whole ? output : output.substr(0, c.expected.size()), c.expected) << c.args;
    }
}

TEST_F(OdbsService, FruWithoutManagementTableHasNoHeader)
{
    const std::string output = testkit::run("odbsfruinfo", "0");
    // FRU 0 is disabled and holds zero types, so no table heading appears: "Man Num Types" is
    // followed directly by the user DDE address.
    EXPECT_NE(output.find("   State                 : FRU DISABLED STATE\n"), std::string::npos) << output;
    EXPECT_NE(output.find("         Man Num Types    : 0\n   USER DDE DATA         : 0xFFFFF80030000000\n"),
              std::string::npos)
        << output;
}

TEST_F(OdbsService, ManagementTableStopsAtTheEntriesTheMasterEntryHolds)
{
    // The table's capacity is the bytes from `mtbl` to the end of the master entry divided by the
    // entry size, here 8.
    const std::uint32_t held = (typeSize("MASTER_DDE_DATA") - offsetOf("MASTER_DDE_DATA", "mtbl")) / tableEntrySize;
    ASSERT_EQ(held, 8u);
    // Claims 40 entries, more than the eight the entry holds, so the listing must stop at eight
    // rows.
    fru(1).set("mdde_data.mtbl_num_entries", 40);
    std::string rows = tableRow(0x200000, "100000000", "200000000", 1, 0x200) + tableRow(0x200001, "0", "0", 0, 0) +
                       tableRow(0x400000, "0", "0", 7, 0);
    // The three set rows are followed by the five zeroed slots, 3 to 7, which complete the eight.
    for (std::uint32_t i = 3; i < held; ++i)
        rows += tableRow(0, "0", "0", 0, 0);
    const std::string output = testkit::run("odbsfruinfo", "1");
    EXPECT_NE(output.find("         Man Num Types    : 40\n" + rows + "   USER DDE DATA"), std::string::npos) << output;
}

// Expected heading of `odbsddedata`, with the type text exactly as it appears in the output.
std::string ddeHead(std::uint32_t fru, const char* type) { return " \n\nDDE_DATA for disk " + std::to_string(fru) + " and dbo_type " + type + " :\n"; }

// The management table's five fields are looked up before its rows, also when it has none. A
// lookup that fails ends the FRU's lines there: no DDE addresses, public bind address, flags or
// lock information follow. A sound FRU is shown first.
TEST_F(OdbsService, FruInfoEndsAtAManagementTableLookupThatFails)
{
    // FRU 0 has no entries, yet its last case still fails on `bpe`, which shows the lookups run
    // before any row.
    const std::string fru1 = fruInfoToTable(1, 17, "FRU ENABLED STATE", {2, 9, 5, 8, 3});
    const std::string fru0 = fruInfoToTable(0, 16, "FRU DISABLED STATE", {0, 0, 0, 0, 0});
    // The error line for a failed offset lookup, which directly follows the master entry's lines.
    auto failed = [](const char* field) {
        return "Error in reading " + std::string(field) + " offset of DataDirectoryManagementDataTableEntry \n";
    };
    struct Case {
        const char* field;  // null: every lookup answered
        const char* fru;
        std::string expected;
        bool whole;  // else the head of the output
    };
    // The sound case checks only the prefix through the first row, because the full listing is
    // covered elsewhere.
    const Case cases[] = {
        {nullptr, "1", fru1 + tableRow(0x200000, "100000000", "200000000", 1, 0x200), false},
        {"type", "1", fru1 + failed("type"), true},
        {"prim_copy", "1", fru1 + failed("prim_copy"), true},
        {"sec_copy", "1", fru1 + failed("sec_copy"), true},
        {"num_entries", "1", fru1 + failed("num_entries"), true},
        {"bpe", "1", fru1 + failed("bpe"), true},
        {"bpe", "0", fru0 + failed("bpe"), true},
    };
    for (const Case& c : cases) {
        // Reassigned on every pass, so the sound case restores the unfailing answers after a
        // failing case.
        host.typedReads = c.field ? testkit::failingField(answers, "DataDirectoryManagementDataTableEntry", c.field,
                                                          extapi::kFieldOffsetOptions)
                                  : answers;
        const std::string output = testkit::run("odbsfruinfo", c.fru);
        EXPECT_EQ(c.whole ? output : output.substr(0, c.expected.size()), c.expected)
            << (c.field ? c.field : "sound") << " " << c.fru;
    }
}

TEST_F(OdbsService, DdeDataShowsTheEntryOfTheType)
{
    struct Case {
        const char* args;
        std::string expected;
    };
    // The heading echoes the type in lowercase, so "0x40000D" shows as "0x40000d". Names and
    // algorithm texts keep their trailing spaces, and the disk list has one line per disk the
    // entry counts.
    const Case cases[] = {
        {"1 0x200004",
         ddeHead(1, "0x200004") +
             "         Revision Number   : 1\n"
             "         Update Count      : 2\n"
             "         DBO TYPE          : " + padded("DD_MS_SPA_ULOG_TYPE", 39) + "\n"
             "         Algorithm         : SINGLE DISK ALGORITHM       \n"
             "         No. Of Entries    : 4\n"
             "         Info Rev          : 3\n"
             "         Info BPE          : 512\n"
             "         Start Address     : 0x10000\n"
             "         No. Of Disks      : 3\n"
             "         Disk Set          :\n"
             "                 Disk[0] : 0\n"
             "                 Disk[1] : 1\n"
             "                 Disk[2] : 2\n"},
        // Another type of the same group is another entry of the array.
        {"1 0x200003",
         ddeHead(1, "0x200003") +
             "         Revision Number   : 7\n"
             "         Update Count      : 0\n"
             "         DBO TYPE          : " + padded("DD_MS_RAID_GROUP_TYPE", 39) + "\n"
             "         Algorithm         : THREE DISK MIRROR ALGORITHM            \n"
             "         No. Of Entries    : 0\n"
             "         Info Rev          : 0\n"
             "         Info BPE          : 0\n"
             "         Start Address     : 0x30000\n"
             "         No. Of Disks      : 1\n"
             "         Disk Set          :\n"
             "                 Disk[0] : 9\n"},
        // Taken although it has no name; no disks: the heading alone.
        {"1 0x40000D",
         ddeHead(1, "0x40000d") +
             "         Revision Number   : 0\n"
             "         Update Count      : 0\n"
             "         DBO TYPE          : Unknown DBO Type\n"
             "         Algorithm         : EXTERNAL_ALGORITHM   \n"
             "         No. Of Entries    : 0\n"
             "         Info Rev          : 0\n"
             "         Info BPE          : 0\n"
             "         Start Address     : 0x20000\n"
             "         No. Of Disks      : 0\n"
             "         Disk Set          :\n"},
        {"1 0x20000E", "Invalid Dbo type\n"},
        {"1 0x200013", "Invalid Dbo type\n"},
        {"1 0x400032", "Invalid Dbo type\n"},
        {"2 0x200004", " The fru is dead"},
        {"1 0x400000", " This dbo_type is not present on this fru"},
        {"4 0x200004", "Invalid FRU number. Enter a number between 0 and 4\n"},
        {"-1 0x200004", "Invalid FRU number. Enter a number between 0 and 4\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsddedata", c.args), c.expected) << c.args;
}

TEST_F(OdbsService, DdeDataTakesTheTypesOnlyThisDriverHas)
{
    // Places an entry of type 0x400031 in the external DDE array, so only the driver-specific name
    // decides the output.
    dde(kExtDdes, 0x400031).set("type", 0x400031).set("start_addr", 0x50000);
    const std::string output = testkit::run("odbsddedata", "1 0x400031");
    // Checks the heading and the name line, then leaves the rest of the entry unchecked.
    EXPECT_EQ(output.substr(0, ddeHead(1, "0x400031").size()), ddeHead(1, "0x400031"));
    EXPECT_NE(output.find("DBO TYPE          : " + padded("DD_MS_ICA_IMAGE_REP_PAD_TYPE", 36) + "\n"), std::string::npos)
        << output;
}

TEST_F(OdbsService, DiskListStopsAtTheNumbersTheEntryHolds)
{
    // `disk_set` holds 4-byte disk numbers to the end of the entry, so its capacity is the
    // remaining bytes divided by 4, here 16.
    const std::uint32_t held = (ddeSize - offsetOf("DDE_DATA", "disk_set")) / 4;
    ASSERT_EQ(held, 16u);
    std::string disks = "         No. Of Disks      : 40\n         Disk Set          :\n";
    for (std::uint32_t i = 0; i < held; ++i)
        disks += "                 Disk[" + std::to_string(i) + "] : " + std::to_string(100 + i) + "\n";
    // The entry for 0x200005 claims 40 disks; the output must end with just the 16 held, numbered
    // 100 to 115.
    const std::string output = testkit::run("odbsddedata", "1 0x200005");
    ASSERT_GE(output.size(), disks.size());
    EXPECT_EQ(output.substr(output.size() - disks.size()), disks) << output;
}

TEST(OdbsNames, TypeNamesOfThisDriver)
{
    struct Case {
        std::uint32_t code;
        std::string name;
    };
    // Padding widths differ by name, at 39, 36 and 35, so each case spells out its own; codes
    // without a name give "Unknown DBO Type" without padding.
    const Case cases[] = {
        {0x200004, padded("DD_MS_SPA_ULOG_TYPE", 39)},
        {0x20000E, "Unknown DBO Type"},
        {0x200013, padded("DD_MS_FRU_SIGNATURE_REV1_TYPE", 39)},
        {0x200026, padded("DD_MS_ENCL_TBL_PAD_TYPE", 39)},
        {0x200027, "Unknown DBO Type"},
        {0x400003, "Unknown DBO Type"},
        {0x400027, padded("DD_MS_EXT_NEW_DB_DUMMY_TYPE", 36)},
        {0x400030, padded("DD_MS_BOOT_LOADER_TYPE", 36)},
        {0x400032, padded("DD_MS_DISK_DIAGNOSTIC_PAD_TYPE", 35)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brendl::dd_ms_type_name(c.code), c.name) << std::hex << c.code;
}

TEST(OdbsNames, FruStateNames)
{
    struct Case {
        std::uint32_t state;
        const char* name;
    };
    // Only some state values have names: 0 and 4 fall back to "Unknown State", while 0xFFFFFFFF is
    // the disabled state.
    const Case cases[] = {{0xFFFFFFFF, "FRU DISABLED STATE"}, {0, "Unknown State"}, {2, "FRU DEAD STATE"},
                          {4, "Unknown State"}};
    for (const Case& c : cases) {
        // The function writes into the caller's buffer, whose 23 bytes hold the longest name here,
        // 18 characters, plus the terminator.
        char buffer[23];
        brendl::t64::odbs_fru_state_name(buffer, c.state);
        EXPECT_STREQ(buffer, c.name) << c.state;
    }
}

}  // namespace
