// The cache table section of the 64-bit-target drt (-c): the write and read cache tables and their
// LRU queues, read by type and field name.
#pragma once

namespace brendl::t64 {

void drt_print_cache_tables();

}  // namespace brendl::t64
