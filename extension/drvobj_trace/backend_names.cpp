/*
 * Turns codes and flag bits of the back end's lock and SCB records into their printed names, and
 * registers the device table's help. Each accessor hands its value to nameOf along with one of the
 * value-to-name tables and a fallback text for values the table does not list. Negative codes are
 * stored as the 32-bit two's-complement words the target holds, so they compare equal to words
 * read raw. The lock queue list gives the other views the three queue headings and header symbols
 * in listing order.
 */
#include "drvobj_trace/backend_names.h"

#include "framework/help.h"
#include "framework/names.h"

namespace brendl {
namespace {

// The device table's commands read the same in every flavour.
const HelpRecord kDeviceHelp[] = {
    {"!dev\n  Display DEVICE for all devices\n!dev <device id>\n  Display DEVICE for the specified device\n"
     "!dev <device ptr>\n  Display DEVICE for the specified device\n",
     kAllFlavours},
    {"!devdrv <device driver ptr>\n  Display DEVICE_DRIVER for the specified driver\n", kAllFlavours},
};
// This is a namespace-scope object, so its constructor registers the records during static
// initialisation, before any command runs.
const HelpRegistration registerDeviceHelp(kDeviceHelp);

// Each row is a single bit. A flags word with several bits set needs one lock_flag_name call per
// bit.
const NameRow kLockFlags[] = {
    {0x1, "LOCK_FLAG_READ"},
    {0x2, "LOCK_FLAG_WRITE"},
    {0x4, "LOCK_FLAG_HOLE"},
    {0x8, "LOCK_FLAG_ONLY"},
};

// A negative code as the 32-bit word the target holds.
constexpr std::uint32_t kNegative(std::int32_t code) { return static_cast<std::uint32_t>(code); }

// Check-condition codes from 257 (none at 284, 290 and 291), port status codes from 0x80000000,
// transport errors from -2 down to -25 and -33 to -35.
const NameRow kScbErrors[] = {
    {257, "SCSI_CC_NOERR"},
    {258, "SCSI_CC_AUTO_REMAPPED"},
    {259, "SCSI_CC_RECOVERED_BAD_BLOCK"},
    {260, "SCSI_CC_RECOVERED_ERR_CANT_REMAP"},
    {261, "SCSI_CC_PFA_THRESHOLD_REACHED"},
    {262, "SCSI_CC_RECOVERED_ERR_NOSYNCH"},
    {263, "SCSI_CC_RECOVERED_ERR"},
    {264, "SCSI_CC_BECOMING_READY"},
    {265, "SCSI_CC_NOT_SPINNING"},
    {266, "SCSI_CC_NOT_READY"},
    {267, "SCSI_CC_FORMAT_CORRUPTED"},
    {268, "SCSI_CC_MEDIA_ERROR_BAD_DEFECT_LIST"},
    {269, "SCSI_CC_HARD_BAD_BLOCK"},
    {270, "SCSI_CC_MEDIA_ERR_CANT_REMAP"},
    {271, "SCSI_CC_HARDWARE_ERROR_PARITY"},
    {272, "SCSI_CC_HARDWARE_ERROR"},
    {273, "SCSI_CC_ILLEGAL_REQUEST"},
    {274, "SCSI_CC_DEV_RESET"},
    {275, "SCSI_CC_MODE_SELECT_OCCURRED"},
    {276, "SCSI_CC_SYNCH_SUCCESS"},
    {277, "SCSI_CC_SYNCH_FAIL"},
    {278, "SCSI_CC_UNIT_ATTENTION"},
    {279, "SCSI_CC_ABORTED_CMD_PARITY_ERROR"},
    {280, "SCSI_CC_ABORTED_CMD"},
    {281, "SCSI_CC_UNEXPECTED_SENSE_KEY"},
    {282, "SCSI_CC_MEDIA_ERR_DO_REMAP"},
    {283, "SCSI_CC_MEDIA_ERR_DONT_REMAP"},
    {285, "SCSI_CC_HARDWARE_ERROR_NO_SPARE"},
    {286, "SCSI_CC_GENERAL_FIRMWARE_ERROR"},
    {287, "SCSI_CC_MEDIA_ERR_WRITE_ERROR"},
    {288, "SCSI_CC_DEFECT_LIST_ERROR"},
    {289, "SCSI_CC_VENDOR_SPECIFIC_09_80_00"},
    {292, "SCSI_CC_RECOVERED_WRITE_FAULT"},
    {293, "SCSI_CC_MEDIA_ERROR_WRITE_FAULT"},
    {294, "SCSI_CC_HARDWARE_ERROR_WRITE_FAULT"},
    {295, "SCSI_CC_INTERNAL_TARGET_FAILURE"},
    {296, "SCSI_CC_RECOVERED_DEFECT_LIST_ERROR"},
    {297, "SCSI_CC_ABORTED_CMD_ATA_TO"},
    {0x80000000, "SCSI_DEVICE_RESERVED"},
    {0x80000001, "SCSI_DEVICE_BUSY"},
    {0x80000002, "SCSI_AUTO_SENSE_FAILED"},
    {0x80000003, "SCSI_CHECK_CONDITION_PENDING"},
    {0x80000004, "SCSI_CHECK_COND_OTHER_SLOT"},
    {kNegative(-2), "SCSI_UNEXPECTEDDISCONNECT"},
    {kNegative(-3), "SCSI_BADINTERRUPT"},
    {kNegative(-4), "SCSI_BADBUSPHASE"},
    {kNegative(-5), "SCSI_BADMESSAGE"},
    {kNegative(-6), "SCSI_BADSTATUS"},
    {kNegative(-7), "SCSI_BADRESELECTION"},
    {kNegative(-8), "SCSI_PARITYERROR"},
    {kNegative(-9), "SCSI_MSGPARERR"},
    {kNegative(-10), "SCSI_STATUSPARITYERROR"},
    {kNegative(-11), "SCSI_INT_SCB_NOT_FOUND"},
    {kNegative(-12), "SCSI_DEVICE_NOT_PRESENT/SCSI_SELECTIONTIMEOUT"},
    {kNegative(-13), "SCSI_BUSRESET/SCSI_DRVABORT"},
    {kNegative(-14), "SCSI_USERRESET"},
    {kNegative(-15), "SCSI_USERABORT"},
    {kNegative(-16), "SCSI_XFERCOUNTNOTZERO"},
    {kNegative(-17), "SCSI_TOOMUCHDATA"},
    {kNegative(-18), "SCSI_BUSSHUTDOWN"},
    {kNegative(-19), "SCSI_INVALIDSCB"},
    {kNegative(-20), "SCSI_SLOT_BUSY"},
    {kNegative(-21), "SCSI_CHANNEL_INACCESSIBLE"},
    {kNegative(-22), "SCSI_FCP_INVALIDRSP"},
    {kNegative(-23), "SCSI_DEVICE_NOT_READY"},
    {kNegative(-24), "SCSI_IO_TIMEOUT_ABORT"},
    {kNegative(-25), "SCSI_IO_LINKDOWN_ABORT"},
    {kNegative(-33), "SCSI_NO_DEVICE_DRIVER"},
    {kNegative(-34), "SCSI_UNSUPPORTEDFUNCTION"},
    {kNegative(-35), "SCSI_UNSUPPORTED_IOCTL_OPTION"},
};

// Only 0 and 1 have names; any other word gets the fallback text.
const NameRow kScbDevReset[] = {
    {0, "SCB_NO_DEV_RESET"},
    {1, "SCB_RESET_DEVICE"},
};

// Here -1 is the word 0xFFFFFFFF, which means verify. Every other nonzero word, such as 5, gets
// the fallback text.
const NameRow kScbXferFlags[] = {
    {0, "SCB_NO_VERIFY_XFER_CT"},
    {kNegative(-1), "SCB_VERIFY_XFER_CT"},
};

// The names cover four low bits and two high bits, 0x10000000 and 0x80000000. As with the lock
// flags, the caller passes one bit at a time.
const NameRow kScbDriverFlags[] = {
    {0x1, "READ_HIT"},
    {0x2, "PARTIAL_READ_HIT"},
    {0x4, "DISC_DURING_DATAIN"},
    {0x8, "SCB_ON_EXT_FCB_QUEUE"},
    {0x10000000, "ANOTHER_CDB"},
    {0x80000000, "SCB_DONE"},
};

// The direction names, then their letters for the one-line form.
const NameRow kScbDirections[] = {
    {0, "SCB_DIR_NO_XFER"},
    {1, "SCB_DIR_READ"},
    {kNegative(-1), "SCB_DIR_WRITE"},
};
// The rows run value for value with kScbDirections, so the long and short forms always agree on
// which values are known.
const NameRow kScbDirectionLetters[] = {
    {0, "N"},
    {1, "R"},
    {kNegative(-1), "W"},
};

}  // namespace

// The definition has external linkage to match the extern declaration in the header, whose size is
// kLockQueueArrays. The row order, read then write then wait, is the order the queues are listed.
const LockQueue kLockQueues[kLockQueueArrays] = {
    {"NLM Read Lock Queue: \n", "VERIDADOR!NLM_read_lock_hdr"},
    {"NLM Write Lock Queue: \n", "VERIDADOR!NLM_write_lock_hdr"},
    {"NLM Wait Lock Queue: \n", "VERIDADOR!NLM_wait_lock_hdr"},
};

const char* lock_flag_name(std::uint32_t bit) { return nameOf(kLockFlags, bit, "Unknown LOCK_REQUEST flag"); }

// brief picks the letter table with "?" as its fallback. For example, 0xFFFFFFFF gives "W" in
// brief form and "SCB_DIR_WRITE" otherwise.
const char* scb_dir_name(std::uint32_t direction, bool brief) {
    return brief ? nameOf(kScbDirectionLetters, direction, "?")
                 : nameOf(kScbDirections, direction, "Unknown SCB Direction");
}
const char* scb_dev_reset_name(std::uint32_t flag) {
    return nameOf(kScbDevReset, flag, "Unknown SCB Dev Reset Flag");
}
// Any word other than 0 or 0xFFFFFFFF gets the fallback string exactly as written.
const char* scb_xfer_flag_name(std::uint32_t flag) { return nameOf(kScbXferFlags, flag, "Normal postive value"); }
const char* scb_driver_flag_name(std::uint32_t bit) {
    return nameOf(kScbDriverFlags, bit, "Unknown SCB Driver Flag");
}
// A code that the table skips, such as 284, gets the unknown text. The code 0xFFFFFFF4 (-12) gets
// the one combined name that holds both of its meanings.
const char* scb_error_name(std::uint32_t code) { return nameOf(kScbErrors, code, "Unknown SCB Error Code"); }

}  // namespace brendl
