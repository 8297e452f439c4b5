// !nv_active, !nv_stats: the storage driver's write records in its non-volatile image, kept in
// hashed lists whose heads, sizes and tails are driver globals. !remap_database: the remap
// thread's database and its queue of remap requests.
#include "frontend/frontend_layouts.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace {

constexpr const char* kHeadSymbol = "VERIDADOR!List_head";
constexpr const char* kSizeSymbol = "VERIDADOR!List_size";
constexpr const char* kTailSymbol = "VERIDADOR!List_tail";
constexpr const char* kImageSymbol = "VERIDADOR!NVimage";
constexpr const char* kRemapSymbol = "VERIDADOR!RemapDatabase";

// The three list tables and the image address; empty tables after a failed read (reported).
struct NvLists {
    // loadTable resizes each vector to numLists words (51 with the newest layouts), indexed by
    // list number, before its read.
    std::vector<std::uint32_t> head, size, tail;
    std::uint32_t image = 0;
};

bool loadTable(const char* symbol, std::vector<std::uint32_t>& table) {
    table.assign(nvLayouts().numLists, 0);
    // The address is cut to 32 bits, the pointer width of the 32-bit targets these layouts
    // describe.
    std::uint32_t address = static_cast<std::uint32_t>(host::getExpression(symbol));
    // numLists words of 4 bytes each: 204 bytes for 51 lists.
    return readTargetRecord(address, "UINT_32[4]", table.data(), static_cast<std::uint32_t>(table.size() * 4));
}

bool loadLists(NvLists& lists) {
    // The tables load head, then size, then tail. The first failure stops the load, and a later
    // table keeps no entries.
    if (!loadTable(kHeadSymbol, lists.head) || !loadTable(kSizeSymbol, lists.size) ||
        !loadTable(kTailSymbol, lists.tail))
        return false;
    lists.image = static_cast<std::uint32_t>(host::getExpression(kImageSymbol));
    // The four bytes read only show that the image can be read; their value is never used.
    std::uint32_t probe = 0;
    return readTargetRecord(lists.image, "UINT_8E*", &probe, sizeof probe);
}

// The image offset of a list's slot 0. For list 2 that is 11572 + 2 × 1140 = 13852.
std::uint32_t listOffset(std::uint32_t list) { return nvLayouts().headerOffset + list * nvLayouts().listBytes; }

std::uint32_t slotOffset(std::uint32_t list, std::uint32_t slot) {
    const NvLayout& L = nvLayouts();
    // For list 2, slot 3: 11572 + (2 × 95 + 3) × 12 = 13888, which is listOffset(2) plus 3 × 12.
    return L.headerOffset + (list * L.listSlots + slot) * L.writeRecordSize;
}

// Walks list j from its head, calling row for each record read. A chain that comes back to an
// index it took ends there and the command goes on with the next list; one-byte indices keep a
// chain that never does below 256 records. False after a failed read (reported), a break or the
// spent walk budget, which end the command.
template <typename Row>
bool walkList(const NvLists& lists, std::uint32_t list, Row row) {
    const NvLayout& L = nvLayouts();
    WalkGuard walk;
    // A head of 0 means an empty list, and a next index of 0 ends the chain, so slot 0 is never
    // read as a record.
    for (std::uint32_t slot = lists.head[list]; slot != 0;) {
        // When the guard refuses an index, commandOver decides between ending this list only
        // (true) and ending the whole command (false).
        if (!walk.nextNumber(slot, "index"))
            return !walk.commandOver();
        std::uint32_t offset = slotOffset(list, slot);
        Record record(L.writeRecordSize);
        if (!record.readOnce(lists.image + offset, "NV_WRITE_RECORD"))
            return false;
        row(record.view(), offset);
        // nextIndex is a one-byte field, so the next slot read here is 0 to 255.
        slot = record.word(L.nextIndex);
    }
    return true;
}

// When brief is set, the request list walk is skipped, leaving the database fields and the state
// history.
void printRemapDatabase(bool brief) {
    const RemapLayout& L = remapLayouts();
    std::uint32_t address = static_cast<std::uint32_t>(host::getExpression(kRemapSymbol));
    if (address == 0) {
        out("Unable to find Symbol RemapDatabase.  Are symbols loaded?? \n");
        return;
    }
    Record db(L.databaseSize);
    if (!db.readOnce(address, "REMAP_DATABASE"))
        return;
    std::uint32_t state = db.word(L.state);
    out("REMAP_DATABASE\n");
    out("  State: 0x%x (%s) ", state, symbolName(state));
    out(" ListCount: %d", db.word(L.listCount));
    out("\n");
    out(" bMaster: %s", trueFalse(db.flag(L.master)));
    out(" bPeerSyncing: %s ", trueFalse(db.flag(L.peerSyncing)));
    out(" bPeerInitted: %s ", trueFalse(db.flag(L.peerInitted)));
    out("\n");
    out("  ListFullCount: %d ", db.word(L.listFullCount));
    out(" WaitListFullCount: %d ", db.word(L.waitListFullCount));
    out(" SleepTimeTenths: %d ", db.word(L.sleepTimeTenths));
    out("\n");
    out(" pActiveRemapTs 0x%x\n ", db.word(L.activeRemapTs));

    // Newest first: the slot before the one the next state takes. An index outside the ring
    // starts at its last slot.
    const std::uint32_t slots = L.stateHistory.count;
    std::uint32_t next = db.word(L.prevStateIndex);
    // With six slots and prevStateIndex 2, the walk prints slots 1, 0, 5, 4, 3, 2. With an index
    // of 0 or 6 and above, it prints 5 down to 0.
    std::uint32_t slot = next == 0 || next >= slots ? slots - 1 : next - 1;
    for (std::uint32_t k = 0; k < slots; ++k) {
        // Each history entry is one 32-bit word at 84 + slot × 4.
        std::uint32_t routine = db.view().element(L.stateHistory, slot).word(u32(0));
        out(" [%d] 0x%x (%s)", k, routine, symbolName(routine));
        // Two history entries go on each line: a line break follows entries 1, 3 and 5.
        if (k % 2 == 1)
            out("\n");
        slot = slot == 0 ? slots - 1 : slot - 1;
    }
    if (brief)
        return;

    WalkGuard walk;
    // The request chain starts at the database's request list word and follows each request's link
    // word at 96; a link of 0 ends it.
    for (std::uint32_t ts = db.word(L.requestList); ts != 0;) {
        if (!walk.next(ts))
            return;
        Record request(L.requestSize);
        if (!request.readOnce(ts, "REMAP_TS"))
            return;
        out("  REMAP_TS 0x%x\n", ts);
        // A request whose Type equals lunType (1) prints its object as a Lun; any other type
        // prints it as a Fru.
        out(request.word(L.type) == L.lunType ? "    RemapRequest: Lun:%d Addr:%I64X Bl:0x%x"
                                              : "    RemapRequest: Fru:%d Addr:%I64X Bl:0x%x",
            request.word(L.object), request.get(L.address), request.word(L.blocks));
        out("\n");
        out("    BlksRem: 0x%x NxtAddr:%I64X bAborted:%d bReqModified:%d", request.word(L.blocksRemaining),
            request.get(L.nextAddress), request.word(L.aborted), request.word(L.requestModified));
        out("\n");
        out("    CurrAddr: %I64X CurrBlks:0x%x RetryCnt:%d", request.get(L.currentAddress),
            request.word(L.currentBlocks), request.word(L.retryCount));
        out("\n");
        // ts takes the link before the pLink line, so that line shows the next request's address,
        // and the loop then goes on to it.
        ts = request.word(L.link);
        out("    pLink:0x%x ProgressCheckpoint:%I64X", ts, request.get(L.progressCheckpoint));
        out("\n");
    }
}

}  // namespace

namespace cmd {

void nv_active(const Call&) {
    const NvLayout& L = nvLayouts();
    // Clearing first keeps a break left from an earlier command from ending this one at its first
    // check.
    clearAbort();
    NvLists lists;
    if (!loadLists(lists))
        return;
    // The first pass prints one summary line per list from the loaded tables alone, without
    // reading any records.
    for (std::uint32_t j = 0; j < L.numLists; ++j) {
        if (abortRequested())
            return;
        out("list:0x%x size:0x%x head:0x%x tail:0x%x ", j, lists.size[j], lists.head[j], lists.tail[j]);
        out("offset: %d\n", listOffset(j));
    }
    for (std::uint32_t j = 0; j < L.numLists; ++j) {
        if (abortRequested())
            return;
        out("\nlist: 0x%x size:0x%x head:0x%x tail:0x%x\n", j, lists.size[j], lists.head[j], lists.tail[j]);
        out("     unit        lba      count   next     offset\n");
        out("-------------------------------------------------\n");
        // Row numbers start again at 1 in each list.
        std::uint32_t row = 1;
        bool whole = walkList(lists, j, [&](const View& record, std::uint32_t offset) {
            // lba and count are stored big-endian, so they are byte-swapped before printing.
            // unitId, nextIndex and the image offset print unchanged.
            out("%3d) 0x%3x | 0x%8x | 0x%4x | 0x%2x | 0x%8x\n", row++, record.word(L.unitId),
                __builtin_bswap32(record.word(L.lba)),
                static_cast<std::uint32_t>(__builtin_bswap16(static_cast<std::uint16_t>(record.word(L.count)))),
                record.word(L.nextIndex), offset);
        });
        // An unfinished walk ends the command, so lists after it are neither printed nor walked.
        if (!whole)
            return;
    }
}

void nv_stats(const Call&) {
    const NvLayout& L = nvLayouts();
    clearAbort();
    // The defines come from the layout, not from the target, so they print even when the lists
    // then fail to load.
    out("Nonvol defines:\n");
    out("sizeof(NV_WRITE_RECORD): %d sizeof(NV_STATUS_RECORD): %d\n", L.writeRecordSize, L.statusRecordSize);
    out("NV_NORMAL_RECORDS: %d MAX_SIZE: %d\n", L.normalRecords, L.maxSize);
    out("NV_REVISION_OFFSET: 0x%x (%d)\n", L.revisionOffset, L.revisionOffset);
    out("NV_ASSIGN_WORDS: 0x%x (%d)\n", L.assignWords, L.assignWords);
    out("NV_NEXT_AVAILABLE_FREE_BYTE: 0x%x (%d)\n", L.nextAvailableFreeByte, L.nextAvailableFreeByte);
    out("NV_HEADER_OFFSET: 0x%x (%d)\n", L.headerOffset, L.headerOffset);
    out("NV_LIST_LENGTH: 0x%x (%d)\n", L.listLength, L.listLength);
    out("NV_LIST_BYTES: 0x%x (%d)\n", L.listBytes, L.listBytes);
    out("NV_HASH_TABLE_SIZE: 0x%x (%d)\n", L.hashTableSize, L.hashTableSize);
    out("NV_NUM_LISTS: 0x%x (%d)\n", L.numLists, L.numLists);
    out("NV_NEXT_BYTE_AFTER_WRITE_RECORDS: 0x%x (%d)\n", L.nextByteAfterWriteRecords, L.nextByteAfterWriteRecords);
    NvLists lists;
    if (!loadLists(lists))
        return;
    out("There are %d (0x%x) lists\n", L.numLists, L.numLists);
    for (std::uint32_t j = 0; j < L.numLists; ++j) {
        if (abortRequested())
            return;
        out("list:0x%x size:0x%x head:0x%x tail:0x%x\n", j, lists.size[j], lists.head[j], lists.tail[j]);
    }
    for (std::uint32_t j = 0; j < L.numLists; ++j) {
        // Counted from 0, so that an empty list shows none.
        std::uint32_t count = 0;
        // The count comes from walking the chain, so it can differ from the size table's word
        // printed above. A walk that returns false ends the command there.
        if (!walkList(lists, j, [&](const View&, std::uint32_t) { ++count; }))
            return;
        out("List %d (0x%x) has %d (0x%x) records\n", j, j, count, count);
    }
}

void remap_database(const Call& call) {
    clearAbort();
    // Only arguments whose first two characters are exactly "-V" turn off brief and list the
    // requests. "-Vx" also matches; "-v" and no argument do not.
    printRemapDatabase(std::strncmp(call.args, "-V", 2) != 0);
}

}  // namespace cmd
}  // namespace brendl
