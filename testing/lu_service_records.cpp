/*
 * Builds zero-filled service-view records sized by the profile's service layouts. It also has
 * helpers that set bits in a record's word tables, pack a map-element word and write link chains
 * straight into sparse memory. Bit setting reads the current word back out of the record's bytes
 * and rewrites it, so marks made by separate calls accumulate.
 */
#include "lu_service_records.h"

#include "lu_raid/adm_image.h"

namespace testkit {

using namespace brendl;

const LuServiceLayouts& serviceLayouts() { return brendl::luRaidLayouts().services; }

RecordImage rlGlobalImage() { return RecordImage(serviceLayouts().rl.globalSize); }
RecordImage rlProbFruTsImage() { return RecordImage(serviceLayouts().rl.probFruTsSize); }
RecordImage rlLogTsImage() { return RecordImage(serviceLayouts().rl.logTsSize); }
RecordImage rbTeImage() { return RecordImage(serviceLayouts().rb.teSize); }
RecordImage rbldRbImage() { return RecordImage(serviceLayouts().rb.rbSize); }
RecordImage xdTrackingImage() { return RecordImage(serviceLayouts().xd.tsSize); }
RecordImage lgSystemLogImage() { return RecordImage(serviceLayouts().lg.systemLogSize); }
RecordImage lgReserveElementImage() { return RecordImage(serviceLayouts().lg.reserveSize); }
RecordImage lgMinorEntryImage() { return RecordImage(serviceLayouts().lg.minorSize); }
RecordImage lgqeImage() { return RecordImage(serviceLayouts().lg.lgqeSize); }
RecordImage rgMemoryImage() { return RecordImage(serviceLayouts().lg.rgMemorySize); }
RecordImage rgMemorySectionImage() { return RecordImage(serviceLayouts().lg.sectionSize); }
RecordImage lgMapElementImage() { return RecordImage(serviceLayouts().lg.mapElementSize); }

RecordImage lgListImage(std::uint32_t count) {
    RecordImage list(serviceLayouts().lg.listSize);
    list.set(serviceLayouts().lg.listCount, count);
    return list;
}

namespace {

// Assembles four bytes with the byte at at+3 most significant, i.e. little-endian; bytes 01 02 03
// 04 read as 0x04030201.
std::uint32_t wordAt(const RecordImage& record, std::uint32_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | record.data().at(at + static_cast<std::uint32_t>(k));
    return value;
}

void setBit(RecordImage& record, const Table& words, std::uint32_t index, std::uint32_t bit) {
    // The word is read first because the element write replaces all 32 bits; keeping the previous
    // bits lets marks from earlier calls stay.
    std::uint32_t previous = wordAt(record, words.offset + words.stride * index);
    record.element(words, index).set(u32(0), previous | 1u << bit);
}

void markBits(RecordImage& log, const Table& words, std::initializer_list<std::uint32_t> slots) {
    // Slot s lands in word s/32, bit s%32; slot 37 sets bit 5 of word 1.
    for (std::uint32_t s : slots)
        setBit(log, words, s / 32, s % 32);
}

}  // namespace

RecordImage rlLogImage(std::int32_t fru, bool logging, std::initializer_list<std::uint32_t> dirty,
                       std::initializer_list<std::uint32_t> startDirty, std::initializer_list<std::uint32_t> endDirty) {
    const RebuildLogLayouts& R = serviceLayouts().rl;
    RecordImage log(R.logSize);
    // The signed drive number is stored as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    log.set(R.logFru, static_cast<std::uint32_t>(fru)).set(R.logActive, logging ? 1 : 0);
    markBits(log, R.dirtyPartitions, dirty);
    markBits(log, R.startDirty, startDirty);
    markBits(log, R.endDirty, endDirty);
    return log;
}

// b is not reduced modulo 32, so callers keep it below 32.
void markRegion(RecordImage& log, std::uint32_t r, std::uint32_t b) { setBit(log, serviceLayouts().rl.regions, r, b); }

std::uint32_t lgPackedWord(std::uint32_t offset, std::uint32_t slot, std::uint32_t length) {
    const LogRaidLayouts& G = serviceLayouts().lg;
    // No masking is applied, so an offset wider than offsetBits spills into the slot bits; with 16
    // offset and 8 slot bits, offset 0x10, slot 2 and length 3 give 0x03020010.
    return offset | slot << G.offsetBits | length << (G.offsetBits + G.slotBits);
}

void linkChain(SparseMemory& memory, std::initializer_list<std::uint64_t> addresses, Field link, std::uint32_t last) {
    const std::uint64_t* a = addresses.begin();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Addresses are cut to 32 bits; with {0x100, 0x200}, link offset 8 and last 0, 0x108 gets
        // 0x200 and 0x208 gets 0. An empty list writes nothing.
        std::uint32_t next = i + 1 < addresses.size() ? static_cast<std::uint32_t>(a[i + 1]) : last;
        memory.put32(a[i] + link.offset, next);
    }
}

}  // namespace testkit
