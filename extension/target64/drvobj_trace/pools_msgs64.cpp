/*
 * Reads one named field of a target record and zero-extends it into 64 bits. The address-and-type
 * form wraps its arguments in a RecordCopy that holds no fields, then hands off to the record
 * form.
 */
#include "target64/drvobj_trace/pools_msgs64.h"

#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

bool readFieldBytes(const RecordCopy& record, const char* field, std::uint32_t size, std::uint64_t& value) {
    value = 0;
    // The width is capped at value's 8 bytes, so a larger size cannot write past it.
    if (record.address != 0 && GetFieldData(record, field, std::min<std::uint32_t>(size, sizeof value), &value) == 0)
        return true;
    // This reset means a caller never sees bytes left by a failed read.
    value = 0;
    printFieldDataFailure(record.type, field, record.address);
    return false;
}

bool readFieldBytes(std::uint64_t record, const char* type, const char* field, std::uint32_t size,
                    std::uint64_t& value) {
    RecordCopy fields;  // nothing held: every field asked of the host
    fields.address = record;
    fields.type = type;
    return readFieldBytes(fields, field, size, value);
}

}  // namespace brendl::t64
