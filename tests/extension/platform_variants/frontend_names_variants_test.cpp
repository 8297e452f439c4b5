// The front end's name tables under the older drivers: no data move, IRP minor codes 16-19 only,
// and the older general IOCTL rows.
#include "drvobj_trace/frontend_names.h"
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace flavours = brendl::flavours;

// One row of the name table: a lookup, the code handed to it, and the text expected under the
// older flavours and under the newest ones.
struct Case {
    // The lookup under test; it takes a 32-bit code and returns a C string, which EXPECT_STREQ
    // compares by content, not by pointer.
    const char* (*name)(std::uint32_t);
    std::uint32_t code;
    const char* older;   // o1 and o2
    const char* newest;  // n1 and n2
};

TEST(FrontEndNameVariants, OlderRowsAndTheNewestBeside) {
    const Case cases[] = {
        {brendl::sfe_opcode_name, 0xD0000080, "Unknown HIQE SFE Opcode", "SFE_DATAMOVE_OPCODE"},
        {brendl::sfe_opcode_name, 0xB0000002, "SFE_WRITE_OPCODE", "SFE_WRITE_OPCODE"},
        {brendl::scsi_op_name, 25, "Unknown SCSI OP", "SCSI_DATA_MOVE_OP"},
        {brendl::scsi_op_name, 20, "SCSI_WRITE_VERIFY_OP", "SCSI_WRITE_VERIFY_OP"},
        {brendl::irp_minor_name, 19, "DRAVEL_SFE_GENERIC_REQUEST", "DRAVEL_SFE_GENERIC_REQUEST"},
        {brendl::irp_minor_name, 20, "Unknown MINOR opcode", "DRAVEL_FIRMWARE_UPDATE"},
        {brendl::irp_minor_name, 22, "Unknown MINOR opcode", "DRAVEL_DM_DESTINATION"},
        {brendl::ioctl_name, 0x72248, "IOCTL_DRAVEL_TRESPASS", "IOCTL_DRAVEL_TRESPASS_EXECUTE"},
        {brendl::ioctl_name, 0x72254, "Unknown ioctl", "IOCTL_DRAVEL_TRESPASS_QUERY"},
        {brendl::ioctl_name, 0x72270, "Unknown ioctl", "IOCTL_DRAVEL_ZERO_FILL"},
        {brendl::ioctl_name, 0x723CD, "Unknown ioctl", "IOCTL_DRAVEL_GET_ALL_RAID_INFO"},
        {brendl::ioctl_name, 0x72250, "IOCTL_DRAVEL_MARK_BLOCK_BAD", "IOCTL_DRAVEL_MARK_BLOCK_BAD"},
        {brendl::ioctl_name, 0x72284, "IOCTL_DRAVEL_ADM_INITIALIZE", "IOCTL_DRAVEL_ADM_INITIALIZE"},
    };
    // Makes each of the four flavours current in turn, and the lookups answer by the active
    // profile. For example, scsi_op_name(25) must give "Unknown SCSI OP" under o1 and o2 but
    // "SCSI_DATA_MOVE_OP" under n1 and n2.
    for (const brendl::Profile* p : {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        // Only o1 and o2 take the older column; n1 and n2 take the newest.
        bool older = p == &flavours::o1 || p == &flavours::o2;
        // The failure text carries the flavour's name and the code in hex, so a wrong row is found
        // at once.
        for (const Case& c : cases)
            EXPECT_STREQ(c.name(c.code), older ? c.older : c.newest) << p->name << " " << std::hex << c.code;
    }
    // Resets the active profile with nullptr after the loop, so o2, the last one set, is not the
    // profile that later tests start under.
    brendl::useProfile(nullptr);
}

}  // namespace
