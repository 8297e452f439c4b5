// The Ioctl slot: the requests the host serves, the write gate in front of the writing ones,
// and the typed-read requests that go to the target side.
#include "callbacks.h"

#include "devices.h"
#include "diagnostics.h"
#include "output.h"
#include "target/symbol_eval.h"
#include "target/type_records.h"

#include "jtrace/device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace trelvo {
namespace {

std::uint32_t JtReadIoSpace(void* data, std::uint32_t size)
{
    extapi::IoSpace record;
    if (size < sizeof record) return 0;
    std::memcpy(&record, data, sizeof record);
    if (record.Length > sizeof record.Data) return 0;
    std::uint32_t count = 0;
    bool ok = JtReadMem32(record.Address, &record.Data, record.Length, &count, kSpaceIo);
    record.Length = count;
    std::memcpy(data, &record, sizeof record);
    return ok;
}

std::uint32_t JtWriteIoSpace(void* data, std::uint32_t size)
{
    extapi::IoSpace record;
    if (size < sizeof record) return 0;
    std::memcpy(&record, data, sizeof record);
    if (record.Length > sizeof record.Data) return 0;
    return JtWriteMem32(record.Address, &record.Data, record.Length, nullptr, kSpaceIo);
}

// The physical record: address, byte count, then the bytes themselves inside the record.
bool physicalRecord(void* data, std::uint32_t size, std::uint64_t* address, std::uint32_t* length)
{
    if (size < extapi::kPhysicalHeaderSize) return false;
    std::memcpy(address, data, sizeof *address);
    std::memcpy(length, static_cast<std::uint8_t*>(data) + sizeof *address, sizeof *length);
    return *length <= size - extapi::kPhysicalHeaderSize;
}

std::uint32_t JtReadPhysical(void* data, std::uint32_t size)
{
    std::uint64_t address = 0;
    std::uint32_t length = 0;
    if (!physicalRecord(data, size, &address, &length)) return 0;
    std::uint32_t count = 0;
    bool ok = JtReadMem(address, static_cast<std::uint8_t*>(data) + extapi::kPhysicalHeaderSize, length, &count,
                        kSpacePhysical);
    std::memcpy(static_cast<std::uint8_t*>(data) + sizeof address, &count, sizeof count);
    return ok;
}

std::uint32_t JtWritePhysical(void* data, std::uint32_t size)
{
    std::uint64_t address = 0;
    std::uint32_t length = 0;
    if (!physicalRecord(data, size, &address, &length)) return 0;
    return JtWriteMem(address, static_cast<std::uint8_t*>(data) + extapi::kPhysicalHeaderSize, length, nullptr,
                      kSpacePhysical);
}

std::uint32_t JtIsPtr64(void* data, std::uint32_t size)
{
    if (size < sizeof(std::uint32_t)) return 0;
    std::uint32_t answer = GetTypeSize("ULONG_PTR") == 8;
    std::memcpy(data, &answer, sizeof answer);
    return 1;
}

std::uint32_t dumpSymbolInfo(void* data, std::uint32_t size)
{
    // 0 is success here: a record too short to hold the request is refused as a bad request.
    if (size < extapi::kSymDumpParamSize || size < sizeof(extapi::SymDumpParam)) return kJtBadRequest;
    return JtDumpSymbolInfo(static_cast<extapi::SymDumpParam*>(data), size);
}

std::uint32_t getTypeSize(void* data, std::uint32_t size)
{
    if (size < sizeof(extapi::SymDumpParam)) return 0;
    return JtGetTypeSize(static_cast<const extapi::SymDumpParam*>(data));
}

struct IoctlRow {
    std::uint16_t code;
    const char* name;
    bool writes;
    std::uint32_t (*serve)(void* data, std::uint32_t size);  // null: unsupported
};

const IoctlRow kIoctlRows[] = {
    {extapi::IG_KD_CONTEXT, "IG_KD_CONTEXT", false, nullptr},
    {extapi::IG_READ_CONTROL_SPACE, "IG_READ_CONTROL_SPACE", false, nullptr},
    {extapi::IG_WRITE_CONTROL_SPACE, "IG_WRITE_CONTROL_SPACE", true, nullptr},
    {extapi::IG_READ_IO_SPACE, "IG_READ_IO_SPACE", false, JtReadIoSpace},
    {extapi::IG_WRITE_IO_SPACE, "IG_WRITE_IO_SPACE", true, JtWriteIoSpace},
    {extapi::IG_READ_PHYSICAL, "IG_READ_PHYSICAL", false, JtReadPhysical},
    {extapi::IG_WRITE_PHYSICAL, "IG_WRITE_PHYSICAL", true, JtWritePhysical},
    {extapi::IG_READ_IO_SPACE_EX, "IG_READ_IO_SPACE_EX", false, nullptr},
    {extapi::IG_WRITE_IO_SPACE_EX, "IG_WRITE_IO_SPACE_EX", true, nullptr},
    {extapi::IG_KSTACK_HELP, "IG_KSTACK_HELP", false, nullptr},
    {extapi::IG_SET_THREAD, "IG_SET_THREAD", true, nullptr},
    {extapi::IG_READ_MSR, "IG_READ_MSR", false, nullptr},
    {extapi::IG_WRITE_MSR, "(IG_WRITE_MSR", true, nullptr},
    {extapi::IG_GET_DEBUGGER_DATA, "GET_DEBUGGER_DATA", false, nullptr},
    {extapi::IG_GET_KERNEL_VERSION, "IG_GET_KERNEL_VERSION", false, nullptr},
    {extapi::IG_RELOAD_SYMBOLS, "IG_RELOAD_SYMBOLS", false, nullptr},
    {extapi::IG_GET_SET_SYMPATH, "IG_GET_SET_SYMPATH", false, nullptr},
    {extapi::IG_GET_EXCEPTION_RECORD, "IG_GET_EXCEPTION_RECORD", false, nullptr},
    {extapi::IG_IS_PTR64, "IG_IS_PTR64", false, JtIsPtr64},
    {extapi::IG_DUMP_SYMBOL_INFO, "IG_DUMP_SYMBOL_INFO", false, dumpSymbolInfo},
    {extapi::IG_GET_TYPE_SIZE, "IG_GET_TYPE_SIZE", false, getTypeSize},
    {extapi::IG_GET_TEB_ADDRESS, "IG_GET_TEB_ADDRESS", false, nullptr},
};

// The three field forms the extension's typed reads send, told apart by the field options.
struct FieldForm {
    std::uint32_t bit;
    const char* label;
    bool names;  // type and field name travel with the request
};
const FieldForm kFieldForms[] = {
    {extapi::DBG_DUMP_FIELD_RETURN_ADDRESS, "\nDumpSymbolInfo: GetFieldOffset\n", true},
    {extapi::DBG_DUMP_FIELD_COPY_FIELD_DATA, "\nDumpSymbolInfo: GetFieldData\n", false},
    {extapi::DBG_DUMP_FIELD_FULL_NAME, "\nDumpSymbolInfo: GetShortField\n", true},
};

// Where the field lies in its record, for an extension that keeps it and reads the field itself
// from then on: its offset, size and a bit field's position and width (0 for any other field).
void tellPlacement(extapi::FieldInfo* field, std::uint64_t record, const JtFieldReply& reply)
{
    field->FieldOffset = static_cast<std::uint32_t>(reply.fieldAddress - record);
    field->size = reply.fieldSize;
    // The bits that fieldBitsValue takes, and none where it takes the unit whole.
    const std::uint32_t position = reply.fieldOffset & 0xFF, width = (reply.fieldOffset >> 8) & 0xFF;
    const bool bits = (reply.fieldOffset & kFieldBitsMark) && width != 0 && position + width <= 64;
    field->BitPosition = static_cast<std::uint16_t>(bits ? position : 0);
    field->BitSize = static_cast<std::uint16_t>(bits ? width : 0);
}

// Names go whole or not at all: a name cut to the field's size could match another type or
// field.
bool copyName(char* to, std::size_t size, const char* from)
{
    const char* text = from ? from : "";
    if (std::strlen(text) >= size) return false;
    std::strcpy(to, text);
    return true;
}

// The space the record's options ask the field bytes to be read from.
std::uint32_t recordSpace(const extapi::SymDumpParam* parameters)
{
    return (parameters->Options & extapi::DBG_DUMP_READ_PHYSICAL) ? kSpacePhysical : kSpaceVirtual;
}

}  // namespace

std::uint32_t JtIoctl(std::uint16_t code, void* data, std::uint32_t size)
{
    for (const IoctlRow& row : kIoctlRows) {
        if (row.code != code) continue;
        if (row.writes && !Jt_writeEnabled) {
            std::printf("Trelvo -- Writing to memory not enabled.\n");
            consoleWritten();
            return 0;
        }
        if (!row.serve) return unsuppExt(row.name);
        return row.serve(data, size);
    }
    std::printf("?duvazizar-E-unexpected Ioctl code -- %d\n", code);
    std::printf("?duvazizar-E-logic error -- Ioctl code -- %d\n", code);
    consoleWritten();
    return kUnsupportedResult;
}

std::uint32_t GetTypeSize(const char* typeName)
{
    extapi::SymDumpParam record{};
    record.size = extapi::kSymDumpParamSize;
    record.sName = typeName;
    record.Options = extapi::DBG_DUMP_NO_PRINT | extapi::DBG_DUMP_GET_SIZE_ONLY;
    return ExtensionApis.Ioctl(extapi::IG_GET_TYPE_SIZE, &record, sizeof record);
}

std::uint32_t JtGetTypeSize(const extapi::SymDumpParam* parameters)
{
    const char* name = parameters->sName ? parameters->sName : "";
    std::size_t length = std::strlen(name);
    if (length > kMaxExpressionLength) {
        jtPrintf(kDebugTransfer, "GetTypeSize:len(%d) > %d!\n", static_cast<int>(length), kMaxExpressionLength);
        return 0;
    }
    if (!backDevice()) return 0;
    std::uint32_t typeSize = 0;
    std::uint32_t count = sendToBack(jtrace::IOCTL_JTRACE_GET_TYPE_SIZE, name, static_cast<std::uint32_t>(length + 1),
                                     &typeSize, sizeof typeSize);
    if (count == sizeof typeSize) return typeSize;
    jtPrintf(kDebugTransfer, "devIoctl:GetTypeSize:%s:bytesreturned(%d) != %d\n", name, static_cast<int>(count),
             static_cast<int>(sizeof typeSize));
    return 0;
}

std::uint32_t JtDumpSymbolInfo(extapi::SymDumpParam* parameters, std::uint32_t)
{
    JtFieldRequest request{};
    JtFieldReply reply{};
    request.paramSize = parameters->size;
    request.dumpOptions = parameters->Options;
    request.address = parameters->addr;
    request.fieldCount = parameters->nFields;

    // A record without a field is the record form of GetShortField: a short-field request
    // with a field count of 0.
    extapi::FieldInfo* field = parameters->nFields ? parameters->Fields : nullptr;
    std::uint32_t fieldOptions = field ? field->fOptions : extapi::DBG_DUMP_FIELD_FULL_NAME;
    const FieldForm* form = nullptr;
    for (const FieldForm& f : kFieldForms)
        if (!form && (fieldOptions & f.bit)) form = &f;
    if (!form) {
        jtPrintf(kDebugTransfer, "\nDumpSymbolInfo: invalid fields options (0x%x)\n", fieldOptions);
        return 87;
    }
    if (form->names) {
        if (!copyName(request.typeName, sizeof request.typeName, parameters->sName) ||
            !copyName(request.fieldName, sizeof request.fieldName, field ? field->fName : nullptr))
            return kJtNameTooLong;
        request.fieldOptions = fieldOptions;
    }
    jtPrintf(kDebugTransfer, "%s", form->label);
    std::uint32_t requestLength =
        std::min<std::uint32_t>(parameters->size + 80, static_cast<std::uint32_t>(sizeof request));
    // No reply is the device's answer that the type, the field or a member of the path is unknown.
    if (sendToBack(jtrace::IOCTL_JTRACE_DUMP_SYMBOL_INFO, &request, requestLength, &reply, sizeof reply) !=
        sizeof reply)
        return kJtNotFound;
    const std::uint32_t space = recordSpace(parameters);
    if (!field) {
        // The record form opens the record: one that cannot be read is a failure, as its fields
        // would be. Address 0 only asks whether the type is known.
        std::uint8_t first = 0;
        if (parameters->addr != 0 && !JtReadMem(parameters->addr, &first, sizeof first, nullptr, space))
            return kJtFieldReadFailed;
        return 0;
    }

    // Every form tells the size of the field it found.
    field->size = reply.fieldSize;
    constexpr std::uint32_t kFieldData = extapi::kFieldDataOptions;
    const bool readsField = (fieldOptions & kFieldData) == kFieldData ||
                            !(fieldOptions & extapi::DBG_DUMP_FIELD_RETURN_ADDRESS);
    if (readsField && reply.fieldSize != 0) tellPlacement(field, parameters->addr, reply);
    if ((fieldOptions & kFieldData) == kFieldData) {
        if (reply.fieldAddress != 0) {
            if (!field->pBuffer) return kJtBadRequest;
            // Never more than the extension's buffer holds; it compares the size itself.
            std::uint32_t length = reply.fieldSize;
            if (field->BufferSize != 0) length = std::min(length, field->BufferSize);
            // An unreadable field is a failure: the extension would take the cleared buffer as data.
            if (!JtReadMem(reply.fieldAddress, field->pBuffer, length, nullptr, space)) return kJtFieldReadFailed;
            // A bit field: its own value in place of its storage unit.
            if (reply.fieldOffset != 0 && length <= sizeof(std::uint64_t)) {
                std::uint64_t unit = 0;
                std::memcpy(&unit, field->pBuffer, length);
                unit = fieldBitsValue(unit, reply.fieldOffset);
                std::memcpy(field->pBuffer, &unit, length);
            }
        }
    } else if (fieldOptions & extapi::DBG_DUMP_FIELD_RETURN_ADDRESS) {
        if (fieldOptions & extapi::DBG_DUMP_FIELD_FULL_NAME) field->address = reply.fieldOffset;
    } else if ((fieldOptions & extapi::DBG_DUMP_FIELD_FULL_NAME) && reply.fieldAddress != 0) {
        std::uint64_t value = 0;
        if (!JtReadMem(reply.fieldAddress, &value, std::min<std::uint32_t>(reply.fieldSize, sizeof value), nullptr,
                       space)) {
            field->address = 0;
            return kJtFieldReadFailed;
        }
        field->address = fieldBitsValue(value, reply.fieldOffset);
    }
    return 0;
}

}  // namespace trelvo
