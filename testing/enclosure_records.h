// Builders of the environment, link-control-card and memory-manager records, laid out by the
// active flavour's profile, for placing in the fake host's memory.
#pragma once

#include "enclosure/cmm_layouts.h"
#include "enclosure/env_layouts.h"
#include "enclosure/lcc_layouts.h"
#include "enclosure/record.h"
#include "sparse_memory.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace testkit {

// The layouts of the profile in force.
const brendl::EnclosureLayouts& enclosureLayouts();
const brendl::LccLayouts& lccLayouts();
const brendl::CmmLayouts& cmmLayouts();

// A target record being built: zero bytes of the record's size, fields set by layout. A part
// (an embedded record, a table element) shares the bytes of the record it lies in.
class RecordImage {
public:
    explicit RecordImage(std::uint32_t size);

    // The low width bytes of value, little-endian. A field the record lacks is ignored.
    RecordImage& set(brendl::Field field, std::uint64_t value);
    // The text and, when it fits the room, its terminator.
    RecordImage& text(brendl::TextField field, std::string_view text);
    RecordImage& bytes(std::uint32_t offset, const void* data, std::size_t size);

    RecordImage part(std::uint32_t offset) const;
    RecordImage element(const brendl::Table& table, std::uint32_t index) const;

    // The whole record, from its first byte, at address.
    void place(SparseMemory& memory, std::uint64_t address) const;
    const std::vector<std::uint8_t>& data() const { return *data_; }

private:
    RecordImage(std::shared_ptr<std::vector<std::uint8_t>> data, std::uint32_t base) : data_(std::move(data)), base_(base) {}

    std::shared_ptr<std::vector<std::uint8_t>> data_;
    std::uint32_t base_ = 0;
};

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
