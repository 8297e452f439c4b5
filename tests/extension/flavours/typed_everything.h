// Typed reads that know every type and every field of the 64-bit form, for runs over hostile
// memory: a record opens wherever memory can be read, and a field's place in its record is the
// same for the same name; field values come from the fake host's memory.
#pragma once

#include "extapi/extapi.h"
#include "extension_kit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace sweep {

constexpr std::uint32_t kTypeSize = 0x100;
constexpr std::uint32_t kFieldRoom = 0x40;  // the most a field copies

// A field's place in its record, the same for the same name.
inline std::uint32_t fieldOffset(const char* name) {
    return static_cast<std::uint32_t>(std::hash<std::string>{}(name ? name : "") % (kTypeSize - kFieldRoom)) & ~7u;
}

// Typed reads that know every type and every field; field values come from the fake host's memory.
inline std::uint32_t answerEverything(std::uint16_t code, void* data, std::uint32_t size) {
    testkit::FakeHost& host = testkit::fakeHost();
    if (code == extapi::IG_IS_PTR64) {
        std::uint32_t yes = 1;
        std::memcpy(data, &yes, std::min<std::uint32_t>(size, sizeof yes));
        return 1;
    }
    if (code == extapi::IG_GET_TYPE_SIZE)
        return kTypeSize;
    if (code != extapi::IG_DUMP_SYMBOL_INFO || size < sizeof(extapi::SymDumpParam))
        return testkit::FakeHost::kNoTypeInformation;
    auto* param = static_cast<extapi::SymDumpParam*>(data);
    bool physical = (param->Options & extapi::DBG_DUMP_READ_PHYSICAL) != 0;
    const testkit::SparseMemory& space = physical ? host.physical : host.memory;
    if (param->nFields == 0 || !param->Fields) {
        // As the console host: a record that cannot be read does not open (a view that takes it
        // anyway would show memory that is not there); address 0 only asks whether the type is known.
        std::uint8_t first = 0;
        return param->addr == 0 || space.read(param->addr, &first, 1) ? 0 : testkit::FakeHost::kNoTypeInformation;
    }
    extapi::FieldInfo* field = param->Fields;
    std::uint64_t at = param->addr + fieldOffset(field->fName);
    field->address = at;
    switch (field->fOptions) {
    case extapi::kFieldOffsetOptions:
        field->size = 8;
        return 0;
    case extapi::kFieldDataOptions: {
        field->size = std::min(field->BufferSize, kFieldRoom);
        if (!field->pBuffer)
            return testkit::FakeHost::kNoTypeInformation;
        return space.read(at, field->pBuffer, field->size) ? 0 : testkit::FakeHost::kNoTypeInformation;
    }
    default: {
        std::uint64_t value = 0;
        if (!space.read(at, &value, sizeof value))
            return testkit::FakeHost::kNoTypeInformation;
        field->address = value;
        field->size = 8;
        return 0;
    }
    }
}

}  // namespace sweep
