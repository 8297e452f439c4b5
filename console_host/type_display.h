// The type display of dt: the type of a symbol or type name fetched from the target side one
// record per type id, built into a tree of nodes, and printed as a layout or over memory.
#pragma once

#include "dt_command.h"
#include "target/type_records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace trelvo {

struct TypeNode;

struct MemberRecord {
    std::uint32_t typeTag = 0;  // of the member's type
    char name[128] = {};
    std::uint32_t typeId = 0;
    std::uint32_t offset = 0;
    std::uint32_t bitPosition = kAllOnes;  // all ones when no bit field
    std::int32_t bitLength = 0;      // width of a bit field, at most 64
    std::unique_ptr<TypeNode> type;  // a bit field's: its storage unit's type, not expanded
};

struct EnumeratorRecord {
    char name[128] = {};
    std::int32_t value = 0;
};

struct TypeNode {
    JtTypeRecord record = {};
    std::vector<MemberRecord> members;          // structure: in the order of the member ids
    bool bitFields = false;                     // structure: its last member is a bit field
                                                // (each member still prints by its own kind)
    std::vector<EnumeratorRecord> enumerators;  // enumeration
    std::unique_ptr<TypeNode> target;           // pointer: the pointee; array: the element
};

// Where the value printer's data came from.
struct ValueContext {
    int limit;
    std::uint64_t address;      // of the first byte of the buffer
    const std::uint8_t* data;   // the bytes read
    std::size_t size;
};

// The whole display for the entries that dt built.
void JtGetSymbolType(int count, const DtEntry* entries);
bool JtGetSymbolTypeRequest(std::uint32_t typeId, JtSymbolTypeHandle* handle, JtTypeRecord* record);
bool JtEnumerateSymbolDetails(std::uint32_t typeId, JtSymbolTypeHandle* handle, int limit, TypeNode* node);
void JtDisplayType(int limit, const TypeNode* node);
// offset: where the node's data starts within the context's buffer.
void JtDisplayValue(const ValueContext* context, std::size_t offset, const TypeNode* node);
std::uint32_t JtTypeSize(const TypeNode* node);

// Ctrl-C during a dt: the first time it is seen "^C" is printed, and from then on the expansion
// and the printers stop. Reset at the start of each display.
bool dtInterrupted();
void dtResetInterrupt();

}  // namespace trelvo
