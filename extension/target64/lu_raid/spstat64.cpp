// !spstat of the 64-bit-target flavour: loads the status words, addresses and small tables the
// status views share, then prints the local SP's status, its SPS lines, the processor enclosure
// and the drive-slot map of every enclosure. Everything else is read by type and field name when
// it is printed.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/status_shared.h"
#include "target64/enclosure/env_names64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/encl_table64.h"
#include "target64/lu_raid/spstat_readers64.h"
#include "target64/lu_raid/status64.h"
#include "target64/lu_raid/xpe_state64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {

namespace {

// Copies !spstat keeps for itself: VERIDADOR!host_info (word 0 the completed requests) and the
// SYSCONFIG performance flags, which nothing prints.
std::uint8_t host_info_copy[40];
std::uint32_t performance_flags_copy = 0;

const HelpRecord kHelp[] = {
    {"!spstat \n  Display ctlcmd spstat \n", kStatusViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kFruMapBytes = kFruMapRoom * 4;

std::uint64_t symbol(const char* name)
{
    return host::getExpression(name);
}

// size bytes into copy; a failed read leaves the copy as it was.
void readInto(std::uint64_t address, void* copy, std::uint32_t size)
{
    std::uint32_t got = 0;
    host::readMemory(address, copy, size, &got);
}

void readWord(std::uint64_t address, std::uint32_t* word)
{
    readInto(address, word, sizeof *word);
}

// The symbols of the words read after the SP line, in the order they are resolved.
struct WordSymbols {
    std::uint64_t logEnabled, zovShortSpsTest, cacheState, peerState, allowCaching, writeCacheAllowed, ignoreSpsState,
        zovCachingStatus;
};

// The globals up to the SP line; false when the command ends.
bool loadGlobals(WordSymbols* w)
{
    SpstatCopies& c = spstatCopies;
    const std::uint64_t admPointer = symbol(kAdmDataPointerSymbol);
    if (admPointer == 0) {
        out("Veridador driver not loaded or symbol files incorrect. Exiting..\n");
        return false;
    }
    readWord(symbol("VERIDADOR!SpsTestingInfo"), &c.sps_testing_info);
    const std::uint64_t phyToLog = symbol("VERIDADOR!phy_to_log_fru");
    const std::uint64_t logToPhy = symbol("VERIDADOR!log_to_phy_fru");
    const std::uint64_t simOdd = symbol("VERIDADOR!SimOddFlag");
    const std::uint64_t hostInfo = symbol("VERIDADOR!host_info");
    readInto(phyToLog, phy_to_log_fru_copy, kFruMapBytes);
    readInto(logToPhy, log_to_phy_fru_copy, kFruMapBytes);
    readWord(simOdd, &sim_odd_flag_copy);
    readInto(hostInfo, host_info_copy, sizeof host_info_copy);
    admDataAddress = readTargetPointer(admPointer, "ADM_DATA");
    write_cache_table_address = readTargetPointer(symbol("VERIDADOR!ca_write_cache_table"), "CA_WRITE_CACHE_TABLE");

    std::uint32_t sysConfig = 0, systemConfig = 0, performanceFlags = 0;
    if (!lookupOffset("ADM_DATA", "sys_config", &sysConfig) || !lookupOffset("SYSCONFIG", "system_config", &systemConfig))
        return false;
    readWord(admDataAddress + sysConfig + systemConfig, &c.system_config);
    if (spstat_peer_configured()) {
        out("Peer sp is configured\n");
        peer_write_cache_table_address =
            readTargetPointer(symbol("VERIDADOR!ca_peer_write_cache_table"), "CA_WRITE_CACHE_TABLE");
    }
    readWord(symbol("VERIDADOR!ca_read_cache_state"), &c.read_cache_state);
    if (!lookupOffset("SYSCONFIG", "dravel_performance_flags", &performanceFlags))
        return false;
    readWord(admDataAddress + sysConfig + performanceFlags, &performance_flags_copy);

    cm_local_address = symbol("VERIDADOR!cm_local");
    w->logEnabled = symbol("VERIDADOR!log_enabled");
    hardware_information_address = symbol("VERIDADOR!hardware_information");
    w->zovShortSpsTest = symbol("VERIDADOR!zov_short_sps_test");
    w->cacheState = symbol("VERIDADOR!ca_cache_state");
    w->peerState = symbol("VERIDADOR!ca_peer_state");
    w->allowCaching = symbol("VERIDADOR!ca_allow_caching");
    w->writeCacheAllowed = symbol("VERIDADOR!cm_WriteCacheAllowed");
    cm_environ_local_address = symbol(kEnvironLocalSymbol64);
    w->ignoreSpsState = symbol("VERIDADOR!ca_ignore_sps_state");
    w->zovCachingStatus = symbol("VERIDADOR!ZOV_CachingStatus");
    return true;
}

void printCacheLines()
{
    spstat_page_counts a{}, b{}, u{};
    spstat_cache_page_counts(&a, &b, &u);
    spstat_print_page_counts(a, b, u);
}

void printSpsLines()
{
    // The local SP's line is built as the local one, whichever letter it has.
    const bool spb = spstat_local_is_spb();
    char text[kSpsText64Room];
    spstat_sps_text(spb ? 1 : 0, text);
    out("SPS A: %s\n", text);
    spstat_sps_text(spb ? 0 : 1, text);
    out("SPS B: %s", text);
}

void printMaskedRow(const char* name, const char* state, std::uint32_t mask)
{
    out("%s: %s\t", name, state);
    out("Error Mask: 0x%x\n", mask);
}

// The rows of SP A's and SP B's part (management module, I/O annex); the state is read first.
void printSpRows(const char* format, const char* (*state)(std::uint32_t), bool (*mask)(std::uint32_t, std::uint32_t*))
{
    const char* const sp[] = {"SPA", "SPB"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const char* text = state(i);
        std::uint32_t word = 0;
        mask(i, &word);
        out(format, sp[i], text);
        out("Error Mask: 0x%x\n", word);
    }
}

// The processor enclosure; false when the command ends.
bool printProcessorEnclosure()
{
    std::uint32_t xpe = 0;
    if (!lookupOffset("CM_ENVIRON_LOCAL", "xpe_encl_environ", &xpe))
        return false;
    const std::uint64_t desc = cm_environ_local_address + xpe;
    if (GetShortField(desc, "CM_XPE_ENV_DESC", kShortRecord) != 0)
        out("Reading of CM_XPE_ENV_DESC at %p failed\n", desc);
    const std::uint32_t fault = static_cast<std::uint32_t>(GetShortField(0, "fault_symptom", kShortField));
    const std::uint32_t state = static_cast<std::uint32_t>(GetShortField(0, "state", kShortField));
    out("\n\nxPE EnclState: %s - %s\n", encl_state_abbrev(state), encl_fault_symptom_abbrev(fault));

    spstat_load_platform_limits();
    spstat_load_xpe_read_state();
    printSpRows("%s Mgmt: %s\t", spstat_xpe_mgmt_state, spstat_xpe_mgmt_mask);

    out("\n\nxPE Power Supplies:\n");
    const std::uint32_t supplies = spstat_xpe_ps_count();
    for (std::uint32_t i = 0; i < supplies; ++i) {
        std::uint32_t mask = 0;
        // A count beyond the copied record ends the rows there.
        if (!spstat_xpe_ps_mask(i, &mask))
            break;
        const char* text = spstat_xpe_ps_state(i);
        printMaskedRow(power_supply_name(i, supplies), text, mask);
    }

    const std::uint32_t fans = spstat_xpe_fan_count();
    if (fans != 0) {
        out("\n\nxPE Fan Modules:\n");
        for (std::uint32_t i = 0; i < fans; ++i) {
            std::uint32_t mask = 0;
            if (!spstat_xpe_fan_mask(i, &mask))
                break;
            const char* text = spstat_xpe_fan_state(i);
            printMaskedRow(fan_module_name(i), text, mask);
        }
        out("\nxPE Multiple Fan Failures: %s\n", spstat_xpe_fan_state(fans));
    }

    if (spstat_xpe_io_annex_count() != 0) {
        out("\n\n");
        printSpRows("%s IO ANNEX: %s\t", spstat_xpe_io_annex_state, spstat_xpe_io_annex_mask);
    }
    out("\n");
    return true;
}

}  // namespace
}  // namespace t64

namespace cmd {

void spstat(const Call&)
{
    using namespace t64;
    clearAbort();
    out("About to start transfering DRAVEL globals\n");
    WordSymbols w{};
    if (!loadGlobals(&w))
        return;
    SpstatCopies& c = spstatCopies;
    out("SP %c\n", spstat_local_is_spb() ? 'B' : 'A');
    readWord(w.logEnabled, &c.log_enabled);
    readWord(w.zovShortSpsTest, &c.zov_short_sps_test);
    readWord(w.allowCaching, &c.allow_caching);
    readWord(w.cacheState, &c.cache_state);
    readWord(w.peerState, &c.peer_state);
    readWord(w.writeCacheAllowed, &c.write_cache_allowed);
    readWord(w.ignoreSpsState, &c.ignore_sps_state);
    readWord(w.zovCachingStatus, &c.zov_caching_status);
    out("The log_enabled is %d\n", c.log_enabled);
    out("Statistics Logging: %s\t PEER SP: %s\n", c.log_enabled != 0 ? "ENABLED" : "DISABLED",
        spstat_peer_sp_state_name());
    out("WRITE CACHE: %s\t\t READ CACHE: %s\n", spstat_write_cache_state_name(), spstat_read_cache_state_name());
    printCacheLines();
    std::uint32_t requests = 0;
    std::copy_n(host_info_copy, sizeof requests, reinterpret_cast<std::uint8_t*>(&requests));
    out("Requests Complete: %d\n", requests);
    printSpsLines();
    if (!printProcessorEnclosure())
        return;
    spstat_build_encl_table(encl_table);
    spstat_print_slot_map(encl_table);
}

}  // namespace cmd
}  // namespace brendl
