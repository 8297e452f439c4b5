// !nv_active, !nv_stats and !remap_database of the 64-bit-target flavour: the storage driver's
// write records in its non-volatile image, kept in hashed lists whose heads, sizes and tails are
// driver globals, and the remap thread's database with its queue of remap requests. Records are
// read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/nv_fed/nv_fed64.h"
#include "target64/typed_read.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kHeadSymbol = "VERIDADOR!List_head";
constexpr const char* kSizeSymbol = "VERIDADOR!List_size";
constexpr const char* kTailSymbol = "VERIDADOR!List_tail";
constexpr const char* kImageSymbol = "VERIDADOR!NVimage";
constexpr const char* kRemapSymbol = "VERIDADOR!RemapDatabase";

// The image layout of this driver, as !nv_stats shows it.
struct NvImageLayout {
    std::uint32_t writeRecordSize, statusRecordSize;
    std::uint32_t normalRecords, maxSize;
    std::uint32_t revisionOffset, assignWords, nextAvailableFreeByte;
    std::uint32_t headerOffset;  // list 0 starts here
    std::uint32_t listLength;    // record indexes 1..listLength of a list
    std::uint32_t listBytes;     // listLength + 1 records
    std::uint32_t hashTableSize, numLists;
    std::uint32_t nextByteAfterWriteRecords;
};
constexpr NvImageLayout kNv{12, 8, 4440, 4740, 16, 212, 16748, 19748, 94, 1140, 51, 51, 77888};
constexpr std::uint32_t kListSlots = kNv.listBytes / kNv.writeRecordSize;

constexpr std::uint32_t kLists = 51;
static_assert(kNv.numLists == kLists && kNv.headerOffset + kLists * kNv.listBytes == kNv.nextByteAfterWriteRecords);
using ListTable = std::array<std::uint32_t, kLists>;

struct NvLists {
    ListTable head{}, size{}, tail{};
    std::uint64_t image = 0;
};

// One table read whole; false on a short read. The type's size must be the table's word size,
// checked by the caller, so the read never passes the table.
bool loadTable(std::uint64_t address, ListTable& table)
{
    std::uint32_t got = 0;
    constexpr std::uint32_t bytes = sizeof(ListTable);
    return host::readMemory(address, table.data(), bytes, &got) && got == bytes;
}

// The three tables and the image address. False ends the command: silently after a short read,
// with a line for a target whose UINT_32 is not 4 bytes.
bool loadLists(NvLists& lists)
{
    const std::uint64_t head = host::getExpression(kHeadSymbol);
    const std::uint64_t size = host::getExpression(kSizeSymbol);
    const std::uint64_t tail = host::getExpression(kTailSymbol);
    lists.image = host::getExpression(kImageSymbol);
    const std::uint32_t word = GetTypeSize("UINT_32");
    if (word != sizeof(std::uint32_t)) {
        out("Unexpected size %u of UINT_32\n", word);
        return false;
    }
    return loadTable(head, lists.head) && loadTable(size, lists.size) && loadTable(tail, lists.tail);
}

std::uint32_t listOffset(std::uint32_t list) { return kNv.headerOffset + list * kNv.listBytes; }

std::uint32_t slotOffset(std::uint32_t list, std::uint32_t slot)
{
    return kNv.headerOffset + (list * kListSlots + slot) * kNv.writeRecordSize;
}

struct WriteRecord {
    std::uint32_t unitId, lba, count, next;
};

// Walks list j from its head, calling row for each record read. A chain that comes back to an
// index it took ends there and the command goes on with the next list; one-byte indices keep a
// chain that never does below 256 records. False after a failed record read (reported), a break
// or the spent walk budget, which end the command.
template <typename Row>
bool walkList(const NvLists& lists, std::uint32_t list, Row row)
{
    WalkGuard walk;
    for (std::uint32_t slot = lists.head[list]; slot != 0;) {
        if (!walk.nextNumber(slot, "index"))
            return !walk.commandOver();
        const std::uint32_t offset = slotOffset(list, slot);
        if (GetShortField(lists.image + offset, "NV_WRITE_RECORD", kShortRecord) != 0) {
            out("\n Error in reading NV_WRITE_RECORD");
            return false;
        }
        // lba and count lie most significant byte first.
        const WriteRecord record{
            static_cast<std::uint32_t>(GetShortField(0, "unit_id", kShortField)),
            __builtin_bswap32(static_cast<std::uint32_t>(GetShortField(0, "lba", kShortField))),
            __builtin_bswap16(static_cast<std::uint16_t>(GetShortField(0, "count", kShortField))),
            static_cast<std::uint8_t>(GetShortField(0, "next_index", kShortField)),
        };
        row(record, offset);
        slot = record.next;
    }
    return true;
}

const char* trueFalse(std::uint64_t value) { return value != 0 ? "TRUE" : "FALSE"; }

std::uint32_t readWord(const char* field) { return static_cast<std::uint32_t>(GetShortField(0, field, kShortField)); }
std::uint64_t readWide(const char* field) { return GetShortField(0, field, kShortField); }

// The first request of the database's list: 0 when the list's head cannot be read.
std::uint64_t firstRequest(std::uint64_t database, bool* found)
{
    std::uint32_t listOffset = 0, headOffset = 0;
    *found = false;
    if (GetFieldOffset("REMAP_DATABASE", "RemapRequestList", &listOffset) != 0) {
        printFieldOffsetFailure("RemapRequestList", "REMAP_DATABASE");
        return 0;
    }
    if (GetFieldOffset("ListOfRemapRequest", "head", &headOffset) != 0) {
        printFieldOffsetFailure("head", "ListOfRemapRequest");
        return 0;
    }
    *found = true;
    std::uint64_t first = 0;
    std::uint32_t width = GetTypeSize("REMAP_TS*");
    if (width > sizeof first)
        width = sizeof first;
    std::uint32_t got = 0;
    const std::uint64_t at = database + listOffset + headOffset;
    if (!host::readMemory(at, &first, width, &got) || got == 0) {
        out("\n Error in reading head of RemapRequestList");
        return 0;
    }
    return first;
}

}  // namespace

void remap_database_print(bool headerOnly)
{
    const std::uint64_t database = host::getExpression(kRemapSymbol);
    if (database == 0) {
        out("Unable to find Symbol RemapDatabase.  Are symbols loaded?? \n");
        return;
    }
    out("REMAP_DATABASE\n");
    if (GetShortField(database, "REMAP_DATABASE", kShortRecord) != 0) {
        out("\n Error in reading REMAP_DATABASE");
        return;
    }
    out(" ListCount: %d", readWord("ListCount"));
    out("\n");
    out(" bMaster: %s", trueFalse(readWide("bMaster")));
    out(" bPeerSyncing: %s ", trueFalse(readWide("bPeerSyncing")));
    out(" bPeerInitted: %s ", trueFalse(readWide("bPeerInitted")));
    out("\n");
    out("  ListFullCount: %d ", readWord("ListFullCount"));
    out(" WaitListFullCount: %d ", readWord("WaitListFullCount"));
    out(" SleepTimeTenths: %d ", readWord("SleepTimeTenths"));
    out("\n");
    out(" pActiveRemapTs 0x%I64X\n ", readWide("pActiveRemapTs"));
    out("\n");
    out("\n");
    out("\n");
    if (headerOnly)
        return;

    bool found = false;
    std::uint64_t request = firstRequest(database, &found);
    if (!found)
        return;
    std::uint32_t requestOffset = 0;
    if (GetFieldOffset("REMAP_TS", "RemapRequest", &requestOffset) != 0) {
        printFieldOffsetFailure("RemapRequest", "REMAP_TS");
        return;
    }
    constexpr std::uint64_t kLunRequest = 1;
    WalkGuard walk;
    while (request != 0) {
        if (!walk.next(request))
            return;
        out("  REMAP_TS 0x%I64X\n", request);
        if (GetShortField(request + requestOffset, "RemapThreadRequest", kShortRecord) != 0) {
            out("\n Error in reading RemapThreadRequest");
            return;
        }
        out(readWide("Type") == kLunRequest ? "    RemapRequest: Lun:%d Addr:%I64X Bl:0x%x"
                                            : "    RemapRequest: Fru:%d Addr:%I64X Bl:0x%x",
            readWord("RemapObjectUnion"), readWide("Address"), readWord("Blocks"));
        out("\n");
        if (GetShortField(request, "REMAP_TS", kShortRecord) != 0) {
            out("\n Error in reading REMAP_TS");
            return;
        }
        out("    BlksRem: 0x%x NxtAddr:%I64X bAborted:%d bReqModified:%d", readWord("BlocksRemaining"),
            readWide("NextAddress"), readWord("bAborted"), readWord("bRequestModified"));
        out("\n");
        out("    CurrAddr: %I64X CurrBlks:0x%x RetryCnt:%d", readWide("CurrentAddress"), readWord("CurrentBlocks"),
            readWord("RetryCount"));
        out("\n");
        request = readWide("pLink");
        out("    pLink:0x%x ProgressCheckpoint:%I64X", static_cast<std::uint32_t>(request),
            readWide("ProgressCheckpoint"));
        out("\n");
    }
}

}  // namespace t64

namespace cmd {

void nv_active(const Call&)
{
    using namespace t64;
    clearAbort();
    NvLists lists;
    if (!loadLists(lists))
        return;
    for (std::uint32_t j = 0; j < kLists; ++j) {
        if (abortRequested())
            return;
        out("list:0x%x size:0x%x head:0x%x tail:0x%x ", j, lists.size[j], lists.head[j], lists.tail[j]);
        out("offset: %d\n", listOffset(j));
    }
    for (std::uint32_t j = 0; j < kLists; ++j) {
        if (abortRequested())
            return;
        out("\nlist: 0x%x size:0x%x head:0x%x tail:0x%x\n", j, lists.size[j], lists.head[j], lists.tail[j]);
        out("     unit        lba      count   next     offset\n");
        out("-------------------------------------------------\n");
        std::uint32_t n = 1;
        const bool whole = walkList(lists, j, [&](const WriteRecord& record, std::uint32_t offset) {
            out("%3d) 0x%3x | 0x%8x | 0x%4x | 0x%2x | 0x%8x\n", n++, record.unitId, record.lba, record.count,
                record.next, offset);
        });
        if (!whole)
            return;
    }
}

void nv_stats(const Call&)
{
    using namespace t64;
    clearAbort();
    out("Nonvol defines:\n");
    out("sizeof(NV_WRITE_RECORD): %d sizeof(NV_STATUS_RECORD): %d\n", kNv.writeRecordSize, kNv.statusRecordSize);
    out("NV_NORMAL_RECORDS: %d MAX_SIZE: %d\n", kNv.normalRecords, kNv.maxSize);
    struct Define {
        const char* format;
        std::uint32_t value;
    };
    const Define defines[] = {
        {"NV_REVISION_OFFSET: 0x%x (%d)\n", kNv.revisionOffset},
        {"NV_ASSIGN_WORDS: 0x%x (%d)\n", kNv.assignWords},
        {"NV_NEXT_AVAILABLE_FREE_BYTE: 0x%x (%d)\n", kNv.nextAvailableFreeByte},
        {"NV_HEADER_OFFSET: 0x%x (%d)\n", kNv.headerOffset},
        {"NV_LIST_LENGTH: 0x%x (%d)\n", kNv.listLength},
        {"NV_LIST_BYTES: 0x%x (%d)\n", kNv.listBytes},
        {"NV_HASH_TABLE_SIZE: 0x%x (%d)\n", kNv.hashTableSize},
        {"NV_NUM_LISTS: 0x%x (%d)\n", kNv.numLists},
        {"NV_NEXT_BYTE_AFTER_WRITE_RECORDS: 0x%x (%d)\n", kNv.nextByteAfterWriteRecords},
    };
    for (const Define& define : defines)
        out(define.format, define.value, define.value);
    NvLists lists;
    if (!loadLists(lists))
        return;
    out("There are %d (0x%x) lists\n", kNv.numLists, kNv.numLists);
    for (std::uint32_t j = 0; j < kLists; ++j) {
        if (abortRequested())
            return;
        out("list:0x%x size:0x%x head:0x%x tail:0x%x\n", j, lists.size[j], lists.head[j], lists.tail[j]);
    }
    for (std::uint32_t j = 0; j < kLists; ++j) {
        std::uint32_t n = 0;
        if (!walkList(lists, j, [&](const WriteRecord&, std::uint32_t) { ++n; }))
            return;
        out("List %d (0x%x) has %d (0x%x) records\n", j, j, n, n);
    }
}

void remap_database(const Call& call)
{
    clearAbort();
    t64::remap_database_print(std::strncmp(call.args, "-V", 2) != 0);
}

}  // namespace cmd
}  // namespace brendl
