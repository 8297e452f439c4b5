// !emem, !findmcb, !findmcbnext and !findmcbrangenext: the driver's memory-allocation map by
// region, and the buffer manager's MCBs by their disk address with their scatter-gather lists.
#include "drvobj_trace/buffer_manager.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_layouts.h"

namespace brendl {
namespace {

// The value of a -1 argument: in findmcb_search it makes every MCB match, and in the range search
// it also means the second argument is never read.
constexpr std::uint32_t kAll = 0xFFFFFFFF;  // -1

const MemMapLayouts& layouts() { return drvObjLayouts().memMap; }

// Printed only above a list whose count is nonzero, so a list walked while its count reads zero
// prints its lines without this heading.
void emem_heading() {
    out("\n   memctl     Start      End        Size     Name\n");
    out(" ---------- ---------- ---------- --------- ---------\n");
}

// The elements of the list whose first node is at first, each with name; false when a failed
// read, a break or the spent budget ends the command. A list that closes into a cycle ends there,
// and the region goes on.
bool emem_walk(std::uint32_t first, const char* name) {
    // Each MEMORY_LINKS node names one MEMORY element and the next node; the single node copy is
    // overwritten at every step, so the element word tested by the loop always comes from the node
    // just read.
    const MemMapLayouts& L = layouts();
    Record node(L.linksSize);
    Record memory(L.memorySize);
    if (!node.readOnce(first, "MEMORY_LINKS"))
        return false;
    WalkGuard walk;
    // A node whose element word is zero ends the list, whatever its next link holds.
    while (std::uint32_t element = node.word(L.linkElement)) {
        // walkOver decides whether a stopped walk lets the caller go on, which per the comment
        // above is the cycle case, or ends the command.
        if (!walk.next(element))
            return walk.walkOver();
        if (!memory.readOnce(element, "MEMORY"))
            return false;
        out(" 0x%08x 0x%08x 0x%08x %9d %s\n", element, memory.word(L.start), memory.word(L.end),
            memory.word(L.size), name);
        if (!node.readOnce(node.word(L.linkNext), "MEMORY_LINKS"))
            return false;
    }
    return true;
}

bool emem_region(const Record& data, std::uint32_t r) {
    const MemMapLayouts& L = layouts();
    // Region r's counts and list heads come from element r of the regions array inside the whole
    // map copy.
    View region = data.view().element(L.regions, r);
    out("\nRegion %d\n", r);
    out("Total allocated descriptors: %d\n", region.word(L.allocatedDescriptors));
    if (std::uint32_t total = region.word(L.totalAllocations); total != 0) {
        out("\nAllocated space\n");
        out("---------------\n");
        out("Total allocations: %d\n", total);
        emem_heading();
    }
    // Allocated elements carry the label "NULL"; both free lists below carry "Free Space".
    if (!emem_walk(region.word(L.allocatedFirst), "NULL"))
        return false;
    // Pairs each free list's chunk-count field with its head field, so the two lists share one
    // print-and-walk path.
    const struct {
        Field chunks, first;
        const char* title;
    } freeLists[] = {
        {L.freeListChunks, L.freeListFirst, "\n\nFree List Memory\n"},
        {L.freeSpaceChunks, L.freeSpaceFirst, "\n\nFree space\n"},
    };
    for (const auto& list : freeLists) {
        if (std::uint32_t chunks = region.word(list.chunks); chunks != 0) {
            out("%s", list.title);
            out("----------\n");
            out("Total free chunks: %d\n", chunks);
            emem_heading();
        }
        if (!emem_walk(region.word(list.first), "Free Space"))
            return false;
    }
    // Free-region bounds are read from the whole map copy, not from the region view; only rows
    // tagged with this region print. For example, begin 0x1000 and end 0x3000 print a size of
    // 8192.
    for (std::uint32_t i = 0; i < L.freeRegionRows; ++i) {
        const MemFreeRegionRow& row = L.freeRegions[i];
        if (row.region != r)
            continue;
        std::uint32_t begin = data.word(row.begin), end = data.word(row.end);
        out("            0x%08x 0x%08x %9d Free Region\n", begin, end, end - begin);
    }
    return true;
}

// The element list of a scatter-gather buffer, elements one after the other.
void sg_list_print(std::uint32_t address) {
    const BufferManagerLayout& S = raidDriverLayouts().bm;
    Record element(S.sgElementSize);
    if (!element.readOnce(address, "BM_SG_ELEMENT"))
        return;
    // The sector size is chosen once, from the first element, and used for every element. A count
    // of 0x2000 divides by 512, giving 16 sectors; a count of 0x2080 (8320) does not, so 520 is
    // used, also giving 16 sectors.
    std::uint32_t sector = element.word(S.sgCount) % 512 == 0 ? 512 : 520;
    WalkGuard walk;
    for (std::uint32_t i = 0; std::uint32_t count = element.word(S.sgCount); ++i) {
        if (!walk.next())
            return;
        out("[%d] addr 0x%x count 0x%x (%d sectors)\n", i, element.word(S.sgAddress), count, count / sector);
        if (!element.readOnce(address + S.sgElementSize * (i + 1), "BM_SG_ELEMENT"))
            return;
    }
}

void mcb_print(std::uint32_t address, std::uint32_t index) {
    const MemMapLayouts& L = layouts();
    const IopbLayout& M = drvObjLayouts().iopb;
    Record mcb(M.size);
    if (!mcb.readOnce(address, "MCB"))
        return;
    std::uint32_t buff = mcb.word(L.mcbBuff);
    out("MCB[%d]: 0x%x Dir 0x%x ErrorFlag 0x%x ErrorCode 0x%x PDA 0x%x Buff 0x%x\n", index, address,
        mcb.word(M.direction), mcb.word(M.errorFlag), mcb.word(M.errorCode), mcb.word(L.mcbPda), buff);
    if (buff == 0)
        return;
    // The first element is read once here as a test, so an unreadable list gets one failure
    // message and no listing; sg_list_print then reads it again itself.
    Record element(raidDriverLayouts().bm.sgElementSize);
    if (element.readOnce(buff, "BM_SG_ELEMENT"))
        sg_list_print(buff);
}

// all walks the group's full list along vectorList; freeList and range walk its free list along
// vectorFree.
enum class McbSearch { all, freeList, range };

void findmcb_search(const Call& call, McbSearch search) {
    const MemMapLayouts& L = layouts();
    const BmLayouts& B = drvObjLayouts().bm;
    clearAbort();
    Record group(B.groupSize);
    if (!bm_read_group("VERIDADOR!BM_MCB_ID", group))
        return;
    bool all = search == McbSearch::all;
    Record vector(B.vectorSize);
    std::uint32_t first = group.word(all ? B.groupList : B.groupFree);
    // The all-MCBs list reads its first vector before the walk too; only the walk's read of it ends
    // the search, so an unreadable first vector is told twice.
    if (all)
        vector.readOnce(first, "BM_MEMORY_VECTOR");
    std::uint32_t wanted = getArgN(call.args, 1);
    // For example, "!findmcbrangenext 100 200" matches PDAs 100 through 200, both ends included.
    std::uint32_t high = search == McbSearch::range && wanted != kAll ? getArgN(call.args, 2) : 0;
    Field link = all ? B.vectorList : B.vectorFree;
    Record mcb(drvObjLayouts().iopb.size);
    WalkGuard walk;
    // index counts every vector visited, not just matches, so the MCB[n] label is the MCB's
    // position in the list.
    for (std::uint32_t v = first, index = 0; v != 0; v = vector.word(link), ++index) {
        if (!walk.next(v) || !vector.readOnce(v, "BM_MEMORY_VECTOR"))
            return;
        std::uint32_t mcbAt = vector.word(B.memoryPtr);
        if (!mcb.readOnce(mcbAt, "MCB"))
            return;
        std::uint32_t pda = mcb.word(L.mcbPda);
        bool match = search == McbSearch::range ? wanted == kAll || (wanted <= pda && pda <= high)
                                                : wanted == kAll || wanted == pda;
        if (match)
            mcb_print(mcbAt, index);
        // With progressEvery at 100, a progress line prints at indexes 0, 100 and 200; an MCB that
        // also matches at such an index prints twice.
        if (L.progressEvery != 0 && index % L.progressEvery == 0)
            out("MCB[%d]: 0x%x\n", index, mcbAt);
    }
}

}  // namespace

namespace cmd {

void emem(const Call& call) {
    const MemMapLayouts& L = layouts();
    // The region indexes the map's copy: only -1 and the map's regions are taken.
    auto region = static_cast<std::int32_t>(getArgN(call.args, 1));
    // Only -1 and indexes of the map's regions pass, so emem_region never indexes past the regions
    // array.
    if (!checkNumber("region", region, -1, static_cast<std::int32_t>(L.regions.count) - 1))
        return;
    const char* symbol = "VERIDADOR!MemData";
    auto at = static_cast<std::uint32_t>(resolveSymbol(symbol));
    if (at == 0)
        return;
    Record data(L.dataSize);
    if (!data.readOnce(at, symbol))
        return;
    out("\nMemory Allocation\n\nMemory pointer values\n");
    out("begin_kernel_memory = 0x%x\n", data.word(L.beginKernel));
    out("end_kernel_memory = 0x%x\n", data.word(L.endKernel));
    out("begin_ncextended_memory = 0x%x\n", data.word(L.beginNcExtended));
    out("end_ncextended_memory = 0x%x\n", data.word(L.endNcExtended));
    out("begin_extended_memory = 0x%x\n", data.word(L.beginExtended));
    out("end_extended_memory = 0x%x\n", data.word(L.endExtended));
    out("\n");
    // For -1 every region 0 to count-1 prints; for region 2, from is 2 and to is 3, so that region
    // alone prints.
    std::uint32_t from = region == -1 ? 0 : static_cast<std::uint32_t>(region);
    std::uint32_t to = region == -1 ? L.regions.count : from + 1;
    for (std::uint32_t r = from; r < to; ++r)
        if (!emem_region(data, r))
            return;
}

// All three commands share one search and differ only in the list walked and the match rule.
void findmcb(const Call& call) { findmcb_search(call, McbSearch::all); }
void findmcbnext(const Call& call) { findmcb_search(call, McbSearch::freeList); }
void findmcbrangenext(const Call& call) { findmcb_search(call, McbSearch::range); }

}  // namespace cmd
}  // namespace brendl
