// !hostcmds of the 64-bit-target flavour: the command and execute queues of one initiator and
// unit of the I-T-L queue database, the first elements of each, read by field offset and by the
// sizes of the target's named types.
#include "target64/cache/hostcmds64.h"

#include "cache/hiqe_names.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"
#include "framework/walk.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!hostcmds <initiator> <LUN> \n  Print out the SFE ITLQ for specified initiator and LUN including HIQE and CAQE\n",
     flavourBit(Flavour::t64)},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kHiqeType = "HI_QUEUE_ELEMENT";
constexpr const char* kHeaderType = "HI_QUEUE_HEADER";
constexpr const char* kItlqType = "SFE_ITLQ_DB";
// The largest LUN number the range message names.
constexpr std::uint32_t kLastLunShown = 0x1025;

// The HIQE fields the printer reads, with their offsets and the sizes of their types; kept for the
// rest of the load once every lookup succeeded.
enum HiqeField { kInitiator, kLuNum, kScsiError, kStatusSent, kOpcode, kFlags, kLda, kTransfer, kHiqeFields };
const char* const kHiqeFieldNames[kHiqeFields] = {"initiator",  "lu_num",    "scsi_error_info",  "auto_status_sent",
                                                  "sfe_opcode", "sfe_flags", "sfe_starting_lda", "sfe_transfer_count"};
const char* const kHiqeFieldTypes[kHiqeFields] = {"UINT_32", "UINT_32", "UINT_32", "BOOL",
                                                  "UINT_32", "BITS_32", "LBA_T",   "UINT_32"};

struct HiqeLookups {
    std::uint32_t offsets[kHiqeFields] = {};
    std::uint32_t sizes[kHiqeFields] = {};
    bool kept = false;
} hiqeLookups;

const ResetHook resetHiqeLookups([] { hiqeLookups = {}; });

bool lookUpHiqeFields() {
    if (hiqeLookups.kept)
        return true;
    HiqeLookups fresh;
    for (int f = 0; f < kHiqeFields; ++f)
        if (!fieldOffset(kHiqeType, kHiqeFieldNames[f], &fresh.offsets[f]))
            return false;
    for (int f = 0; f < kHiqeFields; ++f)
        fresh.sizes[f] = GetTypeSize(kHiqeFieldTypes[f]);
    fresh.kept = true;
    hiqeLookups = fresh;
    return true;
}

// size bytes (at most 8) at address as a number over a value that starts at 0; false after
// "Read %s @ 0x%p failed.\n". These reads are not tested: a value not read whole keeps the bytes
// that were read.
bool readSized(std::uint64_t address, std::uint32_t size, const char* name, std::uint64_t& value) {
    value = 0;
    return readBytes(address, name, &value, std::min<std::uint32_t>(size, sizeof value));
}

// A link not read whole is 0: it is not followed.
std::uint64_t readLink(std::uint64_t address, const char* name) {
    std::uint64_t link = 0;
    return readSized(address, GetTypeSize("ULONG64"), name, link) ? link : 0;
}

// One element read whole, in one read: the bytes it brought, 0 for the rest.
struct HiqeBytes {
    std::vector<std::uint8_t> bytes;
    std::uint32_t done = 0;

    // size bytes (at most 8) at offset as a number; the bytes past the read are 0.
    std::uint64_t value(std::uint32_t offset, std::uint32_t size) const {
        std::uint64_t v = 0;
        size = std::min<std::uint32_t>(size, sizeof v);
        if (offset < bytes.size())
            std::memcpy(&v, bytes.data() + offset, std::min<std::size_t>(size, bytes.size() - offset));
        return v;
    }
    // A link is followed only when all its bytes came.
    std::uint64_t link(std::uint32_t offset, std::uint32_t size) const {
        size = std::min<std::uint32_t>(size, sizeof(std::uint64_t));
        return std::uint64_t{offset} + size <= done ? value(offset, size) : 0;
    }
};

HiqeBytes readHiqe(std::uint64_t address) {
    HiqeBytes e;
    e.bytes.assign(GetTypeSize(kHiqeType), 0);
    readBytesOrZero(address, kHiqeType, e.bytes.data(), static_cast<std::uint32_t>(e.bytes.size()), &e.done);
    return e;
}

// One queue: its counts, then at most five elements, up to a link of 0; false when the command
// ends (a break, the budget or a failed offset lookup).
bool printQueue(const char* heading, std::uint64_t header, std::uint32_t lengthOffset, std::uint32_t maxOffset) {
    std::uint64_t length = 0, most = 0;
    readSized(header + lengthOffset, GetTypeSize("INT_32"), kHeaderType, length);
    readSized(header + maxOffset, GetTypeSize("UINT_32"), kHeaderType, most);
    out(heading, low32(length), low32(most));
    std::uint64_t first = readLink(header, kHeaderType);
    std::uint32_t shown = low32(length);
    if (shown > kHostQueueShown) {
        out("Limiting output to %d elements\n", kHostQueueShown);
        shown = kHostQueueShown;
    }
    std::uint32_t nextOffset = 0;
    if (!fieldOffset(kHiqeType, "sfe_next_hiqe", &nextOffset))
        return false;
    WalkGuard walk;
    std::uint64_t at = first;
    for (std::uint32_t i = 0; i < shown && at != 0; ++i) {
        if (!walk.next(at))
            return !walk.commandOver();  // a cycle ends only this queue
        at = hostcmds_print_hiqe(at, nextOffset);
    }
    return true;
}

}  // namespace

std::uint64_t hostcmds_print_hiqe(std::uint64_t address, std::uint32_t nextOffset) {
    const bool named = lookUpHiqeFields();
    if (named)
        out("\nHIQE at 0x%I64X:\n", address);
    const HiqeBytes e = readHiqe(address);
    const std::uint32_t wordSize = GetTypeSize("ULONG64");
    const std::uint64_t next = e.link(nextOffset, wordSize);
    if (!named)
        return next;
    out("\tIOPB: 0x%I64X\n", e.value(0, wordSize));
    std::uint64_t v[kHiqeFields] = {};
    for (int f = 0; f < kHiqeFields; ++f)
        v[f] = e.value(hiqeLookups.offsets[f], hiqeLookups.sizes[f]);
    out("\tInit: 0x%x Lun: 0x%x\n", low32(v[kInitiator]), low32(v[kLuNum]));
    out("\tError: 0x%x\t Status Sent: 0x%x\n", low32(v[kScsiError]), low32(v[kStatusSent]));
    std::uint32_t opcode = low32(v[kOpcode]);
    out("\tOpcode: 0x%x\t", opcode);
    hiqe_print_opcode(opcode);
    std::uint32_t flags = low32(v[kFlags]);
    out("\n\tFlags: 0x%x\t", flags);
    for (std::uint32_t bit = 0; bit < 32; ++bit)
        if (flags & (1u << bit))
            out(bit == 10 ? "%s" : "%s ", hiqe_flag_text(bit));  // the driver's listing has no blank after 0x400
    out("\n\tLDA: 0x%I64X\tXferCt: 0x%x\n", v[kLda], low32(v[kTransfer]));
    return next;
}

}  // namespace t64

namespace cmd {

void hostcmds(const Call& call) {
    using namespace t64;
    std::uint32_t initiator = getArgN(call.args, 1);
    std::uint32_t lun = getArgN(call.args, 2);
    clearAbort();
    out("I-T-L Database for Init 0x%x, Target 0x%x:\n", initiator, lun);
    if (initiator >= kHostInitiators) {
        out("Error: Initiator Number greater then 0x%x \n", kHostInitiators - 1);
        return;
    }
    if (lun >= kHostItlqUnits) {
        out("Error: Luns Number greater then 0x%x \n", kLastLunShown);
        return;
    }
    std::uint32_t entrySize = GetTypeSize(kItlqType);
    std::uint64_t database = readTargetPointer(host::getExpression("VERIDADOR!sfe_itlq_db"), kItlqType);
    std::uint32_t byteOffset = (initiator * kHostItlqUnits + lun) * entrySize;
    std::uint64_t entry = database + byteOffset;
    std::uint32_t lengthOffset = 0, maxOffset = 0, execqOffset = 0;
    if (!fieldOffset(kHeaderType, "queue_length", &lengthOffset) ||
        !fieldOffset(kHeaderType, "max_queue_length", &maxOffset))
        return;
    if (!printQueue("\nCMDQ:\n\tCt:  0x%x\n\tMax: 0x%x\n", entry, lengthOffset, maxOffset))
        return;
    if (!fieldOffset(kItlqType, "execq", &execqOffset))
        return;
    printQueue("\nEXECQ:\n\tCt:  0x%x\n\tMax: 0x%x\n", entry + execqOffset, lengthOffset, maxOffset);
}

}  // namespace cmd
}  // namespace brendl
