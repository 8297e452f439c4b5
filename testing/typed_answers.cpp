#include "typed_answers.h"

#include "fake_host.h"

#include "extapi/extapi.h"
#include "target/type_info.h"
#include "util/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace testkit {
namespace {

using namespace trelvo;

constexpr std::size_t kMaxTypeSizeName = 255;

struct Module {
    std::string folder;
    std::string name;  // upper case

    bool load() const
    {
        std::uint32_t status = 0;
        return JtGetSymbolValue_cache(name.c_str(), "", folder.c_str(), &status) >= 0;
    }
};

std::uint32_t isPtr64(void* data, std::uint32_t size)
{
    if (size < sizeof(std::uint32_t)) return 0;
    std::uint32_t pointerSize = 0;
    static const char kType[] = "ULONG_PTR";
    std::uint32_t is64 = JtGetTypeSize_serve(kType, sizeof kType, &pointerSize) == kJtSuccess && pointerSize == 8;
    std::memcpy(data, &is64, sizeof is64);
    return 1;
}

std::uint32_t typeSize(const void* data, std::uint32_t size)
{
    if (size < sizeof(extapi::SymDumpParam)) return 0;
    const auto* param = static_cast<const extapi::SymDumpParam*>(data);
    if (!param->sName) return 0;
    std::size_t length = std::strlen(param->sName);
    if (length > kMaxTypeSizeName) return 0;
    std::uint32_t typeBytes = 0;
    return JtGetTypeSize_serve(param->sName, length + 1, &typeBytes) == kJtSuccess ? typeBytes : 0;
}

// Names are sent whole or not at all: a name cut to the field's size could match another.
bool copyName(char (&to)[64], const char* name)
{
    const char* text = name ? name : "";
    if (std::strlen(text) >= sizeof to) return false;
    std::strcpy(to, text);
    return true;
}

std::uint32_t dumpSymbolInfo(void* data, std::uint32_t size)
{
    if (size < sizeof(extapi::SymDumpParam)) return kJtBadRequest;
    auto* param = static_cast<extapi::SymDumpParam*>(data);
    extapi::FieldInfo* field = param->nFields && param->Fields ? param->Fields : nullptr;

    JtFieldRequest request{};
    request.paramSize = param->size;
    request.dumpOptions = param->Options;
    request.address = param->addr;
    request.fieldCount = field ? param->nFields : 0;
    std::uint32_t options = field ? field->fOptions : kFieldFullName;  // no field: the record form
    bool named = (options & kFieldReturnAddress) || (!(options & kFieldCopyData) && (options & kFieldFullName));
    // The copy-data form without the return-address bit names no field: nothing to answer.
    if (!named) return kJtBadRequest;
    if (!copyName(request.typeName, param->sName) || !copyName(request.fieldName, field ? field->fName : ""))
        return kJtNameTooLong;
    request.fieldOptions = options;

    JtFieldReply reply{};
    std::uint32_t status = JtDumpSymbolInfo_serve(&request, sizeof request, &reply);
    if (status != kJtSuccess || !field) return status;

    field->size = reply.fieldSize;
    FakeHost& host = fakeHost();
    const SparseMemory& space = (param->Options & extapi::DBG_DUMP_READ_PHYSICAL) ? host.physical : host.memory;
    if ((options & extapi::kFieldDataOptions) == extapi::kFieldDataOptions) {
        field->address = reply.fieldAddress;
        // A field larger than the buffer is not copied; the asker sees its size.
        if (reply.fieldAddress == 0 || reply.fieldSize > field->BufferSize) return kJtSuccess;
        if (!field->pBuffer) return kJtBadRequest;
        if (!space.read(reply.fieldAddress, field->pBuffer, reply.fieldSize)) return kFieldReadFailed;
        // A bit field reads as its own value, as the console host gives it.
        if (reply.fieldOffset != 0 && reply.fieldSize <= sizeof(std::uint64_t)) {
            std::uint64_t unit = 0;
            std::memcpy(&unit, field->pBuffer, reply.fieldSize);
            unit = fieldBitsValue(unit, reply.fieldOffset);
            std::memcpy(field->pBuffer, &unit, reply.fieldSize);
        }
        return kJtSuccess;
    }
    if (options & kFieldReturnAddress) {
        field->address = reply.fieldOffset;
        return kJtSuccess;
    }
    std::uint64_t value = 0;
    if (reply.fieldAddress &&
        !space.read(reply.fieldAddress, &value, std::min<std::size_t>(reply.fieldSize, sizeof value)))
        return kFieldReadFailed;
    field->address = fieldBitsValue(value, reply.fieldOffset);
    return kJtSuccess;
}

}  // namespace

TypedAnswers failUnreadableRecords(TypedAnswers answers)
{
    return [answers = std::move(answers)](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        if (request == extapi::IG_DUMP_SYMBOL_INFO && size >= sizeof(extapi::SymDumpParam)) {
            const auto* param = static_cast<const extapi::SymDumpParam*>(data);
            std::uint8_t byte = 0;
            if (param->nFields == 0 && param->addr != 0 && !fakeHost().memory.read(param->addr, &byte, 1))
                return kFieldReadFailed;
        }
        return answers(request, data, size);
    };
}

TypedAnswers makeTypedAnswers(const std::string& moduleFolder, const std::string& module)
{
    return makeTypedAnswers(std::vector<std::string>{moduleFolder + "/" + module});
}

TypedAnswers makeTypedAnswers(const std::vector<std::string>& images)
{
    std::vector<Module> modules;
    for (const std::string& image : images) {
        std::size_t slash = image.find_last_of('/');
        std::string file = image.substr(slash + 1);
        Module m{slash == std::string::npos ? "." : image.substr(0, slash), file.substr(0, file.find('.'))};
        upperStr(m.name.data(), m.name.c_str());
        modules.push_back(m);
    }
    JtGetSymbolValue_cleanup();
    for (const Module& m : modules)
        if (!m.load()) ADD_FAILURE() << "no module " << m.name << " in " << m.folder;
    return [modules](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        for (const Module& m : modules) m.load();
        switch (request) {
        case extapi::IG_IS_PTR64: return isPtr64(data, size);
        case extapi::IG_GET_TYPE_SIZE: return typeSize(data, size);
        case extapi::IG_DUMP_SYMBOL_INFO: return dumpSymbolInfo(data, size);
        default: return 0;
        }
    };
}

}  // namespace testkit
