/*
 * Decodes a copy of the link manager's event log, where each entry is one code byte followed, for
 * six codes, by data bytes. fc_lm_log_event_name gives a code's text from kEventNames and
 * fc_lm_log_entry_length gives its size, and both walks step by that size so data bytes are never
 * taken for codes. fc_lm_log_print copies the log into a work area padded with a repeat of its
 * first bytes. It walks the initial half from byte 0, then the recent half as a ring from the
 * given index, and printEntry prints each non-empty entry's name and data fields.
 */
#include "frontend/fc_lm_log_decode.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"

#include <algorithm>

namespace brendl {
namespace {

// The older first-platform and the newer second-platform drivers log no loop-initialisation filter
// events.
constexpr FlavourSet kWithLoopFilter = kAllFlavours & ~flavourSet({Flavour::o1, Flavour::n2});

// fc_lm_log_event_names: the codes with a text of their own.
const NameRow kEventNames[] = {
    {0x00, "ZERO_LOG_ENTRY"},
    {0x01, "ERROR IDLE RECD"},
    {0x02, "ERROR IDLE RECD:    ASSISTS NOT FROZEN"},
    {0x03, "ERROR IDLE RECD:    CHECK FOR LINK EVENT"},
    {0x04, "ERROR IDLE RECD:    FINISH LINK UP LINK DOWN"},
    {0x05, "ERROR IDLE RECD:    RESUME FROM FREEZE"},
    {0x06, "FCP FROZEN COMP"},
    {0x07, "FCP FROZEN COMP:    ASSISTS FROZEN AND FREEZE PENDING"},
    {0x08, "FCP FROZEN COMP:    RESUMING"},
    {0x09, "FCP FROZEN COMP:    RESUME ISSUED --BUT STILL FROZEN"},
    {0x0A, "FCP FROZEN COMP:    RESUME ISSUED --RESUMED"},
    {0x0B, "RESUME ALL CMD"},
    {0x0F, "ERQ FROZEN COMP"},
    {0x12, "RETURN FREEZE STATE"},
    {0x13, "RESUME SCSI CMD"},
    {0x14, "RESUMED SCSI BUT STILL  FROZEN"},
    {0x15, "FREEZE ALL CMD FREEZE PENDING"},
    {0x19, "RETURN FREEZE STATE: FREEZE_RECD or ERR IDLE RECD "},
    {0x1A, "RETURN FREEZE STATE: NO FREEZE PENDING "},
    {0x1B, "RETURN FREEZE STATE: FCP FREEZE OR ERR IDLE PENDING "},
    {0x1C, "RETURN FREEZE STATE: FREEZE_RECD or ERR IDLE RECD, CHIP FROZEN"},
    {0x1D, "PREPARE TO UNFREEZE CMD"},
    {0x1E, "PREPARE TO UNFREEZE: ASSISTS FROZEN"},
    {0x1F, "PREPARE TO UNFREEZE: ERRATA D8 ACTIVE"},
    {0x20, "ALL ASSISTS FROZEN:  FROZEN"},
    {0x21, "ALL ASSISTS FROZEN:  PROCESS SEST WAITQ"},
    {0x22, "ALL ASSISTS FROZEN:  NOT FROZEN"},
    {0x23, "FREEZE ALL:          ALL ASSISTS FROZEN"},
    {0x24, "FREEZE ALL:          FREEZE PENDING"},
    {0x26, "FREEZE ALL:          ACTIVATE ERRATA D8"},
    {0x27, "FCP FREEZE TIMEOUT:  RESET TACHYON"},
    {0x5A, "RESUME ALL:         CTLR STILL FROZEN"},
    {0x60, "ERR IDLE RECD:      ASSISTS NOT FROZEN!"},
    {0x61, "LINK DOWN:          ERR IDLE NOT RECD YET"},
    {0x62, "LINK DOWN:          LINK DOWN AND ERR IDLE RECD"},
    {0x63, "LINK UP:            NON PARTICIPATING"},
    {0x64, "LINK UP:            NPORT AND RESUMED"},
    {0x65, "LINK UP:            NLPORT BUT RESUME FAILED"},
    {0x70, "LINK UP:            INVALID TOPOLOGY SOFT ADDRESSED"},
    {0x71, "LINK UP:            INVALID TOPOLOGY"},
    {0x90, "TAKE ONLINE INTERNAL CMD"},
    {0x92, "LINK EVENT:         NOS OLS BUT P TO P NOT SUPPORTED"},
    {0x93, "LINK EVENT:         NOS OLS WHILE LINK UP NL, REINIT"},
    {0x94, "LINK EVENT:         CREDIT ERROR"},
    {0x95, "LINK EVENT:         LPE RECD"},
    {0x96, "LUP TIMEOUT:        RETRIES NOT EXCEEDED"},
    {0x97, "RESUME ALL:         FAILED, REINIT LINK"},
    {0x98, "LUP TIMEOUT:        ERRATA D40 JUST KEEP TRYING"},
    {0x99, "LUP TIMEOUT:        CYCLE TX ENABLE/DISABLE"},
    {0x9E, "HARD RESET TACHYON CMD"},
    {0x9F, "HARD RESET TACHYON: COMPLETE - REINIT"},
    {0xA0, "HARD RESET IGNORE ERR: CMD"},
    {0xA1, "HARD RESET IGNORE ERR: RESET SFF"},
    {0xAA, "TAKE ONLINE INTERNAL: LINK FAIL/OUT OF SYNC RESET ITR"},
    {0xAC, "RETURN FREEZE STATE:NO IFF HUNG"},
    {0xBA, "MORE ENTRIES IN IMQ:FOUND FCP FREEZE"},
    {0xC0, "FREEZE ALL: LOG REGISTERS"},
    {0xC2, "FCP FROZEN CMP:     LOG REGISTRES"},
    {0xCD, "LINK EVENT:         ELASTIC STORE ERROR BUMP COUNT"},
    {0xCE, "LINK EVENT:         ELASTIC STORE ERROR THRESH EXCEEDED"},
    {0xCF, "LINK EVENT:         ELASTIC STORE ERROR CLEAR INTERRUPT"},
    {0xD0, "TAKE ONLINE INTERNAL: START LUP TIMEOUT"},
    {0xD1, "LINK DOWN:          START LUP TIMER"},
    {0xD2, "LINK UP TIMEOUT:    CLEAR LUP TIMER"},
    {0xD3, "TAKE OFFLINE:       ASSISTS FROZEN"},
    {0xD4, "TAKE_OFFLINE:       RESET PENDING & PENDING OFFLINE "},
    {0xD5, "TAKE_OFFLINE:       RESET PENDING"},
    {0xD6, "RESUME SCSI:        CHIP RESUMED OK"},
    {0xD7, "SET LINK UP STATE:  CLEAR LUP TIMER"},
    {0xD8, "LINK DOWN:          CLEAR LUP TIMER"},
    {0xD9, "ELASTIC STORE TIMEOUT: CLEAR ES TIMER"},
    {0xDB, "LINK EVENT:         ELASTIC STORE ERROR - START FILTER TIMER"},
    {0xDF, "ELASTIC STORE TIMEOUT"},
    {0xE0, "LINK EVENT:         LOOP STATE TIMEOUT"},
    {0xE1, "LINK EVENT:         LOOP STATE TIMEOUT- OPEN/OPENED/RECD CLOSE"},
    {0xE2, "LINK EVENT:         LOOP STATE TIMEOUT- LOSS OF CRED FIFO FULL"},
    {0xE3, "LINK EVENT:         LOOP STATE TIMEOUT- LOSS OF CRED FIFO FULL/INB FIFO EMPTY"},
    {0xE4, "LINK EVENT:         LOOP STATE TIMEOUT- RESET LINK"},
    {0xE5, "LINK EVENT:         LIPF BUMP COUNT ", kWithLoopFilter},
    {0xE6, "LINK EVENT:         LIPF CLEAR INTERRUPT", kWithLoopFilter},
    {0xE7, "LINK EVENT:         LIPF CLEAR  TIMER", kWithLoopFilter},
    {0xE8, "LINK EVENT:         LIPF START FILTER TIMER", kWithLoopFilter},
    {0xE9, "LIPF TIME OUT", kWithLoopFilter},
    {0xEA, "LINK EVENT:         LIPF THRESH EXCEEDED", kWithLoopFilter},
    {0xEB, "LINK EVENT:         LIPF MASK ON INTERRUPT", kWithLoopFilter},
    {0xF0, "LINK EVENT:         LOG REGISTERS"},
    {0xFC, "ERR IDLE RECD:      LOG FREEZE STATE"},
    {0xFD, "ERR IDLE RECD:      ERRATA A26 LOG FREEZE STATE"},
    {0xFE, "LINK DOWN:          LOG REGISTERS"},
    {0xFF, "EMPTY LOG ENTRY"},
};
// The text shown for a code with no row in kEventNames, such as 0x0C.
const char* const kNoLogEntry = "NO LOG ENTRY";

// printEntry prints nothing for this code, yet the code has no row in kEventNames' length table,
// so the walks step over empty bytes one at a time.
constexpr std::uint8_t kEmptyEntry = 0xFF;

// length counts the code byte: 0xC0 takes 13, the code plus three four-byte values at data bytes
// 1, 5 and 9.
struct EntryLength {
    std::uint8_t code;
    std::uint32_t length;
};
// Entries with data bytes; every other code stands alone.
constexpr EntryLength kEntryLengths[] = {{0xC0, 13}, {0xC2, 13}, {0xF0, 5}, {0xFC, 2}, {0xFD, 2}, {0xFE, 4}};

// The log and, behind it, its first kFcLmLogOverrun bytes again.
using WorkArea = std::uint8_t[kFcLmLogBytes + kFcLmLogOverrun];

// A four-byte value from data byte first on, most significant byte first.
void printValue(const char* format, const std::uint8_t* data, std::uint32_t first) {
    // The log stores values least significant byte first: data bytes 04 03 02 01 print as
    // 01020304.
    out(format, data[first + 3], data[first + 2], data[first + 1], data[first]);
}

// Reads up to 13 bytes from position; the callers keep position below kFcLmLogBytes, so an entry
// at 8191 reads up to byte 8203, the last of the repeated bytes.
void printEntry(const WorkArea& work, std::uint32_t position) {
    const std::uint8_t* e = work + position;
    std::uint8_t code = e[0];
    if (code == kEmptyEntry)
        return;
    // A code without a row prints as, for example, 0C:NO LOG ENTRY.
    out("%02x:%s\n", code, fc_lm_log_event_name(code));
    switch (code) {
    // Both register-dump codes share one 13-byte layout.
    case 0xC0:
    case 0xC2:
        printValue("---TL_CONTROL = %02x%02x%02x%02x\n", e, 1);
        printValue("---TL_STATUS = %02x%02x%02x%02x\n", e, 5);
        printValue("---FM_STATUS = %02x%02x%02x%02x\n", e, 9);
        break;
    case 0xF0:
        printValue("---FM STATUS = %02x%02x%02x%02x\n", e, 1);
        break;
    case 0xFC:
    case 0xFD:
        out("---FREEZE_STATE = %02x\n", e[1]);
        break;
    case 0xFE:
        // The three data bytes are printed from the last to the first.
        out("---LINK STATUS = %02x, FM STATUS LOW BYTE = %02x, FREEZE_STATE = %02x\n", e[3], e[2], e[1]);
        break;
    default:
        break;
    }
}

}  // namespace

// Looks code up in kEventNames, with kNoLogEntry for a code that has no row.
const char* fc_lm_log_event_name(std::uint8_t code) { return nameOf(kEventNames, code, kNoLogEntry); }

// A linear search of the six rows; any other code counts as one byte, so every step of a walk
// moves forward.
std::uint32_t fc_lm_log_entry_length(std::uint8_t code) {
    for (const EntryLength& row : kEntryLengths)
        if (row.code == code)
            return row.length;
    return 1;
}

void fc_lm_log_print(std::span<const std::uint8_t, kFcLmLogBytes> log, std::uint32_t logIndex) {
    WorkArea work{};
    std::copy(log.begin(), log.end(), work);
    // An entry read near the log's end takes these repeated bytes instead of running off the
    // array.
    std::copy(log.begin(), log.begin() + kFcLmLogOverrun, work + kFcLmLogBytes);

    // Every entry the initial walk starts lies below kFcLmLogRecentStart - 1.
    for (std::uint32_t position = 0; position < kFcLmLogRecentStart - 1;) {
        // Only an entry's start is checked against the bound: an entry starting at 4094 with code
        // 0xC0 reads bytes 4094 to 4106, into the recent half.
        printEntry(work, position);
        position += fc_lm_log_entry_length(work[position]);
    }

    // Printed even when the index then turns out to be unusable.
    out("Transitioning from initial log to recent log\n");
    // The index must lie in the recent half, 4096 to 8191; an index of 100 or 8192 ends the output
    // here.
    if (logIndex < kFcLmLogRecentStart || logIndex >= kFcLmLogBytes) {
        out("LOG INDEX outside the recent log\n");
        return;
    }
    // Once round the ring from the index: an entry that runs past the log's end goes on at the
    // ring's start, and the walk ends when its position reaches or passes the index again.
    constexpr std::uint32_t ring = kFcLmLogBytes - kFcLmLogRecentStart;
    std::uint32_t position = logIndex;
    // covered counts the ring bytes the walk has stepped over, while position always stays below
    // kFcLmLogBytes.
    std::uint32_t covered = 0;
    // Each step adds at least one byte to covered, so covered reaches the ring's 4096 bytes by the
    // 4096th entry at the latest.
    for (std::uint32_t entries = 0; entries < kFcLmLogRecentEntries && covered < ring; ++entries) {
        printEntry(work, position);
        std::uint32_t next = position + fc_lm_log_entry_length(work[position]);
        // Example: at 8190 a 0xFE entry of 4 bytes gives next 8194; covered grows by 2, the bytes
        // up to the log's end, and the walk resumes at 4096.
        if (next >= kFcLmLogBytes) {
            covered += kFcLmLogBytes - position;
            next = kFcLmLogRecentStart;
        } else {
            covered += next - position;
        }
        position = next;
    }
}

}  // namespace brendl
