// The asking side of the type requests: one record per type id from the back device, and the
// tree of nodes that a dt display walks.
#include "type_display.h"

#include "callbacks.h"
#include "devices.h"
#include "diagnostics.h"
#include "output.h"
#include "type_depth.h"
#include "util/strings.h"

#include "jtrace/device.h"

#include <algorithm>
#include <cstring>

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
// A bit field's value is read over its storage unit, at most 64 bits.
constexpr std::uint32_t kMaxBitFieldBits = 64;

// Set when a Ctrl-C stopped the expansion or a printer: the rest of the walk does nothing.
bool stopped = false;

// A name of a reply, cut within its field and shown in printable characters only.
template <std::size_t N>
void boundName(char (&name)[N])
{
    name[N - 1] = '\0';
    dotNonAscii(name, name, std::strlen(name));
}

// Counts and texts of a reply are bounded before anything indexes with them.
void bound(JtTypeRecord* r)
{
    switch (r->tag) {
    case kDataTag: boundName(r->data.name); break;
    case kStructureTag:
        boundName(r->udt.name);
        r->udt.memberCount = std::min(r->udt.memberCount, kMaxListedIds);
        break;
    case kEnumerationTag:
        boundName(r->enumeration.name);
        r->enumeration.enumeratorCount = std::min(r->enumeration.enumeratorCount, kMaxListedIds);
        break;
    case kArrayTag: r->array.dimensionCount = std::min(r->array.dimensionCount, kMaxDimensions); break;
    default: break;
    }
}

// The structures being expanded from the root down to the node at hand, by type id: a member
// of one of their types (a record that holds itself) is not expanded again.
using ExpansionPath = std::vector<std::uint32_t>;

bool onPath(const ExpansionPath& path, std::uint32_t typeId)
{
    return std::find(path.begin(), path.end(), typeId) != path.end();
}

// Widths of bit fields from an instance that does not send them: up to the next bit field of
// the same storage unit, else up to the end of the unit.
void deriveBitLengths(std::vector<MemberRecord>& members)
{
    for (std::size_t i = 0; i < members.size(); ++i) {
        MemberRecord& m = members[i];
        if (m.bitPosition == kAllOnes || m.bitLength != 0) continue;
        std::uint32_t end = std::min(JtTypeSize(m.type.get()) * 8, kMaxBitFieldBits);
        if (i + 1 < members.size() && members[i + 1].bitPosition != kAllOnes &&
            members[i + 1].offset == m.offset && members[i + 1].bitPosition > m.bitPosition)
            end = std::min(end, members[i + 1].bitPosition);
        m.bitLength = end > m.bitPosition ? static_cast<std::int32_t>(end - m.bitPosition) : 0;
    }
}

bool allocationFailed()
{
    jtPrintf(0, "Trelvo: Failed to allocate memory in JtEnumerateSymbolDetails()\n");
    return false;
}

bool expand(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain,
            ExpansionPath* path);

// Fetches the type into the node and expands it.
bool enumerate(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain,
               ExpansionPath* path)
{
    if (chain > kMaxChain) return false;
    if (!JtGetSymbolTypeRequest(typeId, handle, &node->record)) return false;
    return expand(typeId, handle, limit, node, chain, path);
}

bool expandMembers(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain,
                   ExpansionPath* path)
{
    const auto& udt = node->record.udt;
    if (udt.memberCount * kMemberRecordSize > kMaxListBytes) return allocationFailed();
    node->members.resize(udt.memberCount);
    path->push_back(typeId);
    JtTypeRecord scratch;
    for (std::uint32_t i = 0; i < udt.memberCount; ++i) {
        if (dtInterrupted()) return false;
        MemberRecord& m = node->members[i];
        if (!JtGetSymbolTypeRequest(udt.memberIds[i], handle, &scratch)) return false;
        m.typeId = scratch.data.typeId;
        m.offset = scratch.data.offset;
        std::copy(std::begin(scratch.data.name), std::end(scratch.data.name), m.name);
        m.bitPosition = scratch.data.bitPosition;
        m.type = std::make_unique<TypeNode>();
        if (!JtGetSymbolTypeRequest(m.typeId, handle, &m.type->record)) return false;
        m.typeTag = m.type->record.tag;
        if (m.bitPosition != kAllOnes) {
            // A bit field keeps its storage unit's type, which gives the bytes its value is read from.
            node->bitFields = true;
            m.bitLength = static_cast<std::int32_t>(std::min(scratch.data.bitLength, kMaxBitFieldBits));
            continue;
        }
        node->bitFields = false;
        if (m.typeTag != kStructureTag) {
            if (!expand(m.typeId, handle, limit, m.type.get(), chain + 1, path)) return false;
        } else if (expansionDepth < limit && !onPath(*path, m.typeId)) {
            ++expansionDepth;
            if (!expand(m.typeId, handle, limit, m.type.get(), chain + 1, path)) return false;
        }
    }
    deriveBitLengths(node->members);
    path->pop_back();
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
bool expandTarget(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain,
                  ExpansionPath* path)
{
    node->target = std::make_unique<TypeNode>();
    if (chain + 1 > kMaxChain) return false;
    if (!JtGetSymbolTypeRequest(typeId, handle, &node->target->record)) return false;
    if (node->target->record.tag == kStructureTag) return true;
    return expand(typeId, handle, limit, node->target.get(), chain + 1, path);
}

bool expand(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node, int chain,
            ExpansionPath* path)
{
    if (chain > kMaxChain) return false;
    switch (node->record.tag) {
    case kStructureTag: return expandMembers(typeId, handle, limit, node, chain, path);
    case kEnumerationTag:
        return node->record.enumeration.enumeratorCount == 0 || expandEnumerators(handle, node);
    case kPointerTag: return expandTarget(node->record.pointer.pointeeTypeId, handle, limit, node, chain, path);
    case kArrayTag: return expandTarget(node->record.array.elementTypeId, handle, limit, node, chain, path);
    default: return true;
    }
}

}  // namespace

void dtResetInterrupt() { stopped = false; }

bool dtInterrupted()
{
    if (stopped) return true;
    if (!ExtensionApis.CheckControlC()) return false;
    Jtdprintf("\n^C\n");
    stopped = true;
    return true;
}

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
    ExpansionPath path;
    return enumerate(typeId, handle, limit, node, 0, &path);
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
