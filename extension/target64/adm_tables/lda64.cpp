// !lda of the 64-bit-target flavour: a unit's logical-disk address translated to the drive and
// the block on it that hold it, by the unit's RAID layout, its fields read by name.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/adm_tables/adm_views64.h"
#include "target64/args64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!lda <LDA> <LUN>\n  Display the disk address for specified LDA/LUN\n", kAdmViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kUnitType = "LOGICAL_UNIT";
// Unit numbers above this are refused.
constexpr std::uint32_t kHighestUnit = 4134;
// A parity position serves this many sectors of stripes at least.
constexpr std::uint32_t kParitySpread = 128;

enum : std::uint32_t {
    kRaid5 = 0x1000,
    kDisk = 0x2000,
    kStriped = 0x8000,
    kMirror = 0x10000,
    kRaid10 = 0x80000,
    kRaid3 = 0x100000,
};

// One unit: its fields read by name, each failure after its line.
class Unit {
public:
    Unit(std::uint64_t address, std::uint32_t number) : address_(address), number_(number) {}

    bool word(const char* field, std::uint32_t* value) const { return read(field, value, sizeof *value); }
    bool quad(const char* field, std::uint64_t* value) const { return read(field, value, sizeof *value); }

    // The FRU of disk position k.
    bool fru(std::uint64_t k, std::uint32_t* value)
    {
        if (!infoKnown_) {
            infoSize_ = GetTypeSize("GLUT_FRU_INFO");
            if (!lookupOffset(kUnitType, "fru_info", &infoOffset_))
                return false;
            infoKnown_ = true;
        }
        const std::uint64_t info = address_ + infoOffset_ + k * infoSize_;
        *value = 0;
        if (GetFieldData(info, "GLUT_FRU_INFO", "fru", sizeof *value, value) == 0)
            return true;
        printFieldDataFailure("GLUT_FRU_INFO", "fru", info);
        return false;
    }
    std::uint32_t number() const { return number_; }

private:
    bool read(const char* field, void* value, std::uint32_t size) const
    {
        if (GetFieldData(address_, kUnitType, field, size, value) == 0)
            return true;
        printFieldDataFailure(kUnitType, field, address_);
        return false;
    }

    std::uint64_t address_;
    std::uint32_t number_;
    bool infoKnown_ = false;
    std::uint32_t infoOffset_ = 0, infoSize_ = 0;
};

// Where L falls in a layout of stripe data sectors S and element size spe.
struct Stripe {
    std::uint64_t full, rem, off, d;
};
Stripe locate(std::uint64_t lda, std::uint32_t stripe, std::uint32_t spe)
{
    return {lda / stripe, lda % stripe, lda % spe, (lda % stripe) / spe};
}

// Each layout prints its lines; a zero divisor prints nothing.
void raid5(Unit& unit, std::uint64_t lda)
{
    std::uint32_t spe = 0, nf = 0;
    if (!unit.word("sectors_per_element", &spe) || !unit.word("num_frus", &nf))
        return;
    const std::uint32_t stripe = (nf - 1) * spe;
    if (spe == 0 || nf == 0 || stripe == 0)
        return;
    const std::uint32_t perParity = spe >= kParitySpread ? 1 : (kParitySpread + spe - 1) / spe;
    Stripe s = locate(lda, stripe, spe);
    std::uint64_t ao = 0;
    if (!unit.quad("address_offset", &ao))
        return;
    const std::uint64_t blk = spe * s.full + ao + s.off;
    const std::uint64_t parity = (s.full / perParity) % nf;
    out("LDA-D: full %I64u off 0x%I64X sect/stripe %d stripe/par %d drv-off %I64u\n", s.full, s.off, stripe, perParity,
        s.rem);
    // The data positions pass over the parity position.
    if (s.d >= parity)
        ++s.d;
    std::uint32_t dataFru = 0, parityFru = 0;
    if (!unit.fru(s.d, &dataFru) || !unit.fru(parity, &parityFru))
        return;
    out("R-5 UNIT %d LDA 0x%I64X Data %d/%d Blk 0x%I64X Parity %d/%d\n", unit.number(), lda,
        static_cast<std::uint32_t>(s.d), dataFru, blk, static_cast<std::uint32_t>(parity), parityFru);
}

void disk(Unit& unit, std::uint64_t lda)
{
    std::uint64_t ao = 0;
    std::uint32_t fru = 0;
    if (!unit.quad("address_offset", &ao) || !unit.fru(0, &fru))
        return;
    out("Id UNIT %d LDA 0x%I64X Fru %d Blk 0x%I64X\n", unit.number(), lda, fru, ao + lda);
}

void striped(Unit& unit, std::uint64_t lda)
{
    std::uint32_t spe = 0, nf = 0;
    if (!unit.word("sectors_per_element", &spe) || !unit.word("num_frus", &nf))
        return;
    const std::uint32_t stripe = nf * spe;
    if (spe == 0 || stripe == 0)
        return;
    const Stripe s = locate(lda, stripe, spe);
    std::uint64_t ao = 0;
    std::uint32_t fru = 0;
    if (!unit.quad("address_offset", &ao) || !unit.fru(s.d, &fru))
        return;
    out("R-0 UNIT %d LDA 0x%I64X Data %d/%d Blk 0x%I64X\n", unit.number(), lda, static_cast<std::uint32_t>(s.d), fru,
        spe * s.full + ao + s.off);
}

void mirror(Unit& unit, std::uint64_t lda)
{
    std::uint64_t ao = 0;
    std::uint32_t primary = 0, secondary = 0;
    if (!unit.quad("address_offset", &ao) || !unit.fru(0, &primary) || !unit.fru(1, &secondary))
        return;
    out("R-1 UNIT %d LDA 0x%I64X Data-prim 0/%d second 1/%d Blk 0x%I64X\n", unit.number(), lda, primary, secondary,
        ao + lda);
}

void raid10(Unit& unit, std::uint64_t lda)
{
    std::uint32_t spe = 0, nf = 0;
    if (!unit.word("sectors_per_element", &spe) || !unit.word("num_frus", &nf))
        return;
    // Positions h and up mirror the first h.
    const std::uint32_t half = nf / 2;
    const std::uint32_t stripe = half * spe;
    if (spe == 0 || stripe == 0)
        return;
    const Stripe s = locate(lda, stripe, spe);
    std::uint64_t ao = 0;
    if (!unit.quad("address_offset", &ao))
        return;
    out("LDA-D: full %I64u off 0x%I64X sect/stripe %d drv-off %I64u\n", s.full, s.off, stripe, s.rem);
    std::uint32_t primary = 0, secondary = 0;
    if (!unit.fru(s.d, &primary) || !unit.fru(half + s.d, &secondary))
        return;
    out("R-1/0 UNIT %d LDA 0x%I64X Data-prim %d/%d second %d/%d Blk 0x%I64X\n", unit.number(), lda,
        static_cast<std::uint32_t>(s.d), primary, static_cast<std::uint32_t>(half + s.d), secondary,
        spe * s.full + ao + s.off);
}

void raid3(Unit& unit, std::uint64_t lda)
{
    // One sector a disk per stripe; the parity position is always the last.
    std::uint32_t nf = 0;
    if (!unit.word("num_frus", &nf))
        return;
    const std::uint32_t stripe = nf - 1;
    if (nf == 0 || stripe == 0)
        return;
    const Stripe s = locate(lda, stripe, 1);
    std::uint64_t ao = 0;
    if (!unit.quad("address_offset", &ao))
        return;
    out("LDA-D: full %I64u off 0x%I64X sect/stripe %d drv-off %I64u\n", s.full, std::uint64_t{0}, stripe, s.rem);
    std::uint32_t dataFru = 0, parityFru = 0;
    if (!unit.fru(s.d, &dataFru) || !unit.fru(stripe, &parityFru))
        return;
    out("R-3 UNIT %d LDA 0x%I64X Data %d/%d Blk 0x%I64X Parity %d/%d\n", unit.number(), lda,
        static_cast<std::uint32_t>(s.d), dataFru, s.full + ao, stripe, parityFru);
}

struct Layout {
    std::uint32_t type;
    void (*print)(Unit&, std::uint64_t);
};
constexpr Layout kLayouts[] = {
    {kRaid5, raid5}, {kDisk, disk}, {kStriped, striped}, {kMirror, mirror}, {kRaid10, raid10}, {kRaid3, raid3},
};

}  // namespace
}  // namespace t64

namespace cmd {

void lda(const Call& call)
{
    using namespace t64;
    clearAbort();
    const std::uint64_t address = getArgN64(call.args, 1);
    const std::uint32_t n = getArgN(call.args, 2);
    // Neither the pointer nor the table address is tested: a failure shows at the unit's first read.
    const std::uint64_t adm = readAdmValue(host::getExpression("VERIDADOR!adm_data_ptr"), 8);
    std::uint32_t offset = 0;
    if (!lookupOffset("ADM_DATA", "glut_tabl", &offset))
        return;
    const std::uint64_t units = readAdmValue(adm + offset, 8);
    const std::uint64_t record = units + std::uint64_t(n) * GetTypeSize(kUnitType);
    if (n > kHighestUnit) {
        out("Illegal LUN id %d\n", static_cast<std::int32_t>(n));
        return;
    }
    Unit unit(record, n);
    std::uint32_t type = 0;
    if (!unit.word("unit_type", &type))
        return;
    // Only the exact values: a word with two of the bits is no layout.
    for (const Layout& layout : kLayouts)
        if (layout.type == type)
            layout.print(unit, address);
}

}  // namespace cmd
}  // namespace brendl
