// A hand-written answer table for the typed-read requests (IG_IS_PTR64, IG_DUMP_SYMBOL_INFO,
// IG_GET_TYPE_SIZE) behind the fake host's hook: type name and field name to offset and size,
// field values from the fake host's memory. Every request is decoded and logged, and a request
// that is not one of the forms the extension may send fails the test. Tests that want the
// layouts of a real symbol file use typed_answers.h instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace extapi {
struct FieldInfo;
}

namespace testkit {

struct Field {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint16_t bitPosition = 0;  // a bit field in the storage unit at offset
    std::uint16_t bitWidth = 0;     // 0: no bit field
};

struct Type {
    std::uint32_t size;
    std::map<std::string, Field> fields;
};

// One request as the extension sent it.
struct Request {
    std::uint16_t code = 0;
    std::string type{};
    std::uint32_t options = 0;
    std::uint64_t address = 0;
    std::uint32_t fieldCount = 0;
    std::string field{};          // empty without a field
    std::uint32_t fieldOptions = 0;
    std::uint32_t bufferSize = 0;
};

class TypedTable {
public:
    std::map<std::string, Type> types;
    // Other names of a type in types, as the target declares them: its struct tag ("_X" or
    // "X_TAG" for "X"). A name that is neither a type nor an alias is unknown.
    std::map<std::string, std::string> aliases;
    // Names "_X" and "X_TAG" for type X.
    void addTagAliases(const std::string& type);
    bool pointers64 = true;   // the IG_IS_PTR64 answer; also the size of ULONG_PTR and "T*" (unless
                              // types names them)
    bool ptr64Fails = false;  // IG_IS_PTR64 reports failure
    // Field reads tell where the field lies (offset, size, bits), as the console host does; the
    // extension may then read the field itself for the rest of its command.
    bool tellsPlacement = false;
    std::vector<Request> requests;

    // Puts this table behind the fake host's typed-read hook (the table must outlive its use).
    void install();
    std::uint32_t answer(std::uint16_t code, void* data, std::uint32_t size);

    // The requests of one code.
    std::vector<Request> sent(std::uint16_t code) const;

    static constexpr std::uint32_t kFailed = 6;  // what the table answers a request it cannot serve

private:
    const Type* find(const std::string& name) const;
    std::uint32_t typeSize(const std::string& name) const;
    std::uint32_t dumpSymbolInfo(void* data, std::uint32_t size);
    void tellPlacement(const Field& f, extapi::FieldInfo* field) const;
    // A bit field's own value from its storage unit.
    static std::uint64_t bits(const Field& f, std::uint64_t unit);
};

}  // namespace testkit
