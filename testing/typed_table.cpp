/*
 * Answers the extension's typed-read requests from hand-filled tables of types and fields,
 * standing behind the fake host's typed-read hook once install has run. answer dispatches on the
 * request code. Each recognised request is decoded into a Request and appended to requests, then
 * its parameter block is checked with EXPECT_* so a malformed request fails the test without
 * stopping it. Size queries and pointer-width queries are answered from types, aliases and
 * pointers64. Field reads use dumpSymbolInfo, which takes values from the fake host's memory and
 * can also report the field's placement when tellsPlacement is set.
 */
#include "typed_table.h"

#include "extapi/extapi.h"
#include "fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace testkit {

void TypedTable::install() {
    // The lambda captures this, so the table must not be destroyed or moved while the hook can
    // still be called.
    fakeHost().typedReads = [this](std::uint16_t code, void* data, std::uint32_t size) {
        return answer(code, data, size);
    };
}

// Keeps the order in which the requests arrived.
std::vector<Request> TypedTable::sent(std::uint16_t code) const {
    std::vector<Request> out;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(out),
                 [code](const Request& r) { return r.code == code; });
    return out;
}

void TypedTable::addTagAliases(const std::string& type) {
    // Both tag names resolve to type in find; calling this again for another type with the same
    // tag name overwrites the earlier alias.
    aliases["_" + type] = type;
    aliases[type + "_TAG"] = type;
}

const Type* TypedTable::find(const std::string& name) const {
    // Only one level of aliasing is followed. An alias wins over a type of the same name, and an
    // alias whose target is not in types finds nothing.
    auto alias = aliases.find(name);
    auto it = types.find(alias == aliases.end() ? name : alias->second);
    return it == types.end() ? nullptr : &it->second;
}

std::uint32_t TypedTable::typeSize(const std::string& name) const {
    if (const Type* type = find(name))
        return type->size;
    // Only used when types has no entry for the name. For example, "ULONG_PTR" or "SCB*" gives 4
    // with pointers64 false, and any other unknown name gives 0.
    if (name == "ULONG_PTR" || (!name.empty() && name.back() == '*'))
        return pointers64 ? 8 : 4;
    return 0;
}

std::uint32_t TypedTable::answer(std::uint16_t code, void* data, std::uint32_t size) {
    switch (code) {
    case extapi::IG_IS_PTR64: {
        requests.push_back(Request{.code = code});
        EXPECT_EQ(size, 4u) << "IG_IS_PTR64 answers in 4 bytes";
        // The answer is written even when ptr64Fails is set, so a caller that ignores the failed
        // result still sees a value.
        std::uint32_t answer = pointers64 ? 1 : 0;
        std::memcpy(data, &answer, sizeof answer);
        return ptr64Fails ? 0 : 1;
    }
    case extapi::IG_GET_TYPE_SIZE: {
        EXPECT_EQ(size, sizeof(extapi::SymDumpParam));
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        Request r{.code = code, .type = param->sName ? param->sName : ""};
        r.options = param->Options;
        requests.push_back(r);
        EXPECT_EQ(param->size, extapi::kSymDumpParamSize);
        EXPECT_EQ(param->Options, extapi::DBG_DUMP_NO_PRINT | extapi::DBG_DUMP_GET_SIZE_ONLY);
        EXPECT_EQ(param->nFields, 0u);
        // The size itself is the request's result: 0 for an unknown type.
        return typeSize(r.type);
    }
    case extapi::IG_DUMP_SYMBOL_INFO:
        return dumpSymbolInfo(data, size);
    default:
        // An unknown code is not logged in requests, so it shows up only as the test failure.
        ADD_FAILURE() << "not a typed-read request: " << code;
        return 0;
    }
}

void TypedTable::tellPlacement(const Field& f, extapi::FieldInfo* field) const {
    // Without tellsPlacement, the FieldInfo's offset and bit members keep whatever the caller put
    // there.
    if (!tellsPlacement)
        return;
    field->FieldOffset = f.offset;
    field->BitPosition = f.bitPosition;
    field->BitSize = f.bitWidth;
}

std::uint64_t TypedTable::bits(const Field& f, std::uint64_t unit) {
    unit >>= f.bitPosition;
    // Shifts the storage unit down to the field and masks it to its width. For example, position
    // 3, width 2 and unit 0x68: shifting gives 0xD and masking gives 1. Widths of 64 or more skip
    // the mask, because shifting 1 by 64 is undefined.
    return f.bitWidth >= 64 ? unit : unit & ((std::uint64_t{1} << f.bitWidth) - 1);
}

std::uint32_t TypedTable::dumpSymbolInfo(void* data, std::uint32_t size) {
    EXPECT_EQ(size, sizeof(extapi::SymDumpParam));
    auto* param = static_cast<extapi::SymDumpParam*>(data);
    Request r{.code = extapi::IG_DUMP_SYMBOL_INFO, .type = param->sName ? param->sName : ""};
    r.options = param->Options;
    r.address = param->addr;
    r.fieldCount = param->nFields;
    extapi::FieldInfo* field = param->nFields ? param->Fields : nullptr;
    if (field) {
        r.field = field->fName ? field->fName : "";
        r.fieldOptions = field->fOptions;
        r.bufferSize = field->BufferSize;
    }
    // The request is logged before any check or lookup, so tests can also inspect requests that
    // are then refused.
    requests.push_back(r);

    EXPECT_EQ(param->size, extapi::kSymDumpParamSize);
    bool physical = (param->Options & extapi::DBG_DUMP_READ_PHYSICAL) != 0;
    // DBG_DUMP_READ_PHYSICAL is the only option allowed besides DBG_DUMP_NO_PRINT.
    EXPECT_EQ(param->Options & ~extapi::DBG_DUMP_READ_PHYSICAL, extapi::DBG_DUMP_NO_PRINT);
    EXPECT_LE(param->nFields, 1u);
    const Type* type = find(r.type);
    if (!type)
        return kFailed;
    if (!field)
        return 0;  // the record form: the type is known

    // Field names are matched exactly against the type's map; the aliases apply only to type
    // names.
    auto found = type->fields.find(r.field);
    if (found == type->fields.end())
        return kFailed;
    const Field& f = found->second;
    std::uint64_t at = param->addr + f.offset;
    FakeHost& host = fakeHost();
    switch (field->fOptions) {
    case extapi::kFieldOffsetOptions:
        // The record is asked for at 0, so the address returned is the field's offset itself; this
        // form reports no bit placement.
        EXPECT_EQ(param->addr, 0u) << "an offset is asked of the record at 0";
        EXPECT_STREQ(field->printName, "");
        field->address = at;
        field->size = f.size;
        return 0;
    case extapi::kFieldDataOptions:
        EXPECT_NE(field->pBuffer, nullptr);
        field->address = at;
        field->size = f.size;
        tellPlacement(f, field);
        // address, size and placement are already filled in, so a caller whose buffer is too small
        // still learns the field's size.
        if (f.size > field->BufferSize)
            return 0;  // too large for the caller's buffer: nothing copied
        // This form reads virtual memory (host.memory); a range the fake memory cannot supply
        // makes the whole request fail.
        if (!host.memory.read(at, field->pBuffer, f.size))
            return kFailed;
        // For a bit field, the buffer's storage unit is replaced by the field's own bits, using
        // the same width. Units over 8 bytes are left as read.
        if (f.bitWidth != 0 && f.size <= sizeof(std::uint64_t)) {
            std::uint64_t unit = 0;
            std::memcpy(&unit, field->pBuffer, f.size);
            unit = bits(f, unit);
            std::memcpy(field->pBuffer, &unit, f.size);
        }
        return 0;
    case extapi::kShortFieldOptions: {
        std::uint64_t value = 0;
        const SparseMemory& space = physical ? host.physical : host.memory;
        // The value comes back in field->address rather than in a buffer. Only the first 8 bytes
        // of a larger field are read.
        if (!space.read(at, &value, std::min<std::uint32_t>(f.size, sizeof value)))
            return kFailed;
        field->address = f.bitWidth != 0 ? bits(f, value) : value;
        field->size = f.size;
        tellPlacement(f, field);
        return 0;
    }
    default:
        ADD_FAILURE() << "field options 0x" << std::hex << field->fOptions;
        return kFailed;
    }
}

}  // namespace testkit
