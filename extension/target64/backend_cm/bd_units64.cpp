// !bd_bddb, !bd_stats, !bd_info, !bd_ioctl_log of the 64-bit-target flavour: a unit's
// BIND_DRIVER_DB, its counters, its zeroing progress and its ring of recent messages.
#include "target64/backend_cm/bd_views64.h"

#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/bd_lines.h"
#include "lu_raid/bd_names.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/bd_requests64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

// Help text for the four unit commands, all tied to the kBindViews64 flavour set; it is handed to
// the HelpRegistration on the next line when the file's statics are built.
const HelpRecord kHelp[] = {
    {"!bd_bddb\n   Display BDDB information for ALL open units.\n!bd_bddb <unit>\n   Display BDDB information for "
     "the specified unit.\n",
     kBindViews64},
    {"!bd_info <unit>\n   Display Bind Driver info for the specified unit.\n   To display info on all units, use "
     "'!bd_info *'\n",
     kBindViews64},
    {"!bd_ioctl_log <unit>\n   Display the contents of the ioctl log for the specified unit.\n", kBindViews64},
    {"!bd_stats\n   Display Bind Driver stats for ALL open units.\n!bd_stats <unit>\n   Display Bind Driver stats "
     "for the specified unit.\n",
     kBindViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kDb = "BIND_DRIVER_DB";
constexpr const char* kLogRecord = "RAID_IOCTL_REC";
// Indent column passed to printFlagBits64 for the named flag lines printed under "flags:".
constexpr std::uint32_t kFlagIndent = 10;
// Bits of the BDDB's flags word: bd_info_print lists a unit only when the on-demand bit or the
// completing bit (0x40) is set, and the background bit (0x4) picks the column layout with a KB/s
// rate.
constexpr std::uint32_t kZeroingOnDemand = 0x2;
constexpr std::uint32_t kBackgroundZeroing = 0x4;
constexpr std::uint32_t kZeroingCompleting = 0x40;
// bd_stats_min_count and the ten counters shown after it.
constexpr std::uint32_t kStatWords = 11;
// Names for words 1 to 10 of bd_stats; word 0 is read but never printed, so kStatNames[i - 1]
// labels words[i].
const char* const kStatNames[kStatWords - 1] = {"bd_wait_lock", "max_active",   "avg_active", "max_wait",
                                                "avg_wait",     "failed bdts",  "aborted bdts", "busies",
                                                "fed busy",     "user data moves"};
// Slots of the ioctl ring.
constexpr std::uint32_t kLogSlots = 24;

// Adapts bd_db_flag_name, which takes 32 bits, to printFlagBits64's 64-bit callback; any bit above
// 31 is cut off before the lookup.
const char* dbFlagName(std::uint64_t bit) { return bd_db_flag_name(static_cast<std::uint32_t>(bit)); }

// True when the arguments hold only blanks; the commands take that to mean "every unit".
bool emptyText(const char* args) { return *skipBlanks(args) == '\0'; }

// The unit's BIND_DRIVER_DB as the unit views look it up; 0 for a unit that is not open, and for
// one past the driver's table without a read.
std::uint64_t openBddb(std::uint32_t unit) {
    // The range check comes before any read, so a unit past the table costs no target access.
    if (unit >= kBindDriverUnits64)
        return 0;
    const std::uint64_t gb = readTargetPointer(host::getExpression(kBindDriverGbPointer64), "BIND_DRIVER_GB");
    std::uint32_t offset = 0;
    if (!fieldOffset("BIND_DRIVER_GB", "open_bddb_ptr", &offset))
        return 0;
    // open_bddb_ptr is an array of pointers inside BIND_DRIVER_GB, indexed by unit. For example,
    // with an 8-byte ULONG_PTR, unit 3 reads the pointer at gb + offset + 24.
    return readTargetPointer(gb + offset + unit * static_cast<std::uint64_t>(GetTypeSize("ULONG_PTR")), kDb);
}

// Reads one BIND_DRIVER_DB field by name into value; false after readFieldReported has printed its
// failure text.
template <class T>
bool dbField(std::uint64_t bddb, const char* field, T& value) {
    return readFieldReported(bddb, kDb, field, value);
}

// Prints in groups and stops at the first failed read, so lines already printed stay above the
// failure text; a unit with no BDDB prints nothing at all.
void bd_bddb_print(std::uint32_t unit) {
    const std::uint64_t bddb = openBddb(unit);
    if (bddb == 0)
        return;
    std::uint32_t unitField = 0, group = 0, flags = 0, chunkSize = 0, total = 0, uninit = 0, zmChunk = 0, zmSize = 0,
                  udChunk = 0, ckChunk = 0;
    std::uint64_t zmLba = 0, udLba = 0, ckLba = 0;
    if (!dbField(bddb, "unit", unitField) || !dbField(bddb, "group", group))
        return;
    out("BIND DRIVER DB 0x%I64p unit: 0x%x group: 0x%x\n", bddb, unitField, group);
    if (!dbField(bddb, "flags", flags) || !dbField(bddb, "chunk_size", chunkSize) ||
        !dbField(bddb, "total_chunks", total) || !dbField(bddb, "uninit_chunks", uninit))
        return;
    out("    chunksize:0x%x chunks:0x%x uninit chunks:0x%x\n", chunkSize, total, uninit);
    out("    flags:0x%x\n", flags);
    printFlagBits64(kFlagIndent, dbFlagName, flags);
    if (!dbField(bddb, "zero_map_lba", zmLba) || !dbField(bddb, "zero_map_chunk_index", zmChunk) ||
        !dbField(bddb, "zero_map_table_size", zmSize))
        return;
    out("    zero map: lba:0x%I64x, chunk:0x%x, size:0x%x\n", zmLba, zmChunk, zmSize);
    if (!dbField(bddb, "user_data_lba", udLba) || !dbField(bddb, "user_data_chunk", udChunk))
        return;
    out("    user data: lba:0x%I64x, chunk:0x%x\n", udLba, udChunk);
    if (!dbField(bddb, "zero_checkpoint", ckLba) || !dbField(bddb, "zero_checkpoint_chunk_index", ckChunk))
        return;
    out("    zero chkpt: lba:0x%I64x, chunk:0x%x\n", ckLba, ckChunk);
}

void bd_stats_print(std::uint32_t unit) {
    const std::uint64_t bddb = openBddb(unit);
    if (bddb == 0)
        return;
    out("BIND DRIVER Stats (unit: 0x%x)\n", unit);
    // bd_stats is fetched as one block of 11 signed 32-bit words; a failed fetch prints the
    // failure and no counters.
    std::int32_t words[kStatWords] = {};
    if (GetFieldData(bddb, kDb, "bd_stats", sizeof words, words) != 0) {
        printFieldDataFailure(kDb, "bd_stats", bddb);
        return;
    }
    for (std::uint32_t i = 1; i < kStatWords; ++i)
        out("  %-20.20s %d\n", kStatNames[i - 1], words[i]);
}

void bd_info_print(std::uint32_t unit) {
    const std::uint64_t bddb = openBddb(unit);
    if (bddb == 0)
        return;
    std::uint32_t flags = 0, total = 0, uninit = 0, rate = 0;
    if (!dbField(bddb, "flags", flags) || !dbField(bddb, "total_chunks", total) ||
        !dbField(bddb, "uninit_chunks", uninit) || !dbField(bddb, "current_bz_rate", rate))
        return;
    // Worked example: total 200, uninit 50 gives (150 * 100) / 200 = 75 percent. Integer division
    // rounds down, so 1 uninitialised chunk out of 200 still shows 99.
    const bool completing = (flags & kZeroingCompleting) != 0;
    // Units without on-demand zeroing print no row, so '!bd_info *' lists only the units still
    // zeroing.
    if (!completing && (flags & kZeroingOnDemand) == 0)
        return;
    // A unit without chunks shows 0 percent.
    const std::uint32_t percent = total == 0 ? 0 : ((total - uninit) * 100u) / total;
    if ((flags & kBackgroundZeroing) == 0)
        out("  %4d  %s    %3d        N/A\n", unit, completing ? "Completing ZOD     " : "      ZOD          ", percent);
    else
        out("  %4d  %s    %3d      %5d KB/s\n", unit, completing ? "Completing ZOD + BZ" : "      ZOD + BZ     ",
            percent, rate);
}

void bd_ioctl_log_print(std::uint32_t unit) {
    // This uses bd_bddb_ptr rather than openBddb, so an unopened unit gets an explicit "No ioctl
    // log" line instead of silence.
    const std::uint64_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0) {
        out("No ioctl log for unit %d\n", unit);
        return;
    }
    std::uint32_t logOffset = 0;
    if (!fieldOffset(kDb, "ioctl_log", &logOffset))
        return;
    const std::uint64_t log = bddb + logOffset;
    std::uint32_t index = 0;
    // A failed read of the index prints nothing and starts the walk as if the index were 0.
    if (GetFieldData(log, "BD_IOCTL_LOG", "index", sizeof index, &index) != 0)
        index = 0;
    // An index past the ring is taken as 0: the newest entry is then the last slot.
    if (index > kLogSlots)
        index = 0;
    // The slot before index is shown first. For example, index 5 visits slots 4, 3, 2, 1, 0, then
    // 23 down to 5. Index 0 or 24 starts at slot 23.
    std::uint32_t slot = index == 0 ? kLogSlots - 1 : index - 1;
    const char* dashes = "----------------------------------------------------------------\n";
    out("%s", dashes);
    out("|  #   |                  IOCTL or MSG type                    |\n");
    out("       |       LBA          | Sender VID |    Xtra             |\n");
    out("%s", dashes);
    // The size of RAID_IOCTL_REC is the stride between ring slots.
    const std::uint64_t stride = GetTypeSize(kLogRecord);
    for (std::uint32_t step = 0; step < kLogSlots; ++step) {
        std::uint32_t ring = 0;
        if (!fieldOffset("BD_IOCTL_LOG", "log", &ring))
            return;
        const std::uint64_t entry = log + ring + slot * stride;
        std::uint32_t code = 0, vid = 0;
        std::uint64_t lba = 0, extra = 0;
        if (!readFieldReported(entry, kLogRecord, "ioctl_type", code))
            return;
        // A zero ioctl_type marks an unused slot: nothing is printed, but the walk still steps to
        // the previous slot.
        if (code != 0) {
            if (!readFieldReported(entry, kLogRecord, "lba", lba))
                return;
            out("| 0x%02x |", slot);
            if (const char* name = bd_cm_message_name(code))
                out(" %-53.53s |\n", name);
            else
                out(" %-42.42s 0x%8.8x |\n", "UNKNOWN IOCTL", code);
            if (!readFieldReported(entry, kLogRecord, "ioctl_vid", vid) ||
                !readFieldReported(entry, kLogRecord, "extra_info", extra))
                return;
            // The 64-bit LBA is printed as its high and low 32-bit halves side by side; extra_info
            // shows only its low 32 bits.
            out("         0x%8.8x%8.8x | 0x%8.8x | 0x%8.8x          |\n", static_cast<std::uint32_t>(lba >> 32),
                static_cast<std::uint32_t>(lba), vid, static_cast<std::uint32_t>(extra));
        }
        // Steps backward, wrapping from slot 0 to 23, so the 24 steps visit each slot once.
        slot = slot == 0 ? kLogSlots - 1 : slot - 1;
    }
}

// unit 0 to the last of the driver's table, or the one the text names.
void forUnitOrAll(std::uint32_t unit, bool all, void (*print)(std::uint32_t)) {
    // With all false only the parsed unit is printed; otherwise every unit below
    // kBindDriverUnits64 is tried and the parsed number is ignored.
    if (!all) {
        print(unit);
        return;
    }
    for (std::uint32_t u = 0; u < kBindDriverUnits64; ++u)
        print(u);
}

}  // namespace
}  // namespace t64

namespace cmd {

void bd_bddb(const Call& call) {
    using namespace t64;
    // An empty argument means all units; the first argument is parsed as 64 bits and cut to 32.
    forUnitOrAll(static_cast<std::uint32_t>(getArgN64(call.args, 1)), emptyText(call.args), bd_bddb_print);
}

void bd_stats(const Call& call) {
    using namespace t64;
    forUnitOrAll(getArgN(call.args, 1), emptyText(call.args), bd_stats_print);
}

void bd_info(const Call& call) {
    using namespace t64;
    // Unlike !bd_bddb and !bd_stats, an empty argument here is refused rather than taken as "all";
    // only a leading '*' selects every unit.
    const char* text = skipBlanks(call.args);
    if (*text == '\0') {
        out("Please specify a unit number or '*' for all units.\n");
        return;
    }
    // The column header is printed once, before any row, even when no unit turns out to be
    // zeroing.
    bd_print_info_header();
    forUnitOrAll(static_cast<std::uint32_t>(getArgN64(call.args, 1)), *text == '*', bd_info_print);
}

void bd_ioctl_log(const Call& call) {
    using namespace t64;
    if (emptyText(call.args)) {
        out("\n Unit number must be specified:\n   !bd_ioctl_log <unit>\n");
        return;
    }
    // A non-empty argument is always parsed as a unit number; there is no "all" form for the ring.
    bd_ioctl_log_print(getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
