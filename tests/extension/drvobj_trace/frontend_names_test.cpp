// The front end's name tables: IRP functions and IOCTLs, IOPB flags and operations, HIQE opcodes
// and flags, auto-assign states and flags, SFE shutdown states.
#include "drvobj_trace/frontend_names.h"

#include <gtest/gtest.h>

#include <string>

namespace frontend_names_test {
namespace {

using NameFn = const char* (*)(std::uint32_t);

// One check: the name function, its spelled name for the failure message, the value passed and the
// text expected.
struct NameCase {
    NameFn fn;
    const char* fnName;
    std::uint32_t value;
    const char* text;
};

// #fn turns the function expression into text, so a failing case names the function it called.
#define NAME(fn, value, text) {fn, #fn, value, text}

// Checks the named values and each function's fallback for values it does not know.
TEST(FrontEndNames, Tables) {
    // Fallbacks differ by function: ioctl_general_name returns an empty string for an unknown
    // code, while ioctl_name returns "Unknown ioctl". Short SCSI names are four characters, padded
    // as in "TUR ", and any value without one, even 0xFFFFFFFF, gives "UNKN". Values between named
    // ones, such as major opcode 1 or SCSI op 9, also get the fallback text.
    const NameCase cases[] = {
        NAME(brendl::irp_major_name, 0, "IRP_MJ_CREATE"),
        NAME(brendl::irp_major_name, 2, "IRP_MJ_CLOSE"),
        NAME(brendl::irp_major_name, 15, "IRP_MJ_INTERNAL_DEVICE_CONTROL"),
        NAME(brendl::irp_major_name, 18, "IRP_MJ_CLEANUP"),
        NAME(brendl::irp_major_name, 1, "Unknown MAJOR opcode"),
        NAME(brendl::irp_minor_name, 19, "DRAVEL_SFE_GENERIC_REQUEST"),
        NAME(brendl::irp_minor_name, 21, "DRAVEL_DM_SOURCE"),
        NAME(brendl::irp_minor_name, 15, "Unknown MINOR opcode"),
        NAME(brendl::ioctl_general_name, 0x70000, "IOCTL_DISK_GET_DRIVE_GEOMETRY"),
        NAME(brendl::ioctl_general_name, 0x7225C, "IOCTL_DRAVEL_REGISTER_FOR_CAPACITY_CHANGE_NOTIFICATION"),
        NAME(brendl::ioctl_general_name, 0x72289, ""),
        NAME(brendl::ioctl_name, 0x723C8, "IOCTL_ZUVIR_GET_DRIVER_PARAMS"),
        NAME(brendl::ioctl_name, 0x72284, "IOCTL_DRAVEL_ADM_INITIALIZE"),
        NAME(brendl::ioctl_name, 0x722AD, "IOCTL_DRAVEL_ADM_RETRIEVE_ULOG"),
        NAME(brendl::ioctl_name, 0x722D5, "IOCTL_DRAVEL_ADM_POLL_ALL_LUNS"),
        NAME(brendl::ioctl_name, 0x722FC, "IOCTL_DRAVEL_ADM_PROACTIVE_SPARE"),
        NAME(brendl::ioctl_name, 0x722E0, "Unknown ioctl"),
        NAME(brendl::ioctl_name, 0x722E8, "Unknown ioctl"),
        NAME(brendl::ioctl_name, 0x722AC, "Unknown ioctl"),
        NAME(brendl::iopb_flag_name, 0x1, "FED_ORDERED_IO"),
        NAME(brendl::iopb_flag_name, 0x400000, "FEP_LOGICAL_XFER"),
        NAME(brendl::iopb_flag_name, 0x40000000, "FED_THIS_IS_AN_MCB"),
        NAME(brendl::iopb_flag_name, 0x800000, "Unknown IOPB Flag"),
        NAME(brendl::iopb_phase_flag_name, 0x800, "FED_MPTR_REJECT"),
        NAME(brendl::iopb_phase_flag_name, 0x1000, "Unknown IOPB Phase Flag"),
        NAME(brendl::scsi_op_name, 0, "SCSI_NO_OP"),
        NAME(brendl::scsi_op_name, 1, "Unknown SCSI OP"),
        NAME(brendl::scsi_op_name, 9, "Unknown SCSI OP"),
        NAME(brendl::scsi_op_name, 20, "SCSI_WRITE_VERIFY_OP"),
        NAME(brendl::scsi_op_name, 25, "SCSI_DATA_MOVE_OP"),
        NAME(brendl::scsi_op_name, 21, "Unknown SCSI OP"),
        NAME(brendl::scsi_op_short_name, 0, "NoOp"),
        NAME(brendl::scsi_op_short_name, 1, "BIOS"),
        NAME(brendl::scsi_op_short_name, 4, "iCRC"),
        NAME(brendl::scsi_op_short_name, 14, "TUR "),
        NAME(brendl::scsi_op_short_name, 20, "Wvfy"),
        NAME(brendl::scsi_op_short_name, 21, "UNKN"),
        NAME(brendl::scsi_op_short_name, 25, "UNKN"),
        NAME(brendl::scsi_op_short_name, 0xFFFFFFFF, "UNKN"),
        NAME(brendl::sfe_opcode_name, 0, "SFE_NULL_OPCODE"),
        NAME(brendl::sfe_opcode_name, 0x90000003, "SFE_SYNCRONIZE_OPCODE"),
        NAME(brendl::sfe_opcode_name, 0x14000008, "SFE_SKIPMASK_VERIFY_OPCODE"),
        NAME(brendl::sfe_opcode_name, 0xD0000080, "SFE_DATAMOVE_OPCODE"),
        NAME(brendl::sfe_opcode_name, 0x12345678, "Unknown HIQE SFE Opcode"),
        NAME(brendl::sfe_flag_name, 0x100, "SFE_REQUEST_COUNTED"),
        NAME(brendl::sfe_flag_name, 0x20000000, "SFE_STARTED_AFTER_WAITING_FOR_HIQE"),
        NAME(brendl::sfe_flag_name, 0x400, "Unknown HIQE SFE Flag"),
        NAME(brendl::sfe_flag_name, 0x4000000, "Unknown HIQE SFE Flag"),
        NAME(brendl::aep_flag_name, 0x1000, "AEP_FL_AUTO_ASSIGN_FLUSHED"),
        NAME(brendl::aep_flag_name, 0x1, "Unknown HIQE AEP Flag"),
        NAME(brendl::aep_state_name, 1, "AEP_ST_INIT_ASSIGN"),
        NAME(brendl::aep_state_name, 16, "AEP_ST_SEND_GOOD_STATUS_AND_DIE"),
        NAME(brendl::aep_state_name, 25, "AEP_ST_TRESPASS_STARTED"),
        NAME(brendl::aep_state_name, 0, "Unknown AEP state"),
        NAME(brendl::aep_state_name, 26, "Unknown AEP state"),
        NAME(brendl::sfe_shutdown_state_name, 0x2, "SFE_SD_WAITING_FOR_DRIVER"),
        NAME(brendl::sfe_shutdown_state_name, 0x8, "Unknown Shutdown State"),
    };
    // EXPECT_STREQ compares the texts, not the pointers, and the streamed message shows the
    // function and the value in hex.
    for (const NameCase& c : cases)
        EXPECT_STREQ(c.fn(c.value), c.text) << c.fnName << "(0x" << std::hex << c.value << ")";
}

}  // namespace
}  // namespace frontend_names_test
