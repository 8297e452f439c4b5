// The asking side of the type requests: one record per type id from the back device, and the
// tree of nodes that a dt display walks.
#include "type_display.h"

#include "devices.h"
#include "diagnostics.h"
#include "type_depth.h"

#include "jtrace/device.h"

#include <algorithm>

namespace trelvo {

int expansionDepth = 0;
int layoutDepth = 0;
int valueDepth = 0;

namespace {

constexpr std::uint32_t kDataTag = 7;
constexpr std::size_t kMemberRecordSize = 168;
constexpr std::size_t kEnumeratorRecordSize = 132;
constexpr std::size_t kMaxListBytes = 65536;
// Type ids of a reply are outside input: a pointer or array chain that never ends is refused.
constexpr int kMaxChain = 64;

// Counts and texts of a reply are bounded before anything indexes with them.
void bound(JtTypeRecord* r)
{
    switch (r->tag) {
    case kDataTag: r->data.name[sizeof r->data.name - 1] = '\0'; break;
    case kStructureTag:
        r->udt.name[sizeof r->udt.name - 1] = '\0';
        r->udt.memberCount = std::min(r->udt.memberCount, kMaxListedIds);
        break;
    case kEnumerationTag:
        r->enumeration.name[sizeof r->enumeration.name - 1] = '\0';
        r->enumeration.enumeratorCount = std::min(r->enumeration.enumeratorCount, kMaxListedIds);
        break;
    case kArrayTag: r->array.dimensionCount = std::min(r->array.dimensionCount, kMaxDimensions); break;
    default: break;
    }
}

bool allocationFailed()
{
    jtPrintf(0, "Trelvo: Failed to allocate memory in JtEnumerateSymbolDetails()\n");
    return false;
}

bool expand(JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain);

// Fetches the type into the node and expands it.
bool enumerate(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain)
{
    if (chain > kMaxChain) return false;
    if (!JtGetSymbolTypeRequest(typeId, handle, &node->record)) return false;
    return expand(handle, limit, node, chain);
}

bool expandMembers(JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain)
{
    const auto& udt = node->record.udt;
    if (udt.memberCount * kMemberRecordSize > kMaxListBytes) return allocationFailed();
    node->members.resize(udt.memberCount);
    JtTypeRecord scratch;
    for (std::uint32_t i = 0; i < udt.memberCount; ++i) {
        MemberRecord& m = node->members[i];
        if (!JtGetSymbolTypeRequest(udt.memberIds[i], handle, &scratch)) return false;
        m.typeId = scratch.data.typeId;
        m.offset = scratch.data.offset;
        std::copy(std::begin(scratch.data.name), std::end(scratch.data.name), m.name);
        m.bitPosition = scratch.data.bitPosition;
        if (m.bitPosition == kAllOnes) {
            node->bitFields = false;
            m.type = std::make_unique<TypeNode>();
            if (!JtGetSymbolTypeRequest(m.typeId, handle, &m.type->record)) return false;
            m.typeTag = m.type->record.tag;
            if (m.typeTag != kStructureTag) {
                if (!expand(handle, limit, m.type.get(), chain + 1)) return false;
            } else if (expansionDepth < limit) {
                ++expansionDepth;
                if (!expand(handle, limit, m.type.get(), chain + 1)) return false;
            }
        } else {
            node->bitFields = true;
            // A bit field runs up to the next one; the last up to the end of the structure.
            if (i > 0 && node->members[i - 1].bitPosition != kAllOnes)
                node->members[i - 1].bitLength =
                    static_cast<std::int32_t>(m.bitPosition - node->members[i - 1].bitPosition);
        }
    }
    if (!node->members.empty() && node->members.back().bitPosition != kAllOnes) {
        MemberRecord& last = node->members.back();
        last.bitLength = static_cast<std::int32_t>(udt.length * 8 - last.bitPosition);
    }
    expansionDepth = std::max(expansionDepth - 1, 0);
    return true;
}

bool expandEnumerators(JtSymbolTypeHandle* handle, TypeNode* node)
{
    const auto& e = node->record.enumeration;
    if (e.enumeratorCount * kEnumeratorRecordSize > kMaxListBytes) return allocationFailed();
    node->enumerators.resize(e.enumeratorCount);
    JtTypeRecord scratch;
    for (std::uint32_t i = 0; i < e.enumeratorCount; ++i) {
        if (!JtGetSymbolTypeRequest(e.enumeratorIds[i], handle, &scratch)) return false;
        std::copy(std::begin(scratch.data.name), std::end(scratch.data.name), node->enumerators[i].name);
        node->enumerators[i].value = scratch.data.value;
    }
    return true;
}

// The pointee or element: a structure is kept without its members.
bool expandTarget(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain)
{
    node->target = std::make_unique<TypeNode>();
    if (chain + 1 > kMaxChain) return false;
    if (!JtGetSymbolTypeRequest(typeId, handle, &node->target->record)) return false;
    if (node->target->record.tag == kStructureTag) return true;
    return expand(handle, limit, node->target.get(), chain + 1);
}

bool expand(JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain)
{
    if (chain > kMaxChain) return false;
    switch (node->record.tag) {
    case kStructureTag: return expandMembers(handle, limit, node, chain);
    case kEnumerationTag:
        return node->record.enumeration.enumeratorCount == 0 || expandEnumerators(handle, node);
    case kPointerTag: return expandTarget(node->record.pointer.pointeeTypeId, handle, limit, node, chain);
    case kArrayTag: return expandTarget(node->record.array.elementTypeId, handle, limit, node, chain);
    default: return true;
    }
}

}  // namespace

bool JtGetSymbolTypeRequest(std::uint32_t typeId, JtSymbolTypeHandle* handle, JtTypeRecord* record)
{
    if (!backDevice()) return false;
    handle->kind = kDescribeTypeId;
    handle->typeId = typeId;
    JtTypeRecord reply{};
    std::uint32_t count =
        sendToBack(jtrace::IOCTL_JTRACE_GET_SYMBOL_TYPE, handle, sizeof *handle, &reply, sizeof reply);
    if (count == sizeof reply) {
        bound(&reply);
        *record = reply;
        return true;
    }
    if (count != 0)
        jtPrintf(kDebugTransfer, "JtGetSymbolType: bytesreturned(%d) != %d\n", static_cast<int>(count),
                 static_cast<int>(sizeof *handle));
    return false;
}

bool JtEnumerateSymbolDetails(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node)
{
    return enumerate(typeId, handle, limit, node, 0);
}

std::uint32_t JtTypeSize(const TypeNode* node)
{
    const JtTypeRecord& r = node->record;
    switch (r.tag) {
    case kStructureTag: return static_cast<std::uint32_t>(r.udt.length);
    case kPointerTag: return static_cast<std::uint32_t>(r.pointer.length);
    case kArrayTag: return static_cast<std::uint32_t>(r.array.length);
    case kBaseTypeTag: return static_cast<std::uint32_t>(r.baseType.length);
    default: return 0;
    }
}

}  // namespace trelvo
