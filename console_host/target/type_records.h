// The request and reply records of the type requests between a console host and the instance
// that owns the target (little-endian, texts NUL-terminated within their fields).
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelvo {

// IOCTL_JTRACE_DUMP_SYMBOL_INFO: one field of a record, by type name and field name.
struct JtFieldRequest {
    std::uint32_t paramSize;     // size of the asker's dump-parameter record (72)
    std::uint32_t dumpOptions;   // its dump options
    std::uint64_t address;       // target address of the record whose field is wanted
    std::uint32_t fieldCount;    // fields in the asker's request
    char typeName[64];           // [module[.extension]!]type
    char fieldName[64];          // member, or members joined by "."
    std::uint32_t fieldOptions;  // kFieldFullName, kFieldCopyData, kFieldReturnAddress
};
static_assert(sizeof(JtFieldRequest) == 152);
static_assert(offsetof(JtFieldRequest, typeName) == 20 && offsetof(JtFieldRequest, fieldOptions) == 148);

constexpr std::uint32_t kFieldFullName = 0x8;
constexpr std::uint32_t kFieldCopyData = 0x20;
constexpr std::uint32_t kFieldReturnAddress = 0x1000;

// Each form fills its own fields; the field size is always given with a found field.
struct JtFieldReply {
    std::uint64_t fieldAddress;  // record address + field offset
    std::uint32_t fieldSize;
    std::uint32_t fieldOffset;   // offset form: the offset; copy and short forms: fieldBitsWord or 0
};
static_assert(sizeof(JtFieldReply) == 16);

// A bit-field member in the copy and short forms: its address and size are those of its storage
// unit, and the offset word carries its bit position and width under a mark. An instance that
// does not send them leaves the word 0, and the unit is read whole as before.
constexpr std::uint32_t kFieldBitsMark = 0x80000000;
constexpr std::uint32_t fieldBitsWord(std::uint32_t position, std::uint32_t width)
{
    return kFieldBitsMark | (width & 0xFF) << 8 | (position & 0xFF);
}
// The member's own value from its storage unit (little-endian, at most 8 bytes); the unit itself
// when word carries no bit field or one that does not fit 64 bits.
constexpr std::uint64_t fieldBitsValue(std::uint64_t unit, std::uint32_t word)
{
    std::uint32_t position = word & 0xFF, width = (word >> 8) & 0xFF;
    if (!(word & kFieldBitsMark) || width == 0 || position + width > 64) return unit;
    std::uint64_t value = unit >> position;
    return width == 64 ? value : value & ((std::uint64_t{1} << width) - 1);
}

// IOCTL_JTRACE_GET_SYMBOL_TYPE request; the reply to kind 0 is this record filled in.
struct JtSymbolTypeHandle {
    std::uint32_t kind;      // kLookUpTypeByName or kDescribeTypeId
    char name[128];          // request: [module[.extension]!]name; reply: the name without module
    std::uint32_t handler;   // the cache slot that knows the type
    std::uint64_t imageBase; // of the module in that slot's symbol handler
    std::uint64_t loadBase;  // of the module in the target
    std::uint32_t typeId;
    std::uint32_t unused;
};
static_assert(sizeof(JtSymbolTypeHandle) == 160);
static_assert(offsetof(JtSymbolTypeHandle, handler) == 132 && offsetof(JtSymbolTypeHandle, typeId) == 152);

constexpr std::uint32_t kLookUpTypeByName = 0;
constexpr std::uint32_t kDescribeTypeId = 1;

constexpr std::uint32_t kMaxListedIds = 60;    // members or enumerators of one record
constexpr std::uint32_t kMaxDimensions = 16;  // levels of one array
constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;

// The reply to kind 1: the symbol tag and one form per tag; unused bytes are 0.
struct JtTypeRecord {
    std::uint32_t tag;
    std::uint32_t reserved;
    union {
        struct {  // tag 7
            char name[128];
            std::uint32_t typeId;  // kAllOnes for a constant
            std::uint32_t dataKind;
            std::uint64_t address;  // static data: its target address
            std::uint32_t offset;
            std::int32_t value;            // constants
            std::uint32_t bitPosition;     // kAllOnes when not a bit field
            std::uint32_t bitLength;       // of a bit field; 0 from an instance that does not send it
        } data;
        struct {  // tag 11
            char name[128];
            std::uint64_t length;
            std::uint32_t kind;  // 0 structure, 1 class, 2 union
            std::uint32_t reserved[2];
            std::uint32_t memberCount;
            std::uint32_t memberIds[kMaxListedIds];
        } udt;
        struct {  // tag 12
            char name[128];
            std::uint32_t underlyingTypeId;
            std::uint32_t reserved;
            std::uint32_t enumeratorCount;
            std::uint32_t enumeratorIds[kMaxListedIds];
        } enumeration;
        struct {  // tag 14
            std::uint64_t length;
            std::uint32_t pointeeTypeId;
        } pointer;
        struct {  // tag 15
            std::uint32_t elementTypeId;  // innermost, through nested arrays
            std::uint32_t indexTypeId;
            std::uint64_t length;
            std::uint32_t dimensionCount;
            std::uint32_t reserved;
            std::uint64_t counts[kMaxDimensions];  // elements of each level, outermost first
        } array;
        struct {  // tag 16
            std::uint32_t basicType;
            std::uint32_t reserved;
            std::uint64_t length;
        } baseType;
        std::uint8_t bytes[400];
    };
};
static_assert(sizeof(JtTypeRecord) == 408);
static_assert(offsetof(JtTypeRecord, data.typeId) == 136 && offsetof(JtTypeRecord, data.bitPosition) == 160 &&
              offsetof(JtTypeRecord, data.bitLength) == 164);
static_assert(offsetof(JtTypeRecord, udt.length) == 136 && offsetof(JtTypeRecord, udt.memberCount) == 156 &&
              offsetof(JtTypeRecord, udt.memberIds) == 160);
static_assert(offsetof(JtTypeRecord, enumeration.enumeratorCount) == 144 &&
              offsetof(JtTypeRecord, enumeration.enumeratorIds) == 148);
static_assert(offsetof(JtTypeRecord, pointer.pointeeTypeId) == 16);
static_assert(offsetof(JtTypeRecord, array.length) == 16 && offsetof(JtTypeRecord, array.dimensionCount) == 24 &&
              offsetof(JtTypeRecord, array.counts) == 32);
static_assert(offsetof(JtTypeRecord, baseType.length) == 16);

}  // namespace trelvo
