// Logical-unit, RAID-group, storage-group and session reports over the shipped data file.
#include "report_golden.h"

using kablo_test::at;
using kablo_test::blanks;
using kablo_test::field;
using kablo_test::KabloReports;
using kablo_test::xxx;

namespace report_bodies_logical_test {
namespace {

// The prefetch lines every logical unit prints, up to its name.
std::string prefetch_lines(std::initializer_list<const char*> values, const char* retained, const char* name)
{
    // Eight labels, each with its value at column 33.
    static const char* const labels[] = {"Prefetch size (blocks) =",         "Prefetch multiplier =",
                                         "Segment size (blocks) =",          "Segment multiplier =",
                                         "Maximum prefetch (blocks) =",      "Prefetch Disable Size (blocks) =",
                                         "Prefetch idle count =",            "Variable length prefetching"};
    std::string lines;
    // Values are taken in order, and labels past the end of the list get an empty value, so an
    // empty list prints all eight labels bare.
    const char* const* v = values.begin();
    for (const char* label : labels)
        lines += at(label, 33, v != values.end() ? *v++ : "");
    // After the eight lines come the retained flag, three unknown totals, the unit name and one
    // more unknown line, all at column 33.
    return lines + at("Prefetched data retained", 33, retained) +
           xxx({"Total Hard Errors:", "Total Soft Errors:", "Total Queue Length:"}, 33) + at("Name", 33, name) +
           xxx({"Mimimum latency reads"}, 33);
}

// Unknown lines at column 28, where field() also puts its values: "State" at 28 becomes "State:"
// plus 22 blanks, so known and unknown lines line up.
const std::string unknown_unit_lines = xxx({"Idle Threshold:", "Idle Delay Time:"}, 28);
// Priority lines, printed in unit 5 between Write Aside Size and the forced-flush percentages.
const std::string rebuild_lines = xxx({"Rebuild Priority:", "Verify Priority:"}, 28);
// Progress and capacity placeholders; unit 5 follows them with the block capacity.
const std::string capacity_lines = xxx({"Prct Rebuilt:", "Prct Bound:", "LUN Capacity(Megabytes):"}, 28);
// Ten unknown lines, six of them with a "[drives]" prefix; unit 5 prints them between UID and
// Driver.
const std::string drive_lines =
    xxx({"[drives] Queue Length", "[drives] Hard Read Errors", "[drives] Hard Write Errors",
         "[drives] Soft Read Errors", "[drives] Soft Write Errors", "[drives] State", "Is Private:", "Usage",
         "Snapshots List:", "Duplara Name if any:"},
        28);

// Expected bodies of logical units 5 and 6. Unit 5 carries every field. Unit 6 has only the
// prefetch section with empty values, "NO" retained and an empty name, plus the unknown lines.
std::string unit_blocks()
{
    std::string five =
        "LOGICAL UNIT NUMBER 5\n" + prefetch_lines({"128", "4", "64", "2", "4096", "2049", "40", "1"}, "YES", "data") +
        field("Read Requests", 28, "10") + field("Write Requests", 28, "11") + field("Blocks read", 28, "12") +
        field("Blocks written", 28, "13") + field("Read cache hits", 28, "14") + field("Read cache misses", 28, "15") +
        field("Prefetched blocks", 28, "16") + field("Unused prefetched blocks", 28, "17") +
        field("Write cache hits", 28, "18") + field("Forced flushes", 28, "19") + field("Read Hit Ratio", 28, "20") +
        field("Write Hit Ratio", 28, "21") + field("RAID Type", 28, "RAID5") + field("RAIDGroup ID", 28, "2") +
        field("State", 28, "Bound") + field("Stripe Crossing", 28, "0") + field("Element Size", 28, "128") +
        field("Current Owner", 28, "SP B") + field("Default Owner", 28, "SP A") + field("Offset", 28, "0") +
        // Both names of the auto-trespass setting are in the dump.
        field("Auto-trespass", 28, "DISABLED") + field("Auto-trespass", 28, "ENABLED") +
        field("Auto-assign", 28, "ENABLED") + field("Write cache", 28, "ENABLED") +
        field("Read cache", 28, "DISABLED") +
        unknown_unit_lines + field("Write Aside Size", 28, "1023") + rebuild_lines +
        field("Prct Reads Forced Flushed", 28, "0") + field("Prct Writes Forced Flushed", 28, "1") + capacity_lines +
        field("LUN Capacity(Blocks)", 28, "2097152") + field("UID", 28, "60:05") + drive_lines +
        field("Driver", 28, "clone") + field("Background Verify Enabled", 28, "true") +
        field("Background Verify Valid", 28, "false") + field("Cache Dirty", 28, "false") +
        field("Stripe Count", 28, "4") + field("Address Offset", 28, "0") + field("Partition Size", 28, "2097152") +
        field("EFD Cache State", 28, "Enabled") + "\n";
    std::string six = "LOGICAL UNIT NUMBER 6\n" + prefetch_lines({}, "NO", "") + unknown_unit_lines + rebuild_lines +
                      capacity_lines + drive_lines + "\n";
    // Unit 5 comes before unit 6, and each ends with a blank line.
    return five + six;
}

// Column titles at 2, 51 and 63.
const std::string pair_titles = "HBA/SP Pairs:\n\n"
                                "  HBA UID" + blanks(42) + "SP Name" + blanks(5) + "SPPort\n"
                                "  -------" + blanks(42) + "-------" + blanks(5) + "------\n";

}  // namespace

class KabloLogicalReports : public KabloReports {};

// Checks each logical report of the shipped dump against its expected body.
TEST_F(KabloLogicalReports, GoldenOutputs)
{
    load("logical.xml");
    // Both "lun" and "lunlist" must print the same unit bodies under their own headings. In the
    // RAID group body the lun IDs follow 29 blanks, each with a blank before it, and the empty
    // group prints its two list labels bare, the second without a colon. In storage group rows a
    // missing port keeps "SP" but leaves the letter and port blank. The group without paths still
    // prints the pair titles, while the bare group prints neither titles nor pairs.
    expect_goldens({
        {"lun", "logical unit listing", unit_blocks()},
        {"lunlist", "logical units", unit_blocks()},
        // Logical unit 9 is not in the dump; the second group has no disks and no logical units.
        {"raidgroup", "RAID group listing",
         field("RaidGroup ID", 43, "2") + field("RaidGroup Type", 43, "RAID6") +
             field("RaidGroup State", 43, "Valid_luns") + at("List of disks:", 43, "Bus 0 Enclosure 0 Disk 1") +
             at("", 43, "Bus 1 Enclosure 2 Disk B14") + "List of luns:" + blanks(29) + " 5 6 (null)\n" +
             field("Max Number of luns", 43, "256") + field("Raw Capacity (Blocks)", 43, "8000") +
             field("Logical Capacity (Blocks)", 43, "6000") +
             field("Free Capacity (Blocks,non-contiguous)", 43, "1000") +
             field("Free contiguous group of unbound segments", 43, "900") +
             field("Defrag/Expand priority", 43, "High") + field("Percent defragmented", 43, "100") +
             field("Percent expanded", 43, "50") + field("Lun Expansion enabled", 43, "NO") +
             field("Legal RAID types", 43, "r5 r6") + field("Remove on delete of last lun", 43, "false") + "\n" +
             field("RaidGroup ID", 43, "3") + "List of disks:\nList of luns\n\n"},
        // The second path's port is not in the dump. The array's own groups print nothing.
        {"storagegroup", "storage groups",
         at("Storage Group Name:", 23, "hosts-a") + at("Storage Group UID:", 23, "SG:01") + pair_titles + "  " +
             at("HBA-1", 47, "   SP B" + blanks(6) + "   3") + "  " + at("HBA-2", 47, "   SP " + blanks(7) + "   ") +
             "\nHLU/ALU Pairs:\n\n  HLU Number     ALU Number\n  ----------     ----------\n" + "    " +
             at("0", 14, " 5") + "    " + at("1", 14, " 6") + at("Shareable:", 23, "NO") + "\n" +
             at("Storage Group Name:", 23, "empty-paths") + at("Storage Group UID:", 23, "") + pair_titles +
             at("Shareable:", 23, "YES") + "\n" + at("Storage Group Name:", 23, "bare") +
             at("Storage Group UID:", 23, "SG:B") + at("Shareable:", 23, "YES") + "\n"},
        {"baselun", "logical units on base units",
         field("Number", 16, "30") + field("Name", 16, "snap-of-5") + field("UID", 16, "60:30") +
             field("Base LU", 16, "5") + field("Pool", 16, "0") + "\n" + field("Number", 16, "31") + "\n"},
        {"session", "copy sessions",
         field("Name of the session", 28, "nightly-copy") + field("Incremental", 28, "Yes") +
             field("User Created", 28, "No") + field("Session Consistent Start", 28, "Yes") +
             field("Session creation time", 28, "01/01/01 00:00:00") + field("Cache Capacity (chunks)", 28, "100") +
             field("Cache Used (chunks)", 28, "7") + "List of Target LUNs:" + blanks(7) + " 5 6\n" + "\n"},
    });
}

}  // namespace report_bodies_logical_test
