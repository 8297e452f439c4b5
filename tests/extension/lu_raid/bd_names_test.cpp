// The bind driver's name tables: algorithms, the flag names of one bit each and the ioctl and
// configuration-manager message names, with their fallbacks.
#include "lu_raid/bd_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bd_names_test {
namespace {

using namespace brendl;

// fn is the name lookup under test, and code is the value passed to it.
struct NameCase {
    const char* (*fn)(std::uint32_t);
    std::uint32_t code;
    const char* expected;  // null: no name
};

// Algorithms 27 and above are INVALID. A flag name needs the one bit it belongs to, and a bit past
// the known ones gives the "Unknown" text. Message codes with no name return null, as 2, 66 and
// 0x1000001 do.
const NameCase kNames[] = {
    {bd_algorithm_name, 0, "NEW ZOD"},
    {bd_algorithm_name, 23, "TRANSITION ON ASSIGN"},
    {bd_algorithm_name, 26, "STORE_ZM_ERROR"},
    {bd_algorithm_name, 27, "INVALID"},
    {bd_algorithm_name, 0xFFFFFFFF, "INVALID"},
    {bd_ts_flag_name, 0x1, "BD_TS_FLAG_BDDB_BDTS_IN_USE"},
    {bd_ts_flag_name, 0x40000, "BD_TS_FLAG_ZERO_MAP_LOCK_HELD"},
    {bd_ts_flag_name, 0x80000, "Unknown BDTS flag"},
    {bd_db_flag_name, 0x40, "BD_DB_FLAG_ZEROING_COMPLETING"},
    {bd_db_flag_name, 0x400, "BD_DB_FLAG_CM_NOTIFIED_OF_SHUTDOWN"},
    {bd_db_flag_name, 0x800, "Unknown BDDB flag"},
    {bd_cm_message_name, 1, "To CM:BD_CM_NEW_ZERO_ON_DEMAND_STARTING"},
    {bd_cm_message_name, 2, nullptr},
    {bd_cm_message_name, 49, "BD_START_ZEROING_ON_DEMAND"},
    {bd_cm_message_name, 65, "BD_ENABLE_BACKGROUND_ZEROING"},
    {bd_cm_message_name, 66, nullptr},
    {bd_cm_message_name, 0x1000001, nullptr},
    {bd_cm_message_name, 0x1000002, "To CM:BD_CM_ZERO_MAP_CREATING"},
    {bd_cm_message_name, 0x3000004, "To CM:BD_CM_ZERO_MAP_TRANSITION_UPDATE (UData zeroed)"},
};

TEST(BindDriverNames, CodesAndFallbacks) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.code);
        // A null expected result is compared as a pointer. Otherwise a null result becomes
        // "(null)", so it fails the comparison instead of building a string from null.
        const char* name = c.fn(c.code);
        if (c.expected == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_EQ(std::string(name ? name : "(null)"), c.expected);
    }
}

}  // namespace
}  // namespace bd_names_test
