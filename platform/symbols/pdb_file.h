// Plain views of a PDB file. This is the only part of the layer that speaks to LLVM;
// everything it hands out is copied into the structures below.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace symbols {

// Record kinds of the type stream that the layer tells apart.
enum class Leaf {
    Other,
    Structure,
    Class,
    Interface,
    Union,
    Enum,
    Pointer,
    Modifier,
    Array,
    BitField,
    Procedure,
    MemberFunction,
    VTableShape,
};

struct TypeRecord {
    Leaf leaf = Leaf::Other;
    std::string name;         // structures, classes, unions, enums
    std::string uniqueName;   // when the record has one
    bool forwardRef = false;
    std::uint64_t size = 0;   // structure/union size, array size, pointer size
    std::uint32_t fieldList = 0;
    // Enum: underlying type. Pointer: referent. Modifier: modified type. Array: element type.
    // Bit field: the field's type. Procedure and member function: return type.
    std::uint32_t type = 0;
    std::uint32_t indexType = 0;   // array
    bool plainPointer = false;     // an ordinary pointer without const or volatile of its own
    std::uint8_t bitOffset = 0, bitWidth = 0;  // bit field
};

struct MemberRecord {
    enum Kind { Data, StaticData, BaseClass, VirtualBaseClass, Enumerator } kind = Data;
    std::string name;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    // Enumerator value: its bits as written (up to 64) and whether it was written as signed.
    std::uint64_t value = 0;
    bool valueSigned = false;
    bool valueFits = true;  // false above 64 bits
};

// A named global: data or procedure (section and offset), or a typedef (S_UDT).
struct GlobalRecord {
    enum Kind { Data, LocalData, Procedure, Udt } kind = Data;
    std::uint16_t segment = 0;
    std::uint32_t offset = 0;
    std::uint32_t type = 0;
    std::uint32_t record = 0;  // where the record lies in the symbol stream: it names the global for good
};

class PdbFile {
public:
    // errno-style code in *error on failure.
    static std::unique_ptr<PdbFile> open(const std::string& path, int* error);
    ~PdbFile();

    void identity(std::uint8_t guid[16], std::uint32_t* age) const;
    // Type indices of the type stream: [typeBegin, typeEnd).
    std::uint32_t typeBegin() const;
    std::uint32_t typeEnd() const;
    bool type(std::uint32_t index, TypeRecord* out) const;
    // Walks every record once, in index order.
    void forEachType(const std::function<void(std::uint32_t, const TypeRecord&)>& visit) const;
    // The members of a field list, following its continuations.
    bool members(std::uint32_t fieldList, std::vector<MemberRecord>* out) const;
    // Globals (data, procedures, typedefs) of a name, from an index built once at open.
    std::vector<GlobalRecord> globals(const std::string& name) const;
    // The global or file-static variable whose record the globals index lists at record (an
    // offset from globals()), with its name; false for any other offset.
    bool dataGlobal(std::uint32_t record, std::string* name, GlobalRecord* out) const;
    // Walks the public symbols once: name, section, offset.
    void forEachPublic(const std::function<void(const std::string&, std::uint16_t, std::uint32_t)>& visit) const;

private:
    PdbFile();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace symbols
