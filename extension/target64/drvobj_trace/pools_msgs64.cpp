#include "target64/drvobj_trace/pools_msgs64.h"

#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

bool readFieldBytes(std::uint64_t record, const char* type, const char* field, std::uint32_t size,
                    std::uint64_t& value) {
    value = 0;
    if (record != 0 && GetFieldData(record, type, field, std::min<std::uint32_t>(size, sizeof value), &value) == 0)
        return true;
    value = 0;
    printFieldDataFailure(type, field, record);
    return false;
}

}  // namespace brendl::t64
