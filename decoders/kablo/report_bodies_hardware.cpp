// Bodies of the disk, host-adapter, module, enclosure and port reports.
#include "report_bodies.h"

#include "disk_address.h"
#include "hash_tables.h"
#include "passes.h"
#include "report_format.h"
#include "report_lines.h"
#include "report_modules.h"
#include "report_sp.h"
#include "text.h"

#include <cstring>
#include <set>
#include <string>

namespace kablo {

// Starts as a blank so that the first I/O module with a lettered SP prints its heading.
char save_spid = ' ';

namespace {

using namespace line;

// Parses the field as decimal: "6" gives "6Gbps".
const char* decimal_gbps(const node* n, const char* name)
{
    return iformat("%dGbps", atox(child_value(n, name), 10));
}

// The text lives in one static string, so each call overwrites the previous result. Example: Bus
// 0, Enclosure 1 and Slot 5 give "Bus 0 Enclosure 1  Disk 5".
const char* disk_heading(const ReportCall& c)
{
    static std::string heading;
    heading = std::string("Bus ") + child_value(c.n, "Bus") + " Enclosure " + child_value(c.n, "Enclosure") +
              "  Disk " + child_value(c.n, "Slot");
    return heading.c_str();
}

// The first entry has an empty label, so the heading stands alone above the labelled fields.
const LineSpec disk[] = {
    computed("", 0, disk_heading),
    fixed("Vendor Id:", 25, "Vendor"),
    fixed("Product Id:", 25, "Product"),
    fixed("Product Revision:", 25, "ProductRevision"),
    xxx("LUN:", 25),
    fixed_decoded("Type:", 25, "Type", T_DISK_RAIDTYPE),
    fixed_decoded("State:", 25, "DiskState", T_DISKSTATE),
    fixed("Hot Spare:", 25, "Replacing"),
    xxx("Prct Rebuilt:", 25),
    xxx("Prct Bound:", 25),
    fixed("Serial Number:", 25, "SerialNumber"),
    xxx("Sectors:", 25),
    fixed("Capacity:", 25, "CapacityInMBs"),
    xxx("Private:", 25),
    xxx("Bind Signature:", 25),
    fixed("Hard Read Errors:", 25, "HardReadErrors"),
    fixed("Hard Write Errors:", 25, "HardWriteErrors"),
    fixed("Soft Read Errors:", 25, "SoftReadErrors"),
    fixed("Soft Write Errors:", 25, "SoftWriteErrors"),
    fixed("Read Retries:", 25, "ReadRetries"),
    fixed("Write Retries:", 25, "WriteRetries"),
    xxx("Remapped Sectors:", 25),
    fixed("Number of Reads:", 25, "Reads"),
    fixed("Number of Writes:", 25, "Writes"),
    xxx("Number of Luns:", 25),
    xxx("Raid Group ID:", 25),
    fixed("Parvane Part Number:", 25, "PartNumber"),
    xxx("Request Service Time:", 25),
    xxx("Read Requests:", 25),
    xxx("Write Requests:", 25),
    fixed("Blocks Read:", 25, "BlocksRead"),
    fixed("Blocks Written:", 25, "BlocksWritten"),
    xxx("Stripe Boundary Crossing:", 25),
    xxx("Drive Type:", 25),
    fixed("Parvane TLA Part Number:", 25, "TLANumber"),
    xxx("User Capacity:", 25),
    fixed("Idle Ticks:", 25, "IdleTicks"),
    fixed("Busy Ticks:", 25, "BusyTicks"),
    computed("Current Speed:", 25, [](const ReportCall& c) { return decimal_gbps(c.n, "CurrentSpeed"); }),
    computed("Maximum Speed:", 25, [](const ReportCall& c) { return decimal_gbps(c.n, "MaximumSpeed"); }),
    xxx("Queue Max:\t              ", 0),
    xxx("Queue Avg:\t              ", 0),
    xxx("Prct Idle:\t              ", 0),
    xxx("Prct Busy:\t              ", 0),
};

const LineSpec hba_id[] = {fixed("HBA UID:", 25, ".")};
const LineSpec hba_host[] = {
    fixed("Server Name:", 25, "HostName"),
    fixed("Server IP Address:", 25, "HostIpAddress"),
    fixed("Host ID:", 25, "HostID"),
};
const LineSpec hba_driver[] = {
    fixed("HBA Model Description:", 25, "Description"),
    fixed("HBA Vendor Description:", 25, "Vendor"),
    fixed("HBA Device Driver Name:", 25, "DriverName"),
};

// The host is found in the hosts table by the HostID of the adapter's AttachedSystems/Server
// child. Without a Server it stays null, and the host lines are given that null node.
int host_adapter(const ReportCall& c)
{
    const node* server = node_find_child(node_find_child(c.n, "AttachedSystems"), "Server");
    const node* host = server ? hash_find(HASH_HOSTS, child_value(server, "HostID")) : nullptr;
    std::fputs("\nInformation about each HBA:\n\n", c.out);
    print_lines(c, hba_id);
    print_lines_of(c, host, hba_host);
    print_lines(c, hba_driver);
    std::fputc('\n', c.out);
    return 1;
}

// Base-10 value of a child field.
int32_t decimal(const node* n, const char* name) { return atox(child_value(n, name), 10); }

// Modules are numbered from 4, slots from 0.
int32_t module_slot(const node* m) { return static_cast<int32_t>(static_cast<uint32_t>(decimal(m, ".")) - 4u); }

// Both fields must be present with non-empty text.
bool has_bus_and_number(const node* n) { return *child_value(n, "Bus") && *child_value(n, "Number"); }

// "Bus b Enclosure e": the dump numbers enclosures from 7; both fields are four bits wide.
std::string enclosure_label(const node* n)
{
    // Bus fills the bits from 16 up, and Number minus 7 fills bits 12 to 15. Example: Bus 1 and
    // Number 8 give 0x11000 for idx2cfgenc.
    uint32_t bus = static_cast<uint32_t>(decimal(n, "Bus"));
    uint32_t number = static_cast<uint32_t>(decimal(n, "Number"));
    return idx2cfgenc(static_cast<int32_t>((bus << 16) + ((number - 7u) << 12)));
}

// The label is left-justified in 40 columns, followed by a space and the value.
void state_line(FILE* out, const std::string& label, const char* value)
{
    std::fprintf(out, "%-40s %s\n", label.c_str(), value);
}

// "<item key><suffix>" state lines of the items; the value is the item's State, or `value` when given.
void item_states(FILE* out, const node* n, const char* list, const char* item, const char* suffix,
                 const char* value = nullptr)
{
    for_each_item(n, list, item, [&](const node* i) {
        state_line(out, std::string(node_key(i)) + suffix, value ? value : child_value(i, "State"));
    });
}

int module_resume(const ReportCall& c)
{
    // A node with a PersonalityCard gets only its card resume under an "SP" heading, and the
    // function returns.
    if (const node* card = node_find_child(c.n, "PersonalityCard")) {
        std::fprintf(c.out, "  SP %s\n", child_value(c.n, "."));
        resume_report(card, c.out);
        return 1;
    }
    if (!has_bus_and_number(c.n))
        return 1;
    // 9999 in either field marks the processor enclosure.
    bool spe = decimal(c.n, "Bus") == 9999 || decimal(c.n, "Number") == 9999;
    std::string label = spe ? "Enclosure SPE" : enclosure_label(c.n);
    if (const node* midplane = node_find_child(c.n, "MidPlane")) {
        std::fprintf(c.out, "%s\n  Chassis/Midplane\n", label.c_str());
        resume_report(midplane, c.out);
    }
    // Each entry pairs the item name in the tree with the name handed to named_resume_report. Each
    // item repeats the enclosure label above its resume.
    const struct {
        const char* item;
        const char* name;
    } parts[] = {{"LCC", "LCC"}, {"Powersupply", "Power"}};
    for (const auto& part : parts) {
        for_each_item(c.n, nullptr, part.item, [&](const node* m) {
            std::fprintf(c.out, "%s\n", label.c_str());
            named_resume_report(m, c.out, part.name);
        });
    }
    return 1;
}

// Disk enclosures print the first three lines and the processor enclosure prints all five.
const LineSpec enclosure_unknowns[] = {
    xxx("Enclosure Drive Type:", 41), xxx("Current Speed:", 41), xxx("Maximum Speed:", 41),
    xxx("SP A State:", 41),           xxx("SP B State:", 41),
};

// Processor-enclosure parts print fixed "xxx" values. The I/O modules of both SPs come between the
// cabling lines and the DIMM lines.
void spe_parts(FILE* out, const node* n)
{
    item_states(out, n, "SPSs", "SPS", " State:", "xxx");
    item_states(out, n, "SPSs", "SPS", " Cabling State:", "xxx");
    item_states(out, n, "CpuModules", "CpuModule", " Cabling State:", "xxx");
    getcru_iom_report(out, "A", "Enclosure SPE");
    getcru_iom_report(out, "B", "Enclosure SPE");
    item_states(out, n, "DIMMs", "DIMM", " State:", "xxx");
    item_states(out, n, "ManagementModules", "Module", " State:", "xxx");
}

void lcc_states(FILE* out, const node* n, const std::string& label)
{
    // LCCs are found by the keys "<label> LCC A" and "<label> LCC B". A missing one passes null to
    // the row functions, and child_value then gives "(null)".
    const node* lccs = node_find_child(n, "LCCs");
    const struct {
        const char* letter;
        const node* lcc;
    } sides[] = {{"A", node_find_child_key(lccs, "LCC", (label + " LCC A").c_str())},
                 {"B", node_find_child_key(lccs, "LCC", (label + " LCC B").c_str())}};
    const struct {
        const char* suffix;
        const char* (*value)(const node* lcc);
    } rows[] = {
        {" State:", [](const node* l) { return child_value(l, "State"); }},
        {" Revision:", [](const node* l) { return get_programmable_revision(l); }},
        {" Serial #:", [](const node* l) { return child_value(l, "SerialNumber"); }},
        {" Current Speed:", [](const node*) { return "xxx"; }},
        {" Maximum Speed:", [](const node*) { return "xxx"; }},
    };
    // Each row prints side A and then side B before the next row, for example "<label> LCC A
    // State:" then "<label> LCC B State:".
    for (const auto& row : rows) {
        for (const auto& side : sides)
            state_line(out, label + " LCC " + side.letter + row.suffix, row.value(side.lcc));
    }
}

int enclosure_status(const ReportCall& c)
{
    // The processor enclosure is reported even without Bus and Number.
    bool spe = is_xpe(c.n);
    if (!spe && !has_bus_and_number(c.n))
        return 1;
    std::string label = spe ? "Enclosure SPE" : enclosure_label(c.n);
    // The heading is the decoded enclosure type followed by the label.
    std::fprintf(c.out, "%s %s\n", get_dtag(child_value(c.n, "Type"), T_ENCLOSURETYPE), label.c_str());
    print_lines(c, std::span(enclosure_unknowns).first(spe ? 5 : 3));
    // Fans are listed only for disk enclosures.
    if (!spe)
        item_states(c.out, c.n, nullptr, "Fan", " State:");
    item_states(c.out, c.n, nullptr, "Powersupply", " State:");
    if (spe)
        spe_parts(c.out, c.n);
    else
        lcc_states(c.out, c.n, label);
    std::fputc('\n', c.out);
    return 1;
}

// The SP a port belongs to: the port stands in a list under its storage processor.
const char* port_sp(const ReportCall& c) { return vformat("SP %s", child_value(node_parent(node_parent(c.n)), ".")); }

const LineSpec sp_port[] = {
    computed("Storage Processor:", 20, port_sp),
    fixed("Port ID:", 20, "."),
    fixed("ALPA:", 20, "ALPA"),
};

int storage_processor_port(const ReportCall& c)
{
    // Only ports whose Type is exactly "1" are listed.
    if (std::strcmp(child_value(c.n, "Type"), "1") != 0)
        return 1;
    print_lines(c, sp_port);
    std::fputc('\n', c.out);
    return 1;
}

// An SPID that the T_SPID table does not know shows as empty.
const LineSpec io_module[] = {
    computed("SP ID:", 24, [](const ReportCall& c) { return get_tag_default(child_value(c.n, "SPID"), T_SPID, ""); }),
    computed("I/O Module Slot:", 24, [](const ReportCall& c) { return iformat("%d", module_slot(c.n)); }),
    fixed_decoded("I/O Module Type:", 24, "TransportType", T_LINK),
    fixed("I/O Module State:", 24, "State"),
    fixed_decoded("I/O Module Substate:", 24, "SubState", T_IOM_SUBSTATE),
    fixed_decoded("I/O Module Power state:", 24, "PowerStatus", T_IOM_POWERSTATE),
    fixed_yes_no("I/O Carrier:", 24, "IsInIOCarrier", "Yes", "No"),
};

const LineSpec flex_port[] = {
    fixed_decoded("  Port Role:", 24, "PortRole", T_FLEXPORT_ROLE),
    fixed("  Logical Port ID:", 24, "LogicalPortID"),
    fixed_decoded("  Port Usage:", 24, "PortUsage", T_FLEXPORT_USAGE),
    fixed_decoded("  Port Type:", 24, "TransportType", T_LINK),
    fixed_decoded("  Port State:", 24, "State", T_FLEXPORT_STATE),
    fixed_decoded("  Port Substate:", 24, "SubState", T_FLEXPORT_SUBSTATE),
    fixed_yes_no("  Is Persisted:", 24, "IsPersisted", "Yes", "No"),
};

// Port indexes below `count` for which an I/O port keyed "<prefix><index>.<suffix>" can exist. The
// count comes from the dump, so the ports are found from the keys present rather than by trying
// every index up to it.
std::set<int32_t> port_indexes(const std::string& prefix, const std::string& suffix, int32_t count)
{
    std::set<int32_t> found;
    for (const node* p = ioport_marker ? ioport_marker->child : nullptr; p; p = p->next) {
        std::string key = node_key(p);
        // The key must be longer than the prefix and suffix together, so the middle part is never
        // empty.
        if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string middle = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
        int32_t i = atox(middle.c_str(), 10);
        // The round trip through to_string rejects signs, leading zeros and trailing text, so "07"
        // parses as 7 but is skipped. The set yields each index once, in ascending order.
        if (i >= 0 && i < count && std::to_string(i) == middle)
            found.insert(i);
    }
    return found;
}

int io_module_report(const ReportCall& c)
{
    const char* sp_text = child_value(c.n, "SPID");
    const char* sp = get_tag_default(sp_text, T_SPID, "");
    // The module heading is printed once per change of SP letter. save_spid keeps the last letter
    // across calls.
    if (sp[0] != save_spid) {
        save_spid = sp[0];
        // An SP id the table does not know has no letter to show.
        std::fprintf(c.out, "Information about each I/O module(s) on SP%.1s:\n\n", sp);
    }
    print_lines(c, io_module);
    std::fputc('\n', c.out);
    int32_t ports = decimal(c.n, "NumberOfFlexPorts");
    // A module reporting no flex ports ends after its own lines.
    if (ports < 1)
        return 1;
    std::fputs("Information about each port on this I/O module:\n", c.out);
    uint32_t slot = static_cast<uint32_t>(module_slot(c.n));
    // A module's ports are keyed "<SPID>.<index>.<SPID + 2*slot + 3>". Example: SPID "0" with a
    // module value of 5 (slot 1) gives port number 5 and keys such as "0.2.5".
    int32_t port_number = static_cast<int32_t>(static_cast<uint32_t>(atox(sp_text, 10)) + 2u * slot + 3u);
    std::string prefix = std::string(sp_text) + ".";
    std::string suffix = "." + std::to_string(port_number);
    for (int32_t i : port_indexes(prefix, suffix, ports)) {
        std::string key = prefix + std::to_string(i) + suffix;
        // Only the direct children of the I/O-port marker node are searched; a null marker gives
        // null and the index is skipped.
        const node* port = node_find_child_key(ioport_marker, "IOPort", key.c_str());
        if (!port)
            continue;
        std::fprintf(c.out, "%-24s%d\n", "  Physical Port ID:", i);
        print_lines_of(c, port, flex_port);
        std::fputc('\n', c.out);
    }
    return 1;
}

// The connection type is decoded through the T_LINK table.
const LineSpec port_speed[] = {
    print("Storage Processor :", port_sp),
    print("Port ID :", [](const ReportCall& c) { return child_value(c.n, "."); }),
    print("Speed Value :", [](const ReportCall& c) { return iformat_na("%dGbps", decimal(c.n, "Speed"), 0); }),
    decode("Connection Type", 30, "Type", T_LINK),
};

// Only the buses of the own SP are listed.
int bus_speed(const ReportCall& c)
{
    // node_parent skips hidden levels, so a bus under a hidden list still counts as belonging to
    // the SP.
    if (node_parent(c.n) != get_sp(my_spid()))
        return 1;
    std::fprintf(c.out, "Bus %s\n\n", child_value(c.n, "."));
    std::fprintf(c.out, "Current Speed: %sGbps.\n", child_value(c.n, "CurrentSpeed"));
    std::fputs("Available Speeds:\n", c.out);
    // Each Speed item under MaximumSpeed prints one available speed.
    for_each_item(c.n, "MaximumSpeed", "Speed", [&](const node* s) { std::fprintf(c.out, "%sGbps.\n", node_key(s)); });
    std::fputc('\n', c.out);
    return 1;
}

// Report numbers follow the same word-and-bit layout as the array bodies; only the bus-speed body
// asks for the own SP.
const ReportBody bodies[] = {
    {0x1, SpNeed::none, disk},
    {0x4000, SpNeed::none, {}, host_adapter},
    {0x8000, SpNeed::none, {}, module_resume},
    {0x400000, SpNeed::none, {}, enclosure_status},
    {0x20000, SpNeed::none, {}, storage_processor_port},
    {0x40000, SpNeed::none, {}, io_module_report},
    {0x20000008, SpNeed::none, port_speed},
    {0x20000020, SpNeed::own, {}, bus_speed},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const ReportBody> hardware_report_bodies() { return bodies; }

}  // namespace kablo
