/*
 * Builds CMDB records as RecordImage buffers, each sized and laid out by the CmdbLayouts of the
 * profile in force, and sets only the fields its arguments name. Each builder fetches the layouts
 * again through cmdbLayouts(), so a profile change between calls changes the sizes and offsets of
 * later images. Sub-records are filled through part and element views of a parent image. This is
 * how the queue headers inside CM_DB_OP and the records of the busy-log ring are written in place.
 */
#include "cmdb_records.h"

#include "framework/profile.h"

namespace testkit {

using namespace brendl;

// Read on every call, so each builder follows whichever profile useProfile last put in force.
const CmdbLayouts& cmdbLayouts() { return *target32().cmdb; }

RecordImage cmRequestImage(std::uint32_t next, std::uint32_t requestBlock) {
    const CmRequestLayout& R = cmdbLayouts().request;
    RecordImage r(R.size);
    r.set(R.next, next).set(R.requestBlock, requestBlock);
    return r;
}

RecordImage requestBlockImage(std::uint32_t opcode, std::uint32_t flags, std::uint32_t flags1) {
    const RequestBlockLayout& B = cmdbLayouts().requestBlock;
    RecordImage b(B.size);
    b.set(B.opcode, opcode).set(B.flags, flags).set(B.flags1, flags1);
    return b;
}

RecordImage queueHeaderImage(std::uint32_t first, std::uint32_t count) {
    const QueueHeaderLayout& Q = cmdbLayouts().queue;
    RecordImage q(Q.size);
    q.set(Q.first, first).set(Q.count, count);
    return q;
}

// Only the three queue headers are written; all other CM_DB_OP bytes stay as the fresh image holds
// them.
RecordImage cmDbOpImage(std::uint32_t activeFirst, std::uint32_t activeCount, std::uint32_t busyFirst,
                        std::uint32_t busyCount, std::uint32_t reservationFirst, std::uint32_t reservationCount) {
    const CmDbOpLayout& D = cmdbLayouts().dbOp;
    const QueueHeaderLayout& Q = cmdbLayouts().queue;
    RecordImage d(D.size);
    // All three queues share QueueHeaderLayout, so Q.first and Q.count are offsets within a queue
    // header, taken from the part that starts at that queue's offset in CM_DB_OP.
    const struct {
        std::uint32_t offset, first, count;
    } queues[] = {{D.activeQueue, activeFirst, activeCount},
                  {D.busyQueue, busyFirst, busyCount},
                  {D.reservationQueue, reservationFirst, reservationCount}};
    for (const auto& q : queues)
        d.part(q.offset).set(Q.first, q.first).set(Q.count, q.count);
    return d;
}

RecordImage busyLogImage() {
    // Sized to end with the last ring record: table offset plus stride times count. For example,
    // offset 8, stride 20 and count 4 give 88 bytes; no field is set.
    const Table& t = cmdbLayouts().busyLog.records;
    return RecordImage(t.offset + t.stride * t.count);
}

void setBusyRecord(RecordImage& ring, std::uint32_t index, std::uint32_t line, std::uint32_t action,
                   std::uint32_t group, std::uint32_t unit, std::uint32_t path) {
    const BusyLogLayout& L = cmdbLayouts().busyLog;
    // index picks a record of L.records within ring, and the five fields are set on that record.
    ring.element(L.records, index)
        .set(L.line, line)
        .set(L.action, action)
        .set(L.group, group)
        .set(L.unit, unit)
        .set(L.path, path);
}

RecordImage cmLocalStateImage() { return RecordImage(cmdbLayouts().local.size); }

RecordImage fruSigCacheImage(std::int32_t fru) {
    const FruSigCacheLayout& S = cmdbLayouts().fruSigCache;
    RecordImage entry(S.size);
    // fru is stored as its two's-complement bit pattern, so -1 becomes 0xFFFFFFFF.
    entry.set(S.fru, static_cast<std::uint32_t>(fru));
    // Every partition slot's lun is set to 0xFFFFFFFF, which is -1 as a signed word and marks the
    // slot empty.
    for (std::uint32_t p = 0; p < S.partitions.count; ++p)
        entry.element(S.partitions, p).set(S.lun, 0xFFFFFFFF);
    return entry;
}

RecordImage enclosurePromImage() { return RecordImage(cmdbLayouts().prom.enclosureRecordSize); }
RecordImage pePromImage() { return RecordImage(cmdbLayouts().prom.peRecordSize); }
// Slots are picked by id from the enclosure's slot table; the PE record uses its own table below.
RecordImage enclosurePromSlot(const RecordImage& record, std::uint32_t id) {
    return record.element(cmdbLayouts().prom.enclosureSlots, id);
}
RecordImage pePromSlot(const RecordImage& record, std::uint32_t id) {
    return record.element(cmdbLayouts().prom.peSlots, id);
}
// The image is a fixed part of a slot, so a test can fill a slot's image and then place the whole
// record once.
RecordImage promImage(const RecordImage& slot) { return slot.part(cmdbLayouts().prom.image); }

RecordImage spInfoImage(std::uint32_t spId) {
    const SpInfoLayout& S = cmdbLayouts().spInfo;
    RecordImage s(S.size);
    s.set(S.spId, spId);
    return s;
}

RecordImage cmiSpIdImage(std::uint64_t nodeBytes, std::uint32_t engine, std::uint32_t signature) {
    const SpInfoLayout& S = cmdbLayouts().spInfo;
    // This record has cmiSize bytes, which is separate from the SP-info record's own size.
    RecordImage c(S.cmiSize);
    // nodeBytes is written as a 64-bit field at the offset of cmiNode.
    c.set(u64(S.cmiNode.offset), nodeBytes).set(S.cmiEngine, engine).set(S.cmiSignature, signature);
    return c;
}

}  // namespace testkit
