// The old-style debugger extension interface as this suite speaks it on Linux: the callback
// table in its two forms, the command and entry-point signatures, the version record and the
// Ioctl requests with their records.
//
// Target addresses are integers, never host pointers: 32 bits in the first table form,
// 64 bits in the second. Slots are function pointers; the size slot holds the table's real
// size, and an extension copies the whole table. Output takes the printf dialect of msfmt.
//
// The slots are a C boundary: an extension may be plain C built without unwind tables, so no
// exception ever leaves a slot. GetExpression answers 0 for a text that does not resolve (the
// host reports the failed lookup itself, once, when the command returns); the slots and Ioctl
// requests a host does not serve print their message and answer 0 (failure).
#pragma once

#include <cstdint>

namespace extapi {

// The first table form: 32-bit target addresses (the 32-bit-target flavours, the older host).
struct Apis32 {
    std::uint32_t size;  // sizeof(Apis32)
    void (*Output)(const char* format, ...);
    std::uint32_t (*GetExpression)(const char* expression);  // 0: did not resolve
    void (*GetSymbol)(std::uint32_t address, char* buffer, std::uint32_t* displacement);
    std::uint32_t (*Disasm)(std::uint32_t* address, char* buffer, int showEffectiveAddress);
    std::uint32_t (*CheckControlC)();
    std::uint32_t (*ReadProcessMemory)(std::uint32_t address, void* buffer, std::uint32_t size,
                                       std::uint32_t* bytesRead);
    std::uint32_t (*WriteProcessMemory)(std::uint32_t address, const void* buffer, std::uint32_t size,
                                        std::uint32_t* bytesWritten);
    std::uint32_t (*GetThreadContext)(std::uint32_t processor, void* context, std::uint32_t size);
    std::uint32_t (*SetThreadContext)(std::uint32_t processor, void* context, std::uint32_t size);
    std::uint32_t (*Ioctl)(std::uint16_t request, void* data, std::uint32_t size);
    std::uint32_t (*StackTrace)(std::uint32_t frameAddress, std::uint32_t stackAddress,
                                std::uint32_t programCounter, void* frames, std::uint32_t frameCount);
    // ReadProcessMemory whose failure the host does not report: a read made ahead of smaller
    // reads that report their own failures. A host without it leaves it null.
    std::uint32_t (*ReadProcessMemoryUnreported)(std::uint32_t address, void* buffer, std::uint32_t size,
                                                 std::uint32_t* bytesRead);
};

// The second table form: 64-bit target addresses (the 64-bit-target flavour, the newer host).
struct Apis64 {
    std::uint32_t size;  // sizeof(Apis64)
    void (*Output)(const char* format, ...);
    std::uint64_t (*GetExpression)(const char* expression);  // 0: did not resolve
    void (*GetSymbol)(std::uint64_t address, char* buffer, std::uint64_t* displacement);
    std::uint64_t (*Disasm)(std::uint64_t* address, char* buffer, int showEffectiveAddress);
    std::uint32_t (*CheckControlC)();
    std::uint32_t (*ReadProcessMemory)(std::uint64_t address, void* buffer, std::uint32_t size,
                                       std::uint32_t* bytesRead);
    std::uint32_t (*WriteProcessMemory)(std::uint64_t address, const void* buffer, std::uint32_t size,
                                        std::uint32_t* bytesWritten);
    std::uint32_t (*GetThreadContext)(std::uint32_t processor, void* context, std::uint32_t size);
    std::uint32_t (*SetThreadContext)(std::uint32_t processor, void* context, std::uint32_t size);
    std::uint32_t (*Ioctl)(std::uint16_t request, void* data, std::uint32_t size);
    std::uint32_t (*StackTrace)(std::uint64_t frameAddress, std::uint64_t stackAddress,
                                std::uint64_t programCounter, void* frames, std::uint32_t frameCount);
    // As in the first form.
    std::uint32_t (*ReadProcessMemoryUnreported)(std::uint64_t address, void* buffer, std::uint32_t size,
                                                 std::uint32_t* bytesRead);
};

using OutputRoutine = void (*)(const char* format, ...);

// Command exports: (process, thread, current program counter, processor, argument text).
using Command32 = void (*)(void* process, void* thread, std::uint32_t programCounter,
                           std::uint32_t processor, const char* args);
using Command64 = void (*)(void* process, void* thread, std::uint64_t programCounter,
                           std::uint32_t processor, const char* args);

// The entry points every extension exports, by these names.
using DllInit32 = void (*)(Apis32* apis, std::uint16_t majorVersion, std::uint16_t minorVersion);
using DllInit64 = void (*)(Apis64* apis, std::uint16_t majorVersion, std::uint16_t minorVersion);
using CheckVersionFn = void (*)();

struct ExtApiVersion {
    std::uint16_t MajorVersion;
    std::uint16_t MinorVersion;
    std::uint16_t Revision;
    std::uint16_t Reserved;
};
using ExtensionApiVersionFn = ExtApiVersion* (*)();

// Revision of the version record for each table form; a host binds a library only when the
// revision matches its own form.
constexpr std::uint16_t kRevision32 = 5;
constexpr std::uint16_t kRevision64 = 6;

constexpr const char* kInitExport = "WinDbgExtensionDllInit";
constexpr const char* kCheckVersionExport = "CheckVersion";
constexpr const char* kApiVersionExport = "ExtensionApiVersion";

// Ioctl request codes.
enum IoctlRequest : std::uint16_t {
    IG_KD_CONTEXT = 1,
    IG_READ_CONTROL_SPACE = 2,
    IG_WRITE_CONTROL_SPACE = 3,
    IG_READ_IO_SPACE = 4,
    IG_WRITE_IO_SPACE = 5,
    IG_READ_PHYSICAL = 6,
    IG_WRITE_PHYSICAL = 7,
    IG_READ_IO_SPACE_EX = 8,
    IG_WRITE_IO_SPACE_EX = 9,
    IG_KSTACK_HELP = 10,
    IG_SET_THREAD = 11,
    IG_READ_MSR = 12,
    IG_WRITE_MSR = 13,
    IG_GET_DEBUGGER_DATA = 14,
    IG_GET_KERNEL_VERSION = 15,
    IG_RELOAD_SYMBOLS = 16,
    IG_GET_SET_SYMPATH = 17,
    IG_GET_EXCEPTION_RECORD = 18,
    IG_IS_PTR64 = 19,
    IG_DUMP_SYMBOL_INFO = 22,
    IG_GET_TYPE_SIZE = 27,
    IG_GET_TEB_ADDRESS = 128,
};

// IG_READ_PHYSICAL / IG_WRITE_PHYSICAL: 16 + byte count bytes, data from byte 12.
struct Physical {
    std::uint64_t Address;
    std::uint32_t BufLen;  // bytes to transfer; afterwards the bytes transferred
    std::uint8_t Buf[4];
};
static_assert(sizeof(Physical) == 16);
constexpr std::uint32_t kPhysicalHeaderSize = 12;

// IG_READ_IO_SPACE / IG_WRITE_IO_SPACE.
struct IoSpace {
    std::uint32_t Address;
    std::uint32_t Length;  // 1, 2 or 4; afterwards the bytes transferred
    std::uint32_t Data;
};
static_assert(sizeof(IoSpace) == 12);

// Record and field options of the typed-read requests.
constexpr std::uint32_t DBG_DUMP_NO_PRINT = 0x40;
constexpr std::uint32_t DBG_DUMP_GET_SIZE_ONLY = 0x80;
constexpr std::uint32_t DBG_DUMP_READ_PHYSICAL = 0x80000;
constexpr std::uint32_t DBG_DUMP_FIELD_FULL_NAME = 0x8;
constexpr std::uint32_t DBG_DUMP_FIELD_COPY_FIELD_DATA = 0x20;
constexpr std::uint32_t DBG_DUMP_FIELD_RETURN_ADDRESS = 0x1000;

// The field forms the typed-read helpers send, told apart by the host by these values.
constexpr std::uint32_t kFieldOffsetOptions = DBG_DUMP_FIELD_RETURN_ADDRESS | DBG_DUMP_FIELD_FULL_NAME;  // 0x1008
constexpr std::uint32_t kFieldDataOptions =
    DBG_DUMP_FIELD_RETURN_ADDRESS | DBG_DUMP_FIELD_COPY_FIELD_DATA | DBG_DUMP_FIELD_FULL_NAME;  // 0x1028
constexpr std::uint32_t kShortFieldOptions = DBG_DUMP_FIELD_FULL_NAME;  // 0x8

// One field of an IG_DUMP_SYMBOL_INFO request.
struct FieldInfo {
    const char* fName;      // member, or member path with "." between members
    const char* printName;
    std::uint32_t size;     // out: the field's size
    std::uint32_t fOptions;
    std::uint64_t address;  // out: field address, offset or short value by form
    void* pBuffer;          // copy target of the copy-field-data form
    std::uint32_t TypeId;
    std::uint32_t FieldOffset;
    std::uint32_t BufferSize;
    std::uint16_t BitPosition;
    std::uint16_t BitSize;
    std::uint32_t fPointer : 2;
    std::uint32_t fArray : 1;
    std::uint32_t fStruct : 1;
    std::uint32_t fConstant : 1;
    std::uint32_t fStatic : 1;
    std::uint32_t Reserved : 26;
};

// The parameter record of IG_DUMP_SYMBOL_INFO and IG_GET_TYPE_SIZE.
struct SymDumpParam {
    std::uint32_t size;      // kSymDumpParamSize: the record size the wire format carries
    const char* sName;       // [module[.extension]!]type
    std::uint32_t Options;
    std::uint64_t addr;      // target address of the record
    FieldInfo* listLink;
    void* Context;
    void* CallbackRoutine;
    std::uint32_t nFields;
    FieldInfo* Fields;
    std::uint64_t ModBase;
    std::uint32_t TypeId;
    std::uint32_t TypeSize;
    std::uint32_t BufferSize;
    std::uint32_t fPointer : 2;
    std::uint32_t fArray : 1;
    std::uint32_t fStruct : 1;
    std::uint32_t fConstant : 1;
    std::uint32_t Reserved : 27;
};

// The size word of the parameter record, as peers expect it on the wire.
constexpr std::uint32_t kSymDumpParamSize = 72;

}  // namespace extapi
