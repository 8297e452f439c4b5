// The front end's global counters and the state words of its request queues, shared by every
// target form (each global is read where its symbol resolves; nothing here reads a record).
#pragma once

#include <cstdint>

namespace brendl {

// The symbol's value read into buffer; false after the lookup's or the read's failure line.
bool readNtfeGlobal(const char* symbol, void* buffer, std::uint32_t size);

// The nineteen counters in reading order, each group's line printed after its last counter. The
// first symbol that does not resolve or cannot be read ends it after its failure line: false.
bool printNtfeCounters();

// A request queue's state from its shared FIFO's tail and head.
const char* ntfeQueueState(std::uint64_t tail, std::uint64_t head);

}  // namespace brendl
