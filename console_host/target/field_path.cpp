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

int findMember(const TypeScope& scope, std::uint32_t typeId, const char* wanted, std::uint64_t* offset,
               std::uint32_t* memberId, int depth)
{
    std::uint32_t type = 0;
    if (depth > kMaxNesting || !JtUnderlyingType(scope, typeId, &type, wanted)) return 0;
    std::uint32_t count = 0;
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
            if (!symbols::typeOffset(scope.handler, scope.imageBase, child, &baseOffset)) baseOffset = 0;
            *offset += baseOffset;
            return 1;
        }
    }
    return 0;
}

}  // namespace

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

int JtDebugClassStructUnion(const TypeScope& scope, std::uint32_t typeId, const char* member, std::uint64_t* offset,
                            std::uint32_t* memberId)
{
    char wanted[kNamePartSize];
    std::snprintf(wanted, sizeof wanted, "%s", member);
    trimWSP(wanted);
    *offset = 0;
    return findMember(scope, typeId, wanted, offset, memberId, 0);
}

int JtFieldPath_eval(const TypeScope& scope, std::uint32_t typeId, const char* path, std::uint64_t* offset,
                     std::uint32_t* memberId)
{
    *memberId = typeId;
    if (!std::strchr(path, '.')) {
        std::uint64_t at = 0;
        if (!JtDebugClassStructUnion(scope, typeId, path, &at, memberId)) return 0;
        *offset += at;
        return 1;
    }
    char work[kNamePartSize];
    std::snprintf(work, sizeof work, "%s", path);
    char* save = nullptr;
    for (char* part = strtok_r(work, ".", &save); part; part = strtok_r(nullptr, ".", &save)) {
        std::uint64_t at = 0;
        if (!JtDebugClassStructUnion(scope, *memberId, part, &at, memberId)) return 0;
        *offset += at;
    }
    return 1;
}

}  // namespace trelvo
