#include "drvobj_trace/backend_names.h"

#include "framework/names.h"

namespace brendl {
namespace {

const NameRow kLockFlags[] = {
    {0x1, "LOCK_FLAG_READ"},
    {0x2, "LOCK_FLAG_WRITE"},
    {0x4, "LOCK_FLAG_HOLE"},
    {0x8, "LOCK_FLAG_ONLY"},
};

}  // namespace

const char* lock_flag_name(std::uint32_t bit) { return nameOf(kLockFlags, bit, "Unknown LOCK_REQUEST flag"); }

}  // namespace brendl
