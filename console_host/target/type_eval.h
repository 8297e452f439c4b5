// The steps of the type requests, on one slot's symbol handler; the caller holds the lock.
#pragma once

#include "target/type_records.h"

#include <cstddef>
#include <cstdint>

namespace trelvo {

// A damaged symbol file can make a class its own base, or a typedef name itself.
constexpr int kMaxNesting = 32;
// The children list of one query, as the library's find-children record bounds it.
constexpr std::size_t kMaxChildrenBytes = 65536;
inline bool childListFits(std::uint32_t count) { return 12 + 4 * std::size_t(count) <= kMaxChildrenBytes; }

// The symbol handler (cache slot) and module that a type id belongs to.
struct TypeScope {
    std::uint32_t handler;
    std::uint64_t imageBase;
    std::uint64_t loadBase;
};
TypeScope scopeOfSlot(int slot);

// Follows the type ids of data and typedef symbols to the type they stand for.
bool JtUnderlyingType(const TypeScope& scope, std::uint32_t id, std::uint32_t* type, const char* member);

// The type whose members a field request names: the named type through its typedefs, or
// the record that a pointer (or a typedef of one) points to.
bool JtFieldRecordType(const TypeScope& scope, std::uint32_t id, std::uint32_t* record, const char* member);

// The member (trailing blanks ignored) in the type or its base classes: its offset from the
// type's start and its id.
int JtDebugClassStructUnion(const TypeScope& scope, std::uint32_t typeId, const char* member, std::uint64_t* offset,
                            std::uint32_t* memberId);
// A member path ("a.b.c"): the offsets are added to *offset.
int JtFieldPath_eval(const TypeScope& scope, std::uint32_t typeId, const char* path, std::uint64_t* offset,
                     std::uint32_t* memberId);

bool JtTypeLength(const TypeScope& scope, std::uint32_t id, std::uint64_t* length);
bool JtTypeHasTag(const TypeScope& scope, std::uint32_t id, std::uint32_t tag);
int JtDescribeType(const TypeScope& scope, std::uint32_t id, JtTypeRecord* record);

}  // namespace trelvo
