/*
 * Maps the PDB's simple-type kinds to their basic type, byte size and sign, and maps C or PDB type
 * names back to kinds. Each lookup is a linear scan of a fixed table in which the first matching
 * entry wins. A lookup by kind returns a pointer into static storage that stays valid for the
 * program's life, or null for a kind the table lacks.
 */
#include "symbols/base_types.h"

#include "symbols/pdb_numbers.h"

namespace symbols {
namespace {

// Several kinds share a basic type and size, such as the two __int64 kinds and the two __int128
// kinds. The four bool kinds differ only in size.
constexpr BaseType kBaseTypes[] = {
    {0x03, btVoid, 0, false},     // void
    {0x08, btHresult, 4, true},   // HRESULT
    {0x10, btChar, 1, true},      // signed char
    {0x20, btUInt, 1, false},     // unsigned char
    {0x70, btChar, 1, true},      // char
    {0x71, btWChar, 2, false},    // wchar_t
    {0x7a, btChar16, 2, false},   // char16_t
    {0x7b, btChar32, 4, false},   // char32_t
    {0x7c, btChar8, 1, false},    // char8_t
    {0x68, btInt, 1, true},       // __int8
    {0x69, btUInt, 1, false},     // unsigned __int8
    {0x11, btInt, 2, true},       // short
    {0x21, btUInt, 2, false},     // unsigned short
    {0x72, btInt, 2, true},       // __int16
    {0x73, btUInt, 2, false},     // unsigned __int16
    {0x12, btLong, 4, true},      // long
    {0x22, btULong, 4, false},    // unsigned long
    {0x74, btInt, 4, true},       // int
    {0x75, btUInt, 4, false},     // unsigned int
    {0x13, btInt, 8, true},       // __int64
    {0x23, btUInt, 8, false},     // unsigned __int64
    {0x76, btInt, 8, true},       // __int64
    {0x77, btUInt, 8, false},     // unsigned __int64
    {0x14, btInt, 16, true},      // __int128
    {0x24, btUInt, 16, false},    // unsigned __int128
    {0x78, btInt, 16, true},      // __int128
    {0x79, btUInt, 16, false},    // unsigned __int128
    {0x46, btFloat, 2, true},     // half
    {0x40, btFloat, 4, true},     // float
    {0x41, btFloat, 8, true},     // double
    {0x42, btFloat, 10, true},    // long double
    {0x43, btFloat, 16, true},    // __float128
    {0x30, btBool, 1, false},     // bool
    {0x31, btBool, 2, false},
    {0x32, btBool, 4, false},
    {0x33, btBool, 8, false},
};

struct BaseTypeName {
    const char* name;
    std::uint32_t kind;
};

// Some names share a kind, for example "unsigned" and "unsigned int". Where two kinds carry one
// name, only the one listed here is reachable by name, so "__int64" gives 0x13 and never 0x76.
// Kinds with no entry here, such as char8_t or half, cannot be found by name.
constexpr BaseTypeName kNames[] = {
    {"void", 0x03},
    {"HRESULT", 0x08},
    {"signed char", 0x10},
    {"unsigned char", 0x20},
    {"char", 0x70},
    {"wchar_t", 0x71},
    {"char16_t", 0x7a},
    {"char32_t", 0x7b},
    {"short", 0x11},
    {"unsigned short", 0x21},
    {"long", 0x12},
    {"unsigned long", 0x22},
    {"int", 0x74},
    {"unsigned int", 0x75},
    {"unsigned", 0x75},
    {"__int64", 0x13},
    {"long long", 0x13},
    {"unsigned __int64", 0x23},
    {"unsigned long long", 0x23},
    {"float", 0x40},
    {"double", 0x41},
    {"long double", 0x42},
    {"bool", 0x30},
};

}  // namespace

const BaseType* baseType(std::uint32_t kind)
{
    for (const BaseType& t : kBaseTypes)
        if (t.kind == kind) return &t;
    return nullptr;
}

// 0 means no match. No entry in kNames has kind 0, so the result is never ambiguous.
std::uint32_t baseTypeByName(const std::string& name)
{
    for (const BaseTypeName& n : kNames)
        if (name == n.name) return n.kind;
    return 0;
}

}  // namespace symbols
