// Names of the front end's request records: IRP functions and IOCTLs, IOPB flags and SCSI
// operations, HIQE opcodes and flags, auto-assign states and flags, SFE shutdown states.
// Record-free: the 64-bit-target views and the front-end views of other families name with them.
#pragma once

#include <cstdint>

namespace brendl {

// IRP major function (byte widened); "Unknown MAJOR opcode" for any other.
const char* irp_major_name(std::uint32_t code);
// The array driver's private minor functions; "Unknown MINOR opcode" for any other.
const char* irp_minor_name(std::uint32_t code);
// Disk, array-driver and disk-volume IOCTLs; "" for a code not in this table.
const char* ioctl_general_name(std::uint32_t code);
// The general table's text, else the administrative IOCTLs', else "Unknown ioctl".
const char* ioctl_name(std::uint32_t code);

// FED_IOPB flag and phase-flag bits (FlagNameFn).
const char* iopb_flag_name(std::uint32_t bit);
const char* iopb_phase_flag_name(std::uint32_t bit);
// Front-end SCSI operations; "Unknown SCSI OP" for any other.
const char* scsi_op_name(std::uint32_t op);
// The four-letter names of the terse IOPB line: kScsiOpShortNames of them (ops 0-20), in the
// 64-bit-target flavour kScsiOpShortNames64 (ops 0-25); "UNKN" beyond.
constexpr std::uint32_t kScsiOpShortNames = 21;
constexpr std::uint32_t kScsiOpShortNames64 = 26;
const char* scsi_op_short_name(std::uint32_t op);

// HI_QUEUE_ELEMENT opcode; "Unknown HIQE SFE Opcode" for any other.
const char* sfe_opcode_name(std::uint32_t code);
constexpr std::uint32_t kSfeDataMoveOpcode = 0xD0000080;
// HIQE SFE and AEP flag bits (FlagNameFn).
const char* sfe_flag_name(std::uint32_t bit);
const char* aep_flag_name(std::uint32_t bit);
constexpr std::uint32_t kSfeHiqeInvalid = 0x80000000;
// Auto-assign states 1-25; "Unknown AEP state" for any other.
const char* aep_state_name(std::uint32_t state);
// SFE_LUN_INFO shutdown state bits (FlagNameFn).
const char* sfe_shutdown_state_name(std::uint32_t bit);

// The progress of the SFE queue scans over a run of empty queues, printed before each queue is
// shown or counted: empty is the number of empty queues in a row just before it. The search line
// after kSfeSearchLineAfter of them, then a dot every kSfeDotEvery and a line break every
// kSfeLineEvery; a queue found after more than kSfeSearchLineAfter - 1 starts on a new line.
constexpr std::uint32_t kSfeSearchLineAfter = 11;
constexpr std::uint32_t kSfeDotEvery = 10;
constexpr std::uint32_t kSfeLineEvery = 600;
void sfe_scan_progress(std::uint32_t empty, bool found, const char* searchLine);

// The two blocks of the abort statistics: the front end's counters (received, given to the SFE,
// races) and the SFE's (cancelled unstarted, cancelled before and at completion, queued, given to
// the AEP), each with its heading and a blank line after it.
void fabort_print_frontend_stats(const std::int32_t (&counters)[3]);
void fabort_print_sfe_stats(const std::int32_t (&counters)[5]);

}  // namespace brendl
