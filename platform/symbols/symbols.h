// The debug-help layer: symbol handlers that load PE driver images with their PDB files and
// answer symbol and type questions by name and by type id.
//
// A handler is named by a number chosen by the caller (the console host uses its cache slot
// index). Modules are found on the handler's search path, folders separated by ";", with
// file names compared without regard to letter case. The PDB is the one named in the image's
// debug directory, found where it was linked, beside the image or on the search path.
//
// Type ids are per module. Type records keep their PDB type index; members, base classes,
// enumerators and typedefs get ids of their own the first time they are reached; global and
// file-static variables have ids fixed by their place in the PDB, the same in every handler.
// The type queries answer only what applies to the id's symbol tag; anything else fails.
//
// Every function is safe to call from several threads. A failing call leaves an errno value
// for lastError() in the calling thread (ENOENT: not found, EINVAL: unknown handler, module or
// id, ENODATA: the query does not apply, ENOEXEC: a file that cannot be read); a succeeding
// call leaves 0.
#pragma once

#include "symbols/pdb_numbers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace symbols {

int lastError();

bool initialize(std::uint32_t handler, const char* searchPath);  // null path: the current folder
bool cleanup(std::uint32_t handler);                             // unloads its modules too
std::uint32_t setOptions(std::uint32_t options);                 // returns the options now in force
std::uint32_t options();
bool setSearchPath(std::uint32_t handler, const char* searchPath);  // "" holds no folder

// The image base from the PE header; 0 on failure. A module that this handler has already
// loaded gives 0 with lastError() 0.
std::uint64_t loadModule(std::uint32_t handler, const char* imageName);
bool unloadModule(std::uint32_t handler, std::uint64_t imageBase);

// A global (data or function) or public symbol: image base + its address in the image.
bool symbolFromName(std::uint32_t handler, const char* name, std::uint64_t* address);

struct TypeFound {
    std::uint32_t id = 0;
    std::uint32_t tag = 0;
    std::uint64_t size = 0;  // the type's length, 0 when it has none
};
// A structure, class, union, enumeration, typedef or base type ("unsigned long", "__int64",
// ...) by name, or a pointer to one written with trailing "*"s. An imageBase of 0 asks every
// module of the handler.
bool typeFromName(std::uint32_t handler, std::uint64_t imageBase, const char* name, TypeFound* found);
// As typeFromName, or else a global or file-static variable of that name (tag SymTagData,
// the size of its type). A type wins over a variable of the same name, and a global variable
// over a file-static one; a name with "*" is always a type.
bool typeOrDataFromName(std::uint32_t handler, std::uint64_t imageBase, const char* name, TypeFound* found);

// Queries by id.
bool typeTag(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* tag);
bool typeName(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::string* name);
bool typeLength(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint64_t* length);
bool typeTypeId(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* typeId);
bool typeBasicType(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* basicType);
bool typeIndexTypeId(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* indexTypeId);
bool typeChildCount(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* count);
bool typeChildren(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::vector<std::uint32_t>* children);
bool typeDataKind(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* dataKind);
bool typeOffset(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* offset);
bool typeValue(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::int64_t* value);
bool typeBitPosition(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* position);
bool typeAddress(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint64_t* address);
bool typeUdtKind(std::uint32_t handler, std::uint64_t imageBase, std::uint32_t id, std::uint32_t* udtKind);

}  // namespace symbols
