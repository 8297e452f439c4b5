// Builders of the array database (ADM_DATA with its unit, drive and RAID-group tables) and of the
// driver globals that the status views copy, laid out by the active flavour's profile.
#pragma once

#include "framework/record_image.h"
#include "lu_raid/lu_layouts.h"
#include "sparse_memory.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testkit {

// The layouts of the profile in force.
const brendl::LuRaidLayouts& luRaidLayouts();

using brendl::RecordImage;

// Records of their flavour size. A drive is in no group, spared by none and has no partition;
// a group has no unit and no spares; a unit ends its group's chain. Everything else is zero.
RecordImage logicalUnitImage();
RecordImage fruImage();
RecordImage raidGroupImage();
RecordImage cmLocalImage();
RecordImage writeCacheTableImage();
RecordImage hardwareInformationImage();
RecordImage hostInfoImage();

// ADM_DATA as the target holds it at address: every table pointer set to its table inside the
// record, every entry as the builders above make it, and the entries placed by number.
class AdmDataImage {
public:
    explicit AdmDataImage(std::uint64_t address);

    RecordImage& record() { return record_; }
    const RecordImage& record() const { return record_; }
    // Parts sharing the record's bytes; an entry number outside the table throws.
    RecordImage unit(std::uint32_t n) const;
    RecordImage fru(std::uint32_t n) const;
    RecordImage group(std::uint32_t n) const;

    std::uint64_t address() const { return address_; }
    std::uint64_t unitAddress(std::uint32_t n) const;
    std::uint64_t fruAddress(std::uint32_t n) const;
    std::uint64_t groupAddress(std::uint32_t n) const;

    // The whole record into memory at its address.
    void place(SparseMemory& memory) const;

private:
    std::uint64_t address_;
    RecordImage record_;
};

// A unit bound on drives: unit_type, capacity, the width and each position's drive, and each
// drive's partition slot for it (slot = the unit's partition_index) with its position.
void bindUnit(AdmDataImage& adm, std::uint32_t n, std::uint32_t type, std::uint64_t capacity,
              std::initializer_list<std::uint32_t> drives, std::uint32_t partition = 0);
void bindUnit(AdmDataImage& adm, std::uint32_t n, std::uint32_t type, std::uint64_t capacity,
              const std::vector<std::uint32_t>& drives, std::uint32_t partition = 0);

}  // namespace testkit
