// !raid_ios, !raid_iots, !raid_siots, !raid_free_iots, !raid_free_mirror_iots: the RAID-group
// driver's request queues with their IOTS, SIOTS, FRUTS and VRTS.
#include "lu_raid/raid_requests.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"

#include <cstring>

namespace brendl {
namespace {

// Each record carries the flavours it applies to, so raid_ios and raid_siots have separate newer
// and older texts and only the matching one applies.
const HelpRecord kHelp[] = {
    {"!raid_free_iots\n   Print list of unallocated iots\n", kTarget32Flavours},
    {"!raid_free_mirror_iots [0 - Terse 1 - Verbose]\n   Print list of unallocated mirror iots\n", kTarget32Flavours},
    {"!raid_ios\n   Display information for all *IN USE* IOTS structures in Raid group driver\n!raid_ios <flags> "
     "<minor>\n   -a display all raid iots structures including disk.\n      By default we do not display disk "
     "rgdbs.\n   Display all IOTS for this Raid group Driver minor number\n",
     kNewerSourceLevel},
    {"!raid_ios\n   Display information for all *IN USE* IOTS structures in Raid group driver\n!raid_ios <minor>\n"
     "   Display all IOTS for this Raid group Driver minor number\n",
     kOlderSourceLevel},
    {"!raid_iots\n   Display information for all *IN USE* IOTS structures\n!raid_iots <iots pointer>\n   Display "
     "information for the specified IOTS\n",
     kTarget32Flavours},
    {"!raid_siots\n   Display information for all *IN USE* SIOTS structures\n!raid_siots <flags> <siots "
     "pointer>\n   -t - Only display the siots, not any parent structures.\n   Display information for the "
     "specified SIOTS\n",
     kNewerSourceLevel},
    {"!raid_siots\n   Display information for all *IN USE* SIOTS structures\n!raid_siots <siots pointer>\n"
     "   Display information for the specified SIOTS\n",
     kOlderSourceLevel},
};
// Defined at namespace scope, so it is constructed during static initialisation with the table
// above.
const HelpRegistration registerHelp(kHelp);

// How deep the printers are inside one another.
int nesting = 0;

// Scope guard for printer depth. The IOTS and SIOTS printers call raid_print_common_queue, which
// calls back into them, so a cyclic or very deep target structure would otherwise recurse without
// end. Construction claims a level while nesting is below kNestingLimit; otherwise it prints the
// limit message and claims nothing.
class Nest {
public:
    // indent: the leading blanks of the printer's own first line.
    explicit Nest(const char* indent) : ok_(nesting < kNestingLimit) {
        if (ok_)
            ++nesting;
        else
            out("%sNesting limit reached\n", indent);
    }
    // Releases only a level it actually claimed, which keeps nesting balanced when the limit was
    // hit.
    ~Nest() {
        if (ok_)
            --nesting;
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// Keeps the low 32 bits only; 64-bit LBAs are printed through this, so their high half never
// shows.
std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

void printIorbFlags(std::uint32_t flags) {
    raid::BitNames names = raid::iorb_flag_names();
    for (std::uint32_t i = 0; i < 32 && i < names.size(); ++i)
        if (flags & (1u << i))
            out(" %s ", names[i]);
}

// The state-function history of a SIOTS: newest first, an index beyond the ring taken as 0.
void printSiotsHistory(const Record& siots) {
    const SiotsLayout& S = raidDriverLayouts().siots;
    std::uint32_t slots = S.history.count;
    // Trace with 8 slots and newest slot 2: slots are visited 2,1,0,7,6,5,4,3 and numbered 0 to 7.
    // Zero states are skipped but still use up their number, and the break before [3] appears only
    // if that entry is non-zero.
    std::uint32_t slot = raid_ring_newest(siots.word(S.historyIndex), slots);
    out("         ");
    for (std::uint32_t i = 0; i < slots; ++i) {
        std::uint32_t state = siots.view().element(S.history, slot).word(u32(0));
        if (state != 0) {
            if (i == 3)
                out("\n         ");
            out("[%d]-%s ", i, symbolName(state));
        }
        slot = slot == 0 ? slots - 1 : slot - 1;
    }
    out("\n");
}

// The free IOTS list of one queue of RAID_GROUP_GB_PTRS, newest first.
void printFreeIots(Field queueField, const char* queueName, const char* iotsName, std::uint32_t flag) {
    // Reads the global pointer block, then the queue it points to, and walks from the queue's tail
    // along each IOTS's previous link. The walk stops at a null link, after count entries, when
    // WalkGuard refuses an address, or on any failed read or print.
    const RaidDriverLayouts& R = raidDriverLayouts();
    Record pointers(R.gbPointers.size);
    if (!raid_read_gb_pointers(pointers))
        return;
    Record queue(R.resourceQueue.size);
    if (!queue.readOnce(pointers.word(queueField), queueName))
        return;
    std::uint32_t count = queue.word(R.resourceQueue.count);
    Record iots = iotsRecord();
    WalkGuard walk;
    std::uint32_t n = 0;
    for (std::uint32_t address = queue.word(R.resourceQueue.tail); address != 0 && n < count && walk.next(address); ++n) {
        // Read here as well as inside raid_print_iots because the previous link is needed to
        // continue the walk.
        if (!iots.readBlock(address, iotsName))
            return;
        out("%d) ", n);
        // A non-zero flag also prints each free IOTS's SIOTS queue.
        if (!raid_print_iots(address, flag))
            return;
        address = iots.word(R.common.previous);
    }
}

}  // namespace

void raid_print_all_in_use() {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    out("Showing all in-use iots in the system. Minors 0..0x%x (0..%d)\n", S.minors, S.minors);
    raid_find_iots(0, S.minors);
}

Record iotsRecord() { return Record(raidDriverLayouts().iots.size); }
Record siotsRecord() { return Record(raidDriverLayouts().siots.size); }

bool read_raid_iots(std::uint32_t address, Record& iots) { return iots.readBlock(address, "RAID IOTS"); }
bool read_raid_siots(std::uint32_t address, Record& siots) { return read_raid_siots(address, "RAID SIOTS", siots); }

bool read_raid_siots(std::uint32_t address, const char* name, Record& siots) {
    // The older driver's 1,024-byte SIOTS is one piece: one read, no break test before it.
    constexpr std::uint32_t kPiece = 1024;
    return siots.view().size() <= kPiece ? siots.readOnce(address, name) : siots.readBlock(address, name);
}

// Walks a RAID_COMMON list by its next link, reading each element's common header first to learn
// its kind. It stops after count elements, at a null link, when WalkGuard refuses, on an
// unreadable IOTS or SIOTS, or once the walk budget is spent.
void raid_print_common_queue(std::uint32_t head, std::uint32_t count, std::uint32_t flag) {
    const RaidCommonLayout& C = raidDriverLayouts().common;
    Record common(C.size);
    WalkGuard walk;
    for (std::uint32_t element = head; count != 0 && element != 0 && walk.next(element); --count) {
        if (!common.readOnce(element, "RAID_COMMON"))
            return;
        std::uint32_t flags = common.word(C.flags);
        // An IOTS or SIOTS that cannot be read ends the walk it is on.
        switch (flags & kCommonKindMask) {
        case kKindIots:
            if (!raid_print_iots(element, flag))
                return;
            break;
        case kKindSiots:
        case kKindNestedSiots:
            if (!raid_print_siots(element, flag))
                return;
            break;
        case kKindFruts:
            raid_print_fruts(element, flag);
            break;
        case kKindLunTs:
            raid_print_lunts(element, flag);
            break;
        case kKindFedTs:
            out("fedts\n");
            break;
        case kKindCxTs:
            out("cxts\n");
            break;
        case kKindNestedVrts:
            out("nest vrts\n");
            break;
        default:
            // Shows only the kind-mask bits, so other flag bits do not change the printed value.
            out("unknown RAID COMMON type 0x%x\n", flags & 0xFE800000);
        }
        // A nested queue that spent the budget ends the command.
        if (walkBudgetSpent())
            return;
        element = common.word(C.next);
    }
}

// An RGDB with both queues empty prints nothing, not even its header; otherwise the active queue
// and then the wait queue are walked with flag 1.
void raid_print_rgdb_queues(std::uint32_t address, const Record& rgdb, std::uint32_t flag) {
    const RgdbLayout& G = raidDriverLayouts().rgdb;
    std::uint32_t activeCount = rgdb.word(G.active.count), waitCount = rgdb.word(G.wait.count);
    if (activeCount == 0 && waitCount == 0)
        return;
    out("RAID GROUP DB 0x%x", address);
    out(" minor: 0x%x", rgdb.word(G.minor));
    out(" type: 0x%x - %s\n", rgdb.word(G.unitType), raid::rg_type_name(rgdb.word(G.unitType)));
    if (activeCount != 0) {
        out("Active q: head:0x%x tail:0x%x count:0x%x\n", rgdb.word(G.active.head), rgdb.word(G.active.tail),
            activeCount);
        raid_print_common_queue(rgdb.word(G.active.head), activeCount, flag);
    }
    // Checked after each queue so that a spent budget ends before the wait queue and the closing
    // blank line.
    if (walkBudgetSpent())
        return;
    if (waitCount != 0) {
        out("Wait q: head:0x%x tail:0x%x count:0x%x\n", rgdb.word(G.wait.head), rgdb.word(G.wait.tail), waitCount);
        raid_print_common_queue(rgdb.word(G.wait.head), waitCount, flag);
    }
    if (walkBudgetSpent())
        return;
    out("\n");
}

// Returns false only when the IOTS cannot be read; reaching the nesting limit returns true so that
// the caller's walk carries on.
bool raid_print_iots(std::uint32_t address, std::uint32_t flag) {
    Nest nest(" ");
    if (!nest.ok())
        return true;
    const RaidDriverLayouts& R = raidDriverLayouts();
    const IotsLayout& I = R.iots;
    Record iots = iotsRecord();
    if (!read_raid_iots(address, iots))
        return false;
    // The IORB is viewed in place, from its offset to the record's end, so no second target read
    // is needed.
    View iorb = iots.view().part(I.iorb, iots.view().size());
    out(" IOTS: 0x%x ", address);
    out("unit:0x%x ", iots.word(I.unit));
    out("group:0x%x ", iots.word(I.group));
    out("state: %s ", symbolName(iots.word(R.common.state)));
    out("fl:0x%x ", iots.word(I.flags));
    out("err:0x%x\n", iots.word(I.error));
    // Read once and used both as the printed SIOTS count and as the bound of the queue walk at the
    // end.
    std::uint32_t siotsCount = iots.word(u32(I.siotsQueue + 8));
    out("       outst:0x%x ", iots.word(I.outstanding));
    out("siots cnt:0x%x ", siotsCount);
    out("cur lba:0x%x ", low32(iots.get(I.currentLba)));
    out("rem:0x%x ", iots.word(I.remaining));
    out("xferred:0x%x ", iots.word(I.transferred));
    // Computed from the IOTS address and a layout offset, not read from the target.
    out("siots:0x%x \n", address + I.embeddedSiots);
    out("       IORB: ");
    out("op:0x%x ", iorb.word(R.iorb.opcode));
    out("fl:0x%x ", iorb.word(R.iorb.flags));
    printIorbFlags(iorb.word(R.iorb.flags));
    out("\n             lba:0x%x ", low32(iorb.get(R.iorb.lba)));
    out("blks:0x%x ", iorb.word(R.iorb.blocks));
    out("buffer:0x%x\n ", iorb.word(R.iorb.buffer));
    out("            req_id:0x%x ", iorb.word(R.iorb.requestId));
    std::uint32_t sender = iorb.word(R.iorb.senderVid);
    // A sender that cannot be read still has its line, with 0 and an empty name.
    Record device = deviceRecord();
    read_device_entry(sender, device);
    out("sender vid: 0x%x name: %s minor: 0x%x\n", sender, device.view().text(R.device.name).c_str(),
        device.word(R.device.minor));
    out("       TIMING: ");
    print_delta_time(iots.get(I.startTick));
    out("\n");
    if (flag != 0)
        raid_print_common_queue(iots.word(u32(I.siotsQueue)), siotsCount, 1);
    return true;
}

// With a non-zero flag, also walks the read, read2, write and nested chains; the VRTS prints
// whenever its pointer is non-zero. Returns false only on a failed read.
bool raid_print_siots(std::uint32_t address, std::uint32_t flag) {
    Nest nest("  ");
    if (!nest.ok())
        return true;
    const RaidDriverLayouts& R = raidDriverLayouts();
    const SiotsLayout& S = R.siots;
    Record siots = siotsRecord();
    if (!read_raid_siots(address, siots))
        return false;
    out("  SIOTS: 0x%x state:%s ", address, symbolName(siots.word(R.common.state)));
    out(" lba:0x%x", low32(siots.get(S.startLba)));
    out(" blks:0x%x", siots.word(S.blocks));
    out(" fl:0x%x", siots.word(S.flags));
    out(" wt:0x%x", siots.word(S.waitCount));
    out(" alg:0x%x", siots.word(S.algorithm));
    out(" err:0x%x\n", siots.word(S.error));
    out("         pa_st:0x%x", low32(siots.get(S.parityStart)));
    out(" pa_ct:0x%x", siots.word(S.parityCount));
    out(" ppos:0x%x", siots.word(S.parityPosition));
    out(" spos:0x%x", siots.word(S.startPosition));
    out(" dpos:0x%x", siots.word(S.dataPosition));
    // present() gates fields some layouts lack; an absent field prints nothing, leaving the line
    // shorter.
    if (present(S.dataPosition1))
        out(" dpos1:0x%x", siots.word(S.dataPosition1));
    out(" dsks:0x%x", siots.word(S.diskCount));
    out(" dops:0x%x", siots.word(S.dataOps));
    out(" buf_id:0x%x", siots.word(S.bufferId));
    out(" retried:%s\n", siots.word(R.common.flags) & kCommonRetried ? "YES" : "NO");
    out("         fedts: status:0x%x", siots.word(S.fedStatus));
    out(" fed_code:0x%x", siots.word(S.fedCode));
    out(" flags:0x%x", siots.word(S.fedFlags));
    out(" cxts: status:0x%x", siots.word(S.cxStatus));
    out(" req_status:0x%x\n", siots.word(S.requestStatus));
    // The older driver's SIOTS keeps no continue masks.
    if (present(S.continueMask))
        out("         continue_bitmask: 0x%x ", siots.word(S.continueMask));
    if (present(S.needsContinueMask))
        out(" needs_continue_bitmask:0x%x", siots.word(S.needsContinueMask));
    out("         TIMING: ");
    print_delta_time(siots.get(S.startTick));
    out("\n");
    printSiotsHistory(siots);
    if (flag != 0) {
        const struct {
            Field chain;
            const char* title;
        } chains[] = {
            {S.readChain, "    read fruts chain\n"},
            {S.read2Chain, "    read2 fruts chain\n"},
            {S.writeChain, "    write fruts chain\n"},
            {S.nestedChain, "    NESTED\n  "},
        };
        for (const auto& c : chains) {
            // A spent budget skips the remaining chains and the VRTS but still reports success.
            if (walkBudgetSpent())
                return true;
            if (std::uint32_t head = siots.word(c.chain)) {
                out("%s", c.title);
                // Each chain walk is bounded by kSiotsChainCount as well as by its null link.
                raid_print_common_queue(head, kSiotsChainCount, 1);
            }
        }
    }
    if (std::uint32_t vrts = siots.word(S.vrts))
        raid_print_vrts(vrts, 1);
    return true;
}

// With endAtFailure false, an unreadable FRUTS is still printed from the record and still returns
// true.
bool raid_print_fruts(std::uint32_t address, std::uint32_t, bool endAtFailure) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    const FrutsLayout& F = R.fruts;
    Record fruts(F.size);
    if (!fruts.readOnce(address, "RAID FRUTS") && endAtFailure)
        return false;
    out("    FRUTS: 0x%x state:%s ", address, symbolName(fruts.word(R.common.state)));
    out(" pos:0x%x", fruts.word(F.position));
    out(" lba:0x%x", low32(fruts.get(F.lba)));
    out(" blks:0x%x", fruts.word(F.blocks));
    out(" op:0x%x", fruts.word(F.opcode));
    out(" xfer_count:0x%x", fruts.word(F.transferCount));
    out(" dh_code:0x%x", fruts.word(F.dhCode));
    out("\n");
    out("           fl:0x%x", fruts.word(F.flags));
    out(" st:0x%x", fruts.word(F.status));
    out(" retried: %s", fruts.word(R.common.flags) & kCommonRetried ? "YES" : "NO");
    out(" sg");
    raid_print_bm_vector_id(fruts.word(F.vectorId));
    return true;
}

void raid_print_bm_vector_id(std::uint32_t id) {
    if (id == 0) {
        out("id: 0x%x \n", 0u);
        return;
    }
    const BufferManagerLayout& B = raidDriverLayouts().bm;
    Record vector(B.vectorSize);
    vector.readOnce(id, "BM_MEMORY_VECTOR");
    // The vector as read here has no type field.
    out("id: 0x%x type:0x%x memory:0x%x\n", id, 0u, vector.word(B.vectorMemory));
}

// Prints the two CRC retry masks and each non-zero counter by name, wrapping after more than three
// items. Index i below V.low.count is low counter i, index V.low.count is the wide word, and later
// indexes are high counter i - V.low.count - 1. With thirteen low counters, index 13 is the wide
// word, named hard_err_bitmap in the older table.
void raid_print_vrts(std::uint32_t address, std::uint32_t) {
    if (address == 0) {
        out("    VRTS: 0x%x (NULL) ", 0u);
        return;
    }
    const VrtsLayout& V = raidDriverLayouts().vrts;
    out("    VRTS: 0x%0x ", address);
    Record vrts(V.size);
    if (!vrts.readOnce(address, "RAID_VR_TS"))
        return;
    int items = 0;
    if (std::uint32_t retried = vrts.word(V.retriedCrc)) {
        out(" %s : 0x%x", "retried_crc_bitmask", retried);
        ++items;
    }
    if (std::uint32_t current = vrts.word(V.currentCrcRetry)) {
        out(" %s : 0x%x", "current_crc_retry_bitmask", current);
        ++items;
    }
    raid::BitNames names = raid::vrts_field_names();
    std::uint32_t fields = V.low.count + 1 + V.high.count;
    for (std::uint32_t i = 0; i < fields && i < names.size(); ++i) {
        std::uint32_t value = 0;
        if (i < V.low.count)
            value = vrts.view().element(V.low, i).word(u16(0));
        else if (i == V.low.count)
            value = vrts.word(V.wide);
        else
            value = vrts.view().element(V.high, i - V.low.count - 1).word(u16(0));
        if (value == 0)
            continue;
        out(i == V.low.count ? " %s: 0x%x\n" : " %s: 0x%x ", names[i], value);
        if (++items > 3) {
            out("\n                    ");
            items = 0;
        }
    }
    out("\n");
}

// With no arguments, only minors below diskMinorBase are searched; an argument string exactly
// equal to -a searches every minor; anything else is read as a group minor, whose RGDB queues are
// printed.
void newest_raid_ios(const Call& call) {
    clearAbort();
    refresh_tick_info();
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    const char* args = call.args;
    if (*skipBlanks(args) == '\0') {
        out("By default we only display the top level and mirror RGDBs\nIf you want to see the disk RGDBs then use "
            "the -a argument\n");
        raid_find_iots(0, S.diskMinorBase);
        return;
    }
    if (std::strcmp(args, "-a") == 0) {
        raid_find_iots(0, S.minors);
        return;
    }
    std::uint32_t minor = getArgN(args, 1);
    Record rgdb = rgdbRecord();
    if (std::uint32_t address = raid_read_rgdb(rgdb, minor))
        raid_print_rgdb_queues(address, rgdb, 1);
    else
        out("No instance for this group minor: 0x%x\n", minor);
}

void newest_raid_siots(const Call& call) {
    clearAbort();
    const char* args = call.args;
    // Compared on the raw argument string, so -t must start it. The length and the comparison's
    // sign are printed on every call.
    int compared = std::strncmp(args, "-t", 2);
    out("0x%x 0x%x\n", static_cast<std::uint32_t>(std::strlen(args)), compared < 0 ? -1 : compared > 0 ? 1 : 0);
    if (*skipBlanks(args) == '\0') {
        raid_print_all_in_use();
        return;
    }
    // -t prints the SIOTS given as the second argument on its own, without climbing to its
    // parents.
    if (compared == 0) {
        raid_print_siots(getArgN(args, 2), 1);
        return;
    }
    const RaidCommonLayout& C = raidDriverLayouts().common;
    std::uint32_t address = getArgN(args, 1);
    out("Input SIOTS is 0x%x\n", address);
    Record siots = siotsRecord();
    if (!read_raid_siots(address, siots))
        return;
    std::uint32_t iots = 0;
    std::uint32_t kind = siots.word(C.flags) & kCommonKindMask;
    // A nested SIOTS's parent is another SIOTS, read into the same record, and that one's parent
    // is the IOTS. A plain SIOTS points to its IOTS directly, and any other kind stops here.
    if (kind == kKindNestedSiots) {
        std::uint32_t parent = siots.word(C.parent);
        out("SIOTS nest parent is 0x%x\n", parent);
        if (!read_raid_siots(parent, siots))
            return;
        iots = siots.word(C.parent);
    } else if (kind == kKindSiots) {
        iots = siots.word(C.parent);
    } else {
        out("Unknown common type 0x%x\n", kind);
        return;
    }
    out("IOTS is 0x%x\n", iots);
    raid_print_iots(iots, 1);
}

namespace cmd {

// The body comes from the current layouts, so the newer or older form of the command runs for the
// flavour in use.
void raid_ios(const Call& call) { raidDriverLayouts().bodies.raidIos(call); }

void raid_iots(const Call& call) {
    clearAbort();
    out("starting\n");
    if (*skipBlanks(call.args) == '\0') {
        raid_print_all_in_use();
        return;
    }
    raid_print_iots(getArgN(call.args, 1), 1);
}

void raid_siots(const Call& call) { raidDriverLayouts().bodies.raidSiots(call); }

void raid_free_iots(const Call& call) {
    clearAbort();
    // The first argument becomes raid_print_iots's flag: 0 prints each free IOTS alone, while
    // non-zero adds its SIOTS queue.
    printFreeIots(raidDriverLayouts().gbPointers.freeIotsQueue, "IOTS_QUEUE", "IOTS", getArgN(call.args, 1));
}

void raid_free_mirror_iots(const Call& call) {
    clearAbort();
    printFreeIots(raidDriverLayouts().gbPointers.freeMirrorIotsQueue, "MIRROR_IOTS_QUEUE", "MIRROR_IOTS",
                  getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
