// !lda: where a block of a logical unit lies, on which disk position and drive and at which block
// of that drive, following the unit's RAID layout.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "lu_raid/lu_records.h"

namespace brendl {
namespace {

// The command's help text, offered only on the 32-bit target flavours.
const HelpRecord kHelp[] = {
    {"!lda <LDA> <LUN>\n  Display the disk address for specified LDA/LUN\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Unit type values matched against the unit's type word. Any other type prints nothing.
constexpr std::uint32_t kRaid5 = 0x1000, kDisk = 0x2000, kRaid0 = 0x8000, kMirror = 0x10000, kRaid10 = 0x80000,
                        kRaid3 = 0x100000;
// Parity rotates once the stripes on a position hold this many blocks.
constexpr std::uint32_t kParityRotationBlocks = 128;

// Keeps only the low 32 bits for printing.
std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// A unit number, the LDA asked for, and a view of the unit's record.
struct Unit {
    std::uint32_t n;
    std::uint32_t lda;
    View record;
    // Maps a position to its drive through the unit's FRU array. translate has already checked the
    // width against the array's room.
    std::uint32_t drive(std::uint64_t position) const {
        const LuRaidLayouts& L = luRaidLayouts();
        return record.element(L.unit.fruInfo, low32(position)).word(L.fruInfo.drive);
    }
};

// Whether the divisors of a layout hold: the element size where stripes are cut into elements, the
// data disks where blocks spread over them. A single disk and a mirror divide by nothing.
bool divisorsHold(std::uint32_t type, std::uint32_t width, std::uint32_t e) {
    // The width is widened to a signed value so that a width of 0 makes w - 1 negative instead of
    // wrapping.
    std::int64_t w = width;
    switch (type) {
    case kRaid5: return e != 0 && w - 1 > 0;
    case kRaid3: return w - 1 > 0;
    case kRaid0: return e != 0 && w > 0;
    case kRaid10: return e != 0 && w / 2 > 0;
    default: return true;
    }
}

// Prints the disk position, drive and drive block for the LDA under the unit's type. Every block
// number includes the unit's address offset.
void translate(const Unit& u) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    std::uint32_t type = u.record.word(U.unitType);
    std::uint32_t w = u.record.word(U.numFrus);
    std::uint32_t e = u.record.word(U.sectorsPerElement);
    std::uint64_t offset = u.record.get(U.addressOffset);
    std::uint64_t lda = u.lda;
    // A layout that cannot be walked is shown like a type without a translation.
    if (w > U.fruInfo.count || !divisorsHold(type, w, e))
        return;
    switch (type) {
    case kRaid5: {
        // For example, with w = 5, e = 128 and LDA 1000: sps = 512, full = 1, rem = 488, off = 104
        // and d = 3. The block is 128 + offset + 104. Parity is at position 1, so d becomes 4.
        std::uint32_t sps = (w - 1) * e;
        if (sps == 0)
            return;
        // When elements are smaller than 128 blocks, several stripes share one parity position.
        // For example, e = 32 gives 4.
        std::uint32_t spp = e >= kParityRotationBlocks ? 1 : (kParityRotationBlocks + e - 1) / e;
        std::uint64_t full = lda / sps, rem = lda % sps, off = lda % e;
        std::uint64_t d = rem / e;
        std::uint64_t blk = full * e + offset + off;
        std::uint64_t p = full / spp % w;
        // The data positions step over the parity position of this stripe.
        if (d >= p)
            ++d;
        out("LDA-D: full %d off 0x%X sect/stripe %d stripe/par %d drv-off %d\n", low32(full), low32(off), sps, spp,
            low32(rem));
        out("R-5 UNIT %d LDA 0x%X Data %d/%d Blk 0x%X Parity %d/%d\n", u.n, u.lda, low32(d), u.drive(d), low32(blk),
            low32(p), u.drive(p));
        return;
    }
    case kDisk:
        out("Id UNIT %d LDA 0x%X Fru %d Blk 0x%X\n", u.n, u.lda, u.drive(0), low32(offset + lda));
        return;
    case kRaid0: {
        // For example, with w = 4, e = 16 and LDA 100: sps = 64, full = 1, rem = 36, d = 2 and off
        // = 4. The block is 20 + offset.
        std::uint32_t sps = w * e;
        if (sps == 0)
            return;
        std::uint64_t full = lda / sps, rem = lda % sps;
        std::uint64_t d = rem / e, off = lda % e;
        std::uint64_t blk = full * e + off + offset;
        out("R-0 UNIT %d LDA 0x%X Data %d/%d Blk 0x%X\n", u.n, u.lda, low32(d), u.drive(d), low32(blk));
        return;
    }
    case kMirror:
        out("R-1 UNIT %d LDA 0x%X Data-prim 0/%d second 1/%d Blk 0x%X\n", u.n, u.lda, u.drive(0), u.drive(1),
            low32(offset + lda));
        return;
    case kRaid10: {
        // Half the positions hold data. Each data position d is mirrored at position d + h.
        std::uint32_t h = w / 2;
        std::uint32_t sps = h * e;
        if (sps == 0)
            return;
        std::uint64_t full = lda / sps, rem = lda % sps, off = lda % e;
        std::uint64_t d = rem / e;
        std::uint64_t blk = full * e + offset + off;
        out("LDA-D: full %d off 0x%X sect/stripe %d drv-off %d\n", low32(full), low32(off), sps, low32(rem));
        out("R-1/0 UNIT %d LDA 0x%X Data-prim %d/%d second %d/%d Blk 0x%X\n", u.n, u.lda, low32(d), u.drive(d),
            low32(d + h), u.drive(d + h), low32(blk));
        return;
    }
    case kRaid3: {
        // Blocks go round the w - 1 data positions one at a time, and parity sits on the last
        // position. For example, with w = 5 and LDA 10, the block lands on position 2 at offset +
        // 2.
        std::uint32_t dd = w - 1;
        std::uint64_t full = lda / dd, rem = lda % dd;
        std::uint64_t blk = offset + full;
        out("LDA-D: full %d off 0x%X sect/stripe %d drv-off %d\n", low32(full), 0u, dd, low32(rem));
        out("R-3 UNIT %d LDA 0x%X Data %d/%d Blk 0x%X Parity %d/%d\n", u.n, u.lda, low32(rem), u.drive(rem),
            low32(blk), w - 1, u.drive(w - 1));
        return;
    }
    default:
        return;
    }
}

}  // namespace

namespace cmd {

// Takes the LDA first and the LUN second.
void lda(const Call& call) {
    clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t n = getArgN(call.args, 2);
    Record unit = logicalUnitRecord();
    // When the unit cannot be read, nothing is printed.
    if (!get_logical_unit(n, unit))
        return;
    // A LUN at or above the unit count is refused with a message.
    if (n >= luRaidLayouts().adm.units.count) {
        out("Illegal LUN id %d\n", n);
        return;
    }
    translate({n, address, unit.view()});
}

}  // namespace cmd
}  // namespace brendl
