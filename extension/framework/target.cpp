/*
 * Wraps host memory reads and symbol lookups for commands. Block reads go through readPieces,
 * which reads 1024-byte pieces with a break check between them and reports failures through a
 * printer the caller chooses. The keeping-pieces variants also zero what was not read and report
 * how much was kept. symbolName returns text from a static buffer, which a reset hook empties
 * between test cases.
 */
#include "framework/target.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"

#include <cstring>

namespace brendl {
namespace {

constexpr std::int32_t kPiece = 1024;

char symbolText[256];
std::uint64_t symbolDisplacement;

const ResetHook resetSymbolText([] {
    symbolText[0] = '\0';
    symbolDisplacement = 0;
});

// The pieces of a block read; *kept (when asked) the bytes of the pieces read before a failure or
// a break.
bool readPieces(std::uint64_t address, const char* name, void* buffer, std::int32_t size,
                ReadFailurePrinter printFailure, std::int32_t* kept) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::uint64_t from = address;
    std::int32_t left = size;
    std::uint32_t done = 0;
    // Full pieces are taken only while more than one piece remains. A size of exactly 1024 is
    // therefore one final request with no break check, and 2500 reads as 1024, 1024, then 452.
    while (left > kPiece) {
        // A break ends the read without a message, while *kept still holds the bytes of the pieces
        // already finished.
        if (abortRequested())
            return false;
        if (!host::readMemory(from, at, kPiece, &done)) {
            // The message names the block's start address, not the address of the failed piece.
            printFailure(name, address);
            return false;
        }
        from += kPiece;
        at += kPiece;
        left -= kPiece;
        // kept advances only after a piece succeeds, so a failure in the third piece of 2500
        // leaves it at 2048.
        if (kept)
            *kept = size - left;
    }
    // A size of 0 or less skips this read and returns true, with kept set to size.
    if (left > 0 && !host::readMemory(from, at, static_cast<std::uint32_t>(left), &done)) {
        printFailure(name, address);
        return false;
    }
    if (kept)
        *kept = size;
    return true;
}

}  // namespace

bool readTargetBlockWith(std::uint64_t address, const char* name, void* buffer, std::int32_t size,
                         ReadFailurePrinter printFailure) {
    return readPieces(address, name, buffer, size, printFailure, nullptr);
}

bool readTargetBlockKeepingPieces(std::uint32_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlockKeepingPiecesWith(address, name, buffer, size, host::printReadFailed);
}

bool readTargetBlockKeepingPieces(std::uint32_t address, const char* name, void* buffer, std::int32_t size,
                                  std::int32_t* kept) {
    return readTargetBlockKeepingPiecesWith(address, name, buffer, size, host::printReadFailed, kept);
}

bool readTargetBlockKeepingPiecesWith(std::uint64_t address, const char* name, void* buffer, std::int32_t size,
                                      ReadFailurePrinter printFailure, std::int32_t* kept) {
    std::int32_t done = 0;
    bool read = readPieces(address, name, buffer, size, printFailure, &done);
    // Zeroes everything from the first byte not kept, including any bytes a failed piece partly
    // wrote. With size 2500 and a failure in the third piece, bytes 2048 to 2499 become zero.
    if (!read && size > done)
        std::memset(static_cast<unsigned char*>(buffer) + done, 0, static_cast<std::size_t>(size - done));
    if (kept)
        *kept = done;
    return read;
}

bool readTargetBlockAt(std::uint64_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlockWith(address, name, buffer, size, host::printReadFailed);
}

bool readTargetBlock(std::uint32_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlockAt(address, name, buffer, size);
}

// Unlike resolveSymbol, a symbol that does not resolve returns false with nothing printed.
bool read_symbol_value(const char* symbol, std::int32_t size, void* buffer) {
    std::uint64_t address = host::getExpression(symbol);
    if (address == 0)
        return false;
    return readTargetBlockAt(address, symbol, buffer, size);
}

void reportExpressionFailure(const char* expression) { out("GetExpression(%s) failed.\n", expression); }

std::uint64_t resolveSymbol(const char* expression) {
    std::uint64_t address = host::getExpression(expression);
    if (address == 0)
        reportExpressionFailure(expression);
    return address;
}

// Makes a single host request, with no splitting and no break check.
bool readTargetRecord(std::uint64_t address, const char* name, void* buffer, std::uint32_t size) {
    std::uint32_t done = 0;
    if (host::readMemory(address, buffer, size, &done))
        return true;
    host::printReadFailed(name, address);
    return false;
}

const char* symbolName(std::uint64_t address) {
    // The buffer is emptied first so that a failed lookup returns empty text, and the last byte is
    // forced to NUL in case the host filled the buffer to its end.
    symbolText[0] = '\0';
    host::getSymbol(address, symbolText, &symbolDisplacement);
    symbolText[sizeof symbolText - 1] = '\0';
    return symbolText;
}

}  // namespace brendl
