/*
 * Turns HIQE opcodes and flag bits into text. hiqe_print_opcode writes the name of every class bit
 * set in an opcode, then the name of the operation whose code equals its low byte. hiqe_flag_text
 * maps a flag bit number to its name. Both read only the constant tables below.
 */
#include "cache/hiqe_names.h"

#include "framework/output.h"

namespace brendl {
namespace {

struct BitText {
    std::uint32_t bit;
    const char* text;
};

// The opcode's class bits, in print order.
const BitText kOpcodeClasses[] = {
    {0x80000000, "WRITE "}, {0x40000000, "READ "}, {0x20000000, "FE-Xfer "}, {0x10000000, "BE-Xfer "},
    {0x4000000, "SJACK "},  {0x2000000, "DIAG "},  {0x1000000, "RNAL "},
};

// The operation in the opcode's low byte.
const BitText kOperations[] = {
    {0x01, "ReadOp "},      {0x02, "WriteOp "},       {0x03, "SyncOp "},     {0x04, "PrefetchOp "},
    {0x05, "SkipReadOp "},  {0x06, "SkipWriteOp "},   {0x07, "WriteSameOp "}, {0x08, "VerifyOp "},
    {0x10, "CorruptCRCOp "}, {0x11, "PanicOp "},      {0x20, "RNALOp "},
};

// One text per flag bit, bit 0 first; the driver's own spellings.
const char* const kFlagTexts[32] = {
    "UNTAGGED",          "SIMPLE_TAG",          "OREDERED_TAG",          "HEADQ_TAG",
    "FED_CC_ERR",        "CONDITION_MET_STATUS", "IMMEDIATE_STATUS",     "FUA",
    "REORDERING_OK",     "LINKED_CDB",          "0x400",                 "0x800",
    "AEP_CMD",           "SJ_REQ",              "TRACE_READ_HIQE",       "0x8000",
    "LDA_LOCK",          "PENDED_WAITING_FOR_LOCK", "REQUEST_LOGGGED",   "DRV_REQ_OUTSTANDING",
    "ABORTING_HIQE",     "VD_REQ FAILED",       "VD_REQ DROPPED",        "SFE_DETECTED_CC",
    "WAITING_FOR_BUSY_DRIVER", "SJ_SUBREQ_ACTIVE", "RESTARTED_AFTER_LOCK", "RESTARTED_AFTER_BUSY",
    "RESTARTED_AFTER_AUTO_ASSIGN", "RESTARTED_AFTER_WAITING_FOR_HIQE", "0x40000000", "HIQE_INVALID",
};

}  // namespace

// Class bits are tested one by one, so several may print. The low byte is matched whole, so a code
// not in kOperations prints nothing. For example, 0x40000001 prints "READ ReadOp ".
void hiqe_print_opcode(std::uint32_t opcode) {
    for (const BitText& row : kOpcodeClasses)
        if (opcode & row.bit)
            out("%s", row.text);
    for (const BitText& row : kOperations)
        if ((opcode & 0xFF) == row.bit)
            out("%s", row.text);
}

const char* hiqe_flag_text(std::uint32_t bit) {
    // Takes a bit number, not a mask: bit 7 gives "FUA", bit 10 gives "0x400", and 32 or more
    // gives an empty string.
    return bit < 32 ? kFlagTexts[bit] : "";
}

}  // namespace brendl
