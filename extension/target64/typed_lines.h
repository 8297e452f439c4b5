// Line helpers over the typed reads that the 64-bit-target families share: a record read started,
// its fields printed by name with the low 32 bits of their values, and the plain byte and word
// reads the views take beside the typed reads (kept whole, cleared, or zero when short).
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The record form of GetShortField: true when the host took the record. The field reads that
// follow name fields of this record until the next record read.
bool startRecord(std::uint64_t address, const char* type);
// A field of the record read last; 0 when it cannot be read.
std::uint64_t fieldValue(const char* field);
inline std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// format with the field's low 32 bits.
void fieldLine(const char* format, const char* field);
// format with "YES" when the whole field is nonzero, else "NO".
void fieldYesNo(const char* format, const char* field);
// format with "TRUE" when the whole field is nonzero, else "FALSE".
void fieldTrueFalse(const char* format, const char* field);
// The number line, then "\t\t%s\n" with the name of the field's low 32 bits; the field is read once
// for each.
void fieldNamedLine(const char* format, const char* field, const char* (*name)(std::uint32_t));

// The field's offset inside type; false after "Error in reading %s offset of %s \n".
bool fieldOffset(const char* type, const char* field, std::uint32_t* offset);

// Four bytes at address with the read callback; 0 when the read fails or comes back short, so
// nothing is shown from an unfilled buffer.
std::uint32_t readWord(std::uint64_t address);
// Eight bytes at address the same way; false, with value 0, when the read fails or comes back short.
bool readQuad(std::uint64_t address, std::uint64_t& value);

// size bytes at address in one read; false after "Read %s @ 0x%p failed.\n" with name and address
// when the read fails or comes back short.
bool readBytes(std::uint64_t address, const char* name, void* buffer, std::uint32_t size);
// readBytes for a value that is used after its failure too: the bytes the read did not bring are 0.
// done, when given, receives how many bytes the read brought (size on success).
bool readBytesOrZero(std::uint64_t address, const char* name, void* buffer, std::uint32_t size,
                     std::uint32_t* done = nullptr);
// The bytes the host did not bring of a read that came back with done of size: cleared.
void clearUnread(void* buffer, std::uint32_t done, std::uint32_t size);
// size bytes at address in one read whose failure nobody reports, the host included, so that no
// text breaks the line being printed; the bytes the read did not bring are 0. False when it failed
// or came back short.
bool readBytesUnreported(std::uint64_t address, void* buffer, std::uint32_t size);

}  // namespace brendl::t64
