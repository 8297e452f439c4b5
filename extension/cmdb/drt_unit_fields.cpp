/*
 * Turns logical-unit words into names from fixed tables. drt_print_value_name looks a single value
 * up; drt_print_set_bits prints every row whose bit is set and whose flavour set admits the
 * running flavour. Each unit decoder picks a table and calls one of these two helpers. The assign
 * word has its own loop, because each of its bits names both its set and its clear state.
 */
#include "cmdb/drt_unit_fields.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"
#include "framework/output.h"

#include <iterator>

namespace brendl {
namespace {

// The older drivers know no RAID-6 units.
constexpr FlavourSet kNotOlder = kAllFlavours & ~kOlderSourceLevel;

// nameOf looks a value up in this table. A state past 20 matches no row, and with the null
// fallback only the line end prints.
const NameRow kStates[] = {{0, " LU_UNBOUND"},
                           {1, " LU_BIND"},
                           {2, " LU_BROKEN"},
                           {3, " LU_READY"},
                           {4, " LU_ASSIGN"},
                           {5, " LU_ENABLED"},
                           {6, " LU_DEGRADED"},
                           {7, " LU_SHUTDOWN_FAIL"},
                           {8, " LU_SHUTDOWN_TRESPASS"},
                           {9, " LU_SHUTDOWN_UNBIND"},
                           {10, " LU_SHUTDOWN_INTERNAL_ASSIGN"},
                           {11, " LU_UNBIND"},
                           {12, " LU_PEER_BIND"},
                           {13, " LU_PEER_ASSIGN"},
                           {14, " LU_PEER_ENABLED"},
                           {15, " LU_PEER_DEGRADED"},
                           {16, " LU_PEER_SHUTDOWN_FAIL"},
                           {17, " LU_PEER_SHUTDOWN_TRESPASS"},
                           {18, " LU_PEER_SHUTDOWN_UNBIND"},
                           {19, " LU_PEER_SHUTDOWN_INTERNAL_ASSIGN"},
                           {20, " LU_PEER_UNBIND"}};

// Bits in the order they are tested.
const NameRow kUnitTypes[] = {{0x1000, " LU_RAID5_DISK_ARRAY"},  {0x800000, " LU_RAID6_DISK_ARRAY", kNotOlder},
                              {0x2000, " LU_DISK"},              {0x8000, " LU_STRIPED_DISK"},
                              {0x10000, " LU_DISK_MIRROR"},      {0x20000, " LU_HOT_SPARE"},
                              {0x80000, " LU_RAID10_DISK_ARRAY"}, {0x100000, " LU_FAST_RAID3_ARRAY"},
                              {0x200000, " LU_ZE5_DISK_ARRAY"},  {0x400000, " LU_ZE5_LOG"}};
// The status word is masked to its low eight bits before the test, though only four bits have
// names. For example, status 0x103 keeps 0x03 and prints both controller names.
const NameRow kStatusBits[] = {{0x1, " LU_BOUND_BY_EVEN_CONTROLLER"},
                               {0x2, " LU_BOUND_BY_ODD_CONTROLLER"},
                               {0x4, " LU_PEER_BIND_NO_CM_ELEMENT"},
                               {0x8, " LU_UNBINDING_QUEUED"}};
constexpr std::uint32_t kStatusBitsTested = 0xFF;

// One bit of the assign word: its name when set and when clear (null: nothing).
struct AssignBit {
    // The bit to test in the assign word.
    std::uint32_t bit;
    // The name printed when the bit is set.
    const char* set;
    // The name printed when the bit is clear, or null to print nothing.
    const char* clear;
};
// Every row prints exactly one name except the lock, whose clear name is null. For example, word
// 0x10001 prints " LU_DEFAULT_ASSIGN_ODD_SP LU_AUTO_ASSIGN_DISABLE LU_AUTO_TRESPASS_DISABLE".
const AssignBit kAssignBits[] = {{0x1, " LU_DEFAULT_ASSIGN_ODD_SP", " LU_DEFAULT_ASSIGN_EVEN_SP"},
                                 {0x10000, " LU_AUTO_ASSIGN_DISABLE", " LU_AUTO_ASSIGN_ENABLE"},
                                 {0x20000, " LU_AUTO_TRESPASS_ENABLE", " LU_AUTO_TRESPASS_DISABLE"},
                                 {0x40000, " LU_AUTO_TRESPASS_LOCK", nullptr}};

}  // namespace

// When nameOf finds no row and unknown is null, the name is null and only the line end prints.
void drt_print_value_name(std::span<const NameRow> rows, std::uint32_t value, const char* unknown) {
    const char* name = nameOf(rows, value, unknown);
    if (name)
        out("%s", name);
    out("\n");
}

// A row prints when any of its bits is set in word and inFlavours admits its flavour set. This is
// how the RAID-6 type stays hidden on the older drivers.
void drt_print_set_bits(std::span<const NameRow> rows, std::uint32_t word) {
    for (const NameRow& row : rows)
        if ((word & row.value) && inFlavours(row.flavours))
            out("%s", row.text);
    out("\n");
}

// Passes no fallback, so an out-of-range state leaves the line with the value alone.
void drt_print_lu_state(std::uint32_t state) { drt_print_value_name(kStates, state, nullptr); }

void drt_print_lu_unit_type(std::uint32_t unitType) { drt_print_set_bits(kUnitTypes, unitType); }

void drt_print_lu_status(std::uint32_t status) {
    drt_print_set_bits(kStatusBits, status & kStatusBitsTested);
}

void drt_print_lu_assign_word(std::uint32_t assignWord) {
    for (const AssignBit& b : kAssignBits) {
        const char* name = (assignWord & b.bit) ? b.set : b.clear;
        if (name)
            out("%s", name);
    }
    out("\n");
}

}  // namespace brendl
