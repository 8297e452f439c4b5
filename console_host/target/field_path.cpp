// Members found by name, through dotted paths and base classes.
#include "target/target_state.h"
#include "target/type_eval.h"
#include "util/strings.h"

#include "symbols/symbols.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace trelvo {
namespace {

// Resolves typeId to its underlying type and scans its children in order. A non-base child whose
// name matches wanted gives its own offset. A base-class child is searched recursively, and on a
// hit the base's offset is added. The first match in child order wins, whether it is direct or
// inside an earlier base. Recursion stops beyond kMaxNesting.
int findMember(const TypeScope& scope, std::uint32_t typeId, const char* wanted, std::uint64_t* offset,
               std::uint32_t* memberId, int depth)
{
    std::uint32_t type = 0;
    if (depth > kMaxNesting || !JtUnderlyingType(scope, typeId, &type, wanted)) return 0;
    std::uint32_t count = 0;
    // A type with no children, such as a plain integer, has no member to find.
    if (!symbols::typeChildCount(scope.handler, scope.imageBase, type, &count) || count == 0) return 0;
    if (!childListFits(count)) return 0;
    std::vector<std::uint32_t> children;
    if (!symbols::typeChildren(scope.handler, scope.imageBase, type, &children)) {
        noteLibraryError();
        targetErrorMsg("JtDebugClassStructUnion, SymGetTypeInfo TI_FINDCHILDREN failed %s\n", wanted);
        return 0;
    }
    for (std::uint32_t child : children) {
        std::string name;
        if (!symbols::typeName(scope.handler, scope.imageBase, child, &name) || name.empty()) continue;
        // Only the text up to the first "::" is dropped, so "A::x" becomes "x" but "A::B::x"
        // becomes "B::x".
        if (std::size_t scope2 = name.find("::"); scope2 != std::string::npos) name.erase(0, scope2 + 2);
        std::uint32_t tag = 0;
        if (!symbols::typeTag(scope.handler, scope.imageBase, child, &tag)) continue;
        if (tag != symbols::SymTagBaseClass) {
            if (name != wanted) continue;
            std::uint32_t at = 0;
            if (!symbols::typeOffset(scope.handler, scope.imageBase, child, &at)) {
                noteLibraryError();
                targetErrorMsg("JtDebugClassStructUnion, SymGetTypeInfo TI_GET_OFFSET failed %s\n", wanted);
                return 0;
            }
            *offset = at;
            *memberId = child;
            return 1;
        }
        if (findMember(scope, child, wanted, offset, memberId, depth + 1)) {
            std::uint32_t baseOffset = 0;
            // A base whose offset cannot be read is taken to sit at offset 0.
            if (!symbols::typeOffset(scope.handler, scope.imageBase, child, &baseOffset)) baseOffset = 0;
            *offset += baseOffset;
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Follows data and typedef symbols through their type ids, for at most kMaxNesting + 1 steps. The
// first id with any other tag is the answer. It fails if a query fails or if the chain is longer
// than that.
bool JtUnderlyingType(const TypeScope& scope, std::uint32_t id, std::uint32_t* type, const char* member)
{
    for (int depth = 0; depth <= kMaxNesting; ++depth) {
        std::uint32_t tag = 0;
        if (!symbols::typeTag(scope.handler, scope.imageBase, id, &tag)) {
            noteLibraryError();
            targetErrorMsg("JtDebugClassStructUnion, SymGetTypeInfo TI_GET_SYMTAG failed %s\n", member);
            return false;
        }
        if (tag != symbols::SymTagData && tag != symbols::SymTagTypedef) {
            *type = id;
            return true;
        }
        if (!symbols::typeTypeId(scope.handler, scope.imageBase, id, &id)) {
            noteLibraryError();
            targetErrorMsg("JtDebugClassStructUnion, SymGetTypeInfo TI_GET_TYPEID.1 failed %s \n", member);
            return false;
        }
    }
    return false;
}

bool JtFieldRecordType(const TypeScope& scope, std::uint32_t id, std::uint32_t* record, const char* member)
{
    if (!JtUnderlyingType(scope, id, record, member)) return false;
    // A type that is not a pointer is returned as is.
    if (!JtTypeHasTag(scope, *record, symbols::SymTagPointerType)) return true;
    // One pointer is followed: a pointer to a pointer names no record.
    std::uint32_t pointee = 0;
    if (!symbols::typeTypeId(scope.handler, scope.imageBase, *record, &pointee)) {
        noteLibraryError();
        return false;
    }
    return JtUnderlyingType(scope, pointee, record, member);
}

int JtDebugClassStructUnion(const TypeScope& scope, std::uint32_t typeId, const char* member, std::uint64_t* offset,
                            std::uint32_t* memberId)
{
    char wanted[kNamePartSize];
    // The member name is cut to fit kNamePartSize and trimmed of surrounding blanks before the
    // search.
    std::snprintf(wanted, sizeof wanted, "%s", member);
    trimWSP(wanted);
    *offset = 0;
    return findMember(scope, typeId, wanted, offset, memberId, 0);
}

namespace {

// The element indices of one path part ("grid[1][3]"): the part is cut at its first bracket.
// Decimal indices of at most 9 digits, one pair of brackets each; false for any other form.
constexpr std::size_t kMaxIndices = 8;
bool splitIndices(char* part, std::uint64_t* indices, std::size_t* count)
{
    *count = 0;
    // "grid[1][3]" gives indices {1, 3} and leaves part as "grid"; a part with no bracket gives no
    // indices.
    char* bracket = std::strchr(part, '[');
    if (!bracket) return true;
    char* at = bracket;
    trimWSP(at);
    while (*at) {
        // A ninth index, or any text between or after the brackets, rejects the part.
        if (*at != '[' || *count == kMaxIndices) return false;
        char* close = std::strchr(at, ']');
        // A missing ']' gives 0 digits, so the part is rejected.
        std::size_t digits = close ? static_cast<std::size_t>(close - at - 1) : 0;
        if (digits == 0 || digits > 9) return false;
        std::uint64_t value = 0;
        for (const char* d = at + 1; d < close; ++d) {
            if (*d < '0' || *d > '9') return false;
            value = value * 10 + static_cast<std::uint64_t>(*d - '0');
        }
        indices[(*count)++] = value;
        at = close + 1;
    }
    *bracket = '\0';
    return true;
}

// Element index of the array that member is: its offset is added, *arrayType becomes the array's
// type (whose element type gives the size of the answer) and *element the element's type. An index
// at or past the array's count is not found.
int indexElement(const TypeScope& scope, std::uint32_t member, std::uint64_t index, const char* wanted,
                 std::uint64_t* offset, std::uint32_t* arrayType, std::uint32_t* element)
{
    std::uint32_t type = 0;
    if (!JtUnderlyingType(scope, member, &type, wanted) || !JtTypeHasTag(scope, type, symbols::SymTagArrayType))
        return 0;
    std::uint32_t inner = 0;
    std::uint64_t whole = 0, size = 0;
    // whole / size is the element count. For a 40-byte array of 4-byte elements that is 10, so
    // index 10 is refused and index 3 adds 12 to the offset.
    if (!symbols::typeTypeId(scope.handler, scope.imageBase, type, &inner) || !JtTypeLength(scope, type, &whole) ||
        !JtTypeLength(scope, inner, &size) || size == 0 || index >= whole / size)
        return 0;
    *offset += index * size;
    *arrayType = type;
    *element = inner;
    return 1;
}

}  // namespace

// The offset is added to, not reset, so the caller's starting value is kept. For "a.b[2]" it grows
// by a's offset within typeId, plus b's offset within a's type, plus 2 times b's element size.
int JtFieldPath_eval(const TypeScope& scope, std::uint32_t typeId, const char* path, std::uint64_t* offset,
                     std::uint32_t* memberId)
{
    *memberId = typeId;
    // A path with no '.' or '[' is a single member lookup.
    if (!std::strchr(path, '.') && !std::strchr(path, '[')) {
        std::uint64_t at = 0;
        if (!JtDebugClassStructUnion(scope, typeId, path, &at, memberId)) return 0;
        *offset += at;
        return 1;
    }
    char work[kNamePartSize];
    std::snprintf(work, sizeof work, "%s", path);
    char* save = nullptr;
    // The record the next part is a member of: after an element, the element's type.
    std::uint32_t container = typeId;
    for (char* part = strtok_r(work, ".", &save); part; part = strtok_r(nullptr, ".", &save)) {
        std::uint64_t indices[kMaxIndices];
        std::size_t count = 0;
        if (!splitIndices(part, indices, &count)) return 0;
        std::uint64_t at = 0;
        if (!JtDebugClassStructUnion(scope, container, part, &at, memberId)) return 0;
        // The member's id becomes the next container; the next lookup resolves it to its type
        // through JtUnderlyingType.
        container = *memberId;
        // An element answers with its array's type, whose element type is the element's size.
        for (std::size_t i = 0; i < count; ++i)
            if (!indexElement(scope, container, indices[i], part, &at, memberId, &container)) return 0;
        *offset += at;
    }
    return 1;
}

}  // namespace trelvo
