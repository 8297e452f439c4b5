/*
 * Builds port-record and SFP images from the layouts that brendl::fcLayouts() and
 * brendl::fcSfpLayouts() give. Words and texts are set by field. The link-manager log and the
 * serial-ID image are copied in as raw bytes at their field's offset, as many bytes as the span
 * holds.
 */
#include "fc_sfp_records.h"

namespace testkit {

RecordImage lmLogHtdImage(std::uint32_t portState, std::uint32_t linkStatus, std::uint32_t logIndex,
                          std::span<const std::uint8_t> log) {
    const brendl::FcLayouts& L = brendl::fcLayouts();
    RecordImage htd(L.htdSize);
    htd.set(L.portState, portState).set(L.linkStatus, linkStatus).set(L.lmLogIndex, logIndex);
    htd.bytes(L.lmLog.offset, log.data(), log.size());
    return htd;
}

RecordImage sfpImage(std::span<const std::uint8_t> serialId) {
    const brendl::FcSfpLayout& L = brendl::fcSfpLayouts();
    RecordImage sfp(L.size);
    sfp.bytes(L.image, serialId.data(), serialId.size());
    return sfp;
}

RecordImage sfpStatusImage(const SfpStatusFields& fields) {
    const brendl::FcSfpLayout& L = brendl::fcSfpLayouts();
    return RecordImage(L.size)
        .text(L.vendor, fields.vendor)
        .text(L.partNumber, fields.partNumber)
        .set(L.conditionSummary, fields.conditionSummary)
        .set(L.unqualSummary, fields.unqualSummary)
        .set(L.alarms, fields.alarms)
        .set(L.warnings, fields.warnings);
}

}  // namespace testkit
