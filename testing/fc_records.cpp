/*
 * Builds byte images of the port driver's records, each sized and laid out by the layouts
 * fcLayouts() returns, for a test to place in the fake host's memory. Each builder starts from a
 * RecordImage of the record's size and chains set calls for the fields it is given. Fields it does
 * not name stay as the constructor left them. The two queue-entry builders first fill their words
 * with an index pattern, so a view that reads the wrong word prints a value that can be
 * recognised.
 */
#include "fc_records.h"

namespace testkit {

// The lookup runs on each call, so images follow whatever profile brendl::fcLayouts() answers at
// that moment.
const brendl::FcLayouts& fcLayouts() { return brendl::fcLayouts(); }

RecordImage oswDbImage(std::uint32_t topology) {
    return RecordImage(fcLayouts().oswSize).set(fcLayouts().topologyDb, topology);
}

RecordImage tgdbImage(const TgdbPointers& p) {
    const brendl::FcLayouts& L = fcLayouts();
    return RecordImage(L.tgdbSize)
        .set(L.dvmDb, p.dvm)
        .set(L.exmDb, p.exm)
        .set(L.cfgDb, p.cfg)
        .set(L.diagDb, p.diag)
        .set(L.htdDb, p.htd)
        .set(L.tachlite, p.tachlite);
}

RecordImage htdImage() { return RecordImage(fcLayouts().htdSize); }

RecordImage tachliteImage(std::uint32_t fmStatus, std::uint32_t control1, std::uint32_t config1) {
    const brendl::FcLayouts& L = fcLayouts();
    return RecordImage(L.tachliteSize).set(L.fmStatus, fmStatus).set(L.control1, control1).set(L.config1, config1);
}

RecordImage dvmGdbImage() { return RecordImage(fcLayouts().dvmSize); }

RecordImage ddbImage(std::uint32_t next) { return RecordImage(fcLayouts().ddbSize).set(fcLayouts().ddbNext, next); }

RecordImage exmGdbImage() { return RecordImage(fcLayouts().exmSize); }

RecordImage tcbImage(std::uint32_t next, std::uint32_t device, std::uint16_t oxId, std::uint32_t errorStatus,
                     std::uint32_t flags) {
    const brendl::FcLayouts& L = fcLayouts();
    return RecordImage(L.tcbSize)
        .set(L.tcbNext, next)
        .set(L.tcbDevice, device)
        .set(L.oxId, oxId)
        .set(L.errorStatus, errorStatus)
        .set(L.tcbFlags, flags);
}

RecordImage aibImage(std::uint32_t next, std::uint32_t requestingTcb, std::uint32_t device, std::uint32_t firstTcb,
                     std::uint32_t tcbCount) {
    const brendl::FcLayouts& L = fcLayouts();
    return RecordImage(L.aibSize)
        .set(L.aibNext, next)
        .set(L.requestingTcb, requestingTcb)
        .set(L.aibDevice, device)
        .set(L.aibTcbs.first, firstTcb)
        .set(L.aibTcbs.count, tcbCount);
}

RecordImage frameImage(std::uint8_t kind, std::uint32_t sourceId, std::uint16_t oxId) {
    const brendl::FcLayouts& L = fcLayouts();
    RecordImage image(L.sfqStride);
    // The filler goes in first and the named fields after it, so the sets below overwrite their
    // words. Only sfqWords words are filled; for example, word 2 (bytes 8 to 11) holds 0x102.
    for (std::uint32_t w = 0; w < L.sfqWords; ++w)
        image.set(brendl::u32(4 * w), 0x100 + w);
    return image.set(L.frameKind, kind)
        .set(L.sourceId, sourceId)
        .set(L.oxIdWord, static_cast<std::uint32_t>(oxId) << 16);
}

RecordImage completionImage(std::uint8_t type, std::uint32_t exchangeWord) {
    const brendl::FcLayouts& L = fcLayouts();
    RecordImage image(L.imqStride);
    for (std::uint32_t w = 0; w < L.imqStride / 4; ++w)
        image.set(brendl::u32(4 * w), 0x200 + w);
    return image.set(L.exchangeId, exchangeWord).set(L.msgType, type);
}

}  // namespace testkit
