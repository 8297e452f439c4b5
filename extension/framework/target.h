// Target access as every command uses it: symbol lookups, reads with their failure messages, and
// the address-to-symbol lookup.
#pragma once

#include <cstdint>

namespace brendl {

// Reads size bytes in pieces of 1024, testing for a break before every piece but the last. A
// failed piece prints "Read %s @ ... failed.\n" with name and the block's start address. True on
// success and for a size of 0 or less; false on failure or break (silently, flag set).
bool readTargetBlock(std::uint32_t address, const char* name, void* buffer, std::int32_t size);
// The same over a 64-bit target address.
bool readTargetBlockAt(std::uint64_t address, const char* name, void* buffer, std::int32_t size);
// The same with a failure message of the caller's (name, the block's start address).
using ReadFailurePrinter = void (*)(const char* name, std::uint64_t address);
bool readTargetBlockWith(std::uint64_t address, const char* name, void* buffer, std::int32_t size,
                         ReadFailurePrinter printFailure);
// readTargetBlock for a copy that is used whole after a failure: the failed piece and those after
// it are left as zeros, so that the buffer holds only what was read.
bool readTargetBlockKeepingPieces(std::uint32_t address, const char* name, void* buffer, std::int32_t size);
// The same over a 64-bit target address, with a failure message of the caller's; *kept (when
// asked) the number of bytes read whole (size after a whole read).
bool readTargetBlockKeepingPiecesWith(std::uint64_t address, const char* name, void* buffer, std::int32_t size,
                                      ReadFailurePrinter printFailure, std::int32_t* kept = nullptr);
// readTargetBlockKeepingPieces with the number of bytes kept.
bool readTargetBlockKeepingPieces(std::uint32_t address, const char* name, void* buffer, std::int32_t size,
                                  std::int32_t* kept);

// Resolves symbol and reads size bytes there with readTargetBlock, named by the symbol text.
// False without a message when the symbol does not resolve.
bool read_symbol_value(const char* symbol, std::int32_t size, void* buffer);

// The symbol's address, or 0 after printing "GetExpression(%s) failed.\n".
std::uint64_t resolveSymbol(const char* expression);
void reportExpressionFailure(const char* expression);

// One read call for a small record; prints the read-failure message on failure.
bool readTargetRecord(std::uint64_t address, const char* name, void* buffer, std::uint32_t size);

// The host's symbol text for address, in a buffer that the next call overwrites; empty when the
// host knows none. The displacement is fetched and not used.
const char* symbolName(std::uint64_t address);

}  // namespace brendl
