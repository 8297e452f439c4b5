// The fixture of the configuration dump's table-section tests: ADM_DATA at its pointer, laid out by
// the flavour in force, the selection reset as a run starts it, and the check that no section
// writes target memory.
#pragma once

#include "cmdb/drt_sections.h"
#include "cmdb_fixture.h"
#include "lu_raid_records.h"
#include "regex_text.h"

#include <cstdint>
#include <set>
#include <string>

namespace cmdbtest {

class DrtTablesTest : public CmdbTest {
public:
    testkit::AdmDataImage adm{kAdm};
    const brendl::LuRaidLayouts& R = testkit::luRaidLayouts();

    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        brendl::drt_reset_selection();
    }

    // ADM_DATA as the test has built it so far.
    void placeAdm() { adm.place(host.memory); }

    // The entry numbers that printed the line of field.
    static std::set<std::int32_t> printedEntries(const std::string& text, const std::string& table,
                                                 const std::string& field) {
        std::set<std::int32_t> entries;
        const testkit::Regex head("(^|\n)" + table + "\\[(-?[0-9]+)\\]\\." + field + ": ");
        for (const testkit::RegexMatch& m : head.all(text))
            entries.insert(std::stoi(m[2]));
        return entries;
    }
};

// text repeated count times.
inline std::string repeated(const std::string& text, std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

}  // namespace cmdbtest
