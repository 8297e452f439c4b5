// Configuration-manager requests as the CM views print them: one request in full, one row of a
// queue table, and a whole queue from a copy of its QUEUE_HEADER.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The two words of a QUEUE_HEADER that the views use.
struct CmQueue {
    std::uint32_t first;
    std::uint32_t count;
};

// The queue header at offset of a host copy (a QUEUE_HEADER itself at 0).
CmQueue cmQueueAt(const View& record, std::uint32_t offset);
// Reads the QUEUE_HEADER at address under name; false after the read-failure message.
bool readCmQueue(std::uint64_t address, const char* name, CmQueue& queue);
// A host copy of one CM_REQUEST.
Record cmRequestRecord();

// One request in full, or the line of a special identifier. 1 when printed to its end (or a
// special identifier), 0 after a failed read and for a request without a request block; the
// older drivers' walks go on either way (CmRequestRules::printEndsWalk).
int cm_print_request(std::uint32_t value);
// The row of the request at address; its next link into next. 0 when the request cannot be read.
// A clock that cannot be read is reported and the row printed with the age 0.0, or, where the row
// needs the clock, left out (0).
int cm_print_queue_element(std::uint32_t address, std::uint32_t* next);
// The column header of the queue tables.
void cm_print_queue_columns();
// "Count: %d\n", the columns and the rows from first: at most count rows, ending at a null link
// (the older drivers read it and fail), a row that cannot be printed, a break or the walk bound.
// An empty queue says so.
void cm_print_queue(CmQueue queue);

}  // namespace brendl
