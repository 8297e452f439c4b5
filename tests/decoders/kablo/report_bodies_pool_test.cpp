// Pool, flash-cache, schedule, hot-spare and feature reports over the shipped data file.
#include "report_golden.h"

using kablo_test::at;
using kablo_test::field;
using kablo_test::KabloReports;

namespace report_bodies_pool_test {
namespace {

// "label: value" lines at one column, from label and value pairs.
std::string fields(std::initializer_list<std::pair<const char*, const char*>> rows, int column)
{
    // Each pair becomes one field() line at the column. An empty label gives a continuation line:
    // field("", 25, "silver") yields a blank, 24 more blanks, then silver at column 25.
    std::string lines;
    for (const auto& [label, value] : rows)
        lines += field(label, column, value);
    // An empty list yields an empty string.
    return lines;
}

// Expected body of the one thin pool, with values at column 38: "Thin Pool Name" is 14 characters,
// so its colon is followed by 23 blanks.
std::string thin_pool_block()
{
    // Each name of such a pair prints its own line, so the body holds two Consumed Capacity lines
    // and two List of MLUs lines.
    return fields({{"Thin Pool Name", "gold"},
                   {"Thin Pool ID", "3"},
                   {"UID", "TP:03"},
                   {"Is Faulted", "No"},
                   {"Raid Type", "RAID6"},
                   {"Percent Full Threshold", "70"},
                   {"State", "Ready"},
                   {"Status", "OK(0x0)"},
                   {"Current Operation", "None"},
                   {"Current Operation State", "N/A"},
                   {"Current Operation Percent Completed", "0"},
                   {"Raw Capacity (Blocks)", "1000"},
                   {"User Capacity (Blocks)", "800"},
                   {"Allocated Capacity (Blocks)", "300"},
                   // Both element names of each pair are in the dump.
                   {"Consumed Capacity (Blocks)", "500"},
                   {"Consumed Capacity (Blocks)", "600"},
                   {"EFD Cache State", "Unknown"},
                   {"List of MLUs", "20 21"},
                   {"List of MLUs", "22"},
                   {"List of RAIDGROUPs", "100"},
                   {"Dedup State", "Running"},
                   {"Deduplicated LUNs", "2"},
                   {"Dedup Paused", "No"},
                   {"Dedup Completion Pct", "40"},
                   {"Dedup Savings", "10"},
                   {"Dedup Size Remaining", "60"},
                   {"Dedup Shared Capacity", "5"},
                   {"Dedup Throttle", "High"},
                   {"Dedup Tiering Preference", "highest"},
                   {"Dedup Tiering Policy", "auto"}},
                  38) +
           "\n";
}

// Expected bodies of pool units 20 and 21: unit 20 with every field, unit 21 with only its heading
// and a blank line.
std::string pool_unit_blocks()
{
    // The longest label, "Non-Zero Request Count Arrivals SP A", is 36 characters, so field()
    // leaves one blank before its value at column 38. Tier detail lines keep their two-blank
    // indent inside the label. Blocks Written SP B is expected twice, with 8 and then 88.
    std::string twenty =
        "LOGICAL UNIT NUMBER 20\n" +
        fields({{"Name", "vol20"},
                {"UUID", "60:20"},
                {"Current Owner", "SP A"},
                {"Default Owner", "SP B"},
                {"Allocation Owner", "SP A"},
                {"User Capacity", "100"},
                {"Consumed Capacity", "40"},
                {"Subscribed Capacity", "120"},
                {"Raid Type", "RAID5"},
                {"LUN Type", "Thick"},
                {"EFD Cache State", "Offline"},
                {"Offset", "0"},
                {"Auto-Assign Enabled", "DISABLED"},
                {"Auto-Trespass Enabled", "ENABLED"},
                {"Current State", "Ready"},
                {"Is Faulted", "false"},
                {"Is Transitioning", "false"},
                {"Current Operation", "None"},
                {"Current Operation Status", "N/A"},
                {"Current Operation Percent Completed", "0"},
                {"Read Requests SP A", "1"},
                {"Read Requests SP B", "2"},
                {"Write Requests SP A", "3"},
                {"Write Requests SP B", "4"},
                {"Blocks Read SP A", "5"},
                {"Blocks Read SP B", "6"},
                {"Blocks Written SP A", "7"},
                {"Blocks Written SP B", "8"},
                {"Blocks Written SP B", "88"},
                {"Busy Ticks SP A", "9"},
                {"Busy Ticks SP B", "10"},
                {"Idle Ticks SP A", "11"},
                {"Idle Ticks SP B", "12"},
                {"Sum of Outstanding Requests SP A", "13"},
                {"Sum of Outstanding Requests SP B", "14"},
                {"Non-Zero Request Count Arrivals SP A", "15"},
                {"Non-Zero Request Count Arrivals SP B", "16"},
                {"Implicit Trespasses SP A", "17"},
                {"Implicit Trespasses SP B", "18"},
                {"Explicit Trespasses SP A", "19"},
                {"Explicit Trespasses SP B", "20"},
                {"Dedup Enabled", "true"},
                {"Dedup State", "On"},
                {"Dedup Status", "OK"},
                {"Dedup Pct Complete", "100"},
                {"Compressed", "false"},
                {"Snap Count", "2"},
                // Two tiers, the second with two of its six fields.
                {"Tier ID", "0"},
                {"  Tier Description", "Extreme Performance"},
                {"  Tier Order", "1"},
                {"  Tier Total Capacity", "50"},
                {"  Tier Consumed Capacity", "20"},
                {"  Tier Free Capacity", "30"},
                {"Tier ID", "1"},
                {"  Tier Description", "Capacity"}},
               38) +
        "\n";
    return twenty + "LOGICAL UNIT NUMBER 21\n\n";
}

}  // namespace

class KabloPoolReports : public KabloReports {};

// Checks each pool-related report of the shipped dump against its expected body.
TEST_F(KabloPoolReports, GoldenOutputs)
{
    load("pool.xml");
    // Thin limits use column 28; disk pools, cache, schedules and hot-spare policies use column
    // 25; the two feature reports use column 16. The second disk pool prints the "List of disks:"
    // label with nothing after it, and the cache lists two pool names against three UIDs. The
    // second schedule prints only its name, and the later hot-spare policies only two or three
    // lines each.
    expect_goldens({
        {"thinlimits", "thin-provisioning limits",
         fields({{"Is Supported", "true"},
                 {"Max Thin Pools", "20"},
                 {"Max Thin LUNs", "512"},
                 {"Min Thin LUN Size (Blocks)", "1"},
                 {"Max Thin LUN Size (Blocks)", "4294967296"}},
                28) +
             "\n"},
        {"thinpool", "thin pools", thin_pool_block()},
        {"poollun", "pool logical units", pool_unit_blocks()},
        // Continuation lines of the pool names and keys put a blank in place of the colon.
        {"diskpool", "disk pools",
         fields({{"Disk Pool Name", "dp-one"},
                 {"Disk Pool Number", "1"},
                 {"UID", "DP:01"},
                 {"Raw Capacity", "9000"},
                 {"User Capacity", "7000"},
                 {"Raidgroup Raw Capacity", "8000"},
                 {"Raidgroup User Capacity", "6000"},
                 {"Raidgroup Free Capacity", "500"},
                 {"Pool Names", "gold"},
                 {"", "silver"},
                 {"", "bronze"},
                 {"Pool UIDs", "TP:03"},
                 {"", "TP:04"},
                 {"", "TP:05"},
                 {"List of RAIDGroups", "240 241"}},
                25) +
             at("List of disks:", 25, "Bus 0 Enclosure 0 Disk 5") + at("", 25, "Bus 0 Enclosure 0 Disk 6") + "\n" +
             fields({{"Disk Pool Name", "dp-two"}, {"Disk Pool Number", "2"}, {"UID", "DP:02"}}, 25) +
             "List of disks:\n\n"},
        {"feature", "feature state",
         field("Enabled", 16, "true") + field("Faulted", 16, "false") + "\n" + field("Enabled", 16, "false") + "\n"},
        // The first disk pool of the cache is not in the dump: its name line is left out and the
        // label goes to the next name.
        {"efdcache", "flash-disk cache",
         fields({{"EFD Cache Name", "EFD-1"},
                 {"State", "Enabled"},
                 {"Cache Mode", "Read/Write"},
                 {"RAID Type", "RAID1"},
                 {"Operation Type", "None"},
                 {"Operation Status", "OK"},
                 {"Percent Complete", "100"},
                 {"Effective Size (GBs)", "183"},
                 {"SP Memory Used (MBs)", "240"},
                 {"DiskPool Names", "dp-one"},
                 {"", "dp-two"},
                 {"DiskPool UIDs", "DP:09"},
                 {"", "DP:01"},
                 {"", "DP:02"}},
                25) +
             "\n"},
        {"schedule", "operation schedules",
         fields({{"Name", "weekend"},
                 {"Enabled", "Yes"},
                 {"Persisted", "No"},
                 {"Default Schedule", "No"},
                 {"Start Time", "01:30"},
                 {"Duration", "08:00"},
                 {"Days", "Sunday Saturday"},
                 {"Pools", "3 4"}},
                25) +
             "\n" + field("Name", 25, "idle") + "\n"},
        {"hotspare", "hot-spare policies",
         fields({{"Number", "1"},
                 {"Policy Type", "Recommended"},
                 {"Drives Per Hotspare", "30"},
                 {"Drive Type", "SAS"},
                 {"Drive Capacity (Blocks)", "1000"},
                 {"Unused Disks", "3"},
                 {"Reserved Disks", "1"},
                 {"Total Disks", "4"}},
                25) +
             "\n" + fields({{"Number", "2"}, {"Policy Type", "No Hot Spares"}}, 25) + "\n" +
             fields({{"Number", "3"}, {"Policy Type", "Custom"}, {"Drives Per Hotspare", "12"}}, 25) + "\n" +
             fields({{"Number", "4"}, {"Policy Type", "Unknown"}}, 25) + "\n"},
        {"features", "feature switches",
         field("AutoTiering", 16, "ENABLED") + field("Compression", 16, "DISABLED") + "\n"},
    });
}

}  // namespace report_bodies_pool_test
