/*
 * Tests the report layer: the time, minute, policy and printf-style formatters, the revision and
 * resume helpers for module nodes, storage-processor lookups, the disk and LUN lists, and the
 * frame that walks flagged nodes and runs body tables. Each KabloReport test builds a tree from
 * data-file text and a dump with build or parse_text, then captures what a function prints through
 * printed and compares it with a composed string. Calling SetUp again inside a test starts a fresh
 * tree before the next build or parse. The frame tests log each visited node into one shared
 * vector, which is cleared before every walk.
 */
#include "kablo_fixture.h"
#include "passes.h"
#include "report_format.h"
#include "report_frame.h"
#include "report_lists.h"
#include "report_modules.h"
#include "report_sp.h"
#include "settings.h"
#include "text.h"
#include "tokenizer.h"

#include <vector>

using namespace kablo;
using kablo_test::blanks;
using kablo_test::KabloTest;
using kablo_test::printed;

namespace report_test {
namespace {

// Every frame opens with eighty stars; an eighty-dash rule follows the heading and closes the
// report.
const std::string stars(80, '*');
const std::string rule_line(80, '-');

// Data-file text shared by the storage-processor and frame tests: three report words (4,
// 0x30000008, 0x40000001), a heading only for word 4 (it prints as "Name list"), sp and physicals
// markers bound to Source.SP and Physicals, SPID and LUN Number indexes, and a luns hash of
// top-level LUNs.
const char* const array_data = "marker sp 1\nmarker physicals 3\n"
                               "hashtable luns 0\n"
                               "reportname names 4\nreportname stops 30000008\nreportname wide 40000001\n"
                               "reporthead Name&slist 4\n"
                               "mark Source.SP sp\nmark Physicals physicals\n"
                               "index StorageProcessor SPID\n"
                               "index LUNs.LUN Number\nhash LUNs.LUN Number luns\n";

// One storage processor A; its Time of 90061 seconds is one day plus 3661, and its
// PromMinorRevision is empty. It has two I/O module slots, Present and Empty, and the dump holds
// LUNs 5 and 6.
const char* const array_dump =
    "<Dump><Source><SP>spa</SP></Source>"
    "<Physicals><StorageProcessors>"
    "<StorageProcessor><SPID>A</SPID><Signature>111</Signature><SerialNumber>SA1</SerialNumber>"
    "<TotalMemory>8192</TotalMemory><Time>90061</Time>"
    "<PromMajorRevision>3</PromMajorRevision><PromMinorRevision></PromMinorRevision>"
    "<PromBuildRevision>7</PromBuildRevision>"
    "<IODevices><ModuleDevice><SlotIDString>0</SlotIDString><State>Present</State></ModuleDevice>"
    "<ModuleDevice><SlotIDString>1</SlotIDString><State>Empty</State></ModuleDevice></IODevices>"
    "</StorageProcessor>"
    "</StorageProcessors></Physicals>"
    "<LUNs><LUN><Number>5</Number></LUN><LUN><Number>6</Number></LUN></LUNs>"
    "</Dump>";

}  // namespace

TEST(KabloTimeformat, CountsFromYearOneWithEveryFourthYearLeap)
{
    // Kinds 3 and 0 give the date and the time, kind 1 the date alone, kind 2 the time alone. Day
    // 0 is 01/01/01 and year 4 is the first leap year, so day 3*365+59 is 02/29/04 and day
    // 3*365+60 is 03/01/04. The largest 32-bit count still yields a date.
    const struct {
        uint32_t seconds;
        int kind;
        const char* text;
    } cases[] = {
        {0, 3, "01/01/01 00:00:00"},
        {86399, 3, "01/01/01 23:59:59"},
        {31 * 86400, 3, "02/01/01 00:00:00"},
        {365 * 86400, 3, "01/01/02 00:00:00"},
        {(3 * 365 + 59) * 86400u, 1, "02/29/04"},
        {(3 * 365 + 60) * 86400u, 1, "03/01/04"},
        {(3 * 365 + 365) * 86400u, 1, "12/31/04"},
        {3661, 2, "01:01:01"},
        {3661, 0, "01/01/01 01:01:01"},
        {4294967295u, 3, "02/06/37 06:28:15"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(timeformat(c.seconds, c.kind), c.text) << c.seconds;
}

class KabloReport : public KabloTest {};

TEST_F(KabloReport, TimeformatTracesWithDebugBit100)
{
    // With the time bit set, each step is traced. For 400 days plus 3661 seconds, year 1 takes 365
    // days and leaves 35, January takes 31 and leaves 4, and the printed day is 4 + 1 = 5.
    debugf = DBG_TIME;
    EXPECT_STREQ(timeformat(400 * 86400 + 3661, 3), "02/05/02 01:01:01");
    EXPECT_EQ(cap.out(), "DEBUG: secs 34563661\n"
                         "DEBUG: days 400 hms 01:01:01\n"
                         "DEBUG: year 2 len 365 daysremain 35\n"
                         "DEBUG: month 2 len 31 daysremain 4\n"
                         "DEBUG: days 5\n");
    // A fresh capture, so only the second call's trace is compared: under one day no year or month
    // is consumed, and only the first two trace lines appear.
    kablo_test::Captured within_a_day;
    timeformat(59, 3);
    EXPECT_EQ(within_a_day.out(), "DEBUG: secs 59\nDEBUG: days 0 hms 00:00:59\n");
}

TEST(KabloFormatters, MinutesPoliciesAndValues)
{
    // Minutes become HH:MM. A negative count keeps the sign on both parts, so -90 gives "-1:-30".
    // Empty or null text gives no string at all.
    EXPECT_STREQ(hhmm("90"), "01:30");
    EXPECT_STREQ(hhmm("480"), "08:00");
    EXPECT_STREQ(hhmm("-90"), "-1:-30");
    EXPECT_EQ(hhmm(""), nullptr);
    EXPECT_EQ(hhmm(nullptr), nullptr);
    // -1 means Recommended, 0 No Hot Spares, and 3 Custom. Other negatives, empty text and null
    // all give Unknown, while "x" reads as 0.
    const struct {
        const char* text;
        const char* policy;
    } policies[] = {{"-1", "Recommended"}, {"0", "No Hot Spares"}, {"3", "Custom"}, {"-2", "Unknown"},
                    {"", "Unknown"},       {nullptr, "Unknown"},     {"x", "No Hot Spares"}};
    for (const auto& p : policies)
        EXPECT_STREQ(hspolicytype(p.text), p.policy) << (p.text ? p.text : "(null)");
    // With value 0 and a third argument of 0 the result is N/A; with value 4 the format is
    // applied.
    EXPECT_STREQ(iformat_na("%dGbps", 0, 0), "N/A");
    EXPECT_STREQ(iformat_na("%dGbps", 4, 0), "4Gbps");
    // Three buffers: the results can stand in one line.
    const char* a = iformat("0x%x", 16);
    const char* b = iformat_na("%d", 7, 0);
    const char* c = vformat("SP %s", "A");
    EXPECT_STREQ(a, "0x10");
    EXPECT_STREQ(b, "7");
    EXPECT_STREQ(c, "SP A");
    // A 2000-character argument comes back whole, so the result is not cut to a short fixed
    // buffer.
    std::string long_text(2000, 'v');
    EXPECT_EQ(std::string(vformat("SP %s", long_text.c_str())), "SP " + long_text);
    // printline pads the label to 31 columns ("Label:" is 6 characters, plus 25 blanks). A label
    // of 40 characters gets no blank at all before the value.
    EXPECT_EQ(printed([](FILE* f) { printline(f, "Label:", "v"); }), "Label:" + blanks(25) + "v\n");
    std::string long_label(40, 'L');
    EXPECT_EQ(printed([&](FILE* f) { printline(f, long_label.c_str(), "v"); }), long_label + "v\n");
}

TEST_F(KabloReport, RevisionsAndResumeBlocks)
{
    // Three sibling top-level elements, each showing one way a programmable revision is found.
    parse_text("<M><AssemblyRevision>A01</AssemblyRevision><AssemblyRevisionMinor>3</AssemblyRevisionMinor>"
               "<PartNumber>P1</PartNumber><LCCKey>Bus 0 Enclosure 0 LCC A</LCCKey></M>"
               "<N><ProgrammableRevisionMajor>9</ProgrammableRevisionMajor><AssemblyRevision>B2</AssemblyRevision></N>"
               "<O><ProgrammableRevision>R7</ProgrammableRevision><AssemblyRevision>C3</AssemblyRevision></O>");
    // node_root is the first top-level element, and next links its siblings.
    const node* m = node_root;
    const node* n = m->next;
    const node* o = n->next;
    // M composes AssemblyRevision "." AssemblyRevisionMinor; N uses ProgrammableRevisionMajor, O
    // uses ProgrammableRevision. Only M's assembly revision reads "xxx".
    EXPECT_STREQ(get_programmable_revision(m), "A01.3");
    EXPECT_STREQ(get_zentha_assembly_revision(m), "xxx");
    EXPECT_STREQ(get_programmable_revision(n), "9");
    EXPECT_STREQ(get_zentha_assembly_revision(n), "B2");
    EXPECT_STREQ(get_programmable_revision(o), "R7");
    EXPECT_STREQ(get_zentha_assembly_revision(o), "C3");

    // Sixteen lines are printed, each indented four blanks with its value at column 37. Fields
    // absent from M print empty. A blank line follows the block.
    std::string resume = printed([&](FILE* f) { resume_report(m, f); });
    std::string expected;
    const char* labels[] = {"Zentha Part Number:",      "Zentha Artwork Revision:", "Zentha Assembly Revision:",
                            "Zentha Serial Number:",    "Vendor Part Number:",      "Vendor Artwork Number:",
                            "Vendor Assembly Number:",  "Vendor Serial Number:",    "Vendor Name:",
                            "Location of Manufacture:", "Year of Manufacture:",     "Month of Manufacture:",
                            "Day of Manufacture:",      "Assembly Name:",           "Programmable Name:",
                            "Programmable Revision:"};
    const char* values[] = {"P1", "", "xxx", "", "", "", "", "", "", "", "", "", "", "", "", "A01.3"};
    for (size_t i = 0; i < std::size(labels); ++i) {
        std::string line = std::string("    ") + labels[i];
        // For example, "    Zentha Part Number:" is 23 characters, so 14 blanks precede "P1".
        expected += line + blanks(37 - static_cast<int>(line.size())) + values[i] + "\n";
    }
    expected += "\n";
    EXPECT_EQ(resume, expected);
}

TEST_F(KabloReport, NamedResumeTakesTheLastWordOfTheKey)
{
    // The key line names LCCKey as M's key. The heading joins the given name to the key's last
    // word: "Bus 0 Enclosure 0 LCC A" ends in "A", giving "  LCC A".
    build("key M LCCKey", "<M><LCCKey>Bus 0 Enclosure 0 LCC A</LCCKey></M><W><x>word</x></W><E/>");
    std::string block = printed([&](FILE* f) { named_resume_report(node_root, f, "LCC"); });
    EXPECT_EQ(block.substr(0, block.find('\n') + 1), "  LCC A\n");
    // The rest of the block is exactly what resume_report prints for the same node.
    EXPECT_EQ(block.size(), std::string("  LCC A\n").size() + printed([&](FILE* f) { resume_report(node_root, f); }).size());
    SetUp();
    // A one-word key is taken whole. E has no key, so it prints nothing, not even the resume.
    build("key W x", "<W><x>word</x></W><E/>");
    std::string whole = printed([&](FILE* f) { named_resume_report(node_root, f, "Power"); });
    EXPECT_EQ(whole.substr(0, whole.find('\n') + 1), "  Power word\n");
    EXPECT_EQ(printed([&](FILE* f) { named_resume_report(node_root->next, f, "Power"); }), "");
}

// Only a Bus and a Number both equal to 9999 make an XPE. A missing or empty Number gives 0.
TEST_F(KabloReport, XpeNeedsBothNumbers9999)
{
    const struct {
        std::string dump;
        int xpe;
    } cases[] = {{"<E><Bus>9999</Bus><Number>9999</Number></E>", 1},
                 {"<E><Bus>9999</Bus><Number>7</Number></E>", 0},
                 {"<E><Bus>9999</Bus></E>", 0},
                 {"<E><Bus>9999</Bus><Number></Number></E>", 0}};
    for (const auto& c : cases) {
        // Each case needs its own empty tree, since parse_text adds to node_root.
        SetUp();
        parse_text(c.dump);
        EXPECT_EQ(is_xpe(node_root), c.xpe) << c.dump;
    }
}

TEST_F(KabloReport, StorageProcessorBlocks)
{
    // get_sp looks processors up by SPID; an unknown or null id gives null. sp_time of an unknown
    // SP formats as time 0. The PROM revision "3.7" omits the empty minor part.
    build(array_data, array_dump);
    EXPECT_NE(get_sp("A"), nullptr);
    EXPECT_EQ(get_sp("B"), nullptr);
    EXPECT_EQ(get_sp(nullptr), nullptr);
    EXPECT_STREQ(sp_time("A", 3), "01/02/01 01:01:01");
    EXPECT_STREQ(sp_time("B", 3), "01/01/01 00:00:00");
    EXPECT_STREQ(get_prom_revision(get_sp("A")), "3.7");

    // Report lines put the value at column 31.
    auto line = [](const char* label, const char* value) {
        return std::string(label) + blanks(31 - static_cast<int>(std::string(label).size())) + value + "\n";
    };
    // Cabinet, revision and SCSI ID are not in the dump and print "xxx"; with no peer SP the peer
    // signature prints "(null)".
    EXPECT_EQ(printed([](FILE* f) { sp_report(f, "A"); }),
              "\nSP A\n\n" + line("Cabinet:", "xxx") + line("Signature For The SP:", "111") +
                  line("Signature For The Peer SP:", "(null)") + line("Revision Number For The SP:", "xxx") +
                  line("Serial Number For The SP:", "SA1") + line("Memory Size For The SP:", "8192") +
                  line("SP SCSI ID if Available:", "xxx"));
    // Each ModuleDevice of the SP gives one line: the label padded to 40, a blank, then its State.
    // An unknown SP gives no lines.
    std::string l0 = "Enclosure SPE SP A I/O Module 0 State:";
    std::string l1 = "Enclosure SPE SP A I/O Module 1 State:";
    EXPECT_EQ(printed([](FILE* f) { getcru_iom_report(f, "A", "Enclosure SPE"); }),
              l0 + blanks(40 - int(l0.size())) + " Present\n" + l1 + blanks(40 - int(l1.size())) + " Empty\n");
    EXPECT_EQ(printed([](FILE* f) { getcru_iom_report(f, "B", "Enclosure SPE"); }), "");
}

TEST_F(KabloReport, DiskAndLunLists)
{
    // Disk texts split at the dots into bus, enclosure and disk. "bad" yields an empty entry, and
    // the Other element is skipped. Only LUN 5 is hashed into the luns table.
    build("hashtable luns 0\nindex LUNs.LUN Number\nhash LUNs.LUN Number luns",
          "<R><Disks><Disk>0.0.0</Disk><Other/><Disk>1.2.B14</Disk><Disk>bad</Disk></Disks>"
          "<LUNs><LUN>5</LUN><LUN>7</LUN></LUNs></R>"
          "<E><Disks/></E>"
          "<LUNs><LUN><Number>5</Number></LUN></LUNs>");
    const node* r = node_root;
    // At column 43 the label is padded to column 42, then one blank: 14 + 28 = 42. Continuation
    // lines carry 42 blanks and the blank.
    std::string first = "List of disks:" + blanks(43 - 14 - 1) + " ";
    std::string later = blanks(42) + " ";
    std::string disks = first + "Bus 0 Enclosure 0 Disk 0\n" + later + "Bus 1 Enclosure 2 Disk B14\n" + later + "\n";
    EXPECT_EQ(printed([&](FILE* f) { disk_list_report(f, r, 43); }), disks);
    EXPECT_EQ(printed([&](FILE* f) { disk_list_report(f, r, 43); }), disks);  // the keys are left as they were
    // A Disks element with no Disk children, or no Disks at all, prints the bare label.
    EXPECT_EQ(printed([&](FILE* f) { disk_list_report(f, r->next, 43); }), "List of disks:\n");
    EXPECT_EQ(printed([&](FILE* f) { disk_list_report(f, r->next->next, 15); }), "List of disks:\n");
    // When the label reaches the column, no padding is added; continuation lines are as wide as
    // the label.
    EXPECT_EQ(printed([&](FILE* f) { disk_list_report(f, r, 15); }),
              "List of disks: Bus 0 Enclosure 0 Disk 0\n" + blanks(14) + " Bus 1 Enclosure 2 Disk B14\n" + blanks(14) +
                  " \n");

    // LUN 7 has no entry in the luns table and is left out. "List of luns:" (13 characters) plus
    // 29 blanks reaches column 42.
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, r, "LUNs", "LUN", "List of luns", 43); }),
              "List of luns:" + blanks(29) + " 5 (null)\n");
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, r, "LUNs", "LUN", "List of luns", 14); }),
              "List of luns:  5 (null)\n");
    // With a null label only the entries are printed. With no LUNs the label is printed bare, with
    // no colon, or just a newline when it is null. A null node prints nothing.
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, r, "LUNs", "LUN", nullptr, 43); }), " 5 (null)\n");
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, r->next, "LUNs", "LUN", "List of luns", 43); }),
              "List of luns\n");
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, r->next, "LUNs", "LUN", nullptr, 43); }), "\n");
    EXPECT_EQ(printed([&](FILE* f) { lun_list_report(f, nullptr, "LUNs", "LUN", "x", 43); }), "");
}

// ---- the frame, with bodies made for the test ----

namespace {

// Names of the nodes the bodies were run on, in walk order.
std::vector<std::string> visited;

// Prints the node's name. It returns 0 for a node named "stop", which ends the walk.
int record_name(const ReportCall& call)
{
    visited.push_back(call.n->name);
    std::fprintf(call.out, "%s\n", call.n->name.c_str());
    return call.n->name == "stop" ? 0 : 1;
}

// One body per report word in array_data, with no line table, so only record_name runs.
const ReportBody walk_bodies[] = {
    {0x4, SpNeed::none, {}, record_name},
    {0x30000008, SpNeed::none, {}, record_name},
    {0x40000001, SpNeed::none, {}, record_name},
};

}  // namespace

// No node in <a/> carries a report flag, so the frame is printed with an empty body. Word
// 0x10000000 has no heading, so "(null)" is printed.
TEST_F(KabloReport, FramePrintsHeadingAndClosingLine)
{
    build(array_data, "<a/>");
    EXPECT_EQ(printed([](FILE* f) { print_report(0x4, f, walk_bodies); }),
              stars + "\nZarlcmd Name list\n" + rule_line + "\n" + rule_line + "\n");
    EXPECT_EQ(printed([](FILE* f) { print_report(0x10000000, f, walk_bodies); }),
              stars + "\nZarlcmd (null)\n" + rule_line + "\n" + rule_line + "\n");
}

TEST_F(KabloReport, WalkVisitsFlaggedNodesDepthFirstAndStopsOnZero)
{
    // Depth first for "names": n1, h, n2, n3, n4. Hiding h does not keep it from the walk. For
    // "stops" only the n nodes and stop are flagged: n1, n2 inside h, then stop returns 0, so n3
    // and n4 are never reached.
    build(std::string(array_data) + "report h names\nhide h\nreport n names\nreport n stops\nreport stop stops\n"
                                    "report n wide\n",
          "<r><n>1</n><h><n>2</n><stop/><n>3</n></h><n>4</n></r>");
    visited.clear();
    std::string names = printed([](FILE* f) { print_report(0x4, f, walk_bodies); });
    EXPECT_EQ(visited, (std::vector<std::string>{"n", "h", "n", "n", "n"}));
    EXPECT_EQ(names, stars + "\nZarlcmd Name list\n" + rule_line + "\nn\nh\nn\nn\nn\n" + rule_line + "\n");

    visited.clear();
    std::string stopped = printed([](FILE* f) { print_report(0x30000008, f, walk_bodies); });
    EXPECT_EQ(visited, (std::vector<std::string>{"n", "n", "stop"}));
    EXPECT_EQ(stopped, stars + "\nZarlcmd (null)\n" + rule_line + "\nn\nn\nstop\n" + rule_line + "\n");

    // Word 4 addresses no report word: nothing matches.
    visited.clear();
    printed([](FILE* f) { print_report(0x40000001, f, walk_bodies); });
    EXPECT_TRUE(visited.empty());
    // A node flagged for report word 1 is still not matched by 0x40000001: node_report returns 1
    // and prints nothing.
    node n;
    n.flags = NF_REPORT;
    n.report_words[0] = 0x1;
    EXPECT_EQ(printed([&](FILE* f) { EXPECT_EQ(node_report(&n, f, 0x40000001, walk_bodies), 1); }), "");
}

TEST_F(KabloReport, BodiesNeedingTheOwnSpStopTheWalk)
{
    static const LineSpec line[] = {{LineKind::fixed, "Name:", 8, Source::node, "."}};
    static const ReportBody needs_sp[] = {{0x4, SpNeed::own, line}, {0x8, SpNeed::own_and_peer, line}};
    build(std::string(array_data) + "reportname both 8\nreport n names\nreport n both", "<r><n>1</n><n>2</n></r>");
    // Without an own-SP marker, a body that needs the own SP prints the message and a blank line
    // instead of running.
    spid_marker = ' ';
    std::string frame_top = stars + "\nZarlcmd Name list\n" + rule_line + "\n";
    EXPECT_EQ(printed([](FILE* f) { print_report(0x4, f, needs_sp); }),
              frame_top + "Cannot determine originating SP.\n\n" + rule_line + "\n");
    spid_marker = 'A';  // no physicals marker in this dump either
    EXPECT_EQ(printed([](FILE* f) { print_report(0x4, f, needs_sp); }),
              frame_top + "Cannot determine originating SP.\n\n" + rule_line + "\n");
}

TEST_F(KabloReport, OwnSpFoundLetsTheBodyRun)
{
    // "." names the node's own text. The peer's Signature prints "(null)" because the dump has
    // only SP A.
    static const LineSpec line[] = {{LineKind::fixed, "Name:", 8, Source::node, "."},
                                    {LineKind::fixed, "Peer:", 8, Source::peer_sp, "Signature"}};
    static const ReportBody bodies[] = {{0x4, SpNeed::own, line}, {0x8, SpNeed::own_and_peer, line}};
    build(std::string(array_data) + "reportname both 8\nreport n names\nreport n both",
          std::string(array_dump) + "<n>1</n>");
    // The sp marker and SPID index together give the own SP as "A".
    EXPECT_STREQ(my_spid(), "A");
    std::string top = stars + "\nZarlcmd Name list\n" + rule_line + "\n";
    EXPECT_EQ(printed([](FILE* f) { print_report(0x4, f, bodies); }),
              top + "Name:   1\nPeer:   (null)\n\n" + rule_line + "\n");
    // Word 8 also needs the peer SP, which the dump lacks, so it fails even though A is found. It
    // has no heading either.
    EXPECT_EQ(printed([](FILE* f) { print_report(0x8, f, bodies); }),
              stars + "\nZarlcmd (null)\n" + rule_line + "\nCannot determine originating SP.\n\n" + rule_line + "\n");
}

// One line per kind, with the value at column 10 unless noted. "Long label here:" is already past
// column 10 and gets no blank. The printline kind ignores its column and uses 31. The string kind
// with a null value prints no line, so "None" is absent. The disk list with an empty label uses
// "List of disks:", padded to 15 plus a blank. The body ends with a blank line before the rule.
TEST_F(KabloReport, LineTablesPrintEveryKind)
{
    build(std::string(array_data) + "diskstate Ready 1\ndayname Mon 1\ndayname Tue 2\nreport Unit names",
          std::string(array_dump) +
              "<Unit><Name>u1</Name><State>1</State><Flag>yes</Flag><When>86400</When>"
              "<Days><Value>1</Value><Value>2</Value></Days>"
              "<Rows><Row><Id>r1</Id></Row><Row><Id>r2</Id></Row></Rows>"
              "<Disks><Disk>0.0.1</Disk></Disks><LUNs><LUN>5</LUN></LUNs></Unit>");
    static const LineSpec lines[] = {
        {LineKind::fixed, "Name:", 10, Source::node, "Name"},
        {LineKind::fixed, "Long label here:", 10, Source::node, "Name"},
        {.kind = LineKind::fixed, .label = "State:", .column = 10, .name = "State", .table = T_DISKSTATE},
        {.kind = LineKind::fixed, .label = "Flag:", .column = 10, .name = "Flag", .yes = "ON", .no = "OFF"},
        {LineKind::fixed, "SP A sig:", 10, Source::sp_a, "Signature"},
        {LineKind::fixed, "SP B sig:", 10, Source::sp_b, "Signature"},
        {LineKind::fixed, "Own:", 10, Source::own_sp, "."},
        {.kind = LineKind::fixed, .label = "Computed:", .column = 10,
         .value = [](const ReportCall& c) { return vformat("SP %s", c.n->name.c_str()); }},
        {LineKind::placeholder, "Cabinet:", 10},
        {LineKind::printline, "Printed:", 0, Source::node, "Name"},
        {LineKind::nested, "Nested", 10, Source::node, "Rows", "Row"},
        {.kind = LineKind::decode, .label = "Decoded", .column = 10, .name = "State", .table = T_DISKSTATE,
         .dflt = "?"},
        {.kind = LineKind::boolean, .label = "Bool", .column = 10, .name = "Flag", .yes = "YES", .no = "NO"},
        {LineKind::timestamp, "Stamp", 10, Source::node, "When"},
        {.kind = LineKind::string, .label = "Time", .column = 10,
         .value = [](const ReportCall&) { return hhmm("90"); }},
        {.kind = LineKind::string, .label = "None", .column = 10, .value = [](const ReportCall&) { return hhmm(""); }},
        {LineKind::nested_list, "Rows", 10, Source::node, "Rows", "Row", "Id"},
        {.kind = LineKind::list_decode, .label = "Days", .column = 10, .name = "Days", .name2 = "Value",
         .table = T_DAYNAME},
        {LineKind::lun_list, "Luns", 10, Source::node, "LUNs", "LUN"},
        {LineKind::disk_list, "", 16},
    };
    static const ReportBody bodies[] = {{0x4, SpNeed::none, lines}};
    std::string expected = stars + "\nZarlcmd Name list\n" + rule_line + "\n"
                           "Name:     u1\n"
                           "Long label here:u1\n"
                           "State:    Ready\n"
                           "Flag:     ON\n"
                           "SP A sig: 111\n"
                           "SP B sig: (null)\n"
                           "Own:      A\n"
                           "Computed: SP Unit\n"
                           "Cabinet:  xxx\n"
                           "Printed:" + blanks(23) + "u1\n"
                           "Nested:   \n"
                           "Decoded:  Ready\n"
                           "Bool:     YES\n"
                           "Stamp:    01/02/01 00:00:00\n"
                           "Time:     01:30\n"
                           "Rows:     r1 r2\n"
                           "Days:     Mon Tue\n"
                           "Luns:     5\n"
                           "List of disks:  Bus 0 Enclosure 0 Disk 1\n"
                           "\n" + rule_line + "\n";
    EXPECT_EQ(printed([](FILE* f) { print_report(0x4, f, bodies); }), expected);
}

}  // namespace report_test
