// !bd_bdts, !bd_freed_bdts, !bd_freed_sub_bdts, !bd_ios: the bind driver's tracking structures,
// alone, freed and on the queues of the open units.
#include "lu_raid/bd_requests.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/profile.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/bd_args.h"
#include "lu_raid/bd_names.h"
#include "lu_raid/raid_frame.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace brendl {
namespace {

// Help texts for the four commands, each registered for the 32-bit target flavours through
// registerHelp below.
const HelpRecord kHelp[] = {
    {"!bd_bdts [-root] <address>\n   Display contents of the BDTS at the specified address.\n   If -root is "
     "specified, the root BDTS will be found and the whole\n   chain will be displayed.  Otherwise only the "
     "specified BDTS and\n   sub-bdts will be displayed.\n",
     kTarget32Flavours},
    {"!bd_freed_bdts [-lba <lba>] [-rid <request ID>]\n   Display information for freed BDTS structures in the "
     "Bind Driver.\n   With no arguments, all freed BDTS structures are displayed.\n   If an lba or request ID is "
     "provided, only matching BDTS will be displayed\n",
     kTarget32Flavours},
    {"!bd_freed_sub_bdts\n   Display information for ALL freed sub-BDTS structures in the Bind Driver.\n",
     kTarget32Flavours},
    {"!bd_ios\n   Display information for ALL in use BDTS structures in the Bind Driver.\n!bd_ios <unit>\n   "
     "Display information for in use BDTS structures for one Bind Driver unit.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kPointerSize = 4;
// The kind bits of a RAID_COMMON flags word; a queue element counts as a BD_TS or sub-BD_TS only
// when its masked value equals kKindBdts or kKindSubBdts exactly.
constexpr std::uint32_t kKindMask = 0x7C0000;
constexpr std::uint32_t kKindBdts = 0x200000;
constexpr std::uint32_t kKindSubBdts = 0x400000;
constexpr std::uint32_t kBdtsBits = 0x600000;  // either kind
// Bits whose presence in a header's flags lets bd_bdts_root climb to the parent; they take in both
// BD_TS kinds (0x600000) and 0xC0000 more.
constexpr std::uint32_t kParentKinds = 0x6C0000;
// One level per entry of kLevelHeaders and kLevelPrefixes, so a chain prints a BD_TS and at most
// two levels below it.
constexpr std::uint32_t kChainLevels = 3;
constexpr std::uint32_t kRootClimbs = 3;
// kAnyUnit is the match value that makes bd_print_bdts_queue show every element; kNoLba and
// kNoRequestId below switch off the freed filters the same way.
constexpr std::uint32_t kAnyUnit = 0xFFFFFFFF;
constexpr std::uint64_t kNoLba = 0xFFFFFFFFFFFFFFFFull;
constexpr std::uint32_t kNoRequestId = 0xFFFFFFFF;
constexpr std::size_t kDeviceNameRoom = 41;  // the DEVICE name field and its terminator
// Added to the prefix length so the flag names printed under the flags line start six columns
// further in, the width of "flags:".
constexpr std::uint32_t kTimingPrefixExtra = 6;

// Indexed by chain level in bd_print_bdts_chain: the header opens the first line of a level and
// the prefix indents that level's following lines.
const char* const kLevelHeaders[kChainLevels] = {" BDTS:0x%x ", "  sub-BDTS:0x%x ", "   sub-sub-BDTS:0x%x "};
const char* const kLevelPrefixes[kChainLevels] = {"      ", "           ", "                "};

const RaidCommonLayout& common() { return raidDriverLayouts().common; }

// The BIND_DRIVER_GB address; nothing when its read failed. An address read as 0 is kept: the
// records behind it are read at 0 + their offsets like any others, and their reads tell.
std::optional<std::uint32_t> gbAddress(bool block) {
    // The symbol gives the address of the pointer; the GB address itself is the value read there.
    std::uint32_t symbol = static_cast<std::uint32_t>(host::getExpression(kBindDriverGbPointer));
    std::uint32_t gb = 0;
    bool ok = block ? raid_read_block(symbol, "BIND_DRIVER_GB*", &gb, sizeof gb)
                    : readTargetRecord(symbol, "BIND_DRIVER_GB*", &gb, sizeof gb);
    if (!ok)
        return std::nullopt;
    return gb;
}

// A unit at or past the layout's unit count returns 0 before any read; otherwise the unit's entry
// is read from the table at gb + 4 * unit, so unit 3 reads gb + 12.
std::uint32_t bddbOf(std::uint32_t unit, bool block) {
    if (unit >= bindDriverLayouts().gb.units)
        return 0;
    std::optional<std::uint32_t> gb = gbAddress(block);
    if (!gb)
        return 0;
    std::uint32_t entry = 0;
    std::uint32_t address = *gb + kPointerSize * unit;
    bool ok = block ? raid_read_block(address, "BIND_DRIVER_DB*", &entry, sizeof entry)
                    : readTargetRecord(address, "BIND_DRIVER_DB*", &entry, sizeof entry);
    return ok ? entry : 0;
}

// Prints the four bounds of the lock request at address, or nothing when the record cannot be
// read.
void printLockRequest(std::uint32_t address) {
    const BdtsLayout& B = bindDriverLayouts().bdts;
    Record lock(B.lockSize);
    if (!lock.readOnce(address, "LOCK_REQUEST"))
        return;
    out("start:0x%x ", lock.word(B.lockStart));
    out("midend:0x%x ", lock.word(B.lockMidend));
    out("midstart:0x%x ", lock.word(B.lockMidstart));
    out("end:0x%x ", lock.word(B.lockEnd));
}

// A queue header (head, tail, count) at address.
struct Queue {
    std::uint32_t head = 0, tail = 0, count = 0;
};
// block picks readBlock over readOnce; queue is left untouched when the read fails.
bool readQueue(std::uint32_t address, const char* name, Queue& queue, bool block) {
    const BindDriverGbLayout& G = bindDriverLayouts().gb;
    Record header(G.queueSize);
    if (!(block ? header.readBlock(address, name) : header.readOnce(address, name)))
        return false;
    queue = {header.word(G.head), header.word(G.tail), header.word(G.count)};
    return true;
}

// The walk of a freed queue: from its tail along the previous pointers.
void walkFreed(std::uint32_t tail, std::uint32_t count, std::uint64_t lba, std::uint32_t requestId) {
    const BdtsLayout& B = bindDriverLayouts().bdts;
    Record header(common().size);
    std::uint32_t address = tail;
    WalkGuard walk;
    // Stops after count elements or at a null previous pointer, whichever comes first; walk.next
    // returning false or an unreadable header ends the walk without output for that element.
    for (std::uint32_t i = 0; i < count && address != 0; ++i) {
        if (!walk.next(address) || !header.readBlock(address, "RAID_COMMON"))
            return;
        // The filter reads every element's IORB, filter or not; one that cannot be read ends the walk.
        Record iorb(B.iorbSize);
        if (!iorb.readBlock(address + B.iorb, "IORB"))
            return;
        View io = iorb.view();
        std::uint32_t base = B.iorb;
        // The IORB fields are given as offsets in the BD_TS, so they are rebased by B.iorb to
        // index the separately read IORB record; an LBA at BD_TS offset iorb + 8 is read at offset
        // 8.
        std::uint64_t iorbLba = io.get(Field{B.iorbLba.offset - base, B.iorbLba.width});
        std::uint32_t iorbId = io.word(Field{B.iorbRequestId.offset - base, B.iorbRequestId.width});
        // An element is printed, with its sub-BD_TS chain, only when each filter is either off or
        // matches.
        if ((lba == kNoLba || lba == iorbLba) && (requestId == kNoRequestId || requestId == iorbId))
            bd_print_bdts_chain(address);
        // Taken from the header record, not the IORB, so the step is the same whether or not the
        // element was printed.
        address = header.word(common().previous);
    }
}

}  // namespace

const BindDriverLayouts& bindDriverLayouts() { return target32().diskServices->bind; }

// bd_bddb_ptr reads through raid_read_block, bd_open_bddb through readTargetRecord; both share
// bddbOf and its 0 on any failure.
std::uint32_t bd_bddb_ptr(std::uint32_t unit) { return bddbOf(unit, true); }
std::uint32_t bd_open_bddb(std::uint32_t unit) { return bddbOf(unit, false); }

void bd_print_bdts(const View& r, const char* prefix) {
    const BdtsLayout& B = bindDriverLayouts().bdts;
    out("algorithm:%s ", bd_algorithm_name(r.word(B.algorithm)));
    out("state:%s\n", symbolName(r.word(common().state)));
    out("%s", prefix);
    out("unit:0x%x ", r.word(B.unit));
    out("group:0x%x ", r.word(B.group));
    out("err:0x%x ", r.word(B.error));
    out("sub-bdts:0x%x\n", r.word(B.subBdts));
    out("%s", prefix);
    out("start_lba:0x%x ", r.word(B.startLba));
    out("cur_lba:0x%x ", r.word(B.currentLba));
    out("count:0x%x ", r.word(B.count));
    out("rem:0x%x ", r.word(B.remaining));
    out("xferred:0x%x\n", r.word(B.transferred));
    out("%s", prefix);
    out("flags:0x%x\n", r.word(B.flags));
    printFlagBits(static_cast<std::uint32_t>(std::strlen(prefix)) + kTimingPrefixExtra, bd_ts_flag_name,
                  r.word(B.flags));
    // Each of the three lock pointers that is non-zero gets its own line with the lock request's
    // bounds; a zero pointer prints nothing.
    const struct {
        Field field;
        const char* format;
    } locks[] = {{B.lock, "%sLOCK:0x%x "}, {B.udataLock, "%sUDATA LOCK:0x%x "}, {B.zmLock, "%sZM LOCK:0x%x "}};
    for (const auto& lock : locks) {
        std::uint32_t address = r.word(lock.field);
        if (address == 0)
            continue;
        out(lock.format, prefix, address);
        printLockRequest(address);
        out("\n");
    }
    out("%s", prefix);
    out("IORB: ");
    out("op:0x%x ", r.word(B.iorbOpcode));
    out("fl:0x%x ", r.word(B.iorbFlags));
    out("lba:0x%I64x ", r.get(B.iorbLba));
    out("blks:0x%x ", r.word(B.iorbBlocks));
    out("buffer:0x%x\n", r.word(B.iorbBuffer));
    out("%s      ", prefix);
    out("req_id:0x%x ", r.word(B.iorbRequestId));
    std::uint32_t vid = r.word(B.iorbSender);
    // A zero sender VID prints without a name, and format_device_name is not called for it.
    if (vid != 0) {
        char name[kDeviceNameRoom];
        format_device_name(vid, name, sizeof name);
        out("sender vid:0x%x name:%s\n", vid, name);
    } else {
        out("sender vid:0x0\n");
    }
    out("%s", prefix);
    out("TIMING: ");
    print_delta_time(r.get(B.stamp));
    out("\n");
    out("%s", prefix);
    out("History: ");
    // Entries 1..4, the newest at the index; an index beyond the four is taken as 0 (entry 4).
    std::uint32_t i = r.word(B.historyIndex);
    // Worked with four entries and index 2: the loop reads elements 1, 0, 3, 2 and prints them as
    // state[0] to state[3]; an index of 0, 4 or more starts at element 3.
    if (i > B.history.count)
        i = 0;
    for (std::uint32_t j = 0; j < B.history.count; ++j) {
        if (i == 0)
            i = B.history.count;
        std::string text = symbolName(r.element(B.history, i - 1).word(u32(0)));
        --i;
        // The first entry whose state has no symbol name ends the list, so the older entries after
        // it are not shown.
        if (text.empty())
            break;
        // After two entries the line wraps, indented nine blanks past the prefix, the width of
        // "History: ".
        if (j == 2)
            out("\n%s         ", prefix);
        out("state[%d]:%s ", j, text.c_str());
    }
    out("\n");
}

void bd_print_bdts_chain(std::uint32_t address) {
    const BdtsLayout& B = bindDriverLayouts().bdts;
    // Each pass reads the BD_TS at address, prints it at this level's indent and moves to its
    // sub-BD_TS pointer; a zero pointer or the third level ends the chain, an unreadable record
    // ends it silently.
    for (std::uint32_t level = 0; level < kChainLevels && address != 0; ++level) {
        Record r(B.size);
        if (!r.readBlock(address, "BD_TS"))
            return;
        // The warning does not stop the print: a structure without either kind bit is still shown
        // as a BD_TS.
        if ((r.word(common().flags) & kBdtsBits) == 0)
            out("Warning: specified structure 0x%x does not appear to be a BDTS.\n", address);
        out(kLevelHeaders[level], address);
        bd_print_bdts(r.view(), kLevelPrefixes[level]);
        address = r.word(B.subBdts);
    }
}

std::uint32_t bd_bdts_root(std::uint32_t address, bool* read) {
    Record header(common().size);
    *read = header.readBlock(address, "RAID_COMMON");
    if (!*read)
        return address;
    // Climbs while the current header has a non-zero parent and any of kParentKinds in its flags,
    // at most kRootClimbs times; a sub-sub-BD_TS whose root has parent 0 climbs twice and stops
    // there.
    for (std::uint32_t i = 0; i < kRootClimbs; ++i) {
        std::uint32_t parent = header.word(common().parent);
        if (parent == 0 || (header.word(common().flags) & kParentKinds) == 0)
            break;
        address = parent;
        // address already holds the parent here, so an unreadable parent is what gets returned,
        // with *read still true.
        if (!header.readBlock(address, "RAID_COMMON"))
            break;
    }
    return address;
}

// Prints at most once per BdUnitHeader, since pending is cleared after the first call.
void BdUnitHeader::print() {
    if (!pending)
        return;
    out("\nBIND DRIVER DB %p unit: 0x%x group: 0x%x\n", bddb, unit, group);
    pending = false;
}

void bd_print_bdts_queue(std::uint32_t head, std::uint32_t tail, std::uint32_t count, BdUnitHeader& pending,
                         const char* title, std::uint32_t match) {
    const BdtsLayout& B = bindDriverLayouts().bdts;
    Record header(common().size);
    bool shown = false;
    std::uint32_t address = head;
    WalkGuard walk;
    // Walks from head along next pointers for at most count elements, stopping at a null pointer
    // or when walk.next refuses the address.
    for (std::uint32_t i = 0; i < count && address != 0; ++i) {
        if (!walk.next(address) || !header.readBlock(address, "RAID_COMMON"))
            return;
        std::uint32_t flags = header.word(common().flags);
        std::uint32_t kind = flags & kKindMask;
        // An element of another kind is reported and skipped, and the walk goes on through its
        // next pointer.
        if (kind != kKindBdts && kind != kKindSubBdts) {
            out("Unexpected RAID COMMON type 0x%x\n", flags);
        } else {
            // The pending queues hold every unit's BD_TS: the unit field tells them apart.
            std::uint32_t unit = 0;
            // The unit is read on its own at the BD_TS's unit offset; a failed read ends the whole
            // queue.
            if (!readTargetRecord(address + B.unit.offset, "UINT_32", &unit, sizeof unit))
                return;
            if (match == kAnyUnit || unit == match) {
                // The unit header and the queue's title line appear only before the first element
                // that matches, so a queue with no match prints nothing at all.
                if (!shown) {
                    pending.print();
                    out("%shead:0x%x tail:0x%x count:0x%x\n", title, head, tail, count);
                    shown = true;
                }
                bd_print_bdts_chain(address);
            }
        }
        address = header.word(common().next);
    }
}

void bd_print_unit_ios(std::uint32_t bddb) {
    const BindDriverLayouts& L = bindDriverLayouts();
    std::uint32_t unit = 0, group = 0;
    // The unit and group go into the header that is printed once, before the first BD_TS shown
    // from any of the unit's queues.
    if (!readTargetRecord(bddb + L.db.unit.offset, "UINT_32", &unit, sizeof unit) ||
        !readTargetRecord(bddb + L.db.group.offset, "UINT_32", &group, sizeof group))
        return;
    BdUnitHeader pending{bddb, unit, group};
    Queue queue;
    // The active queue is read from the BDDB with single reads and shown unfiltered; failing to
    // read it ends the unit's output.
    if (!readQueue(bddb + L.db.activeQueue, "RAID_COMMON_QUEUE", queue, false))
        return;
    bd_print_bdts_queue(queue.head, queue.tail, queue.count, pending, "Active q: ", kAnyUnit);
    // The pending queues live in the GB and are shared by all units, so each is filtered by this
    // unit's number; a queue whose header cannot be read is skipped alone.
    if (std::optional<std::uint32_t> gb = gbAddress(false)) {
        const struct {
            std::uint32_t offset;
            const char* name;
            const char* title;
        } pendingQueues[] = {
            {L.gb.pendingSub, "RAID_COMMON_QUEUE", "Pending sub-bds q: "},
            {L.gb.pendingMemory, "RAID_COMMON_QUEUE", "Pending memory q: "},
            {L.gb.pendingUserBuffer, "RAID_COMMON", "Pending user buffer q: "},
            {L.gb.pendingZeroFill, "RAID_COMMON", "Pending zero fill q: "},
        };
        for (const auto& q : pendingQueues)
            if (readQueue(*gb + q.offset, q.name, queue, true))
                bd_print_bdts_queue(queue.head, queue.tail, queue.count, pending, q.title, unit);
    }
    std::uint32_t table = 0, pages = 0;
    // Zero map callback queues follow; a failed table read, a null table or an unreadable page
    // count ends the output here.
    if (!readTargetRecord(bddb + L.db.zeroMapTable.offset, "BD_ZM_PAGE **", &table, sizeof table) || table == 0 ||
        !readTargetRecord(bddb + L.db.zeroMapTableSize.offset, "UINT_32", &pages, sizeof pages))
        return;
    Record page(L.zeroMap.pageSize);
    WalkGuard walk;
    for (std::uint32_t p = 0; p < pages; ++p) {
        std::uint32_t address = 0;
        // Each table entry is a page pointer at table + 4 * p; a null pointer or a page with no
        // callbacks is skipped, while a failed read or walk.next refusing ends the scan.
        if (!walk.next() || !readTargetRecord(table + kPointerSize * p, "BD_ZM_PAGE *", &address, sizeof address))
            return;
        if (address == 0)
            continue;
        if (!page.readOnce(address, "BD_ZM_PAGE"))
            return;
        std::uint32_t count = page.word(L.zeroMap.callbackCount);
        if (count == 0)
            continue;
        // 32 bytes hold the longest title, "ZM Page[4294967295] q: ", and its terminator.
        char title[32];
        std::snprintf(title, sizeof title, "ZM Page[%d] q: ", static_cast<int>(p));
        bd_print_bdts_queue(page.word(L.zeroMap.callbackHead), page.word(L.zeroMap.callbackTail), count, pending,
                            title, kAnyUnit);
    }
}

namespace cmd {

void bd_bdts(const Call& call) {
    const char* text = skipBlanks(call.args);
    if (*text == '\0') {
        out("Address of BDTS must be specified.\n");
        return;
    }
    // Only the first five characters are compared, so the address is the second argument when
    // -root leads and the first otherwise.
    bool root = std::strncmp(text, "-root", 5) == 0;
    std::uint32_t address = getArgN(text, root ? 2 : 1);
    if (root) {
        // The address given that cannot be read ends the command.
        bool read = false;
        address = bd_bdts_root(address, &read);
        if (!read)
            return;
    }
    // A zero address is refused here whether it was given directly or found by the climb.
    if (address == 0) {
        out("Invalid BDTS address provided.\n");
        return;
    }
    bd_print_bdts_chain(address);
}

void bd_freed_bdts(const Call& call) {
    clearAbort();
    std::uint64_t lba = kNoLba;
    std::uint32_t requestId = kNoRequestId;
    // A false return from bd_freed_filters ends the command before anything is read.
    if (!bd_freed_filters(call.args, lba, requestId))
        return;
    std::optional<std::uint32_t> gb = gbAddress(false);
    const BindDriverGbLayout& G = bindDriverLayouts().gb;
    Record queue(G.freedQueueSize);
    // The freed queue is read as one record of freedQueueSize; only its tail and count are used,
    // since walkFreed goes backward from the tail.
    if (!gb || !queue.readBlock(*gb + G.freedQueue, "RAID_COMMON"))
        return;
    walkFreed(queue.word(G.tail), queue.word(G.count), lba, requestId);
}

void bd_freed_sub_bdts(const Call&) {
    clearAbort();
    std::optional<std::uint32_t> gb = gbAddress(false);
    const BindDriverGbLayout& G = bindDriverLayouts().gb;
    Queue queue;
    // The freed sub-BD_TS queue has the same head, tail and count header; it is walked from the
    // tail with both filters off.
    if (!gb || !readQueue(*gb + G.freedSubQueue, "RAID_COMMON", queue, true))
        return;
    walkFreed(queue.tail, queue.count, kNoLba, kNoRequestId);
}

void bd_ios(const Call& call) {
    // With no argument every unit whose BDDB pointer is non-zero is shown and the rest are skipped
    // silently; with a unit given, a zero pointer is reported.
    if (*skipBlanks(call.args) == '\0') {
        for (std::uint32_t unit = 0; unit < bindDriverLayouts().gb.units; ++unit)
            if (std::uint32_t bddb = bd_bddb_ptr(unit))
                bd_print_unit_ios(bddb);
        return;
    }
    std::uint32_t unit = getArgN(call.args, 1);
    std::uint32_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0) {
        out("The unit 0x%x has not been opened.\n", unit);
        return;
    }
    bd_print_unit_ios(bddb);
}

}  // namespace cmd
}  // namespace brendl
