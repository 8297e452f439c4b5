// !fed_fedts: the front-end virtual driver table with its counters and every tracking structure
// in use. !emm_list, !emm: the EMM allocator's memory-vector chains and its three pools.
#include "frontend/frontend_layouts.h"
#include "frontend/symbol_reads.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Help texts of the three commands, each shown for the 32-bit-target flavours.
const HelpRecord kHelp[] = {
    {"!fed_fedts\n   Print list of active fedts\n", kTarget32Flavours},
    {"!emm_list [emm_memory_id] \n   print out the EMM_MEMORY_VECTOR of each element in an emm chain. \n",
     kTarget32Flavours},
    {"!emm \n   emm pool statistics\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Globals holding pointers: readPointer reads the word stored at each, and !emm also prints the
// symbol's own address.
constexpr const char* kTableSymbol = "VERIDADOR!fed_vd_table_ptr";
constexpr const char* kEmmSymbol = "VERIDADOR!emm_control_p";

// The pointer global at symbol.
bool readPointer(const char* symbol, const char* name, std::uint32_t& pointer) {
    // Four bytes, the one 32-bit pointer the global holds, read from offset 0 of the symbol.
    Record copy(4);
    if (!readRecordAtSymbol(symbol, 0, name, copy))
        return false;
    pointer = copy.word(u32(0));
    return true;
}

// One piece of the table; the lines printed before a failed piece stay.
bool readPiece(std::uint32_t table, const RecordPiece& piece, const char* name, Record& copy) {
    // The caller's copy is replaced by a record sized to the piece, so fed_fedts can reuse one
    // Record for every piece in turn.
    copy = Record(piece.size);
    return copy.readOnce(table + piece.offset, name);
}

// position numbers the chain from 0; the element's own address is shown as its id, and the data
// pointer is cut to 32 bits for %x.
void printElement(std::uint32_t position, std::uint32_t address, const Record& vector) {
    const EmmLayout& L = emmLayouts();
    out("%d) id:0x%x magic:0x%x mem_ptr:0x%x\n", position, address, vector.word(L.magicWord),
        static_cast<std::uint32_t>(vector.get(L.dataPtr)));
}

// The chain from element, at most limit elements, under the walk guard. False after a failed read
// (reported) or a break.
bool printChain(std::uint32_t element, std::uint64_t limit) {
    const EmmLayout& L = emmLayouts();
    // Every element address passes walk.next before it is read; a false there ends the chain and
    // returns false.
    WalkGuard walk;
    // Ends at a zero link or after limit elements: a limit of 3 prints positions 0 to 2 at most.
    for (std::uint64_t position = 0; position < limit && element != 0; ++position) {
        if (!walk.next(element))
            return false;
        Record vector(L.vectorSize);
        if (!vector.readOnce(element, "EMM_MEMORY_VECTOR"))
            return false;
        printElement(static_cast<std::uint32_t>(position), element, vector);
        // The next element's address is this vector's next word; zero ends the loop.
        element = vector.word(L.next);
    }
    return true;
}

void printTrackingStructure(std::uint32_t index, const Record& ts) {
    const FedLayout& L = fedLayouts();
    std::uint32_t errorCode = ts.word(L.errorCode);
    out("%3d) ", index);
    out("FED_TS: 0x%x ", static_cast<std::uint32_t>(ts.address()));
    out(" status:0x%x ", ts.word(L.status));
    out(" flags:0x%x ", ts.word(L.flags));
    out(" request_id:0x%x ", ts.word(L.requestId));
    out(" sender_id:0x%x ", ts.word(L.senderId));
    out(" dh_code:0x%x", ts.word(L.dhCode));
    out("\n");
    // The one errorCode word is printed twice, under both labels.
    out("              mcb: ErrCode: 0x%x ErrorFlag: 0x%x", errorCode, errorCode);
    out(" SGDesc: 0x%x", ts.word(L.sgDesc));
    out(" XferCt: 0x%x", ts.word(L.xferCt));
    out(" Dirs: 0x%x", ts.word(L.direction));
    out("\n");
    // A third line repeats senderId and requestId under other labels.
    out("              caller: 0x%x  RequestID: 0x%x\n", ts.word(L.senderId), ts.word(L.requestId));
}

}  // namespace

namespace cmd {

void fed_fedts(const Call&) {
    const FedLayout& L = fedLayouts();
    clearAbort();
    std::uint32_t table = 0;
    if (!readPointer(kTableSymbol, "FED_VIRTUAL_DRIVER_TABLE *", table))
        return;

    // Starts empty; readPiece resizes it for each piece.
    Record piece(0);
    if (!readPiece(table, L.openCount, "UINT_16 open_count", piece))
        return;
    out("open_count:0x%x\n", piece.word(L.word));
    if (!readPiece(table, L.vid, "UINT_16 vid", piece))
        return;
    out("vid:0x%x\n", piece.word(L.word));
    if (!readPiece(table, L.xorVid, "UINT_16 xor_vid", piece))
        return;
    out("xor_vid:0x%x\n", piece.word(L.word));
    if (!readPiece(table, L.freeList, "UINT_16 fedts_free_list", piece))
        return;
    std::uint32_t available = piece.word(L.freeCount);
    out("fedts available:      0x%x\n", available);
    // Allocated is the table's capacity less the free count: 64 entries with 0x10 free print 0x30.
    out("fedts allocated:      0x%x\n", L.fedts.count - available);
    if (!readPiece(table, L.xorBusy, "UINT_16 xor_busy_q", piece))
        return;
    out("fedts xor busy count: 0x%x\n", piece.word(L.xorBusyCount));
    if (!readPiece(table, L.busyTesting, "UINT_16 busy_testing_list", piece))
        return;
    out("busy test list:       0x%x\n", piece.word(L.busyTestingCount));
    if (!readPiece(table, L.stats, "UINT_16 stats", piece))
        return;
    out("fed virtual driver stats:\n");
    const char* const statLines[] = {"busy count: 0x%x\n",     "xor busy count: 0x%x\n",
                                     "total io count: 0x%x\n", "read commands: 0x%x\n",
                                     "write commands: 0x%x\n", "allocated fedts count: 0x%x\n",
                                     "max allocated fedts: 0x%x\n"};
    // The k-th line takes the k-th word of statsWords within the stats piece, seven lines in all.
    for (std::uint32_t k = 0; k < sizeof statLines / sizeof statLines[0]; ++k)
        out(statLines[k], piece.view().element(L.statsWords, k).word(u32(0)));

    // Each tracking structure is read on its own at offset plus index times stride; a failed read
    // or a requested break ends the listing, and only entries whose flags hold inUseFlag are
    // printed, under their table index.
    for (std::uint32_t index = 0; index < L.fedts.count; ++index) {
        Record ts(L.fedts.stride);
        if (!ts.readOnce(table + L.fedts.offset + index * L.fedts.stride, "FED_TS"))
            return;
        if (abortRequested())
            return;
        if (ts.word(L.flags) & L.inUseFlag)
            printTrackingStructure(index, ts);
    }
}

// The first argument is the first element; the all-ones limit leaves only a zero link, a failed
// read or the walk guard to end the chain.
void emm_list(const Call& call) { printChain(getArgN(call.args, 1), ~std::uint64_t{0}); }

void emm(const Call&) {
    const EmmLayout& L = emmLayouts();
    // The symbol's own address, printed before the pointer stored at it is read.
    out("ptr is:0x%x\n", static_cast<std::uint32_t>(host::getExpression(kEmmSymbol)));
    std::uint32_t pools = 0;
    if (!readPointer(kEmmSymbol, "EMM_POOL_REC", pools))
        return;
    Record pool(0);
    for (std::uint32_t p = 0; p < L.pools.count; ++p) {
        // The pools lie in an array inside the pool record at pools.offset, one stride apart.
        std::uint32_t address = pools + L.pools.offset + p * L.pools.stride;
        out("ptr is:0x%x\n", address);
        Record record(L.pools.stride);
        if (!record.readOnce(address, "EMM_POOL_REC"))
            return;
        out("emm_pool: head:0x%x \n", record.word(L.head));
        out("emm_pool: tail:0x%x \n", record.word(L.tail));
        out("emm_pool: num_blocks:0x%x \n", record.word(L.numBlocks));
        out("emm_pool: total_blocks:0x%x \n", record.word(L.totalBlocks));
        out("emm_pool: temp_inuse:0x%x \n", record.word(L.tempInuse));
        out("emm_pool: active_q_head:0x%x \n", record.word(L.activeQHead));
        out("emm_pool: perm_q_head:0x%x \n", record.word(L.permQHead));
        out("emm_pool: temp_q_head:0x%x \n", record.word(L.tempQHead));
        // Only the copy of pool chainPool is kept, for the chain walk after the loop.
        if (p == L.chainPool)
            pool = record;
    }
    // Walks that pool's chain from its head, limited to its num_blocks.
    printChain(pool.word(L.head), pool.word(L.numBlocks));
}

}  // namespace cmd
}  // namespace brendl
