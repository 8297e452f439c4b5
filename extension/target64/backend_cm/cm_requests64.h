// The configuration manager's requests as a 64-bit target keeps them: CM_REQUEST records read by
// type and field name, printed whole or one row each, and the queues they wait on.
#pragma once

#include "framework/profile.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kCmRequests64 = flavourBit(Flavour::t64);

// A field of sizeof value bytes of the record at address into value; false after the
// read-failure text naming the type, the field and address.
template <class T>
bool readField(std::uint64_t address, const char* type, const char* field, T& value) {
    value = 0;
    if (GetFieldData(address, type, field, sizeof value, &value) == 0)
        return true;
    printFieldDataFailure(type, field, address);
    return false;
}

// The line of a special identifier (top four bits of the low word 1100).
void cm_print_special_request(std::uint64_t value);
// One request in full, or the line of a special identifier. Marker bits 0 and 1 (pigeon-hole and
// erase-database identifiers) are named and cleared before the record is read. False when the
// record could not be read: its failure text is left without a line end.
bool cm_print_request(std::uint64_t value);
// The DB_ACTION at address.
void cmdbaction_print(std::uint64_t address);
// The database operation of the request at address.
void cmdbte_print_op(std::uint64_t address);

// The row of the request at address, its next link into next; false after a failed read's text.
bool cm_print_queue_element(std::uint64_t request, std::uint64_t& next);
// The queue whose QUEUE_HEADER is at header: its count, the columns and at most count rows, ending
// at a zero link, a failed row, a break or the walk bound; an empty queue says so.
void cm_print_queue(std::uint64_t header);
// count requests from first, each whole with its database operation, on the walk rules.
void cmdbop_print_ops(std::uint64_t first, std::uint32_t count);

}  // namespace brendl::t64
