// The three type requests: type size, one field of a record, and type descriptions.
#include "target/type_info.h"

#include "target/target_state.h"
#include "target/type_eval.h"

#include "jtrace/pe_headers.h"
#include "symbols/file_search.h"
#include "symbols/symbols.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>
#include <vector>

namespace trelvo {
namespace {

constexpr const char* kPointerSizeType = "ULONG_PTR";

bool terminatedWithin(const char* text, std::size_t length) { return std::memchr(text, '\0', length) != nullptr; }

// PE machine types and their pointer size.
struct MachinePointer {
    std::uint16_t machine;
    std::uint32_t size;
};
constexpr MachinePointer kMachinePointers[] = {{0x8664, 8}, {0xAA64, 8}, {0x014C, 4}, {0x01C4, 4}};
constexpr std::size_t kPeHeadBytes = 64 * 1024;  // the headers and section table of any driver image

// The pointer size of the driver images' machine, for symbol files that do not define
// ULONG_PTR: the module named (any when empty), from its PE header; 0 when none is known.
std::uint32_t imagePointerSize(const std::string& module)
{
    TargetState& state = targetState();
    for (const FileCacheSlot& s : state.fileCache) {
        if (!s.useCount || (!module.empty() && strcasecmp(s.module, module.c_str()) != 0)) continue;
        std::string file = std::string(s.module) + (s.extension[0] ? std::string(".") + s.extension : "");
        std::string path = symbols::findOnPath(std::string(s.folder) + ";" + state.searchPath, file);
        if (path.empty()) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> head(kPeHeadBytes);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        jtrace::PeHeaders headers;
        std::string why;
        if (!jtrace::readPeHeaders(head.data(), static_cast<std::size_t>(in.gcount()), &headers, &why)) continue;
        for (const MachinePointer& m : kMachinePointers)
            if (m.machine == headers.machine) return m.size;
    }
    return 0;
}

// The messages of one field form when a step fails; the type name goes between the two
// parts of the last two.
struct Message {
    const char* before;
    const char* after;
};
struct FieldForm {
    const char* typeNotFound;
    Message typeIdFailed;
    Message lengthFailed;
};
const FieldForm kOffsetForm = {"JtGetFieldOffset_eval: SymGetTypeFromName fails \n", {}, {}};
const FieldForm kDataForm = {"JtGetFieldData_eval, SymGetTypeFromName failed \n",
                             {"JtGetFieldData_eval, SymGetTypeInfo TI_GET_TYPEID failed ", " \n"},
                             {"JtGetFieldData_eval, SymGetTypeInfo TI_GET_LENGTH failed ", " \n"}};
const FieldForm kShortForm = {"JtGetShortField_eval: SymGetTypeFromname failed \n",
                              {"JtGetShortField_eval: SymGetTypeInfo TI_GET_TYPEID failed Symbol ", "\n"},
                              {"JtGetShortField_eval: SymGetTypeInfo TI_GET_LENGTH failed Symbol ", "\n"}};

void fieldErrorMsg(const Message& message, const char* typeName)
{
    if (message.before) targetErrorMsg("%s%s%s", message.before, typeName, message.after);
}

// The type id for the field requests; the last one found is remembered, since a record is
// read field after field.
bool fieldTypeId(int slot, const char* bareType, std::uint32_t* id)
{
    TargetState& state = targetState();
    RememberedType& r = state.rememberedType;
    const FileCacheSlot& s = state.fileCache[slot];
    if (r.slot == slot && r.imageBase == s.imageBase && r.name == bareType) {
        *id = r.id;
        return true;
    }
    symbols::TypeFound found;
    if (!JtTypeFromName(slot, bareType, &found)) {
        noteLibraryError();
        return false;
    }
    r = RememberedType{bareType, slot, s.imageBase, found.id};
    *id = found.id;
    return true;
}

// The member's size: its type's length.
bool memberSize(const TypeScope& scope, std::uint32_t member, const char* typeName, const FieldForm& form,
                std::uint32_t* size)
{
    std::uint32_t type = 0;
    if (!symbols::typeTypeId(scope.handler, scope.imageBase, member, &type)) {
        noteLibraryError();
        fieldErrorMsg(form.typeIdFailed, typeName);
        return false;
    }
    std::uint64_t length = 0;
    if (!JtTypeLength(scope, type, &length)) {
        fieldErrorMsg(form.lengthFailed, typeName);
        return false;
    }
    *size = static_cast<std::uint32_t>(length);
    return true;
}

// A bit field's address and size are its storage unit's; its bits go with them: fieldBitsWord,
// or 0 for any other member.
std::uint32_t memberBits(const TypeScope& scope, std::uint32_t member)
{
    std::uint32_t position = 0;
    std::uint64_t width = 0;
    if (symbols::typeBitPosition(scope.handler, scope.imageBase, member, &position) &&
        symbols::typeLength(scope.handler, scope.imageBase, member, &width) && width != 0 && position + width <= 64)
        return fieldBitsWord(position, static_cast<std::uint32_t>(width));
    return 0;
}

}  // namespace

std::uint32_t JtGetTypeSize_serve(const char* text, std::size_t length, std::uint32_t* size)
{
    TargetLock lock(targetState().mutex);
    *size = 0;
    if (!text || !terminatedWithin(text, length)) return kJtBadRequest;
    // A pointer's size is the size of ULONG_PTR, from the module named if there is one.
    std::string name = text;
    if (name.find('*') != std::string::npos) {
        std::size_t bang = name.find('!');
        name = (bang == std::string::npos ? "" : name.substr(0, bang + 1)) + kPointerSizeType;
    }

    char bareType[kNamePartSize];
    std::uint32_t status = kJtSuccess;
    // Without a ULONG_PTR in the symbol files the pointer size is the driver image's own.
    std::size_t bang = name.find('!');
    bool pointerSize = name.substr(bang == std::string::npos ? 0 : bang + 1) == kPointerSizeType;
    std::string module = bang == std::string::npos ? "" : name.substr(0, name.find_first_of(".!"));
    auto fromImage = [&](std::uint32_t failure) {
        if (pointerSize && (*size = imagePointerSize(module)) != 0) return static_cast<std::uint32_t>(kJtSuccess);
        return failure;
    };
    int slot = JtTypeSlot(name.c_str(), bareType, &status);
    if (slot < 0) return fromImage(status);
    symbols::TypeFound found;
    if (!JtTypeFromName(slot, bareType, &found)) {
        noteLibraryError();
        if (fromImage(kJtNotFound) == kJtSuccess) return kJtSuccess;
        targetErrorMsg("JtGetTypeSize_eval, SymGetTypeFromName fails\n");
        return kJtNotFound;
    }
    std::uint64_t typeLength = found.size;
    if (typeLength == 0) JtTypeLength(scopeOfSlot(slot), found.id, &typeLength);
    *size = static_cast<std::uint32_t>(typeLength);
    return kJtSuccess;
}

std::uint32_t JtDumpSymbolInfo_serve(const void* request, std::size_t length, JtFieldReply* reply)
{
    TargetLock lock(targetState().mutex);
    *reply = JtFieldReply{};
    JtFieldRequest r;
    if (!request || length < sizeof r) return kJtBadRequest;
    std::memcpy(&r, request, sizeof r);
    if (!terminatedWithin(r.typeName, sizeof r.typeName) || !terminatedWithin(r.fieldName, sizeof r.fieldName))
        return kJtNameTooLong;

    const FieldForm* form = nullptr;
    if (r.fieldOptions & kFieldReturnAddress) form = (r.fieldOptions & kFieldCopyData) ? &kDataForm : &kOffsetForm;
    else if (r.fieldOptions & kFieldCopyData) return kJtBadRequest;  // no field is named in this form
    else if (r.fieldOptions & kFieldFullName) form = &kShortForm;
    else return kJtBadRequest;

    char bareType[kNamePartSize];
    std::uint32_t status = kJtSuccess;
    int slot = JtTypeSlot(r.typeName, bareType, &status);
    if (slot < 0) return status;
    std::uint32_t typeId = 0;
    if (!fieldTypeId(slot, bareType, &typeId)) {
        targetErrorMsg("%s", form->typeNotFound);
        return kJtNotFound;
    }
    // The record form only names the record.
    if (form == &kShortForm && r.fieldCount == 0) return kJtSuccess;

    TypeScope scope = scopeOfSlot(slot);
    const FieldKey key{slot, scope.imageBase, typeId, r.fieldName};
    FieldAnswer answer;
    if (const FieldAnswer* known = knownField(key)) {
        answer = *known;
    } else {
        std::uint32_t member = 0;
        // A pointer type's fields are those of the record it points to.
        if (!JtFieldRecordType(scope, typeId, &typeId, r.fieldName) ||
            !JtFieldPath_eval(scope, typeId, r.fieldName, &answer.offset, &member))
            return kJtNotFound;
        if (!memberSize(scope, member, r.typeName, *form, &answer.size)) {
            if (form != &kOffsetForm) return kJtNotFound;
            // The offset stands without the size when the member's type has no length.
            reply->fieldOffset = static_cast<std::uint32_t>(answer.offset);
            return kJtSuccess;
        }
        answer.bits = memberBits(scope, member);
        keepField(key, answer);
    }
    if (form == &kOffsetForm) {
        reply->fieldOffset = static_cast<std::uint32_t>(answer.offset);
    } else {
        reply->fieldAddress = r.address + answer.offset;
        reply->fieldOffset = answer.bits;
    }
    reply->fieldSize = answer.size;
    return kJtSuccess;
}

std::uint32_t JtGetSymbolType_serve(const void* request, std::size_t length, void* reply, std::size_t capacity,
                                    std::uint32_t* byteCount)
{
    TargetState& state = targetState();
    TargetLock lock(state.mutex);
    *byteCount = 0;
    JtSymbolTypeHandle h;
    if (!request || length < sizeof h) return kJtBadRequest;
    std::memcpy(&h, request, sizeof h);

    if (h.kind == kDescribeTypeId) {
        if (capacity < sizeof(JtTypeRecord)) return kJtBadRequest;
        int slot = static_cast<int>(h.handler);
        if (h.handler >= kFileCacheSlots || !slotInUse(slot) || state.fileCache[slot].imageBase != h.imageBase)
            return kJtNotFound;
        JtTypeRecord record{};
        if (!JtDescribeType(TypeScope{h.handler, h.imageBase, h.loadBase}, h.typeId, &record)) return kJtNotFound;
        std::memcpy(reply, &record, sizeof record);
        *byteCount = sizeof record;
        return kJtSuccess;
    }
    if (h.kind != kLookUpTypeByName) return kJtUnsupported;
    if (capacity < sizeof h) return kJtBadRequest;
    if (!terminatedWithin(h.name, sizeof h.name)) return kJtNameTooLong;

    // Loads the module, and reads the driver list again where it has no load base.
    std::uint64_t ignored = 0;
    JtGetSymbolValue(h.name, &ignored);

    char module[kNamePartSize], extension[kNamePartSize], bareName[kNamePartSize];
    std::uint32_t status = kJtSuccess;
    if (!JtGetSymbolValue_parse(h.name, module, extension, bareName, &status)) return status;
    if (!state.keyCached) JtGetSymbolValue_key();
    int slot = -1;
    if (*module) slot = JtGetSymbolValue_cache(module, extension, nullptr, &status);

    // A global variable is found too: dt shows it with its data.
    symbols::TypeFound found;
    auto knows = [&](int i) {
        return symbols::typeOrDataFromName(static_cast<std::uint32_t>(i), state.fileCache[i].imageBase, bareName,
                                           &found);
    };
    if (slot >= 0) {
        if (!knows(slot)) return kJtNotFound;
    } else {
        for (int i = 0; i < kFileCacheSlots && slot < 0; ++i)
            if (slotInUse(i) && knows(i)) slot = i;
        if (slot < 0) return kJtNotFound;
    }
    static const std::uint32_t described[] = {symbols::SymTagData,        symbols::SymTagUDT,
                                              symbols::SymTagEnum,        symbols::SymTagPointerType,
                                              symbols::SymTagArrayType,   symbols::SymTagBaseType,
                                              symbols::SymTagTypedef};
    if (std::find(std::begin(described), std::end(described), found.tag) == std::end(described))
        return kJtUnsupported;

    const FileCacheSlot& s = state.fileCache[slot];
    JtSymbolTypeHandle answer{};
    answer.kind = h.kind;
    std::strcpy(answer.name, bareName);
    answer.handler = static_cast<std::uint32_t>(slot);
    answer.imageBase = s.imageBase;
    answer.loadBase = s.loadBase;
    answer.typeId = found.id;
    std::memcpy(reply, &answer, sizeof answer);
    *byteCount = sizeof answer;
    return kJtSuccess;
}

}  // namespace trelvo
