// The fixture of the array-database views' tests: a fresh host and extension per test, ADM_DATA
// and the status globals built by the flavour's layouts and placed at their symbols, and the check
// that no view writes target memory.
#pragma once

#include "enclosure_records.h"
#include "extension_kit.h"
#include "lu_raid_records.h"

#include <cstdint>
#include <map>
#include <string>

namespace luraidtest {

// Where the fixtures put the driver's globals and records.
constexpr std::uint64_t kAdmPointer = 0x80000000;
constexpr std::uint64_t kAdm = 0x81000000;
constexpr std::uint64_t kPhyToLog = 0x80001000;
constexpr std::uint64_t kLogToPhy = 0x80002000;
constexpr std::uint64_t kHostInfo = 0x80003100;
constexpr std::uint64_t kCmLocal = 0x80004000;
constexpr std::uint64_t kHardwareInformation = 0x80003200;
constexpr std::uint64_t kEnvironLocal = 0x80010000;
constexpr std::uint64_t kWriteCache = 0x82000000;
constexpr std::uint64_t kPeerWriteCache = 0x82200000;

// The single words, each at its own address.
inline const std::map<std::string, std::uint64_t>& wordSymbols() {
    static const std::map<std::string, std::uint64_t> symbols = {
        {"VERIDADOR!SimOddFlag", 0x80003000},
        {"VERIDADOR!ca_write_cache_table", 0x80003004},
        {"VERIDADOR!ca_peer_write_cache_table", 0x80003008},
        {"VERIDADOR!ca_read_cache_state", 0x8000300c},
        {"VERIDADOR!ca_peer_read_cache_state", 0x80003010},
        {"VERIDADOR!log_enabled", 0x80003014},
        {"VERIDADOR!zov_short_sps_test", 0x80003018},
        {"VERIDADOR!ca_cache_state", 0x8000301c},
        {"VERIDADOR!ca_peer_state", 0x80003020},
        {"VERIDADOR!ca_allow_caching", 0x80003024},
        {"VERIDADOR!cm_WriteCacheAllowed", 0x80003028},
        {"VERIDADOR!ca_ignore_sps_state", 0x8000302c},
        {"VERIDADOR!ZOV_2_2KwSpsPresent", 0x80003030},
        {"VERIDADOR!ZOV_CachingStatus", 0x80003034},
        {"VERIDADOR!SpsTestingInfo", 0x80003038},
    };
    return symbols;
}

class LuRaidTest : public testkit::ExtensionTest {
public:
    const brendl::LuRaidLayouts& L = testkit::luRaidLayouts();
    testkit::AdmDataImage adm{kAdm};
    testkit::RecordImage env = testkit::environLocalImage();
    testkit::RecordImage cmLocal = testkit::cmLocalImage();
    testkit::RecordImage hardware = testkit::hardwareInformationImage();
    testkit::RecordImage hostInfo = testkit::hostInfoImage();
    testkit::RecordImage writeCache = testkit::writeCacheTableImage();
    testkit::RecordImage peerWriteCache = testkit::writeCacheTableImage();
    std::map<std::string, std::uint32_t> words;  // by symbol; missing ones read 0
    std::uint32_t phyToLog[480];
    std::uint32_t logToPhy[480];

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        for (std::uint32_t d = 0; d < 480; ++d)
            phyToLog[d] = logToPhy[d] = d;
        words["VERIDADOR!ca_write_cache_table"] = static_cast<std::uint32_t>(kWriteCache);
        words["VERIDADOR!ca_peer_write_cache_table"] = static_cast<std::uint32_t>(kPeerWriteCache);
    }
protected:
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

public:
    // ADM_DATA behind VERIDADOR!adm_data_ptr, and the drive maps.
    void placeAdm() {
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, static_cast<std::uint32_t>(kAdm));
        adm.place(host.memory);
        host.resolve("VERIDADOR!phy_to_log_fru", kPhyToLog);
        host.memory.put(kPhyToLog, phyToLog, sizeof phyToLog);
        host.resolve("VERIDADOR!log_to_phy_fru", kLogToPhy);
        host.memory.put(kLogToPhy, logToPhy, sizeof logToPhy);
    }

    // Everything !spstat loads.
    void placeAll() {
        placeAdm();
        for (const auto& [symbol, address] : wordSymbols()) {
            host.resolve(symbol, address);
            auto w = words.find(symbol);
            host.memory.put32(address, w == words.end() ? 0 : w->second);
        }
        host.resolve("VERIDADOR!host_info", kHostInfo);
        hostInfo.place(host.memory, kHostInfo);
        host.resolve("VERIDADOR!cm_local", kCmLocal);
        cmLocal.place(host.memory, kCmLocal);
        host.resolve("VERIDADOR!hardware_information", kHardwareInformation);
        hardware.place(host.memory, kHardwareInformation);
        host.resolve("VERIDADOR!cm_environ_local", kEnvironLocal);
        // Bus 0's record as built; the records of the further buses, where the flavour has them, empty.
        const brendl::EnclosureLayouts& E = testkit::enclosureLayouts();
        host.memory.map(kEnvironLocal, std::uint64_t(E.buses) * E.environLocal.size);
        env.place(host.memory, kEnvironLocal);
        writeCache.place(host.memory, kWriteCache);
        peerWriteCache.place(host.memory, kPeerWriteCache);
    }
};

}  // namespace luraidtest
