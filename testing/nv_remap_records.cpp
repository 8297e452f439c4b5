/*
 * Forwards the profile's NV and remap layouts and builds their records: a write record, an empty
 * remap database and a request whose link names the next.
 */
#include "nv_remap_records.h"

namespace testkit {

const brendl::NvLayout& nvLayouts() { return brendl::nvLayouts(); }
const brendl::RemapLayout& remapLayouts() { return brendl::remapLayouts(); }

RecordImage nvWriteRecordImage(std::uint32_t unit, std::uint32_t lba, std::uint16_t count, std::uint8_t next) {
    const brendl::NvLayout& L = nvLayouts();
    // lba and count are byte-swapped before set, so 0x12345678 goes in as 0x78563412 and lands
    // big-endian.
    return RecordImage(L.writeRecordSize)
        .set(L.lba, __builtin_bswap32(lba))
        .set(L.count, __builtin_bswap16(count))
        .set(L.nextIndex, next)
        .set(L.unitId, unit);
}

RecordImage remapDatabaseImage() { return RecordImage(remapLayouts().databaseSize); }

RecordImage remapRequestImage(std::uint32_t next) {
    const brendl::RemapLayout& L = remapLayouts();
    return RecordImage(L.requestSize).set(L.link, next);
}

}  // namespace testkit
