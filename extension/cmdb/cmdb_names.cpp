/*
 * Turns the numeric codes found in configuration-manager records into printable names, for the
 * request, queue, database-operation, state and resume-PROM views. Most lookups scan a table of
 * NameRun entries with nameInRuns; bit flags, sparse codes and PROM status go through nameOf over
 * NameRow tables. A row is only used when the current target's flavour is in its FlavourSet, so
 * one table can carry codes that exist in some drivers only. Each lookup returns a fixed string
 * and falls back to its own unknown text, so callers always get something printable. Special
 * request identifiers are matched by tag, then split into a kind and a payload that are printed
 * together.
 */
#include "cmdb/cmdb_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"

#include <initializer_list>
#include <span>

namespace brendl {
namespace {

// Codes that run consecutively from first, one name each, in the drivers of flavours.
struct NameRun {
    // The code of the first name; the run covers first up to first plus the number of names, less
    // one.
    std::uint32_t first;
    // Names in code order, with no gaps: a code with no name ends the run and starts the next run.
    std::initializer_list<const char*> names;
    // Defaults to every flavour, so only runs that exist in some drivers need to name their set.
    FlavourSet flavours = kAllFlavours;
};

// The first run, in array order, that holds code and whose flavours include the current target's
// gives the name; otherwise unknown comes back. For example, code 0x0113 in kRequestStates falls
// past the 18-name run at 0x0100 (0x0100 to 0x0111) and lands on the run at 0x0113. Code 0x0112
// matches no run and gets the unknown text.
const char* nameInRuns(std::span<const NameRun> runs, std::uint32_t code, const char* unknown) {
    // Because the first match wins, the order of runs decides between runs whose codes and
    // flavours overlap.
    for (const NameRun& run : runs)
        if (code >= run.first && code - run.first < run.names.size() && inFlavours(run.flavours))
            return run.names.begin()[code - run.first];
    // Returned as given, so callers pass their own text for codes that are unknown or belong to
    // another flavour.
    return unknown;
}

// Host-interface operation codes. The gaps between runs (137, and 167 to 168) have no name. Code
// 145 is named only under kOlderSourceLevel, and 192 and 194 only under kBesideSecondPlatform;
// every other flavour gets the unknown text for them.
const NameRun kHiOps[] = {
    {1, {"HI_CLOSE", "HI_OPEN", "HI_READ", "HI_WRITE", "HI_REPORT", "HI_SHUTDOWN", "HI_CORRUPT_CRC"}},
    {64, {"HI_SCSI_CDB", "HI_SCSI_CANCEL"}},
    {128, {
             "HI_ASSIGN", "HI_BIND", "HI_CHANGE_FRU_STATE", "HI_UNSOLICITED_CTRL", "HI_FORMAT_DISK", "HI_INSTALL",
             "HI_LOG_CONTROL", "HI_TRESPASS", "HI_RELEASE"}},
    {138, {
             "HI_ZERO_DISK", "HI_UNBIND", "HI_BACKDOOR_POWER", "HI_RG_CONFIGURATION", "HI_DIAGNOSE",
             "HI_ERASE_DATABASE", "HI_DOWNLOAD"}},
    {145, {"HI_FRU_VERIFY"}, kOlderSourceLevel},
    {146, {
             "HI_CHANGE_BIND", "HI_ABORT_BIND", "HI_UNIT_CACHE_PARAM", "HI_EN_DIS_SYSTEM_CACHE",
             "HI_SYSTEM_CACHE_PARAM", "HI_SYNCHRONIZE_TIME", "HI_PW", "HI_PW_REQ", "HI_CHANGE_HOST_INTERFACE",
             "HI_EN_DIS_BBU_SNIFF", "HI_SEND_DIAG", "HI_SEND_DIAG_DUAL", "HI_SUP_BUF", "HI_PERIODIC_ERRORS",
             "HI_STATS_LOGGING", "HI_CHANGE_SYSTEM_TYPE", "HI_SEND_DIAG_DUAL/HI_CHANGE_FR3_PARAMETERS",
             "HI_CHANGE_SYSTEM_CONFIG", "HI_SAVE_PAGES", "HI_CHANGE_EXT_SYS_MEM", "HI_EN_DIS_READ_CACHE"}},
    {169, {
             "HI_WIPE_PCMCIA_MEMORY", "HI_FLASH_REQUEST", "HI_CHANGE_AUTO_FORMAT", "HI_CHANGE_VERIFY_CONFIG",
             "HI_DRIVE_DOWNLOAD", "HI_CHANGE_DISCOVERY_FLAGS", "SERIAL_DRIVE_DOWNLOAD",
             "HI_CHANGE_SERIAL_NUMBER"}},
    {190, {"HI_GROUP_VERIFY"}},
    {192, {"HI_REBOOT_SP"}, kBesideSecondPlatform},
    {194, {"HI_LCC_SYNC_CMD"}, kBesideSecondPlatform},
    {197, {"HI_LCC_FAULT_INSERTION"}},
};

// Selects runs that only the 64-bit target's driver defines.
constexpr FlavourSet kRowsOf64BitTarget = flavourBit(Flavour::t64);

// Request state codes: the high byte groups the states of one kind of request and the low byte
// counts steps from the run's first code. Some run starts skip codes (0x0113 after a run ending at
// 0x0111), so a skipped code prints as unknown.
const NameRun kRequestStates[] = {
    {0x0001, {
             "ASSIGN_SANITY_CHECKS", "ASSIGN_START_ASSIGN", "ASSIGN_GLUT_READ", "ASSIGN_RAID_GROUP_DB_READ",
             "ASSIGN_FRU_READ", "ASSIGN_EXPANSION_CHKPTS_READ", "ASSIGN_FRU_SIGNATURE_READ",
             "ASSIGN_GET_ASSIGN_WORD", "ASSIGN_WRITE_NEW_ASSIGN_WORD", "ASSIGN_NONVOL_CHECK_FINISHED",
             "ASSIGN_DEGRADED_UNIT", "ASSIGN_VERIFY_NEEDED", "ASSIGN_DONE", "WAIT_NEEDS_REBUILD_SEND_CHKPTS"}},
    {0x0012, {
             "ASSIGN_WAITING_FOR_CACHE_ENABLE", "ASSIGN_CACHE_READY", "ASSIGN_DONE_WAITING_ON_AEP",
             "ASSIGN_NR_TRANSITION_STATE", "ASSIGN_PROCESS_PENDED_QUEUE_TIMEOUT",
             "ASSIGN_WAITING_ON_PENDED_QUEUE"}},
    {0x0019, {
             "ASSIGN_CONTINUE_ZERO_ON_DEMAND", "ASSIGN_COMPLETE_CONTINUE_ZERO_ON_DEMAND",
             "ASSIGN_CONTINUE_ZERO_ON_DEMAND_FAILED"}},
    {0x0100, {
             "BIND_START", "BIND_START_WAIT_PEER", "BIND_START_PEER_ACK", "BIND_DEFINES_FAILED",
             "BIND_DEFINES_SUCCESS", "BIND_START_ZERO_ON_DEMAND", "BIND_STARTED_ZERO_ON_DEMAND",
             "BIND_ZERO_ON_DEMAND_FAILED", "BIND_UPDATE_DB_ON_DISK", "BIND_FIXLUN_RESTORE_DB",
             "BIND_FRU_SIG_FAILED", "BIND_CANCELLED", "BIND_WRITING_FRU_SIGS", "BIND_DONE",
             "BIND_WRITE_DB_COMPLETE", "BIND_SYNC_DEFINE", "BIND_PRE_ZERO_ON_DEMAND",
             "BIND_PRE_ZERO_ON_DEMAND_FRU_SIG"}},
    {0x0113, {"BIND_SYNC_COMPLETE"}},
    {0x0117, {
             "BIND_WAIT_WRITE_VLUT", "BIND_REWRITE_VLUT_COMPLETE", "BIND_REQUEST_ZERO_ON_DEMAND",
             "BIND_CHECK_ZERO_ON_DEMAND"}},
    {0x011D, {
             "CONTROLLER_BIND_BINDING", "CONTROLLER_BIND_START_PEER_ACK", "CONTROLLER_BIND_DEFINE",
             "CONTROLLER_BIND_DEFINES_SUCCESS"}},
    {0x0122, {"CONTROLLER_BIND_DB_DONE"}},
    {0x0200, {"UNBIND_1", "UNBIND_2", "UNBIND_3", "UNBIND_4", "UNBIND_5", "UNBIND_6", "UNBIND_7"}},
    {0x0208, {"CONTROLLER_UNBIND_1", "CONTROLLER_UNBIND_2", "CONTROLLER_UNBIND_3", "CONTROLLER_UNBIND_4"}},
    {0x020D, {"UNBIND_WAIT_FOR_STOP_ZERO", "UNBIND_WAIT_FOR_STOP_ZERO_PEER"}},
    {0x0214, {"UNBIND_WAIT_FOR_DISCARD_LOG"}},
    {0x0300, {
             "DB_REBUILD_START", "DB_REBUILD_WAIT_REBUILD_COMPLETE", "DB_REBUILD_WAIT_DB_OP_COMPLETE",
             "DB_REBUILD_ERASE", "DB_REBUILD_ERASE_COMPLETE", "DB_REBUILD_FRU_SIGNATURE", "DB_REBUILD_CHKPTS",
             "DB_REBUILD_BIOS"}},
    {0x0309, {
             "DB_REBUILD_SYSCONFIG", "DB_REBUILD_GLUT", "DB_REBUILD_FRU", "DB_REBUILD_RAID_GROUP",
             "DB_REBUILD_ULOG", "DB_REBUILD_ULOG_SINGLE", "DB_REBUILD_PEER_ULOG", "DB_REBUILD_ULOG_WAIT_PEER",
             "DB_REBUILD_ULOG_COMPLETE_PEER", "DB_REBUILD_ULOG_COMPLETE", "DB_REBUILD_VERIFY",
             "DB_REBUILD_WRITE_FRU_IDS", "DB_REBUILD_COMPLETE_WAIT_PEER_ACK", "DB_REBUILD_COMPLETE",
             "DB_PEER_REBUILD", "DB_PEER_REBUILD_ULOG"}},
    {0x031A, {
             "DB_PEER_REBUILD_COMPLETE", "DB_PEER_REBUILD_PEER_DIED", "DB_REBUILD_XD_HALTING",
             "DB_PEER_REBUILD_XD_HALTING", "DB_REBUILD_ABORTING", "DB_REBUILD_COMPLETE_ABORT",
             "DB_REBUILD_FRU_INSERT_NEEDED"}},
    {0x0322, {
             "DB_REBUILD_READ_EXP_CHKPT", "DB_REBUILD_WRITE_EXP_CHKPT", "DB_EQZ_READ_EXP_CHKPT",
             "DB_EQZ_WRITE_EXP_CHKPT"}},
    {0x0400, {"CHANGE_BIND_1", "CHANGE_BIND_2", "CHANGE_BIND_3"}},
    {0x0500, {"SWAP_START", "SWAP_START_PEER", "SWAP_WAIT_VERIFY_STOP"}},
    {0x0505, {"SWAP_WAIT_PEER_SWAP", "SWAP_WAIT_DB_WRITE", "RSWAP_START", "RSWAP_WAIT_VERIFY_STOP"}},
    {0x050B, {"RSWAP_WAIT_ORIG_DB_WRITE"}},
    {0x0601, {"CHANGE_UNIT_CACHE_1", "CHANGE_UNIT_CACHE_2", "CHANGE_UNIT_CACHE_3", "CHANGE_UNIT_CACHE_4"}},
    {0x0701, {
             "CHANGE_SYSTEM_CACHE_1", "CHANGE_SYSTEM_CACHE_2", "CHANGE_SYSTEM_CACHE_3", "CHANGE_SYSTEM_CACHE_4",
             "CHANGE_SYSTEM_CACHE_5", "CHANGE_SYSTEM_CACHE_6", "CHANGE_SYSTEM_CACHE_7", "CHANGE_SYSTEM_CACHE_8"}},
    // The 64-bit-target driver inserted a step after the third.
    {0x0709, {"CHANGE_SYSTEM_CACHE_3_A"}, kRowsOf64BitTarget},
    {0x0800, {"SYS_DB_1", "SYS_DB_2", "SYS_DB_3", "SYS_DB_4", "SYS_DB_5", "SYS_DB_6"}},
    {0x0900, {"SEND_DIAG_DUAL_TARGET_WAIT_FOR_SOFT_SHUTDOWN", "SUP_BUF_TARGET_WAIT_FOR_SOFT_SHUTDOWN"}},
    {0x0903, {"LOCAL_REV_MISMATCH_SOFT_SHUTDOWN"}},
    {0x0A00, {"ZERO_DISK_WAIT_PERMISSION", "ZERO_DISK_WAIT_PEER", "ZERO_DISK_WAIT_ZP"}},
    {0x0B00, {
             "SUP_BUF_REQ_START", "SUP_BUF_REQ_SYSDBLOCK_ORG", "SUP_BUF_REQ_SYSDBLOCK_TARG",
             "SUP_BUF_WAIT_FOR_TARGET_SOFT_SHUTDOWN", "SUP_BUF_WAIT_FOR_BURN_PROM_ORG",
             "SUP_BUF_WAIT_FOR_BURN_PROM_TARG", "SUP_BUF_WAIT_FOR_BURN_PROM_ACK", "SUP_BUF_REQ_BURN_PROM_ORG",
             "SUP_BUF_REQ_BURN_PROM_TARG"}},
    {0x0D00, {
             "SHUT_DOWN_START_ORIGINATOR", "SHUT_DOWN_START_TARGET", "SHUT_DOWN_CONTINUE_ORIGINATOR",
             "SHUT_DOWN_COMPLETE_TARGET"}},
    {0x0E01, {
             "REBUILD_IDLE", "REBUILD_SCHEDULE_REQUEST", "REBUILD_PEER_SCHEDULE_REQUEST", "REBUILD_WAIT_RESPONSE",
             "REBUILD_STARTED", "REBUILD_STOPPED", "REBUILD_WAIT_PEER", "REBUILD_WAIT_FRUSIG"}},
    {0x0E10, {"REBUILD_WAIT_PAUSE", "REBUILD_INTERNAL_ASSIGN", "REBUILD_CHECKPOINT_WRITE"}},
    {0x0F00, {"CREATE_RG_1", "CREATE_RG_2", "CREATE_RG_3", "CREATE_RG_4", "CONTROLLER_CREATE_RG_1", "CREATE_RG_5"}},
    {0x1000, {"REMOVE_RG_1", "REMOVE_RG_2", "REMOVE_RG_3", "CONTROLLER_REMOVE_RG_1", "REMOVE_RG_5"}},
    {0x1100, {"EXPAND_1"}},
    {0x1104, {
             "EXPAND_DB_PRE_ZP", "EXPAND_DB_PRE_ZP_COMPLETE", "EXPAND_ZERO", "EXPAND_ZERO_COMPLETE",
             "EXPAND_WAIT_RG", "EXPAND_DB", "EXPAND_DB_COMPLETE", "EXPAND_DB_FAILED", "EXPAND_9",
             "EXPAND_WRITE_CHECKPOINTS"}},
    {0x110F, {
             "EXPAND_XD_START_PEER", "EXPAND_XD_ACK", "EXPAND_XD_ACK_PEER", "EXPAND_13", "EXPAND_14", "EXPAND_15",
             "EXPAND_XL_ZERO", "CONTROLLER_EXPAND_1"}},
    {0x111A, {
             "CONTROLLER_EXPAND_5", "CONTROLLER_EXPAND_ZERO", "CONTROLLER_EXPAND_XD_ACK", "CONTROLLER_EXPAND_13",
             "CONTROLLER_EXPAND_14", "EXPAND_STOP_VP", "CONTROLLER_EXPAND_STOP_VP", "EXPAND_VP_WAITING_FOR_PEER",
             "EXPAND_XD_STARTED", "EXPAND_XD_WAITING_FOR_PEER", "EXPAND_RESTART", "CONTROLLER_EXPAND_RESTART"}},
    {0x1128, {"EXPAND_RESTART_PEER", "EXPAND_RESTART_NEW_LUN"}},
    {0x112A, {"EXPAND_GEN_FRU_SIGNATURES"}, kSecondPlatform},
    {0x112C, {"EXPAND_11_UPDATE_GLUT", "EXPAND_11_UPDATE_DB"}},
    {0x112F, {
             "EXPAND_PRE_GEN_FRU_SIGNATURES", "CONTROLLER_EXPAND_PRE_GEN_FRU_SIGNATURES",
             "EXPAND_CLEAR_RG_BUSY_FOR_INTERNAL_ASSIGN"}},
    {0x1300, {
             "FRU_SIG_REQUEST_LOCK", "FRU_SIG_WRITE_DB", "FRU_SIG_WRITE_WAIT", "FRU_SIG_READ_DB",
             "FRU_SIG_WAIT_READ", "FRU_SIG_READ", "FRU_SIG_WRITE", "FRU_SIG_WRITE_PEND"}},
    {0x1400, {
             "CM_QUIESCE_IO_START", "CM_QUIESCE_FE_WAIT", "CM_QUIESCE_FE", "CM_QUIESCE_FE_DONE",
             "CM_QUIESCE_CACHE", "CM_QUIESCE_CACHE_DONE", "CM_QUIESCE_IO_DONE"}},
    {0x1800, {"PW_1", "PW_2", "PW_3"}},
    {0x1900, {
             "RELEASE", "RELEASE", "RELEASE_FOR_INTERNAL_ASSIGN", "RELEASE_FOR_INTERNAL_ASSIGN_FOR_UNBIND",
             "RELEASE_STOP_EXPANSION", "RELEASE_VERIFY_STOP", "SHUTDOWN_WAIT_FOR_STOP_REBUILD",
             "RELEASE_UNBIND_STOP_VERIFY", "RELEASE_UNBIND_PEER_STOP_VERIFY",
             "RELEASE_UNBIND_WAIT_PEER_STOP_VERIFY"}},
    {0x190B, {"RELEASE_TRESPASS_STOP_VERIFY", "SHUTDOWN_WAIT_FOR_STOP_BGZERO", "SHUTDOWN_BIND_DRIVER"}},
    {0x1A00, {
             "DRIVE_FAILURE_NOT_FATAL", "DRIVE_FAILURE_NOT_FATAL_ON_PEER", "DRIVE_FAILURE_MADE_UNIT_INACCESSIBLE",
             "DRIVE_FAILURE_SNIFF_PROCESSED", "DRIVE_FAILURE_MARK_NEEDS_REBUILD_FAILED"}},
    {0x1B00, {"VERIFY_QUEUED"}},
    {0x1D00, {"WAIT_NEEDS_REBUILD_PEER_RESPONSE", "WAIT_NEEDS_REBUILD_DB_WRITE", "WAIT_NEEDS_REBUILD_PREV_REQ"}},
    {0x1D04, {"WAIT_NEEDS_REBUILD_FOR_TIMEOUT", "WAIT_NR_CHECKING_QUEUE", "WAIT_NR_PEER_CHECKING_QUEUE"}},
    {0x1D10, {
             "CM_NR_ST_IDLE", "CM_NR_ST_WAIT_PEER_ACK", "CM_NR_ST_WAIT_MY_DB_WRITE_COMPLETE",
             "CM_NR_ST_WAIT_PEER_DB_WRITE_COMPLETE", "CM_NR_ST_WAIT_PD_INIT",
             "CM_NR_WAIT_FOR_SYS_RG_PROCESSING_COMPLETION", "CM_NR_ST_CHAINED_ELEMENT"}},
    {0x1E00, {"SIGNATURE_1"}},
    {0x1E02, {"RETURN_MEMORY_FEATURE", "RG_CONFIG", "STARTUP_DB_UPDATE_LOCKOUT", "DOWNLOAD_QUERY"}},
    {0x1E0C, {"CM_UNSTABLE_DRIVE_PROCESSING"}},
    {0x1F00, {
             "DD_MS_INIT_REQ", "DD_MS_WAIT_FOR_PEER", "DD_MS_SEND_REMOVE", "DD_MS_SEND_INSERT",
             "DD_MS_DELETE_ZERO_MARK"}},
    {0x2011, {
             "FRU_POWERUP_WAIT_FOR_PERM", "FRU_POWERUP_DEFINE", "FRU_POWERUP_SEND_ODBS_INSERT",
             "FRU_POWERUP_FRU_SIG", "FRU_POWERUP_WAIT_FOR_COMPLETE"}, kBesideOlderSourceLevel},
    {0x2018, {"FRU_POWERUP_ATA_REBUILD", "FRU_POWERUP_HS_EQZ_RESET"}, kBesideOlderSourceLevel},
    {0x201A, {"FRU_POWERUP_WAIT_FOR_PD_INIT"}, kRowsOf64BitTarget},
    {0x2300, {
             "DB_PROCESS_ENABLE", "DB_PROCESS_READ", "DB_PROCESS_WRITE", "DB_PROCESS_REBUILD",
             "DB_PROCESS_DB_FRU_INIT", "DB_PROCESS_SET_REV"}},
    {0x2600, {"LCC_FIRMWARE_DL_CMD_TO_DH"}},
    {0x2A00, {"CACHE_REB_MARK_NEEDS_FULL_REBUILD", "CACHE_REB_WAIT_NEEDS_FULL_REBUILD"}},
    {0x2C00, {
             "PD_INVALID", "PD_INIT_WAIT_NR", "PD_INIT_WAIT_PEER", "PD_CR_LOG_WAIT_PEER_REQ",
             "PD_CR_LOG_WAIT_PEER", "PD_CR_LOG_WAIT_RLT", "PD_STOP_LOG_WAIT_PEER", "PD_STOP_LOG_WAIT_RLT",
             "PD_DISCARD_LOG_WAIT_RLT", "PD_CANCEL_PROB_WAIT_PEER", "PD_CANCEL_PROB_WAIT_RLT",
             "PD_SYNC_LOG_WAIT_RLT", "PD_WAIT_PUP_COMPLETE", "PD_WAIT_TUR_COMP"}},
    {0x2D00, {
             "ZERO_MAP_IDLE", "ZERO_MAP_ACQUIRE_RG_LOCK", "ZERO_MAP_WRITE_GLUT", "ZERO_MAP_BD_WAIT",
             "ZERO_MAP_TERMINATE", "ZERO_MAP_PEER_TRACKING"}},
    {0x2E01, {
             "BACKGROUND ZERO IDLE", "BACKGROUND ZERO SCHEDULE REQUEST", "BACKGROUND ZERO WAIT RESPONSE",
             "BACKGROUND ZERO STARTED", "BACKGROUND ZERO STOPPING", "BACKGROUND ZERO PEER SCHEDULE REQUEST",
             "BACKGROUND ZERO WAIT PEER"}},
    {0x2E09, {"BACKGROUND ZERO END"}},
    {0x2F00, {"LCC_USR_REQUEST_STARTED", "LCC_USR_REQUEST_COMPLETED"}},
    {0x3001, {"BG_SVC_HALTING_FOR_REBUILD"}},
    {0x3003, {"BG_SVC_HALTING_FOR_VERIFY", "BG_SVC_HALTING_FOR_BGZERO", "BG_SVC_HALTING_FOR_BGZERO_PEER"}},
};

// Request flag bits, one row per single-bit value. Bits with no row (0x40, 0x800 and others) get
// the unknown flag text.
const NameRow kRequestFlags[] = {{0x1, "CM_DONT_SEND_STATUS_FLG"},
                                 {0x2, "CM_REBOOT"},
                                 {0x4, "SUP_BUF_REQUEST"},
                                 {0x8, "DRIVE_DOWNLOAD_REQUEST"},
                                 {0x10, "SERIAL_DOWNLOAD_REQUEST"},
                                 {0x20, "CM_SHUTDOWN_REQUEST"},
                                 {0x80, "REQUEST_HALTED_EXPANSION"},
                                 {0x100, "CM_READ_CACHE_CHANGE"},
                                 {0x200, "CM_PEER_READ_CACHE_CHANGE"},
                                 {0x400, "EXPAND_CHKPT_OK"},
                                 {0x2000, "REBUILD_DATABASES"},
                                 {0x4000, "CM_DONT_FREE_CM_ELEMENT"},
                                 {0x8000, "UPDATE_FEATURE_USED_STATUS"},
                                 {0x40000, "CM_MODIFY_SYSTEM_SERIAL_NUMBER"},
                                 {0x400000, "CM_ORIGINATING_SP"},
                                 {0x800000, "CM_SEND_INTERNAL_STATUS_FLAG"},
                                 {0x2000000, "CM_FRU_ZERO_MARK"}};
// Flags of the request block, named one bit at a time in the same way as the request flags.
const NameRow kBlockFlags[] = {
    {0x1, "USER_ABORT_BIND"}, {0x2, "AUTO_TRESPASS_REQUEST"}, {0x4, "ABORT_INIT_BIND"}, {0x8, "CM_OP_STATUS_SENT"}};

// DB_INVALID's row is all ones, so db_command_name's cast of a signed -1 finds it.
const NameRow kDbCommands[] = {
    {0xFFFFFFFF, "DB_INVALID"}, {0, "DB_DD_MS_ENABLE"}, {1, "DB_READ"}, {2, "DB_WRITE"}, {3, "DB_REBUILD"}};
// Repeats the first four names of the 0x2300 run in kRequestStates. Code 0x2304 is named there but
// is "Unknown state" here.
const NameRun kDbProcessStates[] = {
    {0x2300, {"DB_PROCESS_ENABLE", "DB_PROCESS_READ", "DB_PROCESS_WRITE", "DB_PROCESS_REBUILD"}}};
// Database-section types, matched one whole value per row. Values 0x200006 and 0x200007 have no
// row.
const NameRow kDdMsTypes[] = {{0x200000, "DD_MS_SYSCONFIG_TYPE"},       {0x200001, "DD_MS_GLUT_TYPE"},
                              {0x200002, "DD_MS_FRU_TYPE"},             {0x200003, "DD_MS_RAID_GROUP_TYPE"},
                              {0x200004, "DD_MS_SPA_ULOG_TYPE"},        {0x200005, "DD_MS_SPB_ULOG_TYPE"},
                              {0x200008, "DD_MS_VERIFY_RESULTS_TYPE"},  {0x200009, "DD_MS_FRU_SIGNATURE_TYPE"},
                              {0x20000A, "DD_MS_CLEAN_DIRTY_TYPE"},     {0x20000B, "ODBS_L2_DB_CLEAN_DIRTY_TYPE"},
                              {0x20000C, "DD_MS_EXPANSION_CHKPT_TYPE"}, {0x20000D, "DD_MS_HW_FRU_VERIFY_TYPE"}};

// Busy-log actions. Each group action is its unit action's code plus 0x1000, so 11 names "Set Busy
// Unit" and 0x100B names "Set Busy Group".
const NameRow kBusyActions[] = {{11, "Set Busy Unit"},       {12, "Clr Busy Unit"},      {13, "Dequeue Unit"},
                                {14, "Enqueue Unit"},        {0x100B, "Set Busy Group"}, {0x100C, "Clr Busy Group"},
                                {0x100D, "Dequeue Group"},   {0x100E, "Enqueue Group"}};

// The second platform's newer driver contacts its peer after configuring the back end.
constexpr FlavourSet kPeerContactedLast = flavourSet({Flavour::n2});
// The two runs at 2 hold the same three names in different orders and are told apart only by
// flavour. For a flavour in kPeerContactedLast, code 2 is CM_STATE_CONFIG_BE; under the first run
// it is CM_STATE_CONTACT_PEER. Both runs end at 4, so the run at 5 follows either one without a
// gap.
const NameRun kCmStates[] = {
    {0, {"CM_STATE_POWER_ON", "CM_STATE_INITING"}},
    {2, {"CM_STATE_CONTACT_PEER", "CM_STATE_CONFIG_BE", "CM_STATE_START_DISKMAIL"}, allBut(kPeerContactedLast)},
    {2, {"CM_STATE_CONFIG_BE", "CM_STATE_START_DISKMAIL", "CM_STATE_CONTACT_PEER"}, kPeerContactedLast},
    {5, {
            "CM_STATE_START_FRUS", "ASYNC_READY", "CM_STATE_CONFIG_FE", "CM_STATE_SURVEYING_CACHE",
            "CM_STATE_INITING_DRIVERS", "CM_STATE_READY"}}};
// Peer states 0 to 7; any higher code gets the shared unknown text.
const NameRun kPeerStates[] = {{0,
                                {"CM_PEER_UNKNOWN", "CM_PEER_ALIVE", "CM_PEER_DYING_WAITING_CMI",
                                 "CM_PEER_DYING_WAITING_CACHE", "CM_PEER_DEAD", "CM_PEER_INIT_WAIT_OUR_RESPONSE",
                                 "CM_PEER_INITIALIZING", "CM_PEER_ASYNC_READY"}}};
// Reasons 0 to 9 for the peer's death, in code order.
const NameRun kPeerDeathReasons[] = {{0,
                                      {"CM_PEER_OK", "CM_PEER_ALREADY_DEAD", "CM_PEER_TOO_BUSY",
                                       "CM_PEER_NO_COMM_LINK", "CM_PEER_KILLED_BY_CACHE", "CM_PEER_DIED_AT_STARTUP",
                                       "CM_PEER_DEAD_AT_STARTUP", "CM_PEER_SNIFF_FAILURE",
                                       "CM_PEER_SUSPENDED_BY_DISKMAIL", "CM_PEER_KILLED_BY_DSA"}}};
// Only 0 and 1 have names; any other cache state prints as kUnknownState.
const NameRun kCacheStates[] = {{0, {"CM_CACHE_DISABLED", "CM_CACHE_ENABLED"}}};
// Shared fallback for the four CM_LOCAL state lookups below.
constexpr const char* kUnknownState = "Unknown State";

// Status of a resume-PROM read. Both 0 and 3 print as "Success", and a code with no row prints
// "Unknown Error".
const NameRow kPromStatus[] = {{0, "Success"},
                               {3, "Success"},
                               {4, "Device Dead"},
                               {5, "Checksum Error"},
                               {7, "Device Error"},
                               {9, "Operation in Progress"},
                               {13, "Device Not Present"},
                               {255, "Read Not Started Yet"}};
// Enclosure PROM ids 1 to 5. Id 0 and any id above 5 give an empty name.
const NameRun kEnclosureProms[] = {{1, {"LCC A", "LCC B", "Power Supply A", "Power Supply B", "Midplane"}}};
// Processor-enclosure PROM ids. Id 5 is named only on kSecondPlatform; elsewhere it gives an empty
// name, like id 0.
const NameRun kPeProms[] = {{1, {"SP", "Power Supply A", "Power Supply B", "Midplane"}},
                            {5, {"Personality Card"}, kSecondPlatform}};

// Special request identifiers: kind (value & 0xCF000000) and the line printed with its payload.
const SpecialRequestKind kSpecialKinds[] = {{0xC1000000, "CM_DROP_REPLY_ON_FLOOR %x\n"},
                                     {0xC2000000, "CM_FRU_S_M_REQ %x\n"},
                                     {0xC3000000, "CM_CORE_REQUEST %x\n"},
                                     {0xC4000000, "CM_SCSI_MON_REQ %x\n"},
                                     {0xC5000000, "CM_FORMAT_ID %x\n"},
                                     {0xC9000000, "CM_MC_UPDATE_ID %x\n"},
                                     {0xCB000000, "CM_SCSI_DOWNLOAD_ID %x\n"},
                                     {0xCC000000, "CM_REBOOT_AFTER_SEND_ID %x\n"},
                                     {0xCD000000, "CM_RESTART_AFTER_SEND_ID %x\n"},
                                     {0xCE000000, "CM_MD_DEAD_ID %x\n", false, kTarget32Flavours},
                                     // The 64-bit-target driver's identifier is a whole pointer.
                                     {0xCE000000, "CM_MD_DEAD_ID %p\n", true, flavourBit(Flavour::t64)}};
// A value is special when its top four bits equal the tag. For example, 0xC3001234 has top nibble
// 0xC and qualifies, while 0x83001234 does not.
constexpr std::uint32_t kSpecialMask = 0xF0000000, kSpecialTag = 0xC0000000;
// The two masks share no bit and together cover all 32. For 0xC3001234, the kind is 0xC3000000 and
// the payload is 0x001234.
constexpr std::uint32_t kKindMask = 0xCF000000, kPayloadMask = 0x30FFFFFF;

}  // namespace

// Any state outside the runs, or in a run outside the target's flavours, gives "Unknown CM REQUEST
// state".
const char* cm_request_state_name(std::uint32_t state) {
    return nameInRuns(kRequestStates, state, "Unknown CM REQUEST state");
}
// Looks the opcode up in kHiOps, so flavour-limited codes such as 145 name only on their own
// flavours.
const char* hi_op_name(std::uint32_t opcode) {
    return nameInRuns(kHiOps, opcode, "Unknown CM REQUEST PIO Request Block operation");
}
// Meant to be called with one flag bit at a time. A combined value has no row, so it gets the
// unknown text.
const char* cm_request_flag_name(std::uint32_t bit) { return nameOf(kRequestFlags, bit, "Unknown CM REQUEST flag"); }
// Names one bit of the request block's flags from kBlockFlags.
const char* pio_request_flag_name(std::uint32_t bit) {
    return nameOf(kBlockFlags, bit, "Unknown CM REQUEST PIO Request Block flag");
}
// Has no table behind it: whatever the value, the unknown flag1 text comes back.
const char* pio_request_flag1_name(std::uint32_t) { return "Unknown CM REQUEST PIO Request Block flag1"; }

// The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF and matches DB_INVALID.
const char* db_command_name(std::int32_t command) {
    return nameOf(kDbCommands, static_cast<std::uint32_t>(command), "Unknown command");
}
// Covers only 0x2300 to 0x2303; see kDbProcessStates.
const char* db_process_state_name(std::uint32_t state) { return nameInRuns(kDbProcessStates, state, "Unknown state"); }
// Only the exact values listed in kDdMsTypes have names; anything else is "Unknown type".
const char* cm_dd_ms_type_name(std::uint32_t type) { return nameOf(kDdMsTypes, type, "Unknown type"); }

// A code with no row prints "Unused" rather than an unknown text.
const char* cm_rg_busy_action_name(std::uint32_t action) { return nameOf(kBusyActions, action, "Unused"); }

// The names depend on flavour because of the two runs at 2 in kCmStates.
const char* cm_state_name(std::uint32_t state) { return nameInRuns(kCmStates, state, kUnknownState); }
// Codes above 7 give kUnknownState.
const char* cm_peer_state_name(std::uint32_t state) { return nameInRuns(kPeerStates, state, kUnknownState); }
// Uses the same unknown text as the state lookups, not one of its own.
const char* cm_peer_death_reason_name(std::uint32_t reason) {
    return nameInRuns(kPeerDeathReasons, reason, kUnknownState);
}
// Only 0 and 1 have names.
const char* cm_cache_state_name(std::uint32_t state) { return nameInRuns(kCacheStates, state, kUnknownState); }

// Looks the status up in kPromStatus; a code with no row gives "Unknown Error".
const char* prom_read_status_name(std::uint32_t status) { return nameOf(kPromStatus, status, "Unknown Error"); }
// An empty string, not an unknown text, is what marks an id with no name here.
const char* encl_prom_fru_name(std::uint32_t id) { return nameInRuns(kEnclosureProms, id, ""); }
// Id 5 names only on the second platform; every other unnamed id gives "".
const char* pe_prom_fru_name(std::uint32_t id) { return nameInRuns(kPeProms, id, ""); }

// Tests only the top nibble. Whether the kind has a row is left to cm_special_request_kind.
bool cm_is_special_request(std::uint32_t value) { return (value & kSpecialMask) == kSpecialTag; }

// Expects a value already masked with kKindMask. The two 0xCE000000 rows are told apart only by
// flavour, and the first row whose flavours hold the current target wins.
const SpecialRequestKind* cm_special_request_kind(std::uint32_t kind) {
    for (const SpecialRequestKind& k : kSpecialKinds)
        if (k.kind == kind && inFlavours(k.flavours))
            return &k;
    // A kind with no row, or none for this flavour, gives null, and the caller prints the raw
    // fallback line.
    return nullptr;
}

// Does not test the tag itself; the kind and payload are split from whatever value it gets.
void cm_print_special_request(std::uint32_t value) {
    // For 0xC5000010 the kind is 0xC5000000 and the payload is 0x10.
    std::uint32_t kind = value & kKindMask, payload = value & kPayloadMask;
    if (const SpecialRequestKind* k = cm_special_request_kind(kind)) {
        // The row's format takes the payload alone.
        out(k->format, payload);
        return;
    }
    // Unmatched kinds, such as 0xC6000000, print both halves in hex so the value can still be
    // read.
    out("?whom 0x%x 0x%x\n", kind, payload);
}

}  // namespace brendl
