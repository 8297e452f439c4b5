// Disk, host-adapter, module, enclosure and port reports over the shipped data file.
#include "report_bodies.h"
#include "report_golden.h"

using kablo_test::at;
using kablo_test::field;
using kablo_test::framed;
using kablo_test::KabloReports;
using kablo_test::line31;
using kablo_test::resume_block;
using kablo_test::state;
using kablo_test::xxx;

namespace report_bodies_hardware_test {
namespace {

// Expected body of the disk listing for the one disk in the dump: every value starts at column 25,
// and unknown fields print "xxx".
std::string disk_block()
{
    // "Stripe Boundary Crossing:" fills all 25 columns, so its value follows with no blank. The
    // last four lines put a tab before their blanks, which at() cannot build since it pads with
    // blanks only.
    return "Bus 0 Enclosure 1  Disk 4\n" + at("Vendor Id:", 25, "ACME") + at("Product Id:", 25, "SSD-200") +
           at("Product Revision:", 25, "R1") + xxx({"LUN:"}, 25) + at("Type:", 25, "Hot Spare") +
           at("State:", 25, "Hot Spare Ready") + at("Hot Spare:", 25, "-1") +
           xxx({"Prct Rebuilt:", "Prct Bound:"}, 25) +
           at("Serial Number:", 25, "S-04") + xxx({"Sectors:"}, 25) + at("Capacity:", 25, "190000") +
           xxx({"Private:", "Bind Signature:"}, 25) + at("Hard Read Errors:", 25, "1") +
           at("Hard Write Errors:", 25, "2") + at("Soft Read Errors:", 25, "3") + at("Soft Write Errors:", 25, "4") +
           at("Read Retries:", 25, "5") + at("Write Retries:", 25, "6") + xxx({"Remapped Sectors:"}, 25) +
           at("Number of Reads:", 25, "700") + at("Number of Writes:", 25, "800") +
           xxx({"Number of Luns:", "Raid Group ID:"}, 25) + at("Parvane Part Number:", 25, "005-01") +
           xxx({"Request Service Time:", "Read Requests:", "Write Requests:"}, 25) + at("Blocks Read:", 25, "9000") +
           at("Blocks Written:", 25, "9100") + "Stripe Boundary Crossing:xxx\n" + xxx({"Drive Type:"}, 25) +
           at("Parvane TLA Part Number:", 25, "TLA-9") + xxx({"User Capacity:"}, 25) + at("Idle Ticks:", 25, "11") +
           at("Busy Ticks:", 25, "12") + at("Current Speed:", 25, "6Gbps") + at("Maximum Speed:", 25, "0Gbps") +
           "Queue Max:\t              xxx\nQueue Avg:\t              xxx\n"
           "Prct Idle:\t              xxx\nPrct Busy:\t              xxx\n\n";
}

// Expected block for one host adapter. Every adapter repeats the "Information about each HBA:"
// heading with a blank line before and after it, values start at column 25, and a blank line
// closes the block.
std::string hba_block(const char* uid, const char* name, const char* ip, const char* id, const char* description,
                      const char* vendor, const char* driver)
{
    return "\nInformation about each HBA:\n\n" + at("HBA UID:", 25, uid) + at("Server Name:", 25, name) +
           at("Server IP Address:", 25, ip) + at("Host ID:", 25, id) + at("HBA Model Description:", 25, description) +
           at("HBA Vendor Description:", 25, vendor) + at("HBA Device Driver Name:", 25, driver) + "\n";
}

// Expected block for one I/O module: seven lines with values at column 24, then a blank line. The
// port heading and ports, if any, follow it.
std::string module_block(const char* sp, const char* slot, const char* type, const char* state_text,
                         const char* substate, const char* power, const char* carrier)
{
    return at("SP ID:", 24, sp) + at("I/O Module Slot:", 24, slot) + at("I/O Module Type:", 24, type) +
           at("I/O Module State:", 24, state_text) + at("I/O Module Substate:", 24, substate) +
           at("I/O Module Power state:", 24, power) + at("I/O Carrier:", 24, carrier) + "\n";
}

// Expected block for one port: the labels are indented two blanks, yet the values still start at
// column 24, level with the module lines.
std::string port_block(const char* id, const char* role, const char* logical, const char* usage, const char* type,
                       const char* state_text, const char* substate, const char* persisted)
{
    return at("  Physical Port ID:", 24, id) + at("  Port Role:", 24, role) + at("  Logical Port ID:", 24, logical) +
           at("  Port Usage:", 24, usage) + at("  Port Type:", 24, type) + at("  Port State:", 24, state_text) +
           at("  Port Substate:", 24, substate) + at("  Is Persisted:", 24, persisted) + "\n";
}

// Printed once after a module block, only when that module lists at least one port.
const char* const port_heading = "Information about each port on this I/O module:\n";

// Expected LCC lines of one enclosure: five properties, each printed for LCC A and then LCC B,
// with values at column 41 through state(). LCC B expects "(null)" for state, revision and serial
// number.
std::string lcc_lines(const std::string& label)
{
    std::string a = label + " LCC A", b = label + " LCC B";
    return state(a + " State:", "Present") + state(b + " State:", "(null)") + state(a + " Revision:", "2.10") +
           state(b + " Revision:", "(null)") + state(a + " Serial #:", "LA2") + state(b + " Serial #:", "(null)") +
           state(a + " Current Speed:", "xxx") + state(b + " Current Speed:", "xxx") +
           state(a + " Maximum Speed:", "xxx") + state(b + " Maximum Speed:", "xxx");
}

}  // namespace

// Adds nothing to KabloReports, so each test runs its SetUp, which also resets save_spid to a
// blank.
class KabloHardwareReports : public KabloReports {};

TEST_F(KabloHardwareReports, GoldenOutputs)
{
    load("hardware.xml");
    // Three unknown lines at column 41, where state() also puts its values after the blank it
    // prepends. Both enclosures print them right under their heading.
    const std::string spe_unknowns = xxx({"Enclosure Drive Type:", "Current Speed:", "Maximum Speed:"}, 41);
    // Each entry gives a report name, the heading framed() puts above it and the expected body. In
    // the port-speed body line31() puts values at column 31, but field() puts Connection Type at
    // column 30 ("Connection Type:" is 16 characters plus 14 blanks). The second HBA expects
    // "(null)" for its server fields but empty descriptions.
    expect_goldens({
        {"disk", "disk listing", disk_block()},
        {"hba", "host adapters",
         hba_block("HBA-1", "web01", "10.1.1.7", "7", "FC adapter", "ACME", "acfc") +
             hba_block("HBA-2", "(null)", "(null)", "(null)", "", "", "")},
        // The personality card of SP A; SP B has none and no Bus, the third enclosure no Number.
        {"resume", "module resume data",
         "  SP A\n" +
             resume_block({"110-200", "B", "A03", "PC01", "", "", "", "", "Acme", "", "2011", "", "", "", "", "4"}) +
             "Enclosure SPE\n  Chassis/Midplane\n" +
             resume_block({"100-MID", "", "xxx", "MP1", "", "", "", "", "", "", "", "", "", "", "", "A01.2"}) +
             "Enclosure SPE\n  Power A\n" + resume_block({"071-000"}) + "Bus 1 Enclosure 2\n  LCC A\n" +
             resume_block({"303", "", "", "LA2", "", "", "", "", "", "", "", "", "", "", "", "2.10"}) +
             "Bus 1 Enclosure 2\n  Power B\n" + resume_block({})},
        {"enclosure", "enclosure status",
         "SPE Enclosure SPE\n" + spe_unknowns + xxx({"SP A State:", "SP B State:"}, 41) +
             state("Enclosure SPE Power A State:", "Present") + state("SPS A State:", "xxx") +
             state("SPS B State:", "xxx") + state("SPS A Cabling State:", "xxx") +
             state("SPS B Cabling State:", "xxx") +
             state("CPU Module A Cabling State:", "xxx") + state("Enclosure SPE SP A I/O Module 0 State:", "Present") +
             state("Enclosure SPE SP A I/O Module 1 State:", "Faulted") +
             state("Enclosure SPE SP B I/O Module 0 State:", "Present") + state("DIMM 0 State:", "xxx") +
             state("Management Module A State:", "xxx") + "\n" + "DAE Bus 1 Enclosure 2\n" + spe_unknowns +
             state("Bus 1 Enclosure 2 Fan A State:", "Present") +
             state("Bus 1 Enclosure 2 Power B State:", "Removed") + lcc_lines("Bus 1 Enclosure 2") + "\n"},
        // Port 1 is not of type 1.
        {"spport", "storage-processor ports",
         at("Storage Processor:", 20, "SP A") + at("Port ID:", 20, "0") + at("ALPA:", 20, "239") + "\n"},
        // Module 4 of SP A lists the ports 0 and 2 (1 is not in the dump, 3 is past its count);
        // module 5 has no ports; SP B's module starts a new heading.
        {"iomodule", "I/O modules",
         std::string("Information about each I/O module(s) on SPA:\n\n") +
             module_block("A", "0", "Fibre Channel", "Present", "Good", "On", "Yes") + port_heading +
             port_block("0", "Front End", "4", "Mirror", "Fibre Channel", "Enabled", "Good", "Yes") +
             port_block("2", "Back End", "", "", "", "Faulted", "", "No") +
             module_block("A", "1", "SAS", "Faulted", "Unsupported", "Off", "No") +
             "Information about each I/O module(s) on SPB:\n\n" +
             module_block("B", "0", "iSCSI", "Present", "", "", "No") +
             port_heading + port_block("0", "Front End", "", "", "iSCSI", "", "", "No")},
        {"portspeed", "port speeds",
         line31("Storage Processor :", "SP A") + line31("Port ID :", "0") + line31("Speed Value :", "8Gbps") +
             field("Connection Type", 30, "Fibre Channel") + "\n" + line31("Storage Processor :", "SP A") +
             line31("Port ID :", "1") + line31("Speed Value :", "N/A") + field("Connection Type", 30, "iSCSI") + "\n"},
        // SP B's bus is not the own SP's.
        {"busspeed", "back-end bus speeds",
         "Bus 0\n\nCurrent Speed: 6Gbps.\nAvailable Speeds:\n6Gbps.\n3Gbps.\n\n"},
    });
}

// Feeds one enclosure with given Bus and Number attributes and checks the label each of the two
// reports derives from them.
TEST_F(KabloHardwareReports, EnclosureLabels)
{
    // Per case: the raw attributes, the label expected in the resume report, and the whole heading
    // line expected in the status report. That heading starts with a blank where the golden output
    // shows SPE or DAE.
    const struct {
        const char* bus;
        const char* number;
        const char* resume_label;
        const char* status_line;
    } cases[] = {
        {"1", "9", "Bus 1 Enclosure 2", " Bus 1 Enclosure 2"},
        // A Number below 7 borrows from the bus field.
        {"0", "0", "Bus 15 Enclosure 9", " Bus 15 Enclosure 9"},
        // The resume report takes either number at 9999 for the processor enclosure, the status
        // report only both.
        {"9999", "3", "Enclosure SPE", " Bus 14 Enclosure 12"},
    };
    for (const auto& c : cases) {
        // Runs the fixture setup again, so no state from the previous case, save_spid included,
        // reaches the next dump.
        SetUp();
        // One enclosure holding one power supply named P, which the resume report prints as "Power
        // P" under the enclosure label.
        load_text(std::string("<ArrayConfiguration><Physicals><Enclosures><Enclosure Bus=\"") + c.bus +
                  "\" Number=\"" + c.number + "\"><Powersupply><Name>P</Name></Powersupply></Enclosure>"
                  "</Enclosures></Physicals></ArrayConfiguration>");
        std::string resume = report("resume");
        // The newline before and the power line after make the label match only as a whole line
        // directly above that supply.
        EXPECT_NE(resume.find(std::string("\n") + c.resume_label + "\n  Power P\n"), std::string::npos) << resume;
        std::string status = report("enclosure");
        EXPECT_NE(status.find(std::string("\n") + c.status_line + "\n"), std::string::npos) << status;
    }
}

// Shows that the I/O module heading depends on kablo::save_spid, which survives a reload, so a
// second input with the same SP prints no heading.
TEST_F(KabloHardwareReports, ModuleHeadingIsRememberedAcrossInputs)
{
    // One SP B holding one module with no port count and no ports.
    const std::string dump = "<ArrayConfiguration><Physicals><StorageProcessors><StorageProcessor><SPID>B</SPID>"
                             "<IODevices><ModuleDevice Number=\"6\" SPID=\"1\"/></IODevices>"
                             "</StorageProcessor></StorageProcessors></Physicals></ArrayConfiguration>";
    // Slot and carrier are the only filled values, and no port heading follows since the module
    // lists no ports.
    const std::string block = module_block("B", "2", "", "", "", "", "No");
    load_text(dump);
    EXPECT_EQ(report("iomodule"), framed("I/O modules", "Information about each I/O module(s) on SPB:\n\n" + block));
    // The next input file of the run starts with the letter of the last heading.
    KabloTest::SetUp();
    load_text(dump);
    EXPECT_EQ(report("iomodule"), framed("I/O modules", block));
    EXPECT_EQ(kablo::save_spid, 'B');
}

// Checks how the NumberOfFlexPorts attribute limits the ports listed for a module when the dump
// holds one Front End port.
TEST_F(KabloHardwareReports, PortCountsFromTheDump)
{
    // Zero, negative and empty counts list no port. One and the largest 32-bit int list the single
    // port, because the dump has no other.
    const struct {
        const char* count;
        bool listed;
    } cases[] = {{"0", false}, {"-3", false}, {"", false}, {"1", true}, {"2147483647", true}};
    for (const auto& c : cases) {
        SetUp();
        load_text(std::string("<ArrayConfiguration><Physicals><StorageProcessors><StorageProcessor><SPID>A</SPID>"
                              "<IODevices><ModuleDevice Number=\"4\" SPID=\"0\" NumberOfFlexPorts=\"") +
                  c.count +
                  "\"/></IODevices></StorageProcessor></StorageProcessors></Physicals>"
                  "<IOPorts><IOPort Key=\"0.0.3\"><PortRole>1</PortRole></IOPort></IOPorts></ArrayConfiguration>");
        // The module block is expected for every count; only the port heading and port line depend
        // on it.
        std::string expected = "Information about each I/O module(s) on SPA:\n\n" +
                               module_block("A", "0", "", "", "", "", "No");
        if (c.listed)
            expected += port_heading + port_block("0", "Front End", "", "", "", "", "", "No");
        EXPECT_EQ(report("iomodule"), framed("I/O modules", expected)) << c.count;
    }
}

TEST_F(KabloHardwareReports, BusSpeedsNeedTheOwnSp)
{
    // A dump with just SP A and bus 0, from which the report cannot pick the originating SP.
    load_text("<ArrayConfiguration><Physicals><StorageProcessors><StorageProcessor><SPID>A</SPID>"
              "<BackEndBus Number=\"0\"/></StorageProcessor></StorageProcessors></Physicals></ArrayConfiguration>");
    // The body is then only the message and a blank line, with no bus block.
    EXPECT_EQ(report("busspeed"), framed("back-end bus speeds", "Cannot determine originating SP.\n\n"));
}

}  // namespace report_bodies_hardware_test
