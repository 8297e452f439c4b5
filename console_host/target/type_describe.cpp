// Whole type descriptions by id: the JtTypeRecord forms.
#include "target/target_state.h"
#include "target/type_eval.h"

#include "symbols/symbols.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace trelvo {
namespace {

// Each query of a failing description leaves the library's error for the caller.
template <typename Query>
bool ask(Query query)
{
    // Runs the query once and, when it fails, records its errno through noteLibraryError so that
    // the caller's targetErrorMsg can print the library's reason; a true result notes nothing.
    if (query()) return true;
    noteLibraryError();
    return false;
}

bool nameOf(const TypeScope& s, std::uint32_t id, char (&to)[128])
{
    std::string name;
    if (!ask([&] { return symbols::typeName(s.handler, s.imageBase, id, &name); })) return false;
    // The name is cut to 127 characters plus the terminator, so a longer name still succeeds, only
    // shortened.
    std::snprintf(to, sizeof to, "%s", name.c_str());
    return true;
}

bool childrenOf(const TypeScope& s, std::uint32_t id, std::vector<std::uint32_t>* children)
{
    std::uint32_t count = 0;
    if (!ask([&] { return symbols::typeChildCount(s.handler, s.imageBase, id, &count); })) return false;
    children->clear();
    if (count == 0) return true;
    // A count whose list would not fit, that is more than (65536 - 12) / 4 = 16381 ids, fails
    // without noting a library error, so the caller sees whatever error was noted earlier.
    if (!childListFits(count)) return false;
    return ask([&] { return symbols::typeChildren(s.handler, s.imageBase, id, children); });
}

bool describeData(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    auto& d = r->data;
    // All ones marks a member that is not a bit field; it is set first so that a record left by a
    // failed step still reads as whole.
    d.bitPosition = kAllOnes;
    if (!nameOf(s, id, d.name)) return false;
    if (!ask([&] { return symbols::typeDataKind(s.handler, s.imageBase, id, &d.dataKind); })) return false;
    // A constant has no type id, so all ones stands in its place and typeTypeId is never asked.
    if (d.dataKind == symbols::DataIsConstant) d.typeId = kAllOnes;
    else if (!ask([&] { return symbols::typeTypeId(s.handler, s.imageBase, id, &d.typeId); })) return false;
    switch (d.dataKind) {
    case symbols::DataIsLocal:
    case symbols::DataIsParam:
    case symbols::DataIsObjectPtr:
    case symbols::DataIsMember:
        if (!ask([&] { return symbols::typeOffset(s.handler, s.imageBase, id, &d.offset); })) return false;
        // A missing bit position is not a failure, since it only means the member is whole.
        if (!symbols::typeBitPosition(s.handler, s.imageBase, id, &d.bitPosition)) {
            d.bitPosition = kAllOnes;
        } else {
            // The length of a bit field's data is its width in bits, as the symbol file records it.
            std::uint64_t bits = 0;
            if (symbols::typeLength(s.handler, s.imageBase, id, &bits) && bits <= 64)
                d.bitLength = static_cast<std::uint32_t>(bits);
        }
        return true;
    case symbols::DataIsStaticLocal:
    case symbols::DataIsFileStatic:
    case symbols::DataIsGlobal:
    case symbols::DataIsStaticMember: {
        std::uint64_t address = 0;
        if (!ask([&] { return symbols::typeAddress(s.handler, s.imageBase, id, &address); })) return false;
        // The address is moved from where the symbol handler loaded the image to the module's base
        // in the target: imageBase 0x10000000, address 0x10001234 and loadBase 0xFFFFF80000000000
        // give 0xFFFFF80000001234.
        d.address = address - s.imageBase + s.loadBase;
        return true;
    }
    case symbols::DataIsConstant: {
        std::int64_t value = 0;
        if (!ask([&] { return symbols::typeValue(s.handler, s.imageBase, id, &value); })) return false;
        // Constants of 32 bits, signed or not.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
            return false;
        d.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return true;
    }
    // Other data kinds fail without a noted library error.
    default: return false;
    }
}

// Data members in list order, a base class's members where the base class stands.
bool udtMembers(const TypeScope& s, std::uint32_t id, std::uint32_t* ids, std::uint32_t* count, int depth)
{
    std::vector<std::uint32_t> children;
    // The depth bound stops a class that a damaged file makes its own base; a list that reaches
    // kMaxListedIds is cut short but still succeeds. *count starts at 0 because JtDescribeType
    // zeroes the record.
    if (depth > kMaxNesting || !childrenOf(s, id, &children)) return false;
    for (std::uint32_t child : children) {
        if (*count >= kMaxListedIds) break;
        std::uint32_t tag = 0;
        if (!ask([&] { return symbols::typeTag(s.handler, s.imageBase, child, &tag); })) return false;
        if (tag == symbols::SymTagBaseClass) {
            if (!udtMembers(s, child, ids, count, depth + 1)) return false;
        } else if (tag == symbols::SymTagData) {
            ids[(*count)++] = child;
        }
    }
    return true;
}

bool describeUdt(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    auto& u = r->udt;
    if (!nameOf(s, id, u.name)) return false;
    if (!ask([&] { return symbols::typeLength(s.handler, s.imageBase, id, &u.length); })) return false;
    if (!ask([&] { return symbols::typeUdtKind(s.handler, s.imageBase, id, &u.kind); })) return false;
    // Kinds past a union are refused without a noted error.
    if (u.kind > symbols::UdtUnion) return false;
    return udtMembers(s, id, u.memberIds, &u.memberCount, 0);
}

bool describeEnum(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    auto& e = r->enumeration;
    if (!nameOf(s, id, e.name)) return false;
    if (!ask([&] { return symbols::typeTypeId(s.handler, s.imageBase, id, &e.underlyingTypeId); })) return false;
    std::vector<std::uint32_t> children;
    if (!childrenOf(s, id, &children)) return false;
    for (std::uint32_t child : children) {
        if (e.enumeratorCount >= kMaxListedIds) break;
        // Only children that are data symbols are kept as enumerators, and at most kMaxListedIds
        // of them.
        if (JtTypeHasTag(s, child, symbols::SymTagData)) e.enumeratorIds[e.enumeratorCount++] = child;
    }
    return true;
}

bool describePointer(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    return ask([&] { return symbols::typeTypeId(s.handler, s.imageBase, id, &r->pointer.pointeeTypeId); }) &&
           ask([&] { return symbols::typeLength(s.handler, s.imageBase, id, &r->pointer.length); });
}

bool describeArray(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    auto& a = r->array;
    std::uint32_t element = id;
    // Strips the array levels down to the innermost element type; the bound stops after
    // kMaxNesting + 1 steps even if the chain goes on.
    for (int depth = 0; depth <= kMaxNesting && JtTypeHasTag(s, element, symbols::SymTagArrayType); ++depth)
        if (!ask([&] { return symbols::typeTypeId(s.handler, s.imageBase, element, &element); })) return false;
    a.elementTypeId = element;
    if (!ask([&] { return symbols::typeLength(s.handler, s.imageBase, id, &a.length); })) return false;
    if (!ask([&] { return symbols::typeIndexTypeId(s.handler, s.imageBase, id, &a.indexTypeId); })) return false;
    // A zero-length array succeeds with no dimensions, since its counts would divide by zero.
    if (a.length == 0) return true;

    std::uint32_t level = id;
    while (a.dimensionCount < kMaxDimensions) {
        std::uint32_t inner = 0;
        // When a level has no inner type id the walk stops; the array is described only if at
        // least one dimension was counted.
        if (!symbols::typeTypeId(s.handler, s.imageBase, level, &inner)) break;
        std::uint64_t levelLength = 0, innerLength = 0;
        if (!JtTypeLength(s, level, &levelLength) || !JtTypeLength(s, inner, &innerLength) || levelLength == 0 ||
            innerLength == 0)
            return false;
        // Each count is the level's length over its inner type's length. For int a[3][4] with
        // 4-byte ints, 48 / 16 gives 3, and the next level gives 16 / 4 = 4.
        a.counts[a.dimensionCount++] = levelLength / innerLength;
        if (!JtTypeHasTag(s, inner, symbols::SymTagArrayType)) break;
        level = inner;
    }
    return a.dimensionCount > 0;
}

bool describeBaseType(const TypeScope& s, std::uint32_t id, JtTypeRecord* r)
{
    return ask([&] { return symbols::typeBasicType(s.handler, s.imageBase, id, &r->baseType.basicType); }) &&
           ask([&] { return symbols::typeLength(s.handler, s.imageBase, id, &r->baseType.length); });
}

}  // namespace

TypeScope scopeOfSlot(int slot)
{
    // The handler is the slot index, and the bases are copied from the slot as it stands, so the
    // scope goes stale if the slot is evicted later.
    const FileCacheSlot& s = targetState().fileCache[slot];
    return TypeScope{static_cast<std::uint32_t>(slot), s.imageBase, s.loadBase};
}

bool JtTypeHasTag(const TypeScope& scope, std::uint32_t id, std::uint32_t tag)
{
    std::uint32_t actual = 0;
    return symbols::typeTag(scope.handler, scope.imageBase, id, &actual) && actual == tag;
}

bool JtTypeLength(const TypeScope& scope, std::uint32_t id, std::uint64_t* length)
{
    // Some types, typedefs among them, report no length of their own, so the typedef chain is
    // followed to the named type and that type is asked instead.
    if (symbols::typeLength(scope.handler, scope.imageBase, id, length)) return true;
    for (int depth = 0; depth <= kMaxNesting && JtTypeHasTag(scope, id, symbols::SymTagTypedef); ++depth)
        if (!symbols::typeTypeId(scope.handler, scope.imageBase, id, &id)) return false;
    return ask([&] { return symbols::typeLength(scope.handler, scope.imageBase, id, length); });
}

// Returns 1 with the record filled for the tag, or 0. A function type fills only the tag; a tag
// not in forms, or a typedef chain longer than kMaxNesting + 1 steps, gives 0.
int JtDescribeType(const TypeScope& scope, std::uint32_t id, JtTypeRecord* record)
{
    using Describe = bool (*)(const TypeScope&, std::uint32_t, JtTypeRecord*);
    struct Form {
        std::uint32_t tag;
        Describe describe;
    };
    static const Form forms[] = {
        {symbols::SymTagData, describeData},
        {symbols::SymTagUDT, describeUdt},
        {symbols::SymTagEnum, describeEnum},
        {symbols::SymTagFunctionType, [](const TypeScope&, std::uint32_t, JtTypeRecord*) { return true; }},
        {symbols::SymTagPointerType, describePointer},
        {symbols::SymTagArrayType, describeArray},
        {symbols::SymTagBaseType, describeBaseType},
    };
    // A typedef is described as the type it names.
    for (int depth = 0; depth <= kMaxNesting; ++depth) {
        std::uint32_t tag = 0;
        if (!ask([&] { return symbols::typeTag(scope.handler, scope.imageBase, id, &tag); })) return 0;
        if (tag == symbols::SymTagTypedef) {
            // id is replaced by the named type's id, so the next pass asks that type's tag.
            if (!ask([&] { return symbols::typeTypeId(scope.handler, scope.imageBase, id, &id); })) return 0;
            continue;
        }
        *record = JtTypeRecord{};
        // The record is zeroed and tagged only after the typedefs are followed, so it carries the
        // named type's tag and never the typedef's.
        record->tag = tag;
        for (const Form& form : forms)
            if (form.tag == tag) return form.describe(scope, id, record) ? 1 : 0;
        return 0;
    }
    return 0;
}

}  // namespace trelvo
