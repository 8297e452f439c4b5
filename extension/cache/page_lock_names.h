// The names of a cache page's lock bits and the cache driver's wait queues, shared by the page
// printers and queue views of both target widths. Record-free.
#pragma once

#include <cstdint>

namespace brendl {

// Prints the text of every set lock bit of a page's flag word, bit 31 down to bit 10; bits 22 and
// 0-9 have no name.
void ca_print_page_locks(std::uint32_t flags);

struct CacheWaitQueue {
    const char* symbol;
    const char* title;
};
// In print order: the write cache's five, then the read cache's two.
constexpr std::uint32_t kCacheWaitQueues = 7;
constexpr std::uint32_t kWriteWaitQueues = 5;
extern const CacheWaitQueue kCacheWaitQueueTable[kCacheWaitQueues];

}  // namespace brendl
