// Typed target access of the 64-bit-target flavour: records are found by symbol and read field by
// field, by type name and field name, through the host's type information (Ioctl requests 22, 27
// and 19). Target addresses are 64-bit throughout; a 32-bit offset or size is zero-extended before
// it is added.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Raised when a field does not fit the caller's buffer: the running command is abandoned (the
// export wrapper catches it) and the library stays usable for the next one.
struct CommandAbandoned {};

// The type's size in bytes; 0 when the host does not know the type.
std::uint32_t GetTypeSize(const char* type);

// 0 on success. offset receives the field's offset inside type, also when the host failed.
std::uint32_t GetFieldOffset(const char* type, const char* field, std::uint32_t* offset);
// The field's size in bytes as the type information gives it (an array's whole length); 0 when the
// host does not know the field.
std::uint32_t GetFieldSize(const char* type, const char* field);

// The field of the record of type at address, zero-extended into buffer (size bytes, cleared
// first). 0 on success. Where the host tells the field's place, it is kept for the rest of the
// command (at most 4096 places, then the store starts over) and the field read directly. A field larger than size prints "Not enough space to read %s-%s\n" and
// raises CommandAbandoned. The request carries size as the buffer's size: the host copies a field
// only when it fits.
std::uint32_t GetFieldData(std::uint64_t address, const char* type, const char* field, std::uint32_t size,
                           void* buffer);

// A record read whole, once, for a command that reads several of its fields: a field whose place
// GetFieldData has kept is taken from the copy; any other field, and every field of a record
// that could not be read whole (its type unknown, larger than kRecordRoom, or its bytes not all
// readable), is read as GetFieldData reads it, with the same results and failure texts. The
// type's size is asked once per command.
constexpr std::uint32_t kRecordRoom = 1024;
struct RecordCopy {
    std::uint64_t address = 0;
    const char* type = "";
    std::uint32_t size = 0;  // bytes held; 0 when the record is read field by field
    std::uint8_t bytes[kRecordRoom];
};
void readRecord(RecordCopy& record, std::uint64_t address, const char* type);
std::uint32_t GetFieldData(const RecordCopy& record, const char* field, std::uint32_t size, void* buffer);
// size bytes at offset of the record from the copy; false when the copy does not hold them all.
bool copiedBytes(const RecordCopy& record, std::uint32_t offset, void* buffer, std::uint32_t size);

// GetFieldOffset whose successful answers are kept for the rest of the command.
std::uint32_t keptFieldOffset(const char* type, const char* field, std::uint32_t* offset);

// Record form (any nonzero low 16 bits in flags; bit 1 also reads physical memory): remembers
// type, address and the physical flag for the field reads that follow and checks the record with
// the host; 1 for address 0 (nothing sent), else the host's result, 0 on success.
// Field form (flags 0, address 0, name = the field): the field of the remembered record as an
// unsigned number, 0 when the host fails or the remembered record is at address 0.
std::uint64_t GetShortField(std::uint64_t address, const char* name, std::uint32_t flags);
constexpr std::uint32_t kShortRecord = 1;  // the flag words the commands pass
constexpr std::uint32_t kShortField = 0;

// 1 when the target's pointers are 64-bit. An answer of the host is kept for the rest of the load;
// a failed request is asked again next time.
std::uint32_t IsPtr64();

// Reads size bytes in pieces of 1024, testing for a break before every piece but the last (a
// break: false, abort flag set, nothing printed). A failed piece prints
// "Read %s @ 0x%I64X failed.\n" with name and the block's start address. True for size <= 0.
bool readTargetBlock64(std::uint64_t address, const char* name, void* buffer, std::int32_t size);
// readTargetBlock64 for a copy that is used whole after a failure: the failed piece and those after
// it are left as zeros.
bool readTargetBlock64KeepingPieces(std::uint64_t address, const char* name, void* buffer, std::int32_t size);

// readTargetBlock64 at the symbol's address, named by the symbol text; false, silently, when the
// symbol does not resolve.
bool read_symbol_value64(const char* symbol, std::int32_t size, void* buffer);

// The 32-bit-address form, for targets whose pointers are 32-bit: the low 32 bits of the symbol's
// address, read with readTargetBlock (which reports its own failures); false when they are 0.
bool read_symbol_value(const char* symbol, std::int32_t size, void* buffer);

// A target pointer at address: GetTypeSize("ULONG_PTR") bytes (at most 8) into a value that starts
// at 0. A short read prints "Error:Failed to Read address from 0x%p for %s\n" with address and
// type; the value read so far is returned either way.
std::uint64_t readTargetPointer(std::uint64_t address, const char* type);

// The pointer in field of the record of type at record. False, after the offset failure text,
// when the type has no such field; otherwise *value is the pointer read (see readTargetPointer).
bool readPointerField(std::uint64_t record, const char* type, const char* field, std::uint64_t* value);

// The same reads for the views in which a pointer read short counts as 0 after its text: the
// bytes that did come back are not followed.
std::uint64_t readTargetPointerOrZero(std::uint64_t address, const char* type);
bool readPointerFieldOrZero(std::uint64_t record, const char* type, const char* field, std::uint64_t* value);

// The failure texts of the typed reads.
void printFieldDataFailure(const char* type, const char* field, std::uint64_t address);  // "Err reading ..."
void printFieldOffsetFailure(const char* field, const char* type);  // "Error in reading %s offset of %s \n"
void printPointerReadFailure(std::uint64_t address, const char* type);
void printPointerReadFailure(const char* type);  // the cache views' form, without the address

}  // namespace brendl::t64
