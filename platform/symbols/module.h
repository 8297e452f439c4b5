// One loaded module: its image, its PDB, the name indexes built at load and the ids of the
// symbols reached since. Queries return 0 or an errno value.
#pragma once

#include "symbols/pdb_file.h"
#include "symbols/pe_info.h"
#include "symbols/symbols.h"

#include <cstdint>
#include <memory>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

namespace symbols {

class Module {
public:
    // The PDB is looked for where the image's debug directory says, beside the image and
    // on the search path.
    static std::unique_ptr<Module> load(const std::string& imagePath, const std::string& searchPath,
                                        std::uint32_t options, int* error);

    std::uint64_t imageBase() const { return pe_.imageBase; }
    const std::string& imagePath() const { return imagePath_; }

    int symbol(const std::string& name, std::uint64_t* address);
    int typeByName(const std::string& name, TypeFound* found);
    // A type as typeByName finds it, or else a variable of that name.
    int typeOrDataByName(const std::string& name, TypeFound* found);

    int tag(std::uint32_t id, std::uint32_t* out);
    int name(std::uint32_t id, std::string* out);
    int length(std::uint32_t id, std::uint64_t* out);
    int typeId(std::uint32_t id, std::uint32_t* out);
    int basicType(std::uint32_t id, std::uint32_t* out);
    int indexTypeId(std::uint32_t id, std::uint32_t* out);
    int children(std::uint32_t id, const std::vector<std::uint32_t>** out);
    int dataKind(std::uint32_t id, std::uint32_t* out);
    int offset(std::uint32_t id, std::uint32_t* out);
    int value(std::uint32_t id, std::int64_t* out);
    int bitPosition(std::uint32_t id, std::uint32_t* out);
    int address(std::uint32_t id, std::uint64_t* out);
    int udtKind(std::uint32_t id, std::uint32_t* out);

private:
    // Symbols that are not type records: their ids start at kNodeBase.
    struct Node {
        enum Kind { Member, StaticMember, BaseClass, VirtualBaseClass, Enumerator, Typedef, Pointer } kind = Member;
        std::uint32_t owner = 0;  // the structure or enumeration that lists it
        std::uint32_t type = 0;   // member type, base class, typedef target or pointee
        std::uint64_t offset = 0;
        bool bitField = false;
        std::uint8_t bitOffset = 0, bitWidth = 0;
        bool valueOk = false;
        std::int64_t value = 0;
        std::string name;
    };
    struct NameEntry {
        std::uint32_t index;
        bool full;
    };
    static constexpr std::uint32_t kNodeBase = 0x40000000;
    // Global and file-static variables: kDataBase + the offset of their record in the symbol
    // stream, so that an id stays the same whenever and in whichever handler the module is
    // loaded. The offsets stop short of making an id all ones, which callers take for "none".
    static constexpr std::uint32_t kDataBase = 0x80000000;
    static constexpr std::uint32_t kDataRecordLimit = 0x7FFFFFFF;
    struct DataSymbol {
        std::string name;
        GlobalRecord global;
    };

    Module() = default;
    void buildIndexes();
    const TypeRecord* record(std::uint32_t index);
    const Node* node(std::uint32_t id) const;
    const DataSymbol* data(std::uint32_t id);
    // The type of a variable, which is always a type record or a base type; 0 when it is none.
    std::uint32_t dataType(const DataSymbol& d);
    std::uint32_t addNode(Node n);
    // The id with modifiers and forward references taken away; 0 when it is no valid id.
    std::uint32_t resolve(std::uint32_t id);
    std::uint32_t fullDefinition(std::uint32_t index, const TypeRecord& r) const;
    int lookupName(const std::string& name, std::uint32_t* id);
    std::uint32_t pointerTo(std::uint32_t pointee);
    std::int64_t enumValue(std::uint32_t enumId, const MemberRecord& m, bool* ok);
    bool rva(std::uint16_t segment, std::uint32_t offset, std::uint64_t* out) const;

    std::string imagePath_;
    PeInfo pe_;
    std::unique_ptr<PdbFile> pdb_;
    std::unordered_map<std::string, NameEntry> typeNames_;
    std::unordered_map<std::string, std::uint32_t> uniqueNames_;
    std::unordered_map<std::string, std::pair<std::uint16_t, std::uint32_t>> publics_;
    std::unordered_map<std::uint32_t, std::uint32_t> pointers_;  // pointee -> pointer id
    std::unordered_map<std::string, std::uint32_t> typedefs_;   // name -> typedef node
    std::unordered_map<std::uint32_t, TypeRecord> records_;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children_;
    std::deque<Node> nodes_;  // a deque: references stay valid while nodes are added
    std::unordered_map<std::uint32_t, DataSymbol> data_;  // variables reached so far, by id
};

}  // namespace symbols
