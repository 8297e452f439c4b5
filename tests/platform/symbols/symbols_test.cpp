// Symbol and type lookups on fixture modules built for x86-64 and i686.
#include "jtrace/pe_module.h"
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Handler id for the fixture. kHandler + 1 serves both as a second live handler and as one that
// was never started.
constexpr std::uint32_t kHandler = 7;

// One entry per fixture build; the parameter decides pointer width and the offsets that follow
// from it.
struct Arch {
    const char* folder;
    std::uint32_t pointerSize;
    // Offsets that follow from the record layouts of records.c under the target's alignment.
    std::uint32_t nextOffset, cookieOffset, recordSize;
};

// state sits at 64 and takes 4 bytes, so next follows at 68 on i686 but is aligned up to 72 for an
// 8-byte pointer on x86-64. The member after it then starts at 72 or 80, and the record ends at 76
// or 88.
const Arch kArches[] = {
    {"x64", 8, 72, 80, 88},
    {"x86", 4, 68, 72, 76},
};

// Lets gtest print a parameter as its folder name.
void PrintTo(const Arch& a, std::ostream* os) { *os << a.folder; }

class Symbols : public ::testing::TestWithParam<Arch> {
protected:
    void SetUp() override
    {
        dir = std::string(FIXTURE_DIR) + "/" + GetParam().folder;
        // The search path starts with a folder that does not exist, so loading must skip it.
        ASSERT_TRUE(symbols::initialize(kHandler, ("/nonexistent;" + dir).c_str()));
        // Loaded under an upper-case name to show that module names match without regard to case.
        base = symbols::loadModule(kHandler, "RECORDS.SYS");  // the file is records.sys
        ASSERT_NE(base, 0u) << "error " << symbols::lastError();
        std::string error;
        // The same file is mapped at the base the loader chose, so a symbol's address minus base
        // is an offset into image.memory.
        ASSERT_TRUE(jtrace::mapPeModule(dir + "/records.sys", base, &image, &error)) << error;
    }
    void TearDown() override { symbols::cleanup(kHandler); }

    // These helpers check success with EXPECT and return 0 or empty on failure, so a bad lookup
    // reports itself without stopping the test.
    std::uint32_t typeId(const char* name)
    {
        symbols::TypeFound t;
        EXPECT_TRUE(symbols::typeFromName(kHandler, base, name, &t)) << name;
        return t.id;
    }
    std::uint64_t symbol(const char* name)
    {
        std::uint64_t a = 0;
        EXPECT_TRUE(symbols::symbolFromName(kHandler, name, &a)) << name;
        return a;
    }
    template <typename T>
    T memoryAt(std::uint64_t address)
    {
        T v{};
        // An address below base wraps to a huge offset and fails the bound check, so it too is
        // reported as outside the image.
        std::uint64_t at = address - base;
        if (at + sizeof v <= image.memory.size()) std::memcpy(&v, image.memory.data() + at, sizeof v);
        else ADD_FAILURE() << "address outside the image";
        return v;
    }
    std::vector<std::uint32_t> children(std::uint32_t id)
    {
        std::vector<std::uint32_t> c;
        EXPECT_TRUE(symbols::typeChildren(kHandler, base, id, &c));
        return c;
    }
    std::string name(std::uint32_t id)
    {
        std::string n;
        EXPECT_TRUE(symbols::typeName(kHandler, base, id, &n));
        return n;
    }
    std::uint32_t tag(std::uint32_t id)
    {
        std::uint32_t t = 0;
        EXPECT_TRUE(symbols::typeTag(kHandler, base, id, &t));
        return t;
    }
    std::uint64_t length(std::uint32_t id)
    {
        std::uint64_t l = 0;
        EXPECT_TRUE(symbols::typeLength(kHandler, base, id, &l));
        return l;
    }
    std::uint32_t typeOf(std::uint32_t id)
    {
        std::uint32_t t = 0;
        EXPECT_TRUE(symbols::typeTypeId(kHandler, base, id, &t));
        return t;
    }
    // A linear search of the direct children by name. Base-class members are not seen here;
    // memberOffset handles those.
    std::uint32_t child(std::uint32_t id, const std::string& wanted)
    {
        for (std::uint32_t c : children(id)) {
            std::string n;
            if (symbols::typeName(kHandler, base, c, &n) && n == wanted) return c;
        }
        ADD_FAILURE() << "no member " << wanted;
        return 0;
    }

    // The offset of a dotted member path, searching base classes: the walk a field request makes.
    bool memberOffset(std::uint32_t type, const std::string& path, std::uint32_t* offset)
    {
        *offset = 0;
        // For "flags.after" in RECORD: flags sits at 48, its type FLAGS becomes the next
        // container, and after sits at 4 within it, so the sum is 52.
        std::size_t start = 0;
        // The bound is inclusive, so a path ending in a dot still yields an empty last part, which
        // findMember fails to match. The loop ends by break after the last part.
        while (start <= path.size()) {
            std::size_t dot = path.find('.', start);
            std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            std::uint32_t found = 0, at = 0;
            if (!findMember(type, part, &at, &found)) return false;
            *offset += at;
            // The member's type becomes the container for the next part; a typedef there is
            // resolved by findMember.
            type = typeOf(found);
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return true;
    }
    bool findMember(std::uint32_t type, const std::string& part, std::uint32_t* at, std::uint32_t* found)
    {
        std::uint32_t t = 0;
        // Only one level of typedef is followed before the children are listed.
        if (symbols::typeTag(kHandler, base, type, &t) && t == symbols::SymTagTypedef) type = typeOf(type);
        for (std::uint32_t c : children(type)) {
            std::uint32_t off = 0;
            // A base class is searched recursively where it appears in the child list. A match
            // adds the base's own offset to the member's offset within it, so "size" in
            // DERIVED_RECORD comes out at 4.
            if (tag(c) == symbols::SymTagBaseClass) {
                if (findMember(c, part, at, found) && symbols::typeOffset(kHandler, base, c, &off)) {
                    *at += off;
                    return true;
                }
                // A base class never matches a part by its own name.
                continue;
            }
            // A name match counts only if the child also has an offset.
            if (name(c) == part && symbols::typeOffset(kHandler, base, c, &off)) {
                *at = off;
                *found = c;
                return true;
            }
        }
        return false;
    }

    std::string dir;
    std::uint64_t base = 0;
    jtrace::PeModule image;
};

TEST_P(Symbols, ImageBaseComesFromThePeHeader)
{
    // loadModule places the module at the preferred base recorded in its PE header.
    EXPECT_EQ(base, image.imageBase);
}

TEST_P(Symbols, GlobalsResolveToTheirDataInTheImage)
{
    // Values set by initialisers are read from the mapped image at each symbol's address.
    EXPECT_EQ(memoryAt<std::uint32_t>(symbol("g_counter")), 0x1234u);
    EXPECT_EQ(memoryAt<std::int32_t>(symbol("s_hidden")), 7);  // file static
    // The pointer initialised with the static's address holds that address.
    std::uint64_t pointer = GetParam().pointerSize == 8 ? memoryAt<std::uint64_t>(symbol("g_pointer"))
                                                        : memoryAt<std::uint32_t>(symbol("g_pointer"));
    // Eight bytes are read on x86-64 and four on i686. The stored pointer equals s_hidden's symbol
    // address only because the module sits at the image's preferred base.
    EXPECT_EQ(pointer, symbol("s_hidden"));
    // A static class member is found by its qualified name.
    EXPECT_EQ(memoryAt<std::int32_t>(symbol("DERIVED_RECORD::s_instances")), 5);
    EXPECT_GE(symbol("get_hidden"), base);
}

TEST_P(Symbols, PublicsCarryTheTargetsDecoration)
{
    std::uint64_t a = 0;
    if (GetParam().pointerSize == 4) {
        // i686 C publics have a leading underscore; the globals do not.
        EXPECT_EQ(symbol("_g_counter"), symbol("g_counter"));
        EXPECT_EQ(symbol("_get_hidden"), symbol("get_hidden"));
    } else {
        // x86-64 C names carry no underscore, so the underscore form names nothing.
        EXPECT_FALSE(symbols::symbolFromName(kHandler, "_g_counter", &a));
        EXPECT_EQ(symbols::lastError(), ENOENT);
    }
    EXPECT_FALSE(symbols::symbolFromName(kHandler, "no_such_symbol", &a));
    EXPECT_EQ(symbols::lastError(), ENOENT);
}

TEST_P(Symbols, TypesByName)
{
    const Arch& a = GetParam();
    struct Case {
        const char* name;
        std::uint32_t tag;
        std::uint64_t size;
    };
    // Spaces around a name are trimmed, and a '*' suffix, with or without a space, asks for the
    // pointer type. "tally" names both a structure and a variable, and both lookups answer with
    // the structure.
    const Case cases[] = {
        {"_RECORD", symbols::SymTagUDT, a.recordSize},
        {"RECORD", symbols::SymTagTypedef, a.recordSize},
        {"  RECORD  ", symbols::SymTagTypedef, a.recordSize},
        {"_POOL_STATE", symbols::SymTagEnum, 4},
        {"POOL_STATE", symbols::SymTagTypedef, 4},
        {"VALUE", symbols::SymTagUDT, 8},
        {"FLAGS", symbols::SymTagUDT, 8},
        {"ULONG_PTR", symbols::SymTagTypedef, a.pointerSize},
        {"DERIVED_RECORD", symbols::SymTagUDT, 12},
        {"tessan::SCOPED", symbols::SymTagUDT, 4},
        {"int", symbols::SymTagBaseType, 4},
        {"unsigned long", symbols::SymTagBaseType, 4},
        {"__int64", symbols::SymTagBaseType, 8},
        {"char", symbols::SymTagBaseType, 1},
        {"RECORD *", symbols::SymTagPointerType, a.pointerSize},
        {"_TREE*", symbols::SymTagPointerType, a.pointerSize},
        {"int **", symbols::SymTagPointerType, a.pointerSize},
        {"ULONG_PTR*", symbols::SymTagPointerType, a.pointerSize},
        {"tally", symbols::SymTagUDT, 4},  // a structure and a variable
    };
    for (const Case& c : cases) {
        symbols::TypeFound t;
        ASSERT_TRUE(symbols::typeFromName(kHandler, base, c.name, &t)) << c.name;
        EXPECT_EQ(t.tag, c.tag) << c.name;
        EXPECT_EQ(t.size, c.size) << c.name;
        // The lookup that also knows variables gives a type the same answer.
        symbols::TypeFound same;
        // typeOrDataFromName must agree with typeFromName on every type name.
        ASSERT_TRUE(symbols::typeOrDataFromName(kHandler, base, c.name, &same)) << c.name;
        EXPECT_EQ(same.id, t.id) << c.name;
        EXPECT_EQ(same.tag, t.tag) << c.name;
    }
    // Type names match case, so "record" is not RECORD; a lone '*' or an empty name finds nothing.
    for (const char* missing : {"NO_SUCH_TYPE", "record", "*", ""}) {
        symbols::TypeFound t;
        EXPECT_FALSE(symbols::typeFromName(kHandler, base, missing, &t)) << missing;
        EXPECT_EQ(symbols::lastError(), ENOENT) << missing;
        EXPECT_FALSE(symbols::typeOrDataFromName(kHandler, base, missing, &t)) << missing;
        EXPECT_EQ(symbols::lastError(), ENOENT) << missing;
    }
}

TEST_P(Symbols, PointerToAStructureLeadsToItsDefinition)
{
    // "struct _RECORD *next" names the structure before its definition is complete.
    std::uint32_t next = child(typeId("_RECORD"), "next");
    // The member's type is the pointer. Its pointee must be the complete structure with its full
    // size, not an empty forward reference.
    std::uint32_t pointer = typeOf(next);
    EXPECT_EQ(tag(pointer), symbols::SymTagPointerType);
    EXPECT_EQ(length(pointer), GetParam().pointerSize);
    std::uint32_t pointee = typeOf(pointer);
    EXPECT_EQ(name(pointee), "_RECORD");
    EXPECT_EQ(length(pointee), GetParam().recordSize);
    // The pointer found by name is the same type.
    EXPECT_EQ(typeId("RECORD *"), pointer);
}

TEST_P(Symbols, MemberOffsetsAlongPaths)
{
    const Arch& a = GetParam();
    struct Case {
        const char* type;
        const char* path;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {"RECORD", "matrix", 0},
        {"RECORD", "flags", 48},
        {"RECORD", "value", 56},
        {"RECORD", "state", 64},
        {"RECORD", "next", a.nextOffset},
        {"RECORD", "cookie", a.cookieOffset},
        {"RECORD", "flags.after", 52},
        {"TREE", "branch.leaf.tag", 12},
        {"TREE", "branch.leaf.grid", 16},
        {"DERIVED_RECORD", "size", 4},  // inherited from BASE_HEADER
        {"DERIVED_RECORD", "own", 8},
    };
    for (const Case& c : cases) {
        std::uint32_t offset = 0;
        ASSERT_TRUE(memberOffset(typeId(c.type), c.path, &offset)) << c.type << " " << c.path;
        EXPECT_EQ(offset, c.offset) << c.type << " " << c.path;
    }
    std::uint32_t offset = 0;
    EXPECT_FALSE(memberOffset(typeId("RECORD"), "flags.missing", &offset));
}

TEST_P(Symbols, BitFields)
{
    struct Case {
        const char* member;
        std::uint32_t offset, bitPosition;
        std::uint64_t bits;
    };
    // Each member's byte offset is that of the shared 4-byte unit, and the positions add up: ready
    // takes bit 0, mode bits 1 to 3, count bits 4 to 15.
    const Case cases[] = {{"ready", 0, 0, 1}, {"mode", 0, 1, 3}, {"count", 0, 4, 12}};
    std::uint32_t flags = typeId("FLAGS");
    for (const Case& c : cases) {
        // Outputs start at 99, so a call that reports success without writing is caught.
        std::uint32_t m = child(flags, c.member), offset = 99, position = 99;
        ASSERT_TRUE(symbols::typeOffset(kHandler, base, m, &offset));
        ASSERT_TRUE(symbols::typeBitPosition(kHandler, base, m, &position));
        EXPECT_EQ(offset, c.offset) << c.member;
        EXPECT_EQ(position, c.bitPosition) << c.member;
        // For a bit field, the length is its width in bits.
        EXPECT_EQ(length(m), c.bits) << c.member;
        std::uint32_t basic = 0;
        ASSERT_TRUE(symbols::typeBasicType(kHandler, base, typeOf(m), &basic));
        EXPECT_EQ(basic, symbols::btUInt) << c.member;  // the field's own type, not the bit field
        EXPECT_EQ(length(typeOf(m)), 4u) << c.member;
    }
    std::uint32_t position = 0;
    // after is an ordinary member, so asking for its bit position fails with ENODATA.
    EXPECT_FALSE(symbols::typeBitPosition(kHandler, base, child(flags, "after"), &position));
    EXPECT_EQ(symbols::lastError(), ENODATA);
}

TEST_P(Symbols, Enumerators)
{
    // The enum's type is its underlying integer, here a signed int.
    std::uint32_t e = typeId("_POOL_STATE");
    std::uint32_t basic = 0;
    ASSERT_TRUE(symbols::typeBasicType(kHandler, base, typeOf(e), &basic));
    EXPECT_EQ(basic, symbols::btInt);
    struct Case {
        const char* name;
        std::int64_t value;
    };
    const Case expected[] = {{"POOL_FREE", 0}, {"POOL_BUSY", 3}, {"POOL_BROKEN", -2}};
    std::vector<std::uint32_t> c = children(e);
    // Enumerators come back in declaration order as constant data. POOL_BROKEN's -2 must survive
    // as a signed 64-bit value.
    ASSERT_EQ(c.size(), 3u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        std::int64_t v = 0;
        std::uint32_t kind = 0;
        EXPECT_EQ(name(c[i]), expected[i].name);
        EXPECT_EQ(tag(c[i]), symbols::SymTagData);
        ASSERT_TRUE(symbols::typeDataKind(kHandler, base, c[i], &kind));
        EXPECT_EQ(kind, symbols::DataIsConstant);
        ASSERT_TRUE(symbols::typeValue(kHandler, base, c[i], &v));
        EXPECT_EQ(v, expected[i].value) << expected[i].name;
    }
}

TEST_P(Symbols, TypedefsNameTheirTarget)
{
    std::uint32_t record = typeOf(typeId("RECORD"));
    EXPECT_EQ(name(record), "_RECORD");
    EXPECT_EQ(tag(record), symbols::SymTagUDT);
    std::uint32_t word = typeOf(typeId("ULONG_PTR"));
    std::uint32_t basic = 0;
    EXPECT_EQ(tag(word), symbols::SymTagBaseType);
    ASSERT_TRUE(symbols::typeBasicType(kHandler, base, word, &basic));
    // Both builds name the same typedef, but the basic type differs between them, and the length
    // tells 8 from 4.
    EXPECT_EQ(basic, GetParam().pointerSize == 8 ? symbols::btUInt : symbols::btULong);
    EXPECT_EQ(length(word), GetParam().pointerSize);
}

TEST_P(Symbols, TwoDimensionalArray)
{
    // matrix is 48 bytes made of 16-byte rows, so 3 rows of 4 four-byte elements. The outer
    // array's type is the row, and the row's type is the element.
    std::uint32_t matrix = typeOf(child(typeId("_RECORD"), "matrix"));
    EXPECT_EQ(tag(matrix), symbols::SymTagArrayType);
    EXPECT_EQ(length(matrix), 48u);
    std::uint32_t row = typeOf(matrix);
    EXPECT_EQ(tag(row), symbols::SymTagArrayType);
    EXPECT_EQ(length(row), 16u);
    std::uint32_t element = typeOf(row);
    EXPECT_EQ(tag(element), symbols::SymTagBaseType);
    EXPECT_EQ(length(element), 4u);
    std::uint32_t index = 0;
    // The array's index type is a base type.
    ASSERT_TRUE(symbols::typeIndexTypeId(kHandler, base, matrix, &index));
    EXPECT_EQ(tag(index), symbols::SymTagBaseType);
}

TEST_P(Symbols, SeventyMembersInOrder)
{
    std::uint32_t wide = typeId("WIDE"), count = 0;
    ASSERT_TRUE(symbols::typeChildCount(kHandler, base, wide, &count));
    // The count must agree with the list, which keeps declaration order. m%02u gives m00 to m69,
    // and each 4-byte member sits at 4 × i, so m69 is at 276.
    EXPECT_EQ(count, 70u);
    std::vector<std::uint32_t> c = children(wide);
    ASSERT_EQ(c.size(), 70u);
    for (std::uint32_t i = 0; i < 70; ++i) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "m%02u", i);
        std::uint32_t offset = 0;
        EXPECT_EQ(name(c[i]), expected);
        ASSERT_TRUE(symbols::typeOffset(kHandler, base, c[i], &offset));
        EXPECT_EQ(offset, 4 * i);
    }
}

TEST_P(Symbols, LongFieldListsAreFollowedToTheirEnd)
{
    // Checks both ends and the middle of a 5000-member list. h4999 must sit at 4 × 4999 = 19996,
    // which fails if the list is cut short.
    std::vector<std::uint32_t> c = children(typeId("HUGE"));
    ASSERT_EQ(c.size(), 5000u);
    for (std::uint32_t i : {0u, 1u, 2499u, 4998u, 4999u}) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "h%04u", i);
        std::uint32_t offset = 0;
        EXPECT_EQ(name(c[i]), expected);
        ASSERT_TRUE(symbols::typeOffset(kHandler, base, c[i], &offset));
        EXPECT_EQ(offset, 4 * i);
    }
}

TEST_P(Symbols, ClassWithBaseAndStaticMember)
{
    std::uint32_t derived = typeId("DERIVED_RECORD"), kind = 99;
    ASSERT_TRUE(symbols::typeUdtKind(kHandler, base, derived, &kind));
    EXPECT_EQ(kind, symbols::UdtClass);
    std::vector<std::uint32_t> c = children(derived);
    // c[1] is own and c[2] is the static member s_instances.
    ASSERT_EQ(c.size(), 3u);  // base class, own, s_instances
    EXPECT_EQ(tag(c[0]), symbols::SymTagBaseClass);
    EXPECT_EQ(name(c[0]), "BASE_HEADER");
    // The children of a base-class entry are that class's own members.
    EXPECT_EQ(children(c[0]).size(), 2u);  // a base class lists the members of its class
    std::uint32_t dataKind = 0;
    ASSERT_TRUE(symbols::typeDataKind(kHandler, base, c[2], &dataKind));
    EXPECT_EQ(dataKind, symbols::DataIsStaticMember);
    std::uint64_t address = 0;
    // A static member has an address, the same one the qualified global symbol resolves to.
    ASSERT_TRUE(symbols::typeAddress(kHandler, base, c[2], &address));
    EXPECT_EQ(address, symbol("DERIVED_RECORD::s_instances"));
    ASSERT_TRUE(symbols::typeUdtKind(kHandler, base, typeId("VALUE"), &kind));
    EXPECT_EQ(kind, symbols::UdtUnion);
    ASSERT_TRUE(symbols::typeUdtKind(kHandler, base, typeId("_RECORD"), &kind));
    EXPECT_EQ(kind, symbols::UdtStruct);
}

TEST_P(Symbols, QueriesThatDoNotApplyFail)
{
    std::uint32_t record = typeId("_RECORD"), out = 0;
    std::int64_t value = 0;
    std::uint64_t address = 0;
    struct Case {
        const char* what;
        bool ok;
    };
    // Every call runs while the array is built, before the loop checks results, so lastError
    // cannot be checked per case.
    const Case cases[] = {
        {"offset of a structure", symbols::typeOffset(kHandler, base, record, &out)},
        {"value of a structure", symbols::typeValue(kHandler, base, record, &value)},
        {"data kind of a base type", symbols::typeDataKind(kHandler, base, typeId("int"), &out)},
        {"basic type of a structure", symbols::typeBasicType(kHandler, base, record, &out)},
        {"address of a member", symbols::typeAddress(kHandler, base, child(record, "next"), &address)},
        {"type of a structure", symbols::typeTypeId(kHandler, base, record, &out)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.what;

    // Ids that name no type in the module; each fails with EINVAL.
    const std::uint32_t badIds[] = {0, 0x0fff, 0x3fffffff, 0x7fffffff};
    for (std::uint32_t id : badIds) {
        EXPECT_FALSE(symbols::typeTag(kHandler, base, id, &out)) << std::hex << id;
        EXPECT_EQ(symbols::lastError(), EINVAL);
    }
    // A base that is not a loaded module, or a handler never started, also fails with EINVAL.
    EXPECT_FALSE(symbols::typeTag(kHandler, base + 0x1000, record, &out));
    EXPECT_EQ(symbols::lastError(), EINVAL);
    EXPECT_FALSE(symbols::typeTag(kHandler + 1, base, record, &out));
    EXPECT_EQ(symbols::lastError(), EINVAL);
}

TEST_P(Symbols, VariablesByName)
{
    const Arch& a = GetParam();
    struct Case {
        const char* name;
        const char* bareName;
        std::uint32_t dataKind;
        const char* type;
        std::uint64_t size;
        std::int32_t first;  // the variable's first 32 bits in the image
    };
    // Leading and trailing whitespace, tab included, is trimmed. g_twice must resolve to the
    // global holding 2, not the file static of the same name.
    const Case cases[] = {
        {"g_record", "g_record", symbols::DataIsGlobal, "_RECORD", a.recordSize, 1},
        {"  g_record\t", "g_record", symbols::DataIsGlobal, "_RECORD", a.recordSize, 1},
        {"g_counter", "g_counter", symbols::DataIsGlobal, "unsigned long", 4, 0x1234},
        {"s_hidden", "s_hidden", symbols::DataIsFileStatic, "int", 4, 7},
        {"g_twice", "g_twice", symbols::DataIsGlobal, "int", 4, 2},  // the global, not the file static
        {"DERIVED_RECORD::s_instances", "DERIVED_RECORD::s_instances", symbols::DataIsGlobal, "int", 4, 5},
    };
    for (const Case& c : cases) {
        symbols::TypeFound found;
        // found.size is the size of the variable's type, and found.id is a data id whose type is
        // the named type.
        ASSERT_TRUE(symbols::typeOrDataFromName(kHandler, base, c.name, &found)) << c.name;
        EXPECT_EQ(found.tag, symbols::SymTagData) << c.name;
        EXPECT_EQ(found.size, c.size) << c.name;
        EXPECT_EQ(tag(found.id), symbols::SymTagData) << c.name;
        EXPECT_EQ(name(found.id), c.bareName);
        EXPECT_EQ(typeOf(found.id), typeId(c.type)) << c.name;
        EXPECT_EQ(length(found.id), c.size) << c.name;
        std::uint32_t kind = 0;
        ASSERT_TRUE(symbols::typeDataKind(kHandler, base, found.id, &kind)) << c.name;
        EXPECT_EQ(kind, c.dataKind) << c.name;
        std::uint64_t address = 0;
        ASSERT_TRUE(symbols::typeAddress(kHandler, base, found.id, &address)) << c.name;
        EXPECT_EQ(memoryAt<std::int32_t>(address), c.first) << c.name;
        // Any module of the handler: the same variable.
        symbols::TypeFound anywhere;
        // A base of 0 searches every module of the handler and must reach the same variable.
        ASSERT_TRUE(symbols::typeOrDataFromName(kHandler, 0, c.name, &anywhere)) << c.name;
        EXPECT_EQ(anywhere.id, found.id) << c.name;
    }
}

TEST_P(Symbols, VariablesAreNoTypes)
{
    // Neither a pointer to a variable, nor a function, nor a variable where only types count.
    for (const char* missing : {"g_record *", "g_record*", "get_hidden", "G_RECORD"}) {
        symbols::TypeFound found;
        EXPECT_FALSE(symbols::typeOrDataFromName(kHandler, base, missing, &found)) << missing;
        EXPECT_EQ(symbols::lastError(), ENOENT) << missing;
    }
    // The types-only lookup does not see variables.
    for (const char* variable : {"g_record", "s_hidden"}) {
        symbols::TypeFound found;
        EXPECT_FALSE(symbols::typeFromName(kHandler, base, variable, &found)) << variable;
        EXPECT_EQ(symbols::lastError(), ENOENT) << variable;
    }
}

TEST_P(Symbols, VariableIdsAreStableAndChecked)
{
    symbols::TypeFound found, again;
    ASSERT_TRUE(symbols::typeOrDataFromName(kHandler, base, "g_record", &found));
    std::uint32_t record = typeId("_RECORD");
    // Listing _RECORD's members hands out ids; the variable's id must not shift because of them.
    children(record);  // members reached in between take ids of their own
    ASSERT_TRUE(symbols::typeOrDataFromName(kHandler, base, "g_record", &again));
    EXPECT_EQ(again.id, found.id);
    {
        // Another handler with the module freshly loaded gives the variable the same id.
        ASSERT_TRUE(symbols::initialize(kHandler + 1, dir.c_str()));
        std::uint64_t otherBase = symbols::loadModule(kHandler + 1, "records.sys");
        symbols::TypeFound other;
        std::uint32_t t = 0;
        EXPECT_TRUE(symbols::typeTag(kHandler + 1, otherBase, found.id, &t));
        EXPECT_EQ(t, symbols::SymTagData);
        EXPECT_TRUE(symbols::typeOrDataFromName(kHandler + 1, otherBase, "g_record", &other));
        EXPECT_EQ(other.id, found.id);
        symbols::cleanup(kHandler + 1);
    }

    // Ids that name no variable's record: inside one, beyond the file, all ones.
    std::uint32_t out = 0;
    // Offsets into the variable's record and values near the top of the range are refused by
    // typeTag and typeAddress alike, with EINVAL.
    for (std::uint32_t forged : {found.id + 1, found.id + 4, 0xFFFFFFF0u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(symbols::typeTag(kHandler, base, forged, &out)) << std::hex << forged;
        EXPECT_EQ(symbols::lastError(), EINVAL) << std::hex << forged;
        std::uint64_t address = 0;
        EXPECT_FALSE(symbols::typeAddress(kHandler, base, forged, &address)) << std::hex << forged;
        EXPECT_EQ(symbols::lastError(), EINVAL) << std::hex << forged;
    }

    // Queries that apply to members, types and constants only.
    std::int64_t value = 0;
    std::vector<std::uint32_t> list;
    struct Case {
        const char* what;
        bool ok;
    };
    // Each of these queries fails for a variable; they all run while the array is built.
    const Case cases[] = {
        {"offset", symbols::typeOffset(kHandler, base, found.id, &out)},
        {"value", symbols::typeValue(kHandler, base, found.id, &value)},
        {"bit position", symbols::typeBitPosition(kHandler, base, found.id, &out)},
        {"children", symbols::typeChildren(kHandler, base, found.id, &list)},
        {"class kind", symbols::typeUdtKind(kHandler, base, found.id, &out)},
        {"basic type", symbols::typeBasicType(kHandler, base, found.id, &out)},
        {"index type", symbols::typeIndexTypeId(kHandler, base, found.id, &out)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.what;
    // Run again on its own so lastError belongs to this call: a variable has no offset, which
    // gives ENODATA.
    EXPECT_FALSE(symbols::typeOffset(kHandler, base, found.id, &out));
    EXPECT_EQ(symbols::lastError(), ENODATA);
}

// Instances are named x64 and x86, after the fixture folders.
INSTANTIATE_TEST_SUITE_P(Arches, Symbols, ::testing::ValuesIn(kArches),
                         [](const ::testing::TestParamInfo<Arch>& info) { return std::string(info.param.folder); });

}  // namespace
