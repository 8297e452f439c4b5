// The standard numbers of the PDB type information, as the debug-help library publishes them.
#pragma once

#include <cstdint>

namespace symbols {

enum SymTag : std::uint32_t {
    SymTagNull = 0,
    SymTagFunction = 5,
    SymTagData = 7,
    SymTagPublicSymbol = 10,
    SymTagUDT = 11,
    SymTagEnum = 12,
    SymTagFunctionType = 13,
    SymTagPointerType = 14,
    SymTagArrayType = 15,
    SymTagBaseType = 16,
    SymTagTypedef = 17,
    SymTagBaseClass = 18,
    SymTagVTableShape = 24,
};

enum DataKind : std::uint32_t {
    DataIsUnknown = 0,
    DataIsLocal = 1,
    DataIsStaticLocal = 2,
    DataIsParam = 3,
    DataIsObjectPtr = 4,
    DataIsFileStatic = 5,
    DataIsGlobal = 6,
    DataIsMember = 7,
    DataIsStaticMember = 8,
    DataIsConstant = 9,
};

enum UdtKind : std::uint32_t {
    UdtStruct = 0,
    UdtClass = 1,
    UdtUnion = 2,
    UdtInterface = 3,
};

enum BasicType : std::uint32_t {
    btNoType = 0,
    btVoid = 1,
    btChar = 2,
    btWChar = 3,
    btInt = 6,
    btUInt = 7,
    btFloat = 8,
    btBCD = 9,
    btBool = 10,
    btLong = 13,
    btULong = 14,
    btCurrency = 25,
    btDate = 26,
    btVariant = 27,
    btComplex = 28,
    btBit = 29,
    btBSTR = 30,
    btHresult = 31,
    btChar16 = 32,
    btChar32 = 33,
    btChar8 = 34,
};

// Symbol options this layer honours.
constexpr std::uint32_t SYMOPT_LOAD_ANYTHING = 0x40;  // take a PDB whose identity does not match the image

}  // namespace symbols
