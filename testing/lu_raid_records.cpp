/*
 * Builds byte images of the array database's records, sized and laid out by the profile's layouts,
 * with link fields preset to the all-ones none word. The free helpers write those markers through
 * a part, and both the standalone image builders and AdmDataImage use them, so an entry inside
 * ADM_DATA starts out as a standalone record would. AdmDataImage owns one record of the whole
 * ADM_DATA size. It hands out entry parts through a range check and computes entry target
 * addresses from the same table offset and stride. bindUnit then fills one unit entry and writes
 * the matching back-links into each bound drive's entry.
 */
#include "lu_raid_records.h"

#include "lu_raid/adm_image.h"

#include <stdexcept>

namespace testkit {

using namespace brendl;

namespace {

// All-ones word written into link and index fields to mean none.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

void freeFru(RecordImage fru) {
    const LuRaidLayouts& L = luRaidLayouts();
    fru.set(L.fru.hotFru, kNone);
    for (std::uint32_t k = 0; k < L.fru.groups.count; ++k)
        fru.element(L.fru.groups, k).set(u32(0), kNone);
    for (std::uint32_t p = 0; p < L.fru.partitions.count; ++p)
        fru.element(L.fru.partitions, p).set(L.partition.lun, kNone);
}

void freeGroup(RecordImage group) {
    const LuRaidLayouts& L = luRaidLayouts();
    group.set(L.group.lunList, kNone);
    for (std::uint32_t k = 0; k < L.group.hotFruInfo.count; ++k)
        group.element(L.group.hotFruInfo, k).set(L.hotFruInfo.drive, kNone);
}

void freeUnit(RecordImage unit) { unit.set(luRaidLayouts().unit.rgNextLun, kNone); }

// Throws when n is at or past the count, e.g. n 8 in an eight-entry table; otherwise returns the
// same table so it can be passed straight to element.
const Table& checked(const Table& table, std::uint32_t n) {
    if (n >= table.count)
        throw std::out_of_range("entry number outside the table");
    return table;
}

}  // namespace

const LuRaidLayouts& luRaidLayouts() { return brendl::luRaidLayouts(); }

RecordImage logicalUnitImage() {
    RecordImage unit(luRaidLayouts().unit.size);
    freeUnit(unit);
    return unit;
}

RecordImage fruImage() {
    RecordImage fru(luRaidLayouts().fru.size);
    freeFru(fru);
    return fru;
}

RecordImage raidGroupImage() {
    RecordImage group(luRaidLayouts().group.size);
    freeGroup(group);
    return group;
}

RecordImage cmLocalImage() { return RecordImage(luRaidLayouts().snapshot.cmLocalSize); }
RecordImage writeCacheTableImage() { return RecordImage(luRaidLayouts().snapshot.writeCacheTableSize); }
RecordImage hardwareInformationImage() { return RecordImage(luRaidLayouts().snapshot.hardwareInformationSize); }
RecordImage hostInfoImage() { return RecordImage(luRaidLayouts().snapshot.hostInfoSize); }

AdmDataImage::AdmDataImage(std::uint64_t address) : address_(address), record_(luRaidLayouts().adm.size) {
    const AdmDataLayout& A = luRaidLayouts().adm;
    // Each pointer gets the target address of its table; e.g. a record at 0x1000 with a table at
    // offset 0x200 stores 0x1200.
    for (const auto& pointer : A.tablePointers)
        record_.set(u32(pointer.field), address + pointer.table);
    // Entries are freed through parts sharing record_'s bytes, so the markers land in the whole
    // record.
    for (std::uint32_t n = 0; n < A.units.count; ++n)
        freeUnit(unit(n));
    for (std::uint32_t n = 0; n < A.frus.count; ++n)
        freeFru(fru(n));
    for (std::uint32_t n = 0; n < A.groups.count; ++n)
        freeGroup(group(n));
}

RecordImage AdmDataImage::unit(std::uint32_t n) const {
    return record_.element(checked(luRaidLayouts().adm.units, n), n);
}
RecordImage AdmDataImage::fru(std::uint32_t n) const {
    return record_.element(checked(luRaidLayouts().adm.frus, n), n);
}
RecordImage AdmDataImage::group(std::uint32_t n) const {
    return record_.element(checked(luRaidLayouts().adm.groups, n), n);
}

std::uint64_t AdmDataImage::unitAddress(std::uint32_t n) const {
    const Table& t = luRaidLayouts().adm.units;
    // Widened to 64 bits before multiplying; e.g. address 0x80000000, offset 0x100, stride 0x40
    // and n 3 give 0x800001C0. No range check is done here.
    return address_ + t.offset + std::uint64_t{n} * t.stride;
}
std::uint64_t AdmDataImage::fruAddress(std::uint32_t n) const {
    const Table& t = luRaidLayouts().adm.frus;
    return address_ + t.offset + std::uint64_t{n} * t.stride;
}
std::uint64_t AdmDataImage::groupAddress(std::uint32_t n) const {
    const Table& t = luRaidLayouts().adm.groups;
    return address_ + t.offset + std::uint64_t{n} * t.stride;
}

void AdmDataImage::place(SparseMemory& memory) const { record_.place(memory, address_); }

void bindUnit(AdmDataImage& adm, std::uint32_t n, std::uint32_t type, std::uint64_t capacity,
              std::initializer_list<std::uint32_t> drives, std::uint32_t partition) {
    bindUnit(adm, n, type, capacity, std::vector<std::uint32_t>(drives), partition);
}

void bindUnit(AdmDataImage& adm, std::uint32_t n, std::uint32_t type, std::uint64_t capacity,
              const std::vector<std::uint32_t>& drives, std::uint32_t partition) {
    const LuRaidLayouts& L = luRaidLayouts();
    RecordImage unit = adm.unit(n);
    // numFrus takes the drive count, so the list's length is the unit's width.
    unit.set(L.unit.unitType, type).set(L.unit.capacity, capacity).set(L.unit.numFrus, drives.size());
    unit.set(L.unit.partitionIndex, partition);
    std::uint32_t position = 0;
    for (std::uint32_t d : drives) {
        unit.element(L.unit.fruInfo, position).set(L.fruInfo.drive, d);
        // fru(d) throws for a drive number past the table. Each drive's slot at index partition
        // records unit n and the position it holds, so drives {5, 7} give drive 7 position 1; a
        // drive listed twice keeps its last position.
        RecordImage slot = adm.fru(d).element(L.fru.partitions, partition);
        slot.set(L.partition.lun, n).set(L.partition.lunFruInfoIndex, position);
        ++position;
    }
}

}  // namespace testkit
