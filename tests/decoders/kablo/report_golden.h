// Golden-output helpers for the report bodies: the shipped data file, authored sample dumps, and
// expected lines composed from labels, columns and values.
#pragma once

#include "kablo_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace kablo_test {

// Label, blanks up to the column (none when the label reaches it), value, newline.
std::string at(const std::string& label, int column, const std::string& value);
// Lines of fields the dump never carries: each label, blanks up to the column, "xxx".
std::string xxx(std::initializer_list<const char*> labels, int column);
// "label:" (a blank when the label is empty), then blanks so that the value starts at the column:
// column - length - 1 of them, one when that is 0, its absolute value when negative.
std::string field(const std::string& label, int column, const std::string& value);
// Label left-justified in 40 columns, a blank, the value.
std::string state(const std::string& label, const std::string& value);
// Label left-justified in 31 columns, the value.
std::string line31(const std::string& label, const std::string& value);
// Heading and closing lines around the blocks of one report.
std::string framed(const std::string& heading, const std::string& blocks);
// The sixteen lines of a module's resume data and the empty line after them.
std::string resume_block(const std::vector<std::string>& values);

struct Golden {
    const char* report;  // report name of the data file
    const char* heading;
    std::string blocks;
};

class KabloReports : public KabloTest {
protected:
    void SetUp() override;
    // The shipped data file and one of the sample dumps, with the tree passes run.
    void load(const std::string& dump_name);
    // The shipped data file and a dump given as text.
    void load_text(const std::string& dump);
    std::string report(const std::string& name);
    void expect_goldens(const std::vector<Golden>& goldens);
};

}  // namespace kablo_test
