// The fixture of the readable drive blocks: an array database whose every drive is readable (no
// group, no partition, spared by none), units 7 and 8 bound on drive 0's partitions 3 and 7.
#pragma once

#include "cmdb_fixture.h"
#include "lu_raid_records.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cmdbtest {

class FruFixture : public CmdbTest {
public:
    const brendl::LuRaidLayouts& R = testkit::luRaidLayouts();
    std::unique_ptr<testkit::AdmDataImage> adm;

    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        adm = std::make_unique<testkit::AdmDataImage>(kAdm);
    }

    std::uint32_t fruAddress(std::uint32_t n) const { return static_cast<std::uint32_t>(adm->fruAddress(n)); }
    std::uint32_t unitAddress(std::uint32_t n) const { return static_cast<std::uint32_t>(adm->unitAddress(n)); }

    // Drive n's probational record.
    RecordImage pd(std::uint32_t n) const { return adm->fru(n).part(L.fruDisplay.pdOffset); }

    // Partition slot p of drive n bound to unit lun at position.
    void partition(std::uint32_t n, std::uint32_t p, std::uint32_t lun, std::uint32_t position) {
        adm->fru(n).element(R.fru.partitions, p).set(R.partition.lun, lun).set(R.partition.lunFruInfoIndex, position);
    }
    // Group list element k of drive n.
    void group(std::uint32_t n, std::uint32_t k, std::int32_t value) {
        adm->fru(n).element(R.fru.groups, k).set(brendl::u32(0), static_cast<std::uint32_t>(value));
    }

    void placeAdm() { adm->place(host.memory); }

    // The drives whose block head ("FRU %d (0x%x)") the text holds, in order, with their addresses.
    static std::vector<std::pair<int, std::uint32_t>> blocks(const std::string& text) {
        std::vector<std::pair<int, std::uint32_t>> found;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            int n = 0;
            unsigned address = 0;
            if (std::sscanf(line.c_str(), "FRU %d (0x%x)", &n, &address) == 2)
                found.emplace_back(n, address);
        }
        return found;
    }
};

}  // namespace cmdbtest
