/*
 * Maps a cache page's flag bits to short lock names and lists the driver's seven wait queues.
 * ca_print_page_locks scans kLockTexts in table order, so the names come out from the highest bit
 * down, each followed by its own blank. kCacheWaitQueueTable pairs each queue's symbol with the
 * title printed before that queue's contents.
 */
#include "cache/page_lock_names.h"

#include "framework/output.h"

namespace brendl {
namespace {

struct LockText {
    std::uint32_t bit;
    const char* text;
};
// Each entry tests one bit, so a flag word with several bits set prints several names on one line,
// and bits with no entry print nothing.
constexpr LockText kLockTexts[] = {
    {0x80000000, "Flsh "}, {0x40000000, "Wrte "}, {0x20000000, "Read "}, {0x10000000, "Bfil "},
    {0x08000000, "Rsvd "}, {0x04000000, "SP-A "}, {0x02000000, "SP-B "}, {0x01000000, "Swap "},
    {0x00200000, "PreF "}, {0x00100000, "Prio "}, {0x00080000, "Exmt "}, {0x00040000, "Finl "},
    {0x00020000, "FPrf "}, {0x00010000, "Abrt "}, {0x00008000, "PFPg "}, {0x00004000, "Wtch "},
    {0x00002000, "SwpA "}, {0x00001000, "SwIQ "}, {0x00000800, "SortC "}, {0x00000400, "SortU "},
};

}  // namespace

void ca_print_page_locks(std::uint32_t flags) {
    for (const LockText& lock : kLockTexts)
        if (flags & lock.bit)
            out("%s", lock.text);
}

// The first kWriteWaitQueues entries are the write cache's queues; the rest are the read cache's.
const CacheWaitQueue kCacheWaitQueueTable[kCacheWaitQueues] = {
    {"VERIDADOR!ca_waiting_for_sgl_queue", "\nca_waiting_for_sgl_queue \n"},
    {"VERIDADOR!ca_waiting_for_pages_queue", "\nca_waiting_for_pages_queue \n"},
    {"VERIDADOR!ca_waiting_for_flush_sgl_queue", "\nca_waiting_for_flush_sgl_queue \n"},
    {"VERIDADOR!ca_waiting_for_fed_queue", "\nca_waiting_for_fed_queue \n"},
    {"VERIDADOR!ca_waiting_for_flushes_queue", "\nca_waiting_for_flushes_queue \n"},
    {"VERIDADOR!ca_waiting_read_sgl_queue", "\nca_waiting_read_sgl_queue \n"},
    {"VERIDADOR!ca_waiting_for_read_cache_pages_queue", "\nca_waiting_for_read_cache_pages_queue \n"},
};

}  // namespace brendl
