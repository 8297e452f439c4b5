/*
 * Builds expected report text and runs the decoder for the report tests. The string helpers place
 * values at fixed columns, print "xxx" for unknown fields, and wrap a body in the banner and rules
 * through framed(). KabloReports reads the data file and a dump, then runs the passes. It then
 * prints a report by name and compares it with its framed golden, so load or load_text must run
 * before report.
 */
#include "report_golden.h"

#include "datafile.h"
#include "passes.h"
#include "report_bodies.h"
#include "report_frame.h"
#include "tables.h"
#include "tokenizer.h"

#include <fstream>
#include <sstream>

namespace kablo_test {

using namespace kablo;

std::string at(const std::string& label, int column, const std::string& value)
{
    // A label at or past the column gets no blanks; "Vendor Id:" at 25 gets 15.
    int pad = column - static_cast<int>(label.size());
    return label + blanks(pad > 0 ? pad : 0) + value + "\n";
}

std::string xxx(std::initializer_list<const char*> labels, int column)
{
    std::string lines;
    for (const char* label : labels)
        lines += at(label, column, "xxx");
    return lines;
}

std::string field(const std::string& label, int column, const std::string& value)
{
    // The value lands at the column after the colon: "Name" at 16 gives "Name:" plus 11 blanks. A
    // fill of zero becomes one blank, and a negative fill its absolute value.
    int fill = column - static_cast<int>(label.size()) - 1;
    if (fill == 0)
        fill = 1;
    return label + (label.empty() ? " " : ":") + blanks(fill < 0 ? -fill : fill) + value + "\n";
}

std::string state(const std::string& label, const std::string& value) { return at(label, 40, " " + value); }

std::string line31(const std::string& label, const std::string& value) { return at(label, 31, value); }

std::string framed(const std::string& heading, const std::string& blocks)
{
    std::string dashes(80, '-');
    return std::string(80, '*') + "\nZarlcmd " + heading + "\n" + dashes + "\n" + blocks + dashes + "\n";
}

std::string resume_block(const std::vector<std::string>& values)
{
    // Sixteen labels indented four blanks, with values at column 37. Values past the list's end
    // are empty, so resume_block({}) prints all labels bare.
    static const char* const labels[] = {
        "Zentha Part Number:",     "Zentha Artwork Revision:", "Zentha Assembly Revision:", "Zentha Serial Number:",
        "Vendor Part Number:",     "Vendor Artwork Number:",   "Vendor Assembly Number:",   "Vendor Serial Number:",
        "Vendor Name:",            "Location of Manufacture:", "Year of Manufacture:",      "Month of Manufacture:",
        "Day of Manufacture:",     "Assembly Name:",           "Programmable Name:",        "Programmable Revision:"};
    std::string block;
    for (size_t i = 0; i < std::size(labels); ++i)
        block += at(std::string("    ") + labels[i], 37, i < values.size() ? values[i] : "");
    return block + "\n";
}

void KabloReports::SetUp()
{
    KabloTest::SetUp();
    // Each test starts with a blank save_spid, so its first I/O module heading is printed.
    save_spid = ' ';
}

void KabloReports::load(const std::string& dump_name)
{
    std::ifstream in(std::string(KABLO_REPORT_DUMPS) + "/" + dump_name, std::ios::binary);
    ASSERT_TRUE(in) << dump_name;
    std::stringstream text;
    text << in.rdbuf();
    load_text(text.str());
}

void KabloReports::load_text(const std::string& dump)
{
    // The data file must read with result 1 before the dump is parsed; the passes then run over
    // node_root in this order.
    ASSERT_EQ(read_cfgfile(KABLO_DATA_FILE), 1);
    parse_text(dump);
    do_filter(node_root);
    do_mark(node_root);
    do_index(node_root);
}

std::string KabloReports::report(const std::string& name)
{
    int32_t number = txtlist_find_name(T_REPORTNAME, name.c_str());
    EXPECT_NE(number, -1) << name;
    return printed([&](FILE* f) { print_report(static_cast<uint32_t>(number), f); });
}

void KabloReports::expect_goldens(const std::vector<Golden>& goldens)
{
    for (const Golden& g : goldens)
        EXPECT_EQ(report(g.report), framed(g.heading, g.blocks)) << g.report;
}

}  // namespace kablo_test
