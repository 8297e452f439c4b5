/*
 * Turns codes from the target's environment records into display text. Most decoders look the code
 * up in a row table with nameOf and fall back to a fixed text. Power supplies match on both the
 * supply count and the index, and PROM parts 1 and 5 depend on which SP is local. The three reason
 * builders all write into one static buffer: each call empties it and returns it, and a reset hook
 * zeroes it.
 */
#include "target64/enclosure/env_names64.h"

#include "framework/names.h"
#include "framework/state.h"
#include "lu_raid/status_shared.h"

#include <cstring>
#include <span>

namespace brendl::t64 {
namespace {

// A supply's name depends on how many supplies there are: supply 1 is PSB0 with 2 supplies but
// PSA1 with 4.
struct SupplyRow {
    std::uint32_t supplies;
    std::uint32_t supply;
    const char* text;
};
const SupplyRow kSupplies[] = {
    {2, 0, "PSA0"}, {2, 1, "PSB0"}, {4, 0, "PSA0"}, {4, 1, "PSA1"}, {4, 2, "PSB0"}, {4, 3, "PSB1"},
};

const NameRow kFanModules[] = {{0, "FanA"}, {1, "FanB"}, {2, "FanC"}, {3, "FanD"}};
const NameRow kMgmtSpeeds[] = {{0, "10Mbps"}, {1, "100Mbps"}, {2, "1000Mbps"}};
const NameRow kMgmtDuplex[] = {{0, "HALF DUPLEX"}, {1, "FULL DUPLEX"}};
const NameRow kShutdown[] = {{0, "NOT_OK_TO_SHTDN"}, {1, "OK_TO_SHTDN"}, {2, "UNCONDITIONAL_SHTDN"}, {3, "RESERVED"}};
const NameRow kBlinkRates[] = {
    {0, "LED_BLINK_OFF"}, {1, "LED_BLINK_0_25HZ"}, {2, "LED_BLINK_0_50HZ"}, {3, "LED_BLINK_1HZ"},
    {4, "LED_BLINK_2HZ"}, {5, "LED_BLINK_3HZ"},    {6, "LED_BLINK_4HZ"},    {7, "LED_BLINK_ON"},
};

// Reason lines, lowest bit first; the bits without a row add nothing.
const NameRow kXpeReasonLines[] = {
    {0x1, "\t\txPE Fan Fault\n"},
    {0x2, "\t\txPE Power Supply Fault\n"},
    {0x4, "\t\txPE Peer SP Fault\n"},
    {0x8, "\t\txPE SPS Fault\n"},
    {0x10, "\t\txPE CMI Fault\n"},
    {0x20, "\t\txPE Resume PROM Fault\n"},
    {0x40, "\t\txPE Bad Enclosure State Fault\n"},
    {0x80, "\t\txPE Mgmt Module Fault\n"},
    {0x100, "\t\txPE SFP Fault\n"},
    {0x200, "\t\txPE I/O Module Fault\n"},
    {0x400, "\t\txPE I/O Annex Fault\n"},
    {0x800, "\t\tCTLCMD Induced LED\n"},
    {0x1000, "\t\txPE Power Supply SMBus Access Fault\n"},
    {0x2000, "\t\txPE Fan SMBus Access Fault\n"},
    {0x4000, "\t\txPE Mgmt Module SMBus Access Fault\n"},
    {0x8000, "\t\txPE I/O Module SMBus Access Fault\n"},
    {0x10000, "\t\txPE I/O Annex SMBus Access Fault\n"},
};
// Returned only when the reason word is 0, never when set bits merely lack rows.
constexpr const char* kXpeNoReason = "\t\tDravel did not turn on xPE Fault LED\n";

const NameRow kEnclReasonLines[] = {
    {0x1, "\t\tFan Fault\n"},
    {0x2, "\t\tPower Supply Fault\n"},
    {0x4, "\t\tPeer SP Fault\n"},
    {0x8, "\t\tSPS Fault\n"},
    {0x10, "\t\tCMI Fault\n"},
    {0x20, "\t\tResume PROM Fault\n"},
    {0x40, "\t\tBad Enclosure State Fault\n"},
    {0x80, "\t\tMC Cable Fault\n"},
    {0x100, "\t\tDrive Fault\n"},
    {0x200, "\t\tLCC Communication Fault\n"},
    {0x400, "\t\tPeer LCC Fault\n"},
    {0x800, "\t\tCTLCMD Induced LED\n"},
};
constexpr const char* kEnclNoReason = "\t\tDravel did not turn on VDX Fault LED\n";

// Port LED words, in the order they are written.
const NameRow kPortLedWords[] = {{0x1, "FAULTED "}, {0x2, "MARKED "}, {0x8, "2G "}, {0x4, "4G "}};

const NameRow kEnclPromFrus[] = {
    {1, "LCC A"}, {2, "LCC B"}, {3, "Power Supply A"}, {4, "Power Supply B"}, {5, "Midplane"},
};

// Ids 1 (the local SP) and 5 (the peer) depend on the SP; the rest are fixed.
constexpr std::uint32_t kLocalSpId = 1, kPeerSpId = 5;
// Ids 1 and 5 are absent on purpose: pe_prom_fru_name answers them before this table is searched.
const NameRow kPePromFrus[] = {
    {2, "SPA Power Supply 0"}, {3, "SPB Power Supply 0"}, {4, "Midplane"},
    {6, "SPA Management"},     {7, "SPA IO Annex"},       {8, "SPA IO Slot 0"},
    {9, "SPA IO Slot 1"},      {10, "SPB Management"},    {11, "SPB IO Annex"},
    {12, "SPB IO Slot 0"},     {13, "SPB IO Slot 1"},     {14, "Unrecognized Device"},
    {15, "SPA IO Slot 2"},     {16, "SPA IO Slot 3"},     {17, "SPA IO Slot 4"},
    {18, "SPA IO Slot 5"},     {19, "SPB IO Slot 2"},     {20, "SPB IO Slot 3"},
    {21, "SPB IO Slot 4"},     {22, "SPB IO Slot 5"},     {23, "SPA Power Supply 1"},
    {24, "SPB Power Supply 1"},
};

// Codes 0 and 3 both read as Success; codes with no row, such as 2 or 6, give "Unknown Error".
const NameRow kPromReadStatus[] = {
    {0, "Success"},        {1, "Operation Pending"}, {3, "Success"},
    {4, "Device Dead"},    {5, "Checksum Error"},    {7, "Device Error"},
    {9, "Operation in Progress"}, {10, "Unknown device ID"}, {11, "SMBUS Error"},
    {13, "Device Not Present"},   {17, "Bus Arbitration Error"}, {255, "Read Not Started Yet"},
};

const NameRow kStabilityFaults[] = {{0, "Asserted PBC"}, {1, "DH Timeout"}};

// The one text buffer shared by every reason builder; its contents last only until the next
// builder call.
char reasonText[kReasonTextRoom];

const ResetHook resetReasonText([] { std::memset(reasonText, 0, sizeof reasonText); });

// Appends text, cut to the room left (the longest text the builders make fits with room to spare).
void appendReason(const char* text) {
    // strncat copies at most the given count plus a terminator. Example: with 500 of 512 bytes
    // used, at most 11 characters are added and the NUL lands in byte 511.
    std::size_t used = std::strlen(reasonText);
    std::strncat(reasonText, text, sizeof reasonText - used - 1);
}

// The buffer emptied, then the text of every row whose bit is set in word, in row order.
const char* buildReasons(std::span<const NameRow> rows, std::uint32_t word) {
    // Emptying first is needed: appendReason appends after strlen, so without it the previous
    // call's text would remain in front.
    reasonText[0] = '\0';
    // Example: word 0x5 with the enclosure table gives the Fan Fault line, then the Peer SP Fault
    // line.
    for (const NameRow& row : rows)
        if (word & row.value)
            appendReason(row.text);
    return reasonText;
}

// A non-zero word whose set bits all lack rows, such as 0x1000 for the enclosure table, gives an
// empty text, not the none text.
const char* faultReasons(std::span<const NameRow> rows, std::uint32_t reasons, const char* none) {
    if (reasons != 0)
        return buildReasons(rows, reasons);
    reasonText[0] = '\0';
    appendReason(none);
    return reasonText;
}

}  // namespace

// A count with no rows, such as 3, or an index beyond the count, gives "Unknown Power Supply".
const char* power_supply_name(std::uint32_t supply, std::uint32_t supplies) {
    for (const SupplyRow& row : kSupplies)
        if (row.supplies == supplies && row.supply == supply)
            return row.text;
    return "Unknown Power Supply";
}

const char* fan_module_name(std::uint32_t module) { return nameOf(kFanModules, module, "Unknown Fan Module"); }
const char* mgmt_port_speed_name(std::uint32_t code) { return nameOf(kMgmtSpeeds, code, "INVALID"); }
const char* mgmt_port_duplex_name(std::uint32_t code) { return nameOf(kMgmtDuplex, code, "INVALID"); }
const char* shutdown_enable_name(std::uint32_t code) { return nameOf(kShutdown, code, "INVALID"); }
const char* led_blink_rate_name(std::uint32_t code) { return nameOf(kBlinkRates, code, "INVALID"); }

const char* xpe_fault_led_reasons(std::uint32_t reasons) {
    return faultReasons(kXpeReasonLines, reasons, kXpeNoReason);
}

const char* encl_fault_led_reasons(std::uint32_t reasons) {
    return faultReasons(kEnclReasonLines, reasons, kEnclNoReason);
}

// State 0 gives "OFF"; any other state lists its words, and bits without a row are ignored.
const char* port_led_state_text(std::uint32_t state) {
    if (state != 0)
        return buildReasons(kPortLedWords, state);
    reasonText[0] = '\0';
    appendReason("OFF");
    return reasonText;
}

const char* encl_prom_fru_name(std::uint32_t id) { return nameOf(kEnclPromFrus, id, "Unrecognized Device"); }

const char* pe_prom_fru_name(std::uint32_t id) {
    // Example: when spstat_local_is_spb reports SP B, id 1 names SPB and id 5 names SPA; otherwise
    // the two are swapped.
    bool localIsSpb = spstat_local_is_spb() != 0;
    if (id == kLocalSpId)
        return localIsSpb ? "SPB" : "SPA";
    if (id == kPeerSpId)
        return localIsSpb ? "SPA" : "SPB";
    return nameOf(kPePromFrus, id, "Unrecognized Device");
}

const char* prom_read_status_name(std::uint32_t code) { return nameOf(kPromReadStatus, code, "Unknown Error"); }

const char* fru_stability_fault_name(std::uint32_t type) {
    return nameOf(kStabilityFaults, type, "Unknown Fault Type");
}

}  // namespace brendl::t64
