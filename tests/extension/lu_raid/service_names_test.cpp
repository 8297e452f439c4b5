// The name tables of the rebuild, expansion and log-RAID views at their edges.
#include "lu_raid/service_names.h"

#include <gtest/gtest.h>

#include <string>

namespace service_names_test {
namespace {

using namespace brendl;

// One lookup: the name function, the value given to it, and the exact text expected back.
struct Row {
    const char* (*name)(std::uint32_t);
    std::uint32_t value;
    const char* text;
};

// rb_state_name takes a signed value. This wrapper lets it share the table, so 0xFFFFFFFE and
// 0xFFFFFFFF reach it as -2 and -1.
const char* rbState(std::uint32_t v) { return rb_state_name(static_cast<std::int32_t>(v)); }

TEST(ServiceNames, Edges) {
    // Rows pair the last named value of a table with the first past it. lg_state_name maps both 4
    // and 10 to LG_FROZEN. Unknown values get each table's own text, and for minor states that is
    // a line with the value in signed decimal and a newline.
    const Row rows[] = {
        {rb_thread_state_name, 0, "RB_IDLE"},
        {rb_thread_state_name, 6, "RB_RESUME_IO"},
        {rb_thread_state_name, 7, "UNKNOWN"},
        {rbState, 0xFFFFFFFE, "RB_DISK_DEAD"},
        {rbState, 0xFFFFFFFF, "RB_STOPPED"},
        {rbState, 0, "UNKNOWN"},
        {rbState, 2, "RB_PAUSED"},
        {rb_op_name, 3, "RB_OP_PROACTIVE_COPY"},
        {rb_op_name, 5, "UNKNOWN"},
        {rbte_lu_type_name, 0x800000, "LU_RAID6_DISK_ARRAY"},
        {rbte_lu_type_name, 0x400000, "UNKNOWN"},
        {xd_state_name, 0, "UNKNOWN"},
        {xd_state_name, 10, "UNKNOWN"},
        {xd_state_name, 12, "UNKNOWN"},
        {xd_state_name, 18, "XD_VERIFY_STARTED"},
        {xd_state_name, 19, "UNKNOWN"},
        {xdts_lu_type_name, 0x100000, "LU_FAST_RAID3_ARRAY"},
        {xdts_lu_type_name, 0x20000, "UNKNOWN"},
        {xdts_lu_type_name, 0x800000, "UNKNOWN"},
        {lg_state_name, 4, "LG_FROZEN"},
        {lg_state_name, 10, "LG_FROZEN"},
        {lg_state_name, 7, "STATE ERROR"},
        {lg_peer_state_name, 0, "UNKNOWN STATE"},
        {lg_peer_state_name, 3, "DEAD"},
        {lg_resource_state_name, 1, "NOT ALLOCATED"},
        {lg_resource_state_name, 3, "UNKNOWN"},
        {lgqe_type_name, 14, "Slave Reb/Ver/Eq"},
        {lgqe_type_name, 0, "UNKNOWN"},
        {lgqe_minor_state_name, 1, "LG_LGQE_UNAVAILABLE"},
        {lgqe_minor_state_name, 23, "LG_LGQE_NEW"},
        {lgqe_minor_state_name, 46, "LG_LGQE_WAITING_FOR_BAL_RES_ACK"},
        {lgqe_minor_state_name, 0, "UNKNOWN MINOR STATE: 0\n"},
        {lgqe_minor_state_name, 47, "UNKNOWN MINOR STATE: 47\n"},
        {lgqe_minor_state_name, 0xFFFFFFFF, "UNKNOWN MINOR STATE: -1\n"},
        {lgqe_region_name, 0, "Cleaner Path"},
        {lgqe_region_name, 5, "IO Path"},
    };
    // The names are compared as strings, with the value shown when one differs.
    for (const Row& row : rows)
        EXPECT_EQ(std::string(row.name(row.value)), row.text) << row.value;
}

}  // namespace
}  // namespace service_names_test
