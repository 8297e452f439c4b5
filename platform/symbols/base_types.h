// The PDB's built-in types: type indices below 0x1000, a kind in the low byte and a pointer
// mode in the next four bits.
#pragma once

#include <cstdint>
#include <string>

namespace symbols {

struct BaseType {
    std::uint32_t kind;
    std::uint32_t basicType;
    std::uint32_t size;
    bool isSigned;
};

// The base type of a kind, or null.
const BaseType* baseType(std::uint32_t kind);
// The kind named by a C or PDB type name ("unsigned long", "__int64", ...), or 0.
std::uint32_t baseTypeByName(const std::string& name);

constexpr std::uint32_t kSimpleLimit = 0x1000;
constexpr std::uint32_t kModeDirect = 0;
constexpr std::uint32_t kModePointer32 = 4;
constexpr std::uint32_t kModePointer64 = 6;

inline std::uint32_t simpleKind(std::uint32_t id) { return id & 0xff; }
inline std::uint32_t simpleMode(std::uint32_t id) { return (id >> 8) & 0xf; }

}  // namespace symbols
