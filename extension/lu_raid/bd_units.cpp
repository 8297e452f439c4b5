// !bd_bddb, !bd_stats, !bd_info, !bd_ioctl_log, !bd_event_log: the bind driver's per-unit state.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "lu_raid/bd_names.h"
#include "lu_raid/bd_lines.h"
#include "lu_raid/bd_requests.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

// Help texts for the five per-unit commands, registered for the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!bd_bddb\n   Display BDDB information for ALL open units.\n!bd_bddb <unit>\n   Display BDDB information for "
     "the specified unit.\n",
     kTarget32Flavours},
    {"!bd_event_log <unit>\n   Display the contents of the event log for the specified unit.\n", kTarget32Flavours},
    {"!bd_info <unit>\n   Display Bind Driver info for the specified unit.\n   To display info on all units, use "
     "'!bd_info *'\n",
     kTarget32Flavours},
    {"!bd_ioctl_log <unit>\n   Display the contents of the ioctl log for the specified unit.\n", kTarget32Flavours},
    {"!bd_stats\n   Display Bind Driver stats for ALL open units.\n!bd_stats <unit>\n   Display Bind Driver stats "
     "for the specified unit.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Column at which the flag names are indented under the "    flags:" line of a BDDB.
constexpr std::uint32_t kFlagIndent = 10;
// Bits of the BDDB flags word as bd_info_print tests them: 0x2 and 0x40 select the units shown,
// 0x4 chooses the rate column.
constexpr std::uint32_t kZeroingOnDemand = 0x2;
constexpr std::uint32_t kBackgroundZeroing = 0x4;
constexpr std::uint32_t kZeroingCompleting = 0x40;

// Counter 0 (bd_stats_min_count) is not shown.
const char* const kStatNames[] = {"bd_wait_lock", "max_active", "avg_active",   "max_wait", "avg_wait",
                                  "failed bdts",  "aborted bdts", "busies",     "fed busy", "user data moves"};

// One field of a BDDB, read on its own.
bool readField(std::uint32_t bddb, Field field, std::uint64_t& value) {
    // Zeroed first so a 4-byte read into the 64-bit value leaves its upper bytes 0; the type name
    // given to the read follows the width, LBA_T for 8 bytes and UINT_32 otherwise.
    value = 0;
    return readTargetRecord(bddb + field.offset, field.width == 8 ? "LBA_T" : "UINT_32", &value, field.width);
}

// Reads the fields in order and stops at the first failure; fields read before it keep their
// values, later ones are left as they were.
bool readFields(std::uint32_t bddb, std::initializer_list<std::pair<Field, std::uint64_t*>> fields) {
    for (const auto& [field, value] : fields)
        if (!readField(bddb, field, *value))
            return false;
    return true;
}

bool emptyText(const char* args) { return *skipBlanks(args) == '\0'; }

// With an argument only that unit is printed; without one every unit below the layout's unit count
// is passed to print, which itself returns quietly for units that are not open.
void forUnitOrAll(const char* args, void (*print)(std::uint32_t)) {
    if (!emptyText(args)) {
        print(getArgN(args, 1));
        return;
    }
    for (std::uint32_t unit = 0; unit < bindDriverLayouts().gb.units; ++unit)
        print(unit);
}

void bd_bddb_print(std::uint32_t unit) {
    const BindDriverDbLayout& D = bindDriverLayouts().db;
    // A unit that is not open prints nothing; the BDDB is then read in groups, each printed before
    // the next is read, so a failed read leaves the earlier lines standing.
    std::uint32_t bddb = bd_open_bddb(unit);
    if (bddb == 0)
        return;
    std::uint64_t unitField, group, flags, chunkSize, total, uninit, zmLba, zmChunk, zmSize, udLba, udChunk, ckLba,
        ckChunk;
    if (!readFields(bddb, {{D.unit, &unitField}, {D.group, &group}}))
        return;
    out("BIND DRIVER DB 0x%x unit: 0x%x group: 0x%x\n", bddb, static_cast<std::uint32_t>(unitField),
        static_cast<std::uint32_t>(group));
    if (!readFields(bddb, {{D.flags, &flags}, {D.chunkSize, &chunkSize}, {D.totalChunks, &total},
                           {D.uninitChunks, &uninit}}))
        return;
    out("    chunksize:0x%x chunks:0x%x uninit chunks:0x%x\n", static_cast<std::uint32_t>(chunkSize),
        static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(uninit));
    out("    flags:0x%x\n", static_cast<std::uint32_t>(flags));
    printFlagBits(kFlagIndent, bd_db_flag_name, static_cast<std::uint32_t>(flags));
    if (!readFields(bddb, {{D.zeroMapLba, &zmLba}, {D.zeroMapChunk, &zmChunk}, {D.zeroMapTableSize, &zmSize}}))
        return;
    out("    zero map: lba:0x%I64x, chunk:0x%x, size:0x%x\n", zmLba, static_cast<std::uint32_t>(zmChunk),
        static_cast<std::uint32_t>(zmSize));
    if (!readFields(bddb, {{D.userDataLba, &udLba}, {D.userDataChunk, &udChunk}}))
        return;
    out("    user data: lba:0x%I64x, chunk:0x%x\n", udLba, static_cast<std::uint32_t>(udChunk));
    if (!readFields(bddb, {{D.zeroCheckpointLba, &ckLba}, {D.zeroCheckpointChunk, &ckChunk}}))
        return;
    out("    zero chkpt: lba:0x%I64x, chunk:0x%x\n", ckLba, static_cast<std::uint32_t>(ckChunk));
}

void bd_stats_print(std::uint32_t unit) {
    const BindDriverLayouts& L = bindDriverLayouts();
    std::uint32_t bddb = bd_open_bddb(unit);
    if (bddb == 0)
        return;
    out("BIND DRIVER Stats (unit: 0x%x)\n", unit);
    Record stats(L.logs.statsSize);
    if (!stats.readOnce(bddb + L.db.stats, "BD_STATISTICS"))
        return;
    // Counter 0 is skipped, so element i is named by kStatNames[i - 1]; each counter is shown as
    // the first 32-bit word of its element.
    for (std::uint32_t i = 1; i < L.logs.counters.count; ++i)
        out("  %-20.20s %d\n", kStatNames[i - 1], stats.view().element(L.logs.counters, i).word(u32(0)));
}

void bd_info_print(std::uint32_t unit) {
    const BindDriverDbLayout& D = bindDriverLayouts().db;
    std::uint32_t bddb = bd_open_bddb(unit);
    if (bddb == 0)
        return;
    std::uint64_t flags, total, uninit, rate;
    if (!readFields(bddb, {{D.flags, &flags}, {D.totalChunks, &total}, {D.uninitChunks, &uninit}, {D.bzRate, &rate}}))
        return;
    // Only units zeroing on demand or completing it get a line; the others print nothing under the
    // header.
    bool completing = flags & kZeroingCompleting;
    if (!completing && !(flags & kZeroingOnDemand))
        return;
    // Worked: 200 chunks with 50 uninitialised give (150 * 100) / 200 = 75 percent.
    std::uint32_t t = static_cast<std::uint32_t>(total), u = static_cast<std::uint32_t>(uninit);
    // A unit without chunks shows 0 percent.
    std::uint32_t percent = t == 0 ? 0 : ((t - u) * 100u) / t;
    // Without the background zeroing bit the rate column shows N/A; with it the bzRate field is
    // printed as KB/s.
    if (!(flags & kBackgroundZeroing))
        out("  %4d  %s    %3d        N/A\n", unit, completing ? "Completing ZOD     " : "      ZOD          ", percent);
    else
        out("  %4d  %s    %3d      %5d KB/s\n", unit, completing ? "Completing ZOD + BZ" : "      ZOD + BZ     ",
            percent, static_cast<std::uint32_t>(rate));
}

void bd_ioctl_log_print(std::uint32_t unit) {
    const BindDriverLayouts& L = bindDriverLayouts();
    const BdLogLayout& G = L.logs;
    // Unlike the other per-unit views this one reads the BDDB pointer through bd_bddb_ptr, and an
    // unopened unit is reported rather than skipped.
    std::uint32_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0) {
        out("No ioctl log for unit %d\n", unit);
        return;
    }
    Record log(G.ioctlLogSize);
    if (!log.readBlock(bddb + L.db.ioctlLog, "BD_IOCTL_LOG"))
        return;
    const char* dashes = "----------------------------------------------------------------\n";
    out(dashes);
    out("|  #   |                  IOCTL or MSG type                    |\n");
    out("       |       LBA          | Sender VID |    Xtra             |\n");
    out(dashes);
    // Starts at the slot raid_ring_newest picks from the log's index and steps backward, wrapping
    // from 0 to the last slot, so each slot is visited once; with 16 slots and a start of 2 the
    // order is 2, 1, 0, 15 and on to 3. Slots with code 0 print nothing.
    std::uint32_t slot = raid_ring_newest(log.word(G.index), G.records.count);
    for (std::uint32_t step = 0; step < G.records.count; ++step) {
        View record = log.view().element(G.records, slot);
        std::uint32_t code = record.word(G.code);
        if (code != 0) {
            out("| 0x%02x |", slot);
            // A code without a message name prints as UNKNOWN IOCTL followed by its value.
            if (const char* name = bd_cm_message_name(code))
                out(" %-53.53s |\n", name);
            else
                out(" %-42.42s 0x%8.8x |\n", "UNKNOWN IOCTL", code);
            std::uint64_t lba = record.get(G.lba);
            // The 64-bit LBA is printed as two 32-bit halves, high then low.
            out("         0x%8.8x%8.8x | 0x%8.8x | 0x%8.8x          |\n", static_cast<std::uint32_t>(lba >> 32),
                static_cast<std::uint32_t>(lba), record.word(G.sender), record.word(G.extra));
        }
        slot = slot == 0 ? G.records.count - 1 : slot - 1;
    }
}

}  // namespace

namespace cmd {

void bd_bddb(const Call& call) { forUnitOrAll(call.args, bd_bddb_print); }

void bd_stats(const Call& call) { forUnitOrAll(call.args, bd_stats_print); }

// Any text beginning with '*' selects all units; otherwise the first argument is the unit. The
// header is printed even when the unit given yields no line.
void bd_info(const Call& call) {
    const char* text = skipBlanks(call.args);
    if (*text == '\0') {
        out("Please specify a unit number or '*' for all units.\n");
        return;
    }
    bd_print_info_header();
    if (*text == '*') {
        for (std::uint32_t unit = 0; unit < bindDriverLayouts().gb.units; ++unit)
            bd_info_print(unit);
        return;
    }
    bd_info_print(getArgN(call.args, 1));
}

void bd_ioctl_log(const Call& call) {
    if (emptyText(call.args)) {
        out("\n Unit number must be specified:\n   !bd_ioctl_log <unit>\n");
        return;
    }
    bd_ioctl_log_print(getArgN(call.args, 1));
}

void bd_event_log(const Call& call) {
    if (emptyText(call.args)) {
        out("\n Unit number must be specified:\n   !bd_event_log <unit>\n");
        return;
    }
    // The unit is taken; there is nothing to show for it.
    (void)getArgN(call.args, 1);
}

}  // namespace cmd
}  // namespace brendl
