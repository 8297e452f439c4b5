// An accessor whose type information is incomplete: the failure is printed, the result is 0, and
// the lookup is asked again on the next call, so that it succeeds once the type is complete. A
// binary of its own, since a complete lookup is kept for the rest of the load.
#include "adm_layout.h"

#include "extension_kit.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/lustat_helpers64.h"
#include "target64/lu_raid/slot_status64.h"

#include <gtest/gtest.h>

namespace {

using namespace admtest;
using namespace brendl::t64;

class AdmLookupFailure : public testkit::ExtensionTest {};

TEST_F(AdmLookupFailure, AFailedLookupIsAskedAgain)
{
    testkit::TypedTable table;
    table.types = admTypes();
    table.types["LOGICAL_UNIT"].fields.erase("unit_type");
    table.types["LOGICAL_UNIT"].fields.erase("capacity");
    table.types["ADM_DATA"].fields.erase("fru_tabl");
    table.install();
    placeDatabases(host.memory);
    host.memory.put32(unit(kUnitsA, 1) + kUnitType, 0x2000);
    host.memory.put64(unit(kUnitsA, 1) + kCapacity, 90);
    host.clearLogs();

    const struct {
        std::uint64_t (*call)();
        const char* text;
    } cases[] = {
        {[]() -> std::uint64_t { return adm_lu_unit_type(kAdmA, 1); }, "Error in reading unit_type offset of LOGICAL_UNIT \n"},
        {[]() -> std::uint64_t { return adm_lu_capacity(kAdmA, 1); }, "Error in reading capacity offset of LOGICAL_UNIT \n"},
        {[]() -> std::uint64_t { return adm_fru_partition_lun(kAdmA, 1, 0); }, "Error in reading fru_tabl offset of ADM_DATA \n"},
    };
    for (const auto& c : cases) {
        host.clearLogs();
        EXPECT_EQ(c.call(), 0u);
        EXPECT_EQ(host.output, c.text);
    }

    table.types = admTypes();
    host.clearLogs();
    EXPECT_EQ(adm_lu_unit_type(kAdmA, 1), 0x2000u);
    EXPECT_EQ(adm_lu_capacity(kAdmA, 1), 90u);
    EXPECT_EQ(adm_fru_partition_lun(kAdmA, 1, 0), 0u);
    EXPECT_EQ(host.output, "");
    EXPECT_TRUE(host.writes.empty());
    host.typedReads = nullptr;
}

TEST_F(AdmLookupFailure, StatusHelpersStopAtAMissingField)
{
    // The sample layout has no unit cache parameters, no drive group numbers and no CM_LOCAL.
    testkit::TypedTable table;
    table.types = admTypes();
    table.install();
    placeDatabases(host.memory);
    brendl::admDataAddress = kAdmA;
    host.clearLogs();

    EXPECT_FALSE(lustat_cache_tables());
    EXPECT_EQ(host.output, "Error in reading unit_cache_params offset of LOGICAL_UNIT \n");
    EXPECT_EQ(lustat_table_cache.unitTable, 0u) << "no table of an earlier fill is left";

    host.clearLogs();
    SlotStatusRecord record{};
    record.drive = 3;
    record.code = 0x55;
    EXPECT_EQ(spstat_slot_status(&record), 0u);
    EXPECT_EQ(host.output, "Error in reading group_id offset of FRU \n");
    EXPECT_EQ(record.code, 0x55u) << "the record stays as the caller prepared it";
    EXPECT_EQ(record.filled, 0u);

    host.clearLogs();
    EXPECT_EQ(cm_local_fru_valid(3), 0u);
    EXPECT_EQ(host.output, "Error in reading valid_frus offset of CM_LOCAL \n");
    EXPECT_TRUE(host.writes.empty());
    brendl::admDataAddress = 0;
    host.typedReads = nullptr;
}

}  // namespace
