// The shipped data file and the catalogue of report bodies agree.
#include "report_bodies.h"
#include "report_golden.h"
#include "tables.h"
#include "text.h"

#include <set>

using namespace kablo;

class KabloCatalogue : public kablo_test::KabloReports {};

// An empty dump is loaded only to read the data file; no report is printed here.
TEST_F(KabloCatalogue, EveryNamedReportHasOneBodyAndEveryAliasNamesReports)
{
    load_text("");
    std::set<uint32_t> numbers;
    // A repeated body number fails the insert and reports the number in hex.
    for (const ReportBody& body : report_bodies())
        EXPECT_TRUE(numbers.insert(body.number).second) << std::hex << body.number;
    for (const CodeRow& row : code_list(T_REPORTNAME)) {
        EXPECT_TRUE(numbers.count(static_cast<uint32_t>(row.number))) << row.text;
        EXPECT_NE(txtlist_find_value(T_REPORTHEAD, row.number), nullptr) << row.text;
    }
    for (const MapRow& alias : name_map(T_REPORTALIAS)) {
        // A value with n commas splits into n+1 names, each of which must be a report name.
        for (const std::string& part : split(alias.value, ',', 1 + count(alias.value, ',')))
            EXPECT_NE(txtlist_find_name(T_REPORTNAME, part.c_str()), -1) << alias.name << ": " << part;
    }
    EXPECT_NE(txtmap_find_name(T_REPORTALIAS, "defaultlist"), nullptr);
}
