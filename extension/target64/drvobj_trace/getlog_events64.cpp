// The unit event log's texts and unit names of the 64-bit-target driver. Its event table is the
// shared one but for the rows below: newer codes, rewordings, and one code it has no text for.
#include "target64/drvobj_trace/getlog64.h"

#include <algorithm>
#include <iterator>

namespace brendl::t64 {
namespace {

// Sorted by key.
constexpr NameRow kEventTexts64[] = {
    {0x709C, "(Drive unstable - keeping offline, flt: 0x%x)   "},
    {0x70B8, "(An SP reboot has been initiated. SP: %d)"},
    {0x70CD, "(SFP (Port 0x%x) good)         "},
    {0x70CE, "(SFP (Port 0x%x) inserted)     "},
    {0x70CF, "(SFP (Port 0x%x) removed)      "},
    {0x70FF, "(Mismatched LCC FRUMON version on VDX: %d  is:"},
    {0x8095, "(Management fru A Service Port Link Up)"},
    {0x8096, "(Management fru B Service Port Link Up)"},
    {0x8097, "(IO Module Removed)"},
    {0x9016, "(Periodic SPS Test not Run)   "},
    {0x9063, "(System shutdown imminent due to multi fan failure.)"},
    {0x9083, "(SFP (Port 0x%x) faulted)      "},
    {0x9084, "(SFP (Port 0x%x) unqualified)  "},
    {0x908E, "(IO Adapter A Faulted)       "},
    {0x908F, "(IO Adapter B Faulted)       "},
    {0x9090, "(IO Port Faulted)"},
    {0x9091, "(IO Module Faulted)"},
    {0x9092, "(IO Module Incorrect)"},
    {0x9093, "(Environmental Interface Failure. smbDevice: 0x%x)"},
    {0xA00C, "(Dravel Database write error.  Please contact Tech Support immediately for further vedrix.)"},
    {0xA052, "(Disk is in invalid slot; the LUNs are unassigned.)"},
    {0xA053, "(Storage system has bad WWN Seed; the LUNs are unassigned.)"},
    {0xA054, "(LUN Partition is not found; the LUNs are unassigned.)"},
    {0xA056, "(CPU Module Faulted)"},
    {0xB00E, "(TestXpeEnv is enabled)     "},
    {0xB00F, "(TestXpeEnv is disabled)     "},
    {0xB01B, "(IO Adapter A Installed)     "},
    {0xB01C, "(IO Adapter A Removed)       "},
    {0xB01D, "(Management fru A Service Port Link Down)"},
    {0xB01F, "(User Init Cmd to Config Mgmt Port on Mgmt mod A. AutoNeg:0x%08x)"},
    {0xB020, "(Request Received To Change IO Port Settings)"},
    {0xB021, "(IO Adapter B Installed)     "},
    {0xB022, "(IO Adapter B Removed)       "},
    {0xB023, "(Management fru B Service Port Link Down)"},
    {0xB024, "(User Init Cmd to Config Mgmt Port on Mgmt mod B. AutoNeg:0x%08x)"},
    {0xB025, "(IO Module Enabled)"},
    {0xB027, "(IO Port Enabled)"},
    {0xB028, "(Management Port Restore completed)    "},
    {0xB029, "(Management Port Restore Failed)       "},
    {0xB02A, "(Management Port Config Completed)     "},
    {0xB02B, "(Management Port Config Failed)        "},
    {0xB02D, "(System IO returned Error for registry operation)"},
    {0xB02E, "(IO Port Configured)"},
    {0xB02F, "(IO Port Config Persisted)"},
    {0xB030, "(HW Memory Persistence Status)"},
    {0xB031, "(DRAVEL Memory Persistence Status)"},
    {0xB034, "(IO Port Exceeds Limits)"},
    {0xB035, "(IO Port Data Summary)"},
    {0xB036, "(Turn autoNeg ON if speed 1000M)"},
    {0xB038, "(SMBus access success. smbDevice: 0x%x)"},
    {0xB039, "(FRU Stability Disabled)"},
    {0xB03A, "(FRU Stability Enabled)"},
    {0xB03B, "(Read_db: patch up operation status %d)"},
};
// The check runs at compile time because getlog_event_text finds rows with a binary search. A row
// out of order would fail the build rather than make lookups silently miss. Equal neighbouring
// keys still pass, and the search then lands on the first of them.
static_assert(std::is_sorted(std::begin(kEventTexts64), std::end(kEventTexts64),
                             [](const NameRow& a, const NameRow& b) { return a.value < b.value; }));

// Keys of the shared table that this driver has no text for.
constexpr std::uint32_t kNoText64[] = {0x70BC};

// The disk slots run to 959, and every range after them moved.
const CruNameRow kCruNames64[] = {
    {0, 959, CruArgument::enclosureSlot, "%2d_%d", 0},
    {960, 1215, CruArgument::rising, "FAN%c", 'A'},
    {1216, 1343, CruArgument::rising, "VSC%c", 'A'},
    {1344, 1471, CruArgument::rising, "LCC%c", 'A'},
    {1472, 1473, CruArgument::rising, "SPS%x", 0},
    {1474, 1537, CruArgument::rising, "ENC%x", 0},
    {1538, 1539, CruArgument::falling, "SP %c", 'B'},
    {1540, 1541, CruArgument::rising, "MGMT %d", 0},
    {1542, 1545, CruArgument::rising, "X_VSC %c", 'A'},
    {1546, 1549, CruArgument::rising, "X_FAN %c", 'A'},
    {1550, 1555, CruArgument::rising, "IOM %d", 0},
    {1556, 1579, CruArgument::modulePort, "IOM%d P%d", 0},
    {1580, 1580, CruArgument::rising, "IOA %d", 0},
    {1581, 1581, CruArgument::none, "XPE", 0},
};

}  // namespace

// Looks in three places in order: this driver's own rows, then the keys it has no text for, then
// the shared table. For example, 0x709C returns its own text here. 0x70BC returns
// kUnknownEventText. Any other key returns whatever the shared table holds.
const char* getlog_event_text(std::uint32_t key) {
    // lower_bound returns the first row whose key is not less than key. That row may be the end,
    // or a row with a larger key.
    const NameRow* row = std::lower_bound(std::begin(kEventTexts64), std::end(kEventTexts64), key,
                                          [](const NameRow& r, std::uint32_t k) { return r.value < k; });
    // The equality test is needed because the search can land past the key. For example, 0x70BC
    // falls between 0x70B8 and 0x70CD, so row points at 0x70CD.
    if (row != std::end(kEventTexts64) && row->value == key)
        return row->text;
    // A key listed here gets kUnknownEventText, so the shared table's text for it is never shown.
    if (std::find(std::begin(kNoText64), std::end(kNoText64), key) != std::end(kNoText64))
        return kUnknownEventText;
    // The call names the outer namespace explicitly. Inside brendl::t64, an unqualified
    // getlog_event_text would find this same function and call itself.
    return brendl::getlog_event_text(key);
}

// The span covers only this driver's own rows, not the shared ones. It stays valid for the
// program's lifetime because the array is static.
std::span<const NameRow> getlog_event_rows64() { return kEventTexts64; }

char* getlog_cru_name(std::uint32_t cru, char* buffer, std::size_t size) {
    // The number is masked with kCruNumberMask64 before the lookup. Only the masked value is
    // matched against the ranges of kCruNames64, and the name is written into buffer within size.
    return getlog_cru_name_in(kCruNames64, cru & kCruNumberMask64, buffer, size);
}

}  // namespace brendl::t64
