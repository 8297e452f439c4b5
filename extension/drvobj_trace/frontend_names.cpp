/*
 * Turns the numeric codes of the front end's request records into names. Each lookup function
 * passes one NameRow table and its own fallback text to nameOf; rows carrying a FlavourSet apply
 * only to those flavours, which is how one IOCTL code can have a different name in the older
 * drivers. ioctl_name chains two tables, using the general table's empty fallback to decide
 * whether to try the administrative table. scsi_op_short_name indexes a plain array, bounded by a
 * count chosen by flavour. The file also prints the SFE scan's progress marks and the two blocks
 * of abort counters, and it fixes the index order that callers must fill those counters in.
 */
#include "drvobj_trace/frontend_names.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"

namespace brendl {
namespace {

// The older drivers have no data move, fewer IOCTLs and one of them under its older name.
constexpr FlavourSet kNewer = kAllFlavours & ~kOlderSourceLevel;
// Operations only the 64-bit-target driver's front end has.
constexpr FlavourSet kTarget64 = flavourBit(Flavour::t64);

// Codes that fall in the gaps, such as 1 or 5 through 13, get "Unknown MAJOR opcode".
const NameRow kIrpMajors[] = {
    {0, "IRP_MJ_CREATE"},          {2, "IRP_MJ_CLOSE"},  {3, "IRP_MJ_READ"},
    {4, "IRP_MJ_WRITE"},           {14, "IRP_MJ_DEVICE_CONTROL"},
    {15, "IRP_MJ_INTERNAL_DEVICE_CONTROL"}, {18, "IRP_MJ_CLEANUP"},
};

// Minor functions 16 to 22; 20 through 22 have names only outside the older source level.
const NameRow kIrpMinors[] = {
    {16, "DRAVEL_DCA_READ"},  {17, "DRAVEL_DCA_WRITE"},          {18, "DRAVEL_INVALIDATE_CRC"},
    {19, "DRAVEL_SFE_GENERIC_REQUEST"}, {20, "DRAVEL_FIRMWARE_UPDATE", kNewer},
    {21, "DRAVEL_DM_SOURCE", kNewer}, {22, "DRAVEL_DM_DESTINATION", kNewer},
};

// 0x72248 appears twice with the disjoint sets kNewer and kOlderSourceLevel, so no flavour sees
// both names.
const NameRow kGeneralIoctls[] = {
    {0x70000, "IOCTL_DISK_GET_DRIVE_GEOMETRY"},
    {0x70014, "IOCTL_DISK_VERIFY"},
    {0x70024, "IOCTL_DISK_IS_WRITABLE"},
    {0x72220, "IOCTL_DRAVEL_DCA_QUERY"},
    {0x72228, "IOCTL_DRAVEL_WRITE_BUFFER"},
    {0x7222C, "IOCTL_DRAVEL_GET_RAID_INFO"},
    {0x72238, "IOCTL_DRAVEL_START_SHUTDOWN"},
    {0x7223C, "IOCTL_DRAVEL_WAIT_FOR_SHUTDOWN"},
    {0x72240, "IOCTL_DRAVEL_COMMIT"},
    {0x72244, "IOCTL_DRAVEL_GET_DISK_GEOMETRY"},
    {0x72248, "IOCTL_DRAVEL_TRESPASS_EXECUTE", kNewer},
    {0x72248, "IOCTL_DRAVEL_TRESPASS", kOlderSourceLevel},
    {0x7224C, "IOCTL_DRAVEL_GET_LUN_STATUS"},
    {0x72250, "IOCTL_DRAVEL_MARK_BLOCK_BAD"},
    {0x72254, "IOCTL_DRAVEL_TRESPASS_QUERY", kNewer},
    {0x72258, "IOCTL_DRAVEL_TRESPASS_OWNERSHIP_LOSS", kNewer},
    {0x7225C, "IOCTL_DRAVEL_REGISTER_FOR_CAPACITY_CHANGE_NOTIFICATION", kNewer},
    {0x72260, "IOCTL_DRAVEL_MODIFY_CAPACITY", kNewer},
    {0x72270, "IOCTL_DRAVEL_ZERO_FILL", kNewer},
    // The 64-bit-target driver has no performance-flag controls.
    {0x72274, "IOCTL_DRAVEL_SET_PERFORMANCE_FLAGS", kNewerSourceLevel},
    {0x72278, "IOCTL_DRAVEL_GET_PERFORMANCE_FLAGS", kNewerSourceLevel},
    {0x723C0, "IOCTL_ZUVIR_INSERT_DISK_VOLUME", kNewer},
    {0x723C4, "IOCTL_ZUVIR_DESTROY_DISK_VOLUME", kNewer},
    {0x723C8, "IOCTL_ZUVIR_GET_DRIVER_PARAMS", kNewer},
    {0x723CD, "IOCTL_DRAVEL_GET_ALL_RAID_INFO", kNewer},
};

// The administrative IOCTLs. They are reached only after a code misses the general table, and none
// of these rows is limited by flavour.
const NameRow kAdminIoctls[] = {
    {0x72284, "IOCTL_DRAVEL_ADM_INITIALIZE"},
    {0x72289, "IOCTL_DRAVEL_ADM_POLL"},
    {0x7228C, "IOCTL_DRAVEL_ADM_END_POLL"},
    {0x72290, "IOCTL_DRAVEL_ADM_BIND"},
    {0x72294, "IOCTL_DRAVEL_ADM_UNBIND"},
    {0x72298, "IOCTL_DRAVEL_ADM_VERIFY"},
    {0x7229C, "IOCTL_DRAVEL_ADM_GET_VERIFY_REPORT"},
    {0x722A0, "IOCTL_DRAVEL_ADM_BACKDOOR_POWER"},
    {0x722A4, "IOCTL_DRAVEL_ADM_UNIT_CONFIG"},
    {0x722A8, "IOCTL_DRAVEL_ADM_ULOG_CONTROL"},
    {0x722AD, "IOCTL_DRAVEL_ADM_RETRIEVE_ULOG"},
    {0x722B0, "IOCTL_DRAVEL_ADM_ENCLOSURE_CONFIG"},
    {0x722B4, "IOCTL_DRAVEL_ADM_SYSTEM_CONFIG"},
    {0x722B8, "IOCTL_DRAVEL_ADM_MEMORY_CONFIG"},
    {0x722BC, "IOCTL_DRAVEL_ADM_RAID_GROUP_CONFIG"},
    {0x722C1, "IOCTL_DRAVEL_ADM_RECEIVE_DIAG"},
    {0x722C8, "IOCTL_DRAVEL_ADM_GET_UNIT_CACHE"},
    {0x722CC, "IOCTL_DRAVEL_ADM_SET_UNIT_CACHE"},
    {0x722D1, "IOCTL_DRAVEL_ADM_POLL_LUN"},
    {0x722D5, "IOCTL_DRAVEL_ADM_POLL_ALL_LUNS"},
    {0x722D8, "IOCTL_DRAVEL_ADM_ZERO_DISK"},
    {0x722DC, "IOCTL_DRAVEL_ADM_PASS_THRU_READ"},
    {0x722E4, "IOCTL_DRAVEL_ADM_UNIT_CHANGE_BIND"},
    {0x722EC, "IOCTL_DRAVEL_ADM_GROUP_VERIFY"},
    {0x722F0, "IOCTL_DRAVEL_ADM_SYSTEM_VERIFY"},
    {0x722F4, "IOCTL_DRAVEL_ADM_GET_SYSTEM_INFO"},
    {0x722F8, "IOCTL_DRAVEL_ADM_REBOOT_SP"},
    {0x722FC, "IOCTL_DRAVEL_ADM_PROACTIVE_SPARE"},
    {0x80DA281C, "IOCTL_TESSANATTACH_GET_COMPAT_MODE"},
};

// The values are single bits, looked up one bit at a time; bits 23 to 29 and bit 31 have no row
// and print as "Unknown IOPB Flag".
const NameRow kIopbFlags[] = {
    {0x1, "FED_ORDERED_IO"},        {0x2, "FED_HEADQ_IO"},          {0x4, "FED_CC_IO"},
    {0x8, "FED_POST_CC_IO"},        {0x10, "FED_TAGGED_ERR_IO"},    {0x20, "FED_ACTIVE_IOPB"},
    {0x40, "FED_IOPB_DONE"},        {0x80, "FED_TAGGED_IO"},        {0x100, "FED_NO_DISC_IO"},
    {0x200, "FED_NO_DISC_IO_TAR_BSY"}, {0x400, "FED_XFER_DONE"},    {0x800, "FED_SIMPLE_IO"},
    {0x1000, "FED_CAP"},            {0x2000, "FED_NEXUS_LOCK"},     {0x4000, "FED_PUSH_ABORT"},
    {0x8000, "FED_QERR_PCCIO"},     {0x10000, "FED_RES_TMOUT_RETRIED"}, {0x20000, "FED_ABNORMAL_IO"},
    {0x40000, "FED_Q_MISMATCH_IO"}, {0x80000, "FED_SEND_FEP_STATUS"}, {0x100000, "FEP_BUFFERS_WAIT"},
    {0x200000, "FEP_DCB_WAIT"},     {0x400000, "FEP_LOGICAL_XFER"}, {0x40000000, "FED_THIS_IS_AN_MCB"},
};

// The phase flags cover bits 0 to 11 and bit 31; any other set bit gets the fallback text.
const NameRow kIopbPhaseFlags[] = {
    {0x1, "FED_ODD_IO"},        {0x2, "FED_PHASE_MIS"},    {0x4, "FED_DATA_PHASE"},
    {0x8, "FED_AUTO_STATUS"},   {0x10, "FED_DATA_OUT"},    {0x20, "FED_WDTR_MSG"},
    {0x40, "FED_SDTR_MSG"},     {0x80, "FED_MOD_PTR_MSG"}, {0x100, "FED_MPTR_ZOFF"},
    {0x200, "FED_WDTR_REJECT"}, {0x400, "FED_SDTR_REJECT"}, {0x800, "FED_MPTR_REJECT"},
    {0x80000000, "FED_SHUT_DWN"},
};

// Ops 1, 2 and 9 have no long name and print as "Unknown SCSI OP", even though the short table has
// entries at those indices.
const NameRow kScsiOps[] = {
    {0, "SCSI_NO_OP"},
    {3, "SCSI_FIRMWARE_UPDATE_OP"},
    {4, "SCSI_INVALIDATE_CRC_OP"},
    {5, "SCSI_MODE_SELECT_6_OP"},
    {6, "SCSI_MODE_SELECT_10_OP"},
    {7, "SCSI_MODE_SENSE_6_OP"},
    {8, "SCSI_MODE_SENSE_10_OP"},
    {10, "SCSI_READ_BUFFER_OP"},
    {11, "SCSI_READ_CAPACITY_OP"},
    {12, "SCSI_READ_DCA_OP"},
    {13, "SCSI_READ_OP"},
    {14, "SCSI_TEST_UNIT_READY_OP"},
    {15, "SCSI_VERIFY_OP"},
    {16, "SCSI_WRITE_BUFFER_OP"},
    {17, "SCSI_WRITE_DCA_OP"},
    {18, "SCSI_WRITE_OP"},
    {19, "SCSI_WRITE_SAME_OP"},
    {20, "SCSI_WRITE_VERIFY_OP"},
    {21, "SCSI_CHANGE_DEFINITION_OP", kTarget64},
    {22, "SCSI_OWNER_LOSS_OP", kTarget64},
    {23, "SCSI_ZERO_FILL_OP", kTarget64},
    {24, "SCSI_EAST_UPDATE_OP", kTarget64},
    {25, "SCSI_DATA_MOVE_OP", kNewer},
};

// Indexed directly by op, with 26 entries for ops 0 to 25. Each name is four characters wide for
// the terse column, hence the trailing space in "TUR ".
const char* const kScsiOpShort[kScsiOpShortNames64] = {
    "NoOp", "BIOS", "DDBS", "FIRM", "iCRC", "Sel6", "SelA", "Sen6", "SenA", "POST", "Rbuf", "Rcap", "Rdca",
    "Read", "TUR ", "Vrfy", "Wbuf", "Wdca", "Writ", "Wsam", "Wvfy", "ChDe", "OwnL", "ZerF", "EAST", "DaMv",
};

// Looked up by the whole 32-bit opcode, so 0x10000008 and 0x14000008 stay distinct. The data-move
// opcode is named only outside the older source level.
const NameRow kSfeOpcodes[] = {
    {0, "SFE_NULL_OPCODE"},
    {0x70000001, "SFE_READ_OPCODE"},
    {0xB0000002, "SFE_WRITE_OPCODE"},
    {0x90000003, "SFE_SYNCRONIZE_OPCODE"},
    {0x50000004, "SFE_PREFETCH_OPCODE"},
    {0x74000005, "SFE_SKIPMASK_READ_OPCODE"},
    {0xB4000006, "SFE_SKIPMASK_WRITE_OPCODE"},
    {0xB4000007, "SFE_WRITE_SAME_OPCODE"},
    {0x10000008, "SFE_VERIFY_OPCODE"},
    {0x14000008, "SFE_SKIPMASK_VERIFY_OPCODE"},
    {0x2000010, "SFE_DIAG_CORRUPT_CRC_OPCODE"},
    {0x2000011, "SFE_DIAG_PANIC_OPCODE"},
    {kSfeDataMoveOpcode, "SFE_DATAMOVE_OPCODE", kNewer},
};

// Single-bit flags; the top bit, kSfeHiqeInvalid, is 0x80000000. Bits without a row, such as
// 0x400, print as "Unknown HIQE SFE Flag".
const NameRow kSfeFlags[] = {
    {0x1, "SFE_UNTAGGED"},
    {0x2, "SFE_SIMPLE_TAG"},
    {0x4, "SFE_ORDERED_TAG"},
    {0x8, "SFE_HEADQ_TAG"},
    {0x10, "SFE_FED_CC_ERR"},
    {0x20, "SFE_CONDITION_MET_STATUS"},
    {0x40, "SFE_IMMEDIATE_STATUS"},
    {0x80, "SFE_FORCE_UNIT_ACCESS"},
    {0x100, "SFE_REQUEST_COUNTED"},
    {0x200, "SFE_LINKED_CDB"},
    {0x1000, "SFE_AEP_COMMAND"},
    {0x2000, "SFE_SJ_REQUEST"},
    {0x4000, "SFE_TRACE_READ_HIQE"},
    {0x40000, "SFE_REQUEST_LOGGED"},
    {0x80000, "SFE_DRIVER_REQUEST_OUTSTANDING"},
    {0x100000, "SFE_ABORTING_HIQE"},
    {0x200000, "SFE_VD_REQ_FAILED"},
    {0x400000, "SFE_VD_REQ_DROPPED"},
    {0x800000, "SFE_DETECTED_CC"},
    {0x1000000, "SFE_WAITING_FOR_BUSY_DRIVER"},
    {0x2000000, "SFE_SJ_SUB_REQUEST_ACTIVE"},
    {0x8000000, "SFE_RESTARTED_AFTER_BUSY"},
    {0x10000000, "SFE_RESTARTED_AFTER_AUTO_ASSIGN"},
    {0x20000000, "SFE_STARTED_AFTER_WAITING_FOR_HIQE"},
    {kSfeHiqeInvalid, "SFE_HIQE_INVALID"},
};

// There are no rows for bits 0x1 and 0x2, so those bits get the fallback text.
const NameRow kAepFlags[] = {
    {0x4, "AEP_FL_AUTO_TPASS_HIQE"},      {0x8, "AEP_FL_IGNORE_REQ_ON_SHUTDOWN"},
    {0x10, "AEP_FL_IGNORE_PCCIO"},        {0x20, "AEP_FL_STALLED_PCCIO"},
    {0x40, "AEP_FL_AUTO_ASSIGN_STARTED"}, {0x80, "AEP_FL_AUTO_ASSIGN_DONE"},
    {0x100, "AEP_FL_AUTO_ASSIGN_CONFUSED"}, {0x200, "AEP_FL_HIQE_TERMINATED"},
    {0x400, "AEP_FL_ALLOCED_HIQE"},       {0x800, "AEP_FL_LUN_INDIRECTION"},
    {0x1000, "AEP_FL_AUTO_ASSIGN_FLUSHED"},
};

// States 1 to 25; 0 or anything above 25 gives "Unknown AEP state".
const NameRow kAepStates[] = {
    {1, "AEP_ST_INIT_ASSIGN"},
    {2, "AEP_ST_AUTO_ASSIGN_STARTED"},
    {3, "AEP_ST_AUTO_ASSIGN_DONE"},
    {4, "AEP_ST_AUTO_ASSIGN_FAILED"},
    {5, "AEP_ST_SCSI_CDB"},
    {6, "AEP_ST_CC_CDB"},
    {7, "AEP_ST_UATN_CDB"},
    {8, "AEP_ST_INSTALL_STARTED"},
    {9, "AEP_ST_STALLED_PCCIO"},
    {10, "AEP_ST_SEND_DIAG_STARTED"},
    {11, "AEP_ST_SEND_GENERIC_STARTED"},
    {12, "AEP_ST_SUP_BUF_STARTED"},
    {13, "AEP_ST_MODE_SELECT_STARTED"},
    {14, "AEP_ST_BIND_STARTED"},
    {15, "AEP_ST_SEND_GOOD_STATUS"},
    {16, "AEP_ST_SEND_GOOD_STATUS_AND_DIE"},
    {17, "AEP_ST_TR_WAIT_SFE_ACK"},
    {18, "AEP_ST_TR_SFE_ACK_DONE"},
    {19, "AEP_ST_FORMAT_STARTED"},
    {20, "AEP_ST_DRIVE_DOWNLOAD_STARTED"},
    {21, "AEP_ST_RG_CONFIG_STARTED"},
    {22, "AEP_ST_INIT_CANCEL_BIND"},
    {23, "AEP_ST_SENT_BACK_TO_SFE"},
    {24, "AEP_ST_ZERO_DISK_STARTED"},
    {25, "AEP_ST_TRESPASS_STARTED"},
};

// Three bits. A value with several of them set has to be named one bit at a time.
const NameRow kShutdownStates[] = {
    {0x1, "SFE_SD_STARTED"},
    {0x2, "SFE_SD_WAITING_FOR_DRIVER"},
    {0x4, "SFE_SD_DRIVERS_DONE"},
};

}  // namespace

const char* irp_major_name(std::uint32_t code) { return nameOf(kIrpMajors, code, "Unknown MAJOR opcode"); }
const char* irp_minor_name(std::uint32_t code) { return nameOf(kIrpMinors, code, "Unknown MINOR opcode"); }
// The empty fallback is what lets ioctl_name tell a miss from a hit by its first character.
const char* ioctl_general_name(std::uint32_t code) { return nameOf(kGeneralIoctls, code, ""); }

const char* ioctl_name(std::uint32_t code) {
    const char* general = ioctl_general_name(code);
    // 0x72284 misses the general table, gets "", and is then named from the administrative table
    // as ADM_INITIALIZE; 0x12345 misses both and gets "Unknown ioctl".
    return general[0] != '\0' ? general : nameOf(kAdminIoctls, code, "Unknown ioctl");
}

const char* iopb_flag_name(std::uint32_t bit) { return nameOf(kIopbFlags, bit, "Unknown IOPB Flag"); }
const char* iopb_phase_flag_name(std::uint32_t bit) {
    return nameOf(kIopbPhaseFlags, bit, "Unknown IOPB Phase Flag");
}
const char* scsi_op_name(std::uint32_t op) { return nameOf(kScsiOps, op, "Unknown SCSI OP"); }
const char* scsi_op_short_name(std::uint32_t op) {
    // 26 names in the 64-bit-target flavour, 21 otherwise, so op 22 gives "OwnL" there and "UNKN"
    // elsewhere. Both counts are at most the array's size, so the index stays inside it.
    std::uint32_t names = inFlavours(kTarget64) ? kScsiOpShortNames64 : kScsiOpShortNames;
    return op < names ? kScsiOpShort[op] : "UNKN";
}

const char* sfe_opcode_name(std::uint32_t code) { return nameOf(kSfeOpcodes, code, "Unknown HIQE SFE Opcode"); }
const char* sfe_flag_name(std::uint32_t bit) { return nameOf(kSfeFlags, bit, "Unknown HIQE SFE Flag"); }
const char* aep_flag_name(std::uint32_t bit) { return nameOf(kAepFlags, bit, "Unknown HIQE AEP Flag"); }
const char* aep_state_name(std::uint32_t state) { return nameOf(kAepStates, state, "Unknown AEP state"); }
const char* sfe_shutdown_state_name(std::uint32_t bit) {
    return nameOf(kShutdownStates, bit, "Unknown Shutdown State");
}

// With the constants 11, 10 and 600: empty up to 10 prints nothing; at 11 the search line appears;
// at 20, 30 and so on a dot; at 600, 1200 and so on both a dot and a line break.
void sfe_scan_progress(std::uint32_t empty, bool found, const char* searchLine) {
    // The strict test keeps the 11th queue from also printing a dot, so the first dot comes at 20.
    if (empty > kSfeSearchLineAfter) {
        if (empty % kSfeDotEvery == 0)
            out(".");
        if (empty % kSfeLineEvery == 0)
            out("\n");
    }
    if (empty == kSfeSearchLineAfter)
        out("%s", searchLine);
    // found with empty of 11 or more is exactly the case where the search line was printed, so the
    // found queue starts on a fresh line.
    if (found && empty > kSfeSearchLineAfter - 1)
        out("\n");
}

void fabort_print_frontend_stats(const std::int32_t (&counters)[3]) {
    out("NTFE Abort Stats:\n");
    // Index 0 is requests received, 1 is given to the SFE and 2 is races, in the order fabortstats
    // reads the counters.
    out("    Requests: Rcvd = %d, GivenToSFE = %d, Race Conditions = %d\n", counters[0], counters[1], counters[2]);
    out("\n");
}

void fabort_print_sfe_stats(const std::int32_t (&counters)[5]) {
    out("SFE Abort Stats:\n");
    out("    Unstarted: Cancelled = %d\n", counters[0]);
    // counters[3], the queued count, is printed ahead of counters[1] and counters[2]; the caller's
    // array must keep that index order.
    out("    Started (Execq): Queued = %d, Cancelled: Before = %d, At Completion = %d\n", counters[3], counters[1],
        counters[2]);
    out("    GivenToAep: Cnt = %d\n", counters[4]);
    out("\n");
}

}  // namespace brendl
