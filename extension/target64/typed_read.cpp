#include "target64/typed_read.h"

#include "extapi/extapi.h"
#include "framework/command_number.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/target.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <string>

namespace brendl::t64 {
namespace {

// The record that the field form of GetShortField reads; the record form replaces it.
struct RememberedRecord {
    std::string type;
    std::uint64_t address = 0;
    bool physical = false;
};
RememberedRecord remembered;

enum class PointerWidth { NotAsked, Bits32, Bits64 };
PointerWidth pointerWidth = PointerWidth::NotAsked;

// Where a field lies in its record, as the host placed it when it read the field: a command
// that reads the field again, of this record or another of its type, reads the bytes itself.
// Kept by type and field text for the rest of the command; only fields the host found and read
// are kept, so a field the host cannot place is asked again and fails again.
struct Placement {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint16_t bitPosition = 0;
    std::uint16_t bitSize = 0;  // 0: no bit field
};
// Keyed by fieldKey's text.
std::unordered_map<std::string, Placement> placements;
// Places kept for one command at most (field texts may be made from target values).
constexpr std::size_t kPlacementLimit = 4096;
std::uint64_t placementsCommand = 0;
// The command's answers of the host that readRecord and keptFieldOffset keep, under the same
// limit: type sizes and field offsets.
std::unordered_map<std::string, std::uint32_t> typeSizes;
std::unordered_map<std::string, std::uint32_t> offsets;

// The key of a type's field: both texts, the type's ending in its NUL. Made in one buffer that
// is used again, as it is made for every field read.
const std::string& fieldKey(const char* type, const char* field) {
    static std::string key;
    key.assign(type);
    key.push_back('\0');
    key.append(field);
    return key;
}

// What the host answers when it placed a field but could not read its bytes.
constexpr std::uint32_t kFieldUnreadable = 30;
// Written into a request before it goes: a host that does not tell where the field lies leaves
// them, and nothing is kept.
constexpr std::uint32_t kNotPlaced = 0xFFFFFFFF;
constexpr std::uint16_t kNoBits = 0xFFFF;

const ResetHook resetTypedReads([] {
    remembered = RememberedRecord{};
    pointerWidth = PointerWidth::NotAsked;
    placements.clear();
    typeSizes.clear();
    offsets.clear();
    placementsCommand = 0;
});

// Starts the kept answers afresh when a new command runs.
void keptForThisCommand() {
    if (placementsCommand != commandNumber()) {
        placements.clear();
        typeSizes.clear();
        offsets.clear();
        placementsCommand = commandNumber();
    }
}

template <class Store, class Key, class Value>
void keep(Store& store, const Key& key, const Value& value) {
    keptForThisCommand();
    if (store.size() >= kPlacementLimit)
        store.clear();
    store[key] = value;
}

const Placement* placed(const char* type, const char* field) {
    keptForThisCommand();
    auto found = placements.find(fieldKey(type, field));
    return found == placements.end() ? nullptr : &found->second;
}

void askPlacement(extapi::FieldInfo& info) {
    info.FieldOffset = kNotPlaced;
    info.BitSize = kNoBits;
}

void keepPlacement(const char* type, const char* field, const extapi::FieldInfo& info) {
    if (info.FieldOffset == kNotPlaced || info.BitSize == kNoBits || info.size == 0)
        return;
    keep(placements, fieldKey(type, field),
         Placement{info.FieldOffset, info.size, info.BitPosition, info.BitSize});
}

// The field of the record at address as the host reads it: its bytes (at most room of them) at
// the record's address plus the offset, a bit field's own bits in place of its storage unit; an
// address of 0 reads nothing. The bytes come from copy when it holds them. 0, or
// kFieldUnreadable with the buffer cleared.
std::uint32_t readPlaced(std::uint64_t address, const Placement& p, void* buffer, std::uint32_t room,
                         const RecordCopy* copy = nullptr) {
    const std::uint64_t at = address + p.offset;
    if (at == 0)
        return 0;
    const std::uint32_t length = std::min(p.size, room);
    std::uint32_t done = 0;
    if (copy && copiedBytes(*copy, p.offset, buffer, length)) {
        // taken from the record's copy
    } else if (!host::readMemory(at, buffer, length, &done) || done != length) {
        std::memset(buffer, 0, room);
        return kFieldUnreadable;
    }
    if (p.bitSize != 0 && length <= sizeof(std::uint64_t)) {
        std::uint64_t unit = 0;
        std::memcpy(&unit, buffer, length);
        unit >>= p.bitPosition;
        if (p.bitSize < 64)
            unit &= (std::uint64_t{1} << p.bitSize) - 1;
        std::memcpy(buffer, &unit, length);
    }
    return 0;
}

constexpr std::uint32_t kShortFormMask = 0xFFFF;
constexpr std::uint32_t kShortPhysical = 0x2;

extapi::SymDumpParam dumpParam(const char* type, std::uint32_t options, std::uint64_t address,
                               extapi::FieldInfo* field) {
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    param.sName = type;
    param.Options = options;
    param.addr = address;
    param.nFields = field ? 1 : 0;
    param.Fields = field;
    return param;
}

std::uint32_t dumpSymbolInfo(extapi::SymDumpParam& param) {
    return host::ioctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param);
}

std::uint32_t recordOptions(bool physical) {
    return extapi::DBG_DUMP_NO_PRINT | (physical ? extapi::DBG_DUMP_READ_PHYSICAL : 0);
}

void printBlockReadFailure(const char* name, std::uint64_t address) {
    out("Read %s @ 0x%I64X failed.\n", name, address);
}

}  // namespace

std::uint32_t GetTypeSize(const char* type) {
    extapi::SymDumpParam param =
        dumpParam(type, extapi::DBG_DUMP_NO_PRINT | extapi::DBG_DUMP_GET_SIZE_ONLY, 0, nullptr);
    return host::ioctl(extapi::IG_GET_TYPE_SIZE, &param, sizeof param);
}

std::uint32_t GetFieldOffset(const char* type, const char* field, std::uint32_t* offset) {
    extapi::FieldInfo info{};
    info.fName = field;
    info.printName = "";
    info.fOptions = extapi::kFieldOffsetOptions;
    extapi::SymDumpParam param = dumpParam(type, extapi::DBG_DUMP_NO_PRINT, 0, &info);
    std::uint32_t result = dumpSymbolInfo(param);
    *offset = static_cast<std::uint32_t>(info.address - param.addr);
    return result;
}

std::uint32_t GetFieldSize(const char* type, const char* field) {
    extapi::FieldInfo info{};
    info.fName = field;
    info.printName = "";
    info.fOptions = extapi::kFieldOffsetOptions;
    extapi::SymDumpParam param = dumpParam(type, extapi::DBG_DUMP_NO_PRINT, 0, &info);
    return dumpSymbolInfo(param) == 0 ? info.size : 0;
}

namespace {

std::uint32_t fieldData(std::uint64_t address, const char* type, const char* field, std::uint32_t size,
                        void* buffer, const RecordCopy* copy) {
    std::memset(buffer, 0, size);
    if (const Placement* p = placed(type, field)) {
        if (size < p->size) {
            out("Not enough space to read %s-%s\n", type, field);
            throw CommandAbandoned{};
        }
        return readPlaced(address, *p, buffer, size, copy);
    }
    extapi::FieldInfo info{};
    info.fName = field;
    info.fOptions = extapi::kFieldDataOptions;
    info.pBuffer = buffer;
    info.BufferSize = size;
    askPlacement(info);
    extapi::SymDumpParam param = dumpParam(type, extapi::DBG_DUMP_NO_PRINT, address, &info);
    std::uint32_t result = dumpSymbolInfo(param);
    if (size < info.size) {
        out("Not enough space to read %s-%s\n", type, field);
        throw CommandAbandoned{};
    }
    if (result == 0)
        keepPlacement(type, field, info);
    return result;
}

}  // namespace

std::uint32_t GetFieldData(std::uint64_t address, const char* type, const char* field, std::uint32_t size,
                           void* buffer) {
    return fieldData(address, type, field, size, buffer, nullptr);
}

void readRecord(RecordCopy& record, std::uint64_t address, const char* type) {
    record.address = address;
    record.type = type;
    record.size = 0;
    keptForThisCommand();
    auto known = typeSizes.find(type);
    std::uint32_t size = known != typeSizes.end() ? known->second : GetTypeSize(type);
    if (size != 0 && known == typeSizes.end())
        keep(typeSizes, std::string(type), size);
    if (size == 0 || size > kRecordRoom || address == 0 || address + size < address)
        return;
    std::uint32_t done = 0;
    if (host::readMemory(address, record.bytes, size, &done) && done == size)
        record.size = size;
}

std::uint32_t GetFieldData(const RecordCopy& record, const char* field, std::uint32_t size, void* buffer) {
    return fieldData(record.address, record.type, field, size, buffer, &record);
}

bool copiedBytes(const RecordCopy& record, std::uint32_t offset, void* buffer, std::uint32_t size) {
    if (offset > record.size || size > record.size - offset)
        return false;
    std::memcpy(buffer, record.bytes + offset, size);
    return true;
}

std::uint32_t keptFieldOffset(const char* type, const char* field, std::uint32_t* offset) {
    keptForThisCommand();
    auto known = offsets.find(fieldKey(type, field));
    if (known != offsets.end()) {
        *offset = known->second;
        return 0;
    }
    std::uint32_t result = GetFieldOffset(type, field, offset);
    if (result == 0)
        keep(offsets, fieldKey(type, field), *offset);
    return result;
}

std::uint64_t GetShortField(std::uint64_t address, const char* name, std::uint32_t flags) {
    if (flags & kShortFormMask) {
        remembered.type = name ? name : "";
        remembered.address = address;
        remembered.physical = (flags & kShortPhysical) != 0;
        if (address == 0)
            return 1;
        extapi::SymDumpParam param =
            dumpParam(remembered.type.c_str(), recordOptions(remembered.physical), address, nullptr);
        return dumpSymbolInfo(param);
    }
    // A record at address 0 has no fields to read; its field reads give 0 without asking.
    if (remembered.address == 0)
        return 0;
    const Placement* p = remembered.physical ? nullptr : placed(remembered.type.c_str(), name);
    if (p) {
        std::uint64_t value = 0;
        return readPlaced(remembered.address, *p, &value, sizeof value) == 0 ? value : 0;
    }
    extapi::FieldInfo info{};
    info.fName = name;
    info.fOptions = extapi::kShortFieldOptions;
    askPlacement(info);
    extapi::SymDumpParam param =
        dumpParam(remembered.type.c_str(), recordOptions(remembered.physical), remembered.address, &info);
    if (dumpSymbolInfo(param) != 0)
        return 0;
    keepPlacement(remembered.type.c_str(), name, info);
    return info.address;
}

std::uint32_t IsPtr64() {
    if (pointerWidth == PointerWidth::NotAsked) {
        std::uint32_t answer = 0;
        if (host::ioctl(extapi::IG_IS_PTR64, &answer, sizeof answer) == 0)
            return 0;
        pointerWidth = answer ? PointerWidth::Bits64 : PointerWidth::Bits32;
    }
    return pointerWidth == PointerWidth::Bits64 ? 1 : 0;
}

bool readTargetBlock64(std::uint64_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlockWith(address, name, buffer, size, printBlockReadFailure);
}

bool readTargetBlock64KeepingPieces(std::uint64_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlockKeepingPiecesWith(address, name, buffer, size, printBlockReadFailure);
}

bool read_symbol_value64(const char* symbol, std::int32_t size, void* buffer) {
    std::uint64_t address = host::getExpression(symbol);
    return address != 0 && readTargetBlock64(address, symbol, buffer, size);
}

bool read_symbol_value(const char* symbol, std::int32_t size, void* buffer) {
    auto address = static_cast<std::uint32_t>(host::getExpression(symbol));
    return address != 0 && readTargetBlock(address, symbol, buffer, size);
}

namespace {

// A target pointer at address into *value (cleared first); false after the pointer text when
// fewer bytes come back, *value then holding those that did.
bool readPointerWhole(std::uint64_t address, const char* type, std::uint64_t* value) {
    *value = 0;
    std::uint32_t done = 0;
    std::uint32_t width = std::min<std::uint32_t>(GetTypeSize("ULONG_PTR"), sizeof *value);
    host::readMemory(address, value, width, &done);
    if (done == width)
        return true;
    printPointerReadFailure(address, type);
    return false;
}

bool pointerField(std::uint64_t record, const char* type, const char* field, std::uint64_t* value,
                  std::uint64_t (*read)(std::uint64_t, const char*)) {
    std::uint32_t offset = 0;
    if (GetFieldOffset(type, field, &offset) != 0) {
        printFieldOffsetFailure(field, type);
        return false;
    }
    *value = read(record + offset, type);
    return true;
}

}  // namespace

std::uint64_t readTargetPointer(std::uint64_t address, const char* type) {
    std::uint64_t value = 0;
    readPointerWhole(address, type, &value);
    return value;
}

bool readPointerField(std::uint64_t record, const char* type, const char* field, std::uint64_t* value) {
    return pointerField(record, type, field, value, readTargetPointer);
}

std::uint64_t readTargetPointerOrZero(std::uint64_t address, const char* type) {
    std::uint64_t value = 0;
    return readPointerWhole(address, type, &value) ? value : 0;
}

bool readPointerFieldOrZero(std::uint64_t record, const char* type, const char* field, std::uint64_t* value) {
    return pointerField(record, type, field, value, readTargetPointerOrZero);
}

void printFieldDataFailure(const char* type, const char* field, std::uint64_t address) {
    out("Err reading %s field:%s at %p\n", type, field, address);
}

void printFieldOffsetFailure(const char* field, const char* type) {
    out("Error in reading %s offset of %s \n", field, type);
}

void printPointerReadFailure(std::uint64_t address, const char* type) {
    out("Error:Failed to Read address from 0x%p for %s\n", address, type);
}

void printPointerReadFailure(const char* type) { out("Error:Failed to Read address for %s\n", type); }

}  // namespace brendl::t64
