// !ntbescb, !ntbeactivescbs, !ntbedonescbs and !ntbeports of the 64-bit-target flavour: the back
// end's SCBs on its pending, all-contexts and done lists, read by type and field name, and its
// SCSI-port-to-bus map.
#include "drvobj_trace/backend_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/state.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// The one-line form of the list commands; kept between commands, cleared by !ntbescb.
bool ntbeBriefMode = false;
const ResetHook resetBrief([] { ntbeBriefMode = false; });

constexpr const char* kScb = "SCB";
constexpr const char* kScbTag = "SCB_TAG";
constexpr const char* kContext = "NTBE_IO_CONTEXT";
constexpr const char* kContextList = "InterlockedListOfNTBE_IO_CONTEXT";
constexpr const char* kContextEnd = "NTBE_IO_CONTEXTIFIFOHeader";
constexpr const char* kScbList = "InterlockedListOfSCB";
constexpr const char* kScbEnd = "SCBIFIFOHeader";
constexpr const char* kPortMap = "VERIDADOR!ntbeScsiPortToDravelBus";

// Pending context lists and map entries: one per SCSI port.
constexpr std::uint32_t kPorts = 27;
constexpr std::uint64_t kUnmappedPort = ~0ull;
// The CDB bytes read: a 10-byte READ or WRITE block.
constexpr std::uint32_t kCdbBytes = 10;
// Entries of the verbose CDB block, four to a line.
constexpr std::uint32_t kCdbEntries = 8;

// Bytes first .. first + count - 1 of the CDB, most significant first.
std::uint32_t cdb_big_endian(const std::uint8_t* cdb, std::uint32_t first, std::uint32_t count) {
    std::uint32_t value = 0;
    for (std::uint32_t i = first; i < first + count; ++i)
        value = value << 8 | cdb[i];
    return value;
}

std::uint32_t scbWord(const char* field) { return low32(fieldValue(field)); }

// The first kCdbBytes of the SCB's CDB, read raw; its failure is reported where the printout
// reaches it. The bytes the read did not bring are 0.
struct ScbCdb {
    bool haveOffset = false;
    bool read = false;
    std::uint64_t address = 0;
    std::uint8_t bytes[kCdbBytes] = {};
};

ScbCdb readCdb(std::uint64_t scb) {
    ScbCdb cdb;
    std::uint32_t offset = 0;
    cdb.haveOffset = GetFieldOffset(kScbTag, "CDB", &offset) == 0;
    if (!cdb.haveOffset)
        return cdb;
    cdb.address = scb + offset;
    std::uint32_t done = 0;
    cdb.read = host::readMemory(cdb.address, cdb.bytes, kCdbBytes, &done) && done == kCdbBytes;
    if (!cdb.read)
        clearUnread(cdb.bytes, done, kCdbBytes);
    return cdb;
}

// The CDB's failure text where the printout reads it; false when its offset is missing, which
// ends the SCB's printout. A CDB that cannot be read goes on with the bytes read.
bool cdbReported(const ScbCdb& cdb) {
    if (!cdb.haveOffset) {
        printFieldOffsetFailure("CDB", kScbTag);
        return false;
    }
    if (!cdb.read)
        out("Read %s @ 0x%p failed.\n", "CDB", cdb.address);
    return true;
}

void ntbeDeconstructScbVerbose(std::uint64_t scb) {
    out("SCB_TAG 0x%p:\n", scb);
    out("    Target Bus:       0x%x\n", scbWord("TargetBus"));
    out("    Target ID:        0x%x\n", scbWord("TargetID"));
    out("    CMI Flag:         0x%x\n", scbWord("CMIFlag"));
    out("    Tag Type:         0x%x\n", scbWord("tag_type") & 0xFF);
    out("    Tag Number:       0x%x\n", scbWord("tag_number") & 0xFF);
    std::uint32_t direction = scbWord("Direction");
    out("    Direction:        0x%x (%s)\n", direction, scb_dir_name(direction, false));
    std::uint32_t devReset = scbWord("DevResetFlag");
    out("    Dev Reset Flag:   0x%x (%s)\n", devReset, scb_dev_reset_name(devReset));
    std::uint32_t driverFlags = scbWord("DriverFlags");
    out("    Driver Flags:     0x%08x\n", driverFlags);
    printFlagBits(8, scb_driver_flag_name, driverFlags);
    out("    Transfer Count:   0x%x\n", scbWord("XferCt"));
    std::uint32_t xferFlag = scbWord("XferFlag");
    out("    Transfer Flag:    0x%x (%s)\n", xferFlag, scb_xfer_flag_name(xferFlag));
    out("    Transfer Timeout: 0x%x\n", scbWord("XferTimeout"));
    out("    Error Flag:       0x%x\n", scbWord("ErrorFlag"));
    std::uint32_t errorCode = scbWord("ErrorCode");
    out("    Error Code:       0x%x (%s)\n", errorCode, scb_error_name(errorCode));
    out("    CDB:\n");
    ScbCdb cdb = readCdb(scb);
    for (std::uint32_t i = 0; i < kCdbEntries; ++i) {
        if (i % 4 == 0)
            out("        ");
        out("%04d: 0x%p", i, std::uint64_t{cdb.bytes[i]});
        if (i + 1 < kCdbEntries)
            out(", ");
        if (i % 4 == 3)
            out("\n");
    }
    if (!cdbReported(cdb))
        return;
    out("        Disk Address:     0x%p\n", std::uint64_t{cdb_big_endian(cdb.bytes, 2, 4)});
    out("        Transfer Count:   0x%x\n", cdb_big_endian(cdb.bytes, 7, 2));
    // The CDB read opened no record: the SCB's fields are still the ones read.
    out("    Bad LBA:          0x%x\n", scbWord("bad_lba"));
    out("        Argument 1:   0x%p\n", fieldValue("Notify_Arg1"));
    out("        Argument 2:   0x%p\n", fieldValue("Notify_Arg2"));
    out("    TCB Ptr:          0x%p\n", fieldValue("tcb_ptr"));
    out("\n");
}

void ntbeDeconstructScbBrief(std::uint64_t scb) {
    // The CDB is read, and its failure told, before the line is printed.
    const ScbCdb cdb = readCdb(scb);
    if (!cdbReported(cdb))
        return;
    std::uint32_t direction = scbWord("Direction");
    out("%p %d %2d %s ", scb, scbWord("TargetBus"), scbWord("TargetID"), scb_dir_name(direction, true));
    out("%8x %6x  %8x\n", cdb_big_endian(cdb.bytes, 2, 4), cdb_big_endian(cdb.bytes, 7, 2), scbWord("Notify_Arg2"));
}

// The brief form is taken only for the exact text "-t".
void setBriefMode(const Call& call) { ntbeBriefMode = std::strcmp(call.args, "-t") == 0; }

// The head of the end field of the two-ended list of listType at list; false after the offset or
// field failure text (the command ends).
bool listEndHead(std::uint64_t list, const char* listType, const char* field, const char* endType,
                 std::uint64_t& head) {
    head = 0;
    std::uint32_t offset = 0;
    if (!fieldOffset(listType, field, &offset))
        return false;
    return readFieldReported(list + offset, endType, "head", head);
}

// The consumer end's head, then the shared end's; false when the command ends.
bool listHeads(std::uint64_t list, const char* listType, const char* endType, std::uint64_t (&heads)[2]) {
    std::uint64_t shared = 0, consumer = 0;
    if (!listEndHead(list, listType, "shared", endType, shared) ||
        !listEndHead(list, listType, "consumer", endType, consumer))
        return false;
    heads[0] = consumer;
    heads[1] = shared;
    return true;
}

// The contexts of one pending list end from head along Link, each context's SCB printed; false
// when a break, a spent budget or a failed read ends the command. A list that closes into a
// cycle ends there, and the command goes on.
bool walkPendingContexts(std::uint64_t head) {
    WalkGuard walk;
    for (std::uint64_t context = head; context != 0;) {
        if (!walk.next(context))
            return walk.walkOver();
        std::uint64_t scb = 0;
        if (!readFieldReported(context, kContext, "PScb", scb))
            return false;
        if (scb != 0)
            ntbeDeconstructScb(scb);
        if (!readFieldReported(context, kContext, "Link", context))
            return false;
    }
    return true;
}

// Every list of the pending table; false when the command ends.
bool printPendingContexts() {
    std::uint64_t table = host::getExpression("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT");
    if (table == 0)
        return true;
    std::uint64_t stride = GetTypeSize(kContextList);
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        std::uint64_t heads[2] = {};
        if (!listHeads(table + port * stride, kContextList, kContextEnd, heads))
            return false;
        for (std::uint64_t head : heads)
            if (!walkPendingContexts(head))
                return false;
    }
    return true;
}

void printAllContexts() {
    out("Active NTBE Context/SCBs:\n");
    std::uint64_t all = host::getExpression("VERIDADOR!NTBEAllDmrbs");
    std::uint64_t context = 0;
    if (!readFieldReported(all, "ListOfAllNTBE_IO_CONTEXT", "head", context))
        return;
    WalkGuard walk;
    while (context != 0) {
        if (!walk.next(context)) {
            if (walk.commandOver())
                return;
            break;
        }
        std::uint32_t state = 0;
        std::uint64_t scb = 0;
        if (!readFieldReported(context, kContext, "State", state) || !readFieldReported(context, kContext, "PScb", scb))
            return;
        if (state != 0 && scb != 0) {
            out("Going into ntbeDeconstructScb with %p \n", scb);
            ntbeDeconstructScb(scb);
        }
        if (!readFieldReported(context, kContext, "AllItemsLink", context))
            return;
    }
    out("\n");
}

}  // namespace

void ntbeDeconstructScb(std::uint64_t scb) {
    if (GetShortField(scb, kScb, kShortRecord) != 0)
        out("Error in reading SCB_TAG at %p", scb);
    if (ntbeBriefMode)
        ntbeDeconstructScbBrief(scb);
    else
        ntbeDeconstructScbVerbose(scb);
}

}  // namespace t64

namespace cmd {

void ntbescb(const Call& call) {
    clearAbort();
    t64::ntbeBriefMode = false;
    t64::ntbeDeconstructScb(t64::getArgN64(call.args, 1));
}

void ntbeactivescbs(const Call& call) {
    clearAbort();
    t64::setBriefMode(call);
    if (t64::printPendingContexts())
        t64::printAllContexts();
}

void ntbedonescbs(const Call& call) {
    clearAbort();
    t64::setBriefMode(call);
    std::uint64_t done = host::getExpression("VERIDADOR!NTBEDoneScbs");
    out("pNTBEDoneScbs: %p\n", done);
    out("Pending Completion NTBE SCBs:\n");
    std::uint64_t heads[2] = {};
    if (!t64::listHeads(done, t64::kScbList, t64::kScbEnd, heads))
        return;
    for (std::uint64_t head : heads) {
        WalkGuard walk;
        for (std::uint64_t scb = head; scb != 0;) {
            if (!walk.next(scb)) {
                if (walk.commandOver())
                    return;
                break;
            }
            t64::ntbeDeconstructScb(scb);
            if (!t64::readFieldReported(scb, t64::kScb, "NtbeLink", scb))
                return;
        }
    }
    out("\n");
}

void ntbeports(const Call&) {
    clearAbort();
    out("NTBE SCSI Port to Dravel Bus mapping:");
    WalkGuard ports(t64::kPorts);
    for (std::uint32_t port = 0; ports.next(); ++port) {
        std::uint64_t entry = host::getExpression(t64::kPortMap) + std::uint64_t{port} * 8;
        std::uint64_t bus = 0;
        if (!t64::readBytes(entry, t64::kPortMap, &bus, sizeof bus))
            return;
        if (bus != t64::kUnmappedPort)
            out("    SCSI Port 0x%x maps to Dravel Bus 0x%x\n", port, t64::low32(bus));
    }
    if (!stickyAbort)
        out("\n");
}

}  // namespace cmd
}  // namespace brendl
