// The fixture of the configuration dump's drive sections: an array database with a few drives, the
// signature cache beside it and the device handler's array, every drive of the walk readable.
//
//   drive 0: RAID group 5, ready, unit 7 in slot 0 (position 0)
//   drive 1: RAID group 5, ready, unit 7 in slot 0 (position 1), unit 8 in slot 1 (position 0)
//   drive 2: no group, empty entry, an obituary
//   drive 3: no group, ready
//   drive 4: RAID group 6, empty entry
//   drive 200: RAID group 9, ready (beyond the walk of 120 drives)
#pragma once

#include "backend_records.h"
#include "cmdb/drt_drives.h"
#include "cmdb/drt_sections.h"
#include "cmdb_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "lu_raid_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cmdbtest {

constexpr std::uint32_t kSigTable = 0xA0000000;
constexpr std::uint32_t kDevInfo = 0xB0000000;
constexpr std::uint32_t kFixtureDrives = 120;

// One run of a section: its -f, -l, -g and -A values and the drives it shows.
struct DriveCase {
    const char* name;
    std::int32_t fru, lu, rg, all;
    std::vector<int> printed;
};

class DrivesTest : public CmdbTest {
public:
    const brendl::LuRaidLayouts& R = testkit::luRaidLayouts();
    std::unique_ptr<testkit::AdmDataImage> adm;

    void SetUp() override {
        CmdbTest::SetUp();
        brendl::drt_reset_selection();
        brendl::clearAbort();
        brendl::startCommandWalks();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        host.resolve("VERIDADOR!dd_dev_info", kDevInfo);
        adm = std::make_unique<testkit::AdmDataImage>(kAdm);
        adm->record().set(brendl::u32(L.fruSigCache.admOffset), kSigTable);
        buildDrives();
        for (std::uint32_t n = 0; n < kFixtureDrives; ++n) {
            testkit::fruSigCacheImage(static_cast<std::int32_t>(n)).place(host.memory, sigAddress(n));
            testkit::ddDevInfoImage().place(host.memory, devInfoAddress(n));
        }
        testkit::ddDevInfoImage().place(host.memory, devInfoAddress(200));
    }

    static std::uint32_t sigAddress(std::uint32_t n) { return kSigTable + n * 1776; }
    // Entry n at the flavour's own record size.
    static std::uint32_t devInfoAddress(std::uint32_t n) {
        return kDevInfo + n * brendl::target32().drvObj->ddDevInfo.size;
    }

    // Drive n in RAID group group (-1: none) and power state state.
    RecordImage drive(std::uint32_t n, std::int32_t group, std::uint32_t state) {
        RecordImage f = adm->fru(n);
        f.element(R.fru.groups, 0).set(brendl::u32(0), static_cast<std::uint32_t>(group));
        f.set(R.fru.state, state);
        return f;
    }

    void buildDrives() {
        const brendl::DrtFruLayout& D = L.drtFru;
        testkit::bindUnit(*adm, 7, 0x1000, 0x2000, {0, 1}, 0);
        testkit::bindUnit(*adm, 8, 0x2000, 0x1000, {1}, 1);
        RecordImage unit7 = adm->unit(7);
        unit7.element(R.unit.fruInfo, 0).set(R.fruInfo.flags, 0x81).set(R.fruInfo.checkpoint, 0x123456789ABCull);
        drive(0, 5, 4)
            .set(R.fru.fruFlags, 0x3000001)
            .set(D.enclosure, 1)
            .set(D.slotMask, 0x4)
            .set(D.bus, 2)
            .set(D.deviceId, 0x2)
            .set(D.capacity, 0x110000000ull)
            .set(D.revNum, 0x10)
            .set(R.fru.numLuns, 1);
        drive(1, 5, 4).set(R.fru.numLuns, 2);
        drive(2, -1, 0).set(D.deathReason, 1).set(D.dhErrorCode, 0x2a).text(D.serialNum, "SN-0002");
        drive(3, -1, 4);
        drive(4, 6, 0);
        drive(200, 9, 4);
    }

    void placeAdm() { adm->place(host.memory); }

    // The drives whose line of field text field (".state: ") the text holds, in its order.
    static std::vector<int> shown(const std::string& text, const std::string& table, const std::string& field) {
        std::vector<int> drives;
        std::istringstream lines(text);
        std::string line;
        const std::string head = table + "[";
        while (std::getline(lines, line)) {
            if (line.rfind(head, 0) != 0)
                continue;
            std::size_t close = line.find(']');
            if (close != std::string::npos && line.compare(close + 1, field.size(), field) == 0)
                drives.push_back(std::stoi(line.substr(head.size(), close - head.size())));
        }
        return drives;
    }

    static std::size_t lineCount(const std::string& text, const std::string& prefix) {
        std::size_t count = 0;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            count += line.rfind(prefix, 0) == 0;
        return count;
    }

    // True when the selection state holds exactly what a reset leaves.
    static bool selectionIsReset() {
        static brendl::DrtSelection reset;
        static brendl::DrtSelection now;
        std::memcpy(&now, &brendl::drt_selection, sizeof now);
        brendl::drt_reset_selection();
        std::memcpy(&reset, &brendl::drt_selection, sizeof reset);
        std::memcpy(&brendl::drt_selection, &now, sizeof now);
        return std::memcmp(&now, &reset, sizeof now) == 0;
    }
};

}  // namespace cmdbtest
