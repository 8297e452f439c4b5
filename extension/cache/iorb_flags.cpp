/*
 * Maps each one-flag mask of an IORB flags word to the text the cache views print for it, through
 * a row table and the framework's nameOf lookup, with "Unknown IORB Flag" for masks that have no
 * row.
 */
#include "cache/iorb_flags.h"

#include "framework/names.h"

namespace brendl {
namespace {

// Rows are keyed by mask value, not by bit position. Where two names share a mask, both are given,
// joined by "or". Masks 0x400 to 0x2000 and 0x100000 to 0x10000000 have no row.
const NameRow kIorbFlags[] = {
    {0x1, "IORB_HOST_XFER"},
    {0x2, "IORB_CHECKSUM_ERROR_RECONSTRUCT"},
    {0x4, "IORB_RESOURCES_PREALLOCATED"},
    {0x8, "IORB_REQUEST_READY_NOTIFICATION"},
    {0x10, "IORB_USE_BM"},
    {0x20, "IORB_FORCE_UNIT_ACCESS"},
    {0x40, "IORB_COPY_SG"},
    {0x80, "IORB_STOP_SHUTDOWN"},
    {0x100, "IORB_STOP_HOLD"},
    {0x200, "IORB_INTERNAL_HOST_XFER or IORB_TRASKE_DOWNLOAD"},
    {0x4000, "IORB_L2_OPERATION"},
    {0x8000, "IORB_IS_EMBEDDED_STRUCT"},
    {0x10000, "WRITE_IS_NON_BUFFERED_REQ or DIRTY_UNIT"},
    {0x20000, "WRITE_IS_BUFFERED_REQ or DIRTY_CACHE"},
    {0x40000, "RAID_EXPANSION or DIRTY_L2_CACHE"},
    {0x80000, "DIRTY_UNIT_PEER"},
    {0x20000000, "RAID_LOCK_OBTAINED or DIRTY_FORCE"},
    {0x40000000, "RAID_VERIFY_AFTER_READ or DIRTY_CLEAR"},
    {0x80000000, "DIRTY_SET"},
};

}  // namespace

// The argument is looked up against the mask keys above, so callers pass a value such as 0x20000
// rather than 17.
const char* ca_iorb_flag_name(std::uint32_t bit) { return nameOf(kIorbFlags, bit, "Unknown IORB Flag"); }

}  // namespace brendl
