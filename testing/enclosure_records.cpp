/*
 * Builds environment, LCC and CMM records sized by the layouts of the profile in force, and gives
 * access to their sub-records. Most builders only size an image. The part and element functions
 * select a sub-record of a parent image, so fields are set on it before the parent is placed.
 * placeCmmList is the only routine here that writes to memory: it lays out a chain of CMM link
 * records and places the elements they name.
 */
#include "enclosure_records.h"

#include "framework/profile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testkit {

// Each accessor dereferences the current profile on every call, so images follow a profile switch.
const brendl::EnclosureLayouts& enclosureLayouts() { return *brendl::target32().enclosure; }
const brendl::LccLayouts& lccLayouts() { return *brendl::target32().lcc; }
const brendl::CmmLayouts& cmmLayouts() { return *brendl::target32().cmm; }

RecordImage environLocalImage() { return RecordImage(enclosureLayouts().environLocal.size); }
RecordImage beEnvironImage() { return RecordImage(enclosureLayouts().beEnviron.size); }
RecordImage loopCommandImage() { return RecordImage(enclosureLayouts().loopCommand.size); }
RecordImage peerBootImage() { return RecordImage(enclosureLayouts().peerBoot.size); }
RecordImage platformLimitsImage() { return RecordImage(enclosureLayouts().platformLimits.size); }
RecordImage envGlobalImage() { return RecordImage(lccLayouts().envGlobal.size); }
RecordImage lccRequestImage() { return RecordImage(lccLayouts().envGlobal.requestSize); }
RecordImage lccRbImage() { return RecordImage(lccLayouts().rb.size); }
RecordImage mcUpdateImage() { return RecordImage(lccLayouts().mcUpdate.size); }
RecordImage mcDownloadImage() { return RecordImage(lccLayouts().mcDownload.size); }
RecordImage npInternalImage() { return RecordImage(lccLayouts().diplex.internalSize); }
RecordImage pipeImage() { return RecordImage(lccLayouts().diplex.pipeSize); }
RecordImage messageImage() { return RecordImage(lccLayouts().diplex.messageSize); }
RecordImage cmmLinkImage() { return RecordImage(cmmLayouts().linkSize); }
RecordImage cmmRootImage() { return RecordImage(cmmLayouts().rootSize); }
RecordImage cmmPoolImage() { return RecordImage(cmmLayouts().poolSize); }
RecordImage cmmCommonImage() { return RecordImage(cmmLayouts().commonSize); }
RecordImage cmmClientImage() { return RecordImage(cmmLayouts().clientSize); }
RecordImage cmmDescriptorImage() { return RecordImage(cmmLayouts().descriptorSize); }
RecordImage cmmRequestImage() { return RecordImage(cmmLayouts().requestSize); }

void placeCmmList(SparseMemory& memory, std::uint64_t firstLink, std::vector<CmmListElement> elements,
                  brendl::Field nextLink) {
    const brendl::CmmLayouts& L = cmmLayouts();
    // The loop runs elements.size() + 1 times; the extra pass writes the closing link, whose
    // element field stays 0.
    for (std::size_t i = 0; i <= elements.size(); ++i) {
        // Links lie back to back: with link size 16, firstLink 0x1000 and two elements, they fall
        // at 0x1000, 0x1010 and 0x1020.
        std::uint64_t link = firstLink + L.linkSize * i;
        RecordImage record = cmmLinkImage();
        // Every link, the last one too, points to the address right after it; in the example above
        // the last link points to 0x1030, where nothing is placed.
        record.set(L.linkNext, link + L.linkSize);
        if (i < elements.size()) {
            record.set(L.linkElement, elements[i].address);
            // An element's nextLink gets the address of the link after its own. In the example,
            // element 0 gets 0x1010, the same value its link's next holds.
            elements[i].image.set(nextLink, link + L.linkSize);
            elements[i].image.place(memory, elements[i].address);
        }
        record.place(memory, link);
    }
}

RecordImage enclDescPart(const RecordImage& environLocal, std::uint32_t enclosure) {
    // enclosure indexes the descriptor table of the local environment; stabilityPart indexes a
    // separate table by the same number.
    return environLocal.element(enclosureLayouts().environLocal.descriptors, enclosure);
}

RecordImage stabilityPart(const RecordImage& environLocal, std::uint32_t enclosure) {
    return environLocal.element(enclosureLayouts().environLocal.stability, enclosure);
}

RecordImage xpePart(const RecordImage& environLocal) { return environLocal.part(enclosureLayouts().environLocal.xpe); }

// The write state, read state and enclosure status are fixed parts of one enclosure descriptor.
RecordImage lccWritePart(const RecordImage& enclDesc) { return enclDesc.part(enclosureLayouts().enclDesc.writeState); }
RecordImage lccReadPart(const RecordImage& enclDesc) { return enclDesc.part(enclosureLayouts().enclDesc.readState); }
RecordImage lccEnclStatusPart(const RecordImage& enclDesc) {
    return enclDesc.part(enclosureLayouts().enclDesc.enclStatus);
}

RecordImage beBusPart(const RecordImage& beEnviron, std::uint32_t bus) {
    // bus indexes the bus table of the back-end environment.
    return beEnviron.element(enclosureLayouts().beEnviron.buses, bus);
}

}  // namespace testkit
