/*
 * Builds the front end's tracking-table and EMM images and the messaging interface's images from
 * the layouts of the profile in force. Each table image is sized to end after the table's last
 * element, and the PIB image ends after the last field read. A test sets only the words it needs,
 * and fills the PIB's queues through setCmiQueue after building it.
 */
#include "fed_cmi_records.h"

namespace testkit {

const brendl::FedLayout& fedLayouts() { return brendl::fedLayouts(); }
const brendl::EmmLayout& emmLayouts() { return brendl::emmLayouts(); }
const brendl::CmiLayout& cmiLayouts() { return brendl::cmiLayouts(); }

RecordImage fedTableImage() {
    const brendl::Table& ts = fedLayouts().fedts;
    // The size is the offset plus every element: for example, offset 8, stride 16 and count 4 give
    // 72 bytes.
    return RecordImage(ts.offset + ts.stride * ts.count);
}

RecordImage emmPoolsImage() {
    const brendl::Table& pools = emmLayouts().pools;
    return RecordImage(pools.offset + pools.stride * pools.count);
}

RecordImage emmVectorImage(std::uint16_t magic, std::uint64_t data, std::uint32_t next) {
    const brendl::EmmLayout& L = emmLayouts();
    return RecordImage(L.vectorSize).set(L.magicWord, magic).set(L.dataPtr, data).set(L.next, next);
}

// The image ends right after the 4-byte filterErrorLogging word, so nothing past that word exists
// in it.
RecordImage cmiPibImage() { return RecordImage(cmiLayouts().filterErrorLogging.offset + 4); }

void setCmiQueue(RecordImage& pib, const brendl::Table& queues, std::uint32_t channel, std::uint32_t head,
                 std::uint32_t tail, std::uint32_t count, std::uint32_t maxCount) {
    const brendl::CmiLayout& L = cmiLayouts();
    // The four queue words are set inside the channel's element of the given table, so one call
    // touches one queue of one channel.
    pib.element(queues, channel).set(L.headP, head).set(L.tailP, tail).set(L.count, count).set(L.maxCount, maxCount);
}

RecordImage cmiCmbImage(std::uint32_t next) {
    const brendl::CmiLayout& L = cmiLayouts();
    return RecordImage(L.cmbSize).set(L.cmbNext, next);
}

RecordImage cmiCmbCtlImage(std::uint32_t next, std::uint32_t cmb) {
    const brendl::CmiLayout& L = cmiLayouts();
    return RecordImage(L.cmbCtlSize).set(L.elementNext, next).set(L.cmbPtr, cmb);
}

RecordImage cmiRbImage() { return RecordImage(cmiLayouts().rbSize); }

RecordImage cmiRequestImage(std::uint32_t next, bool outstanding, std::uint32_t data, std::uint32_t conduit) {
    const brendl::CmiLayout& L = cmiLayouts();
    return RecordImage(L.requestSize)
        .set(L.allRqesLink, next)
        .set(L.isOutstanding, outstanding ? 1 : 0)
        .set(L.dataP, data)
        .set(L.conduitId, conduit);
}

RecordImage cmiStatsImage() { return RecordImage(cmiLayouts().statsSize); }

}  // namespace testkit
