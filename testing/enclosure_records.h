// Builders of the environment, link-control-card and memory-manager records, laid out by the
// active flavour's profile, for placing in the fake host's memory.
#pragma once

#include "enclosure/cmm_layouts.h"
#include "enclosure/env_layouts.h"
#include "enclosure/lcc_layouts.h"
#include "framework/record.h"
#include "framework/record_image.h"
#include "sparse_memory.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace testkit {

// The layouts of the profile in force.
const brendl::EnclosureLayouts& enclosureLayouts();
const brendl::LccLayouts& lccLayouts();
const brendl::CmmLayouts& cmmLayouts();

// Target records being built (framework/record_image.h).
using brendl::RecordImage;

// Records of their flavour size.
RecordImage environLocalImage();
RecordImage beEnvironImage();
RecordImage loopCommandImage();
RecordImage peerBootImage();
RecordImage platformLimitsImage();
RecordImage envGlobalImage();
RecordImage lccRequestImage();
RecordImage lccRbImage();
RecordImage mcUpdateImage();
RecordImage mcDownloadImage();
RecordImage npInternalImage();
RecordImage pipeImage();
RecordImage messageImage();
RecordImage cmmLinkImage();
RecordImage cmmRootImage();
RecordImage cmmPoolImage();
RecordImage cmmCommonImage();
RecordImage cmmClientImage();
RecordImage cmmDescriptorImage();
RecordImage cmmRequestImage();

// A memory-manager list: link records at firstLink, firstLink + link size, ... (one per element
// and a last one whose element is 0); each element's nextLink word is set to the link record after
// its own, and the elements are placed at their addresses.
struct CmmListElement {
    std::uint64_t address;
    RecordImage image;
};
void placeCmmList(SparseMemory& memory, std::uint64_t firstLink, std::vector<CmmListElement> elements,
                  brendl::Field nextLink);

// Parts of the local environment of a bus.
RecordImage enclDescPart(const RecordImage& environLocal, std::uint32_t enclosure);
RecordImage stabilityPart(const RecordImage& environLocal, std::uint32_t enclosure);
RecordImage xpePart(const RecordImage& environLocal);
// Parts of an enclosure descriptor.
RecordImage lccWritePart(const RecordImage& enclDesc);
RecordImage lccReadPart(const RecordImage& enclDesc);
RecordImage lccEnclStatusPart(const RecordImage& enclDesc);
// A bus entry of the back-end environment.
RecordImage beBusPart(const RecordImage& beEnviron, std::uint32_t bus);

}  // namespace testkit
