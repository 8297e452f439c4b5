// Type descriptions: a type looked up by name, then described by id, member by member.
#include "target/symbol_eval.h"
#include "target/type_info.h"
#include "target_env.h"

#include "symbols/pdb_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace trelvo;
using targettest::Arch;
using targettest::TargetEnv;

// Per-architecture fixture that sends lookup and describe requests through JtGetSymbolType_serve
// and checks the byte count it reports.
class SymbolTypes : public ::testing::TestWithParam<Arch> {
protected:
    TargetEnv env;
    void SetUp() override { env.setFixtureDriver(GetParam()); }

    std::uint32_t lookUp(const std::string& name, JtSymbolTypeHandle* handle)
    {
        JtSymbolTypeHandle request{};
        request.kind = kLookUpTypeByName;
        // snprintf truncates to the name field and always terminates it.
        std::snprintf(request.name, sizeof request.name, "%s", name.c_str());
        std::uint32_t count = 0;
        std::uint32_t status = JtGetSymbolType_serve(&request, sizeof request, handle, sizeof *handle, &count);
        // On success the count is the full handle size, otherwise 0.
        EXPECT_EQ(count, status == kJtSuccess ? sizeof *handle : 0u) << name;
        return status;
    }
    JtSymbolTypeHandle handle(const std::string& name)
    {
        JtSymbolTypeHandle h{};
        EXPECT_EQ(lookUp(name, &h), kJtSuccess) << name;
        return h;
    }
    std::uint32_t describe(JtSymbolTypeHandle h, std::uint32_t id, JtTypeRecord* record)
    {
        // A describe request reuses the handle from a lookup, with only the kind and type id
        // changed.
        h.kind = kDescribeTypeId;
        h.typeId = id;
        std::uint32_t count = 0;
        std::uint32_t status = JtGetSymbolType_serve(&h, sizeof h, record, sizeof *record, &count);
        EXPECT_EQ(count, status == kJtSuccess ? sizeof *record : 0u);
        return status;
    }
    JtTypeRecord record(const JtSymbolTypeHandle& h, std::uint32_t id)
    {
        JtTypeRecord r{};
        EXPECT_EQ(describe(h, id, &r), kJtSuccess) << id;
        return r;
    }
    std::vector<std::string> memberNames(const JtSymbolTypeHandle& h, const JtTypeRecord& udt)
    {
        std::vector<std::string> names;
        // Each member id is described in turn; the names come back in the order the structure
        // lists them.
        for (std::uint32_t i = 0; i < udt.udt.memberCount; ++i) names.push_back(record(h, udt.udt.memberIds[i]).data.name);
        return names;
    }
};

TEST_P(SymbolTypes, LookUpFillsTheHandle)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!ADM_DATA");
    EXPECT_EQ(h.kind, kLookUpTypeByName);
    // The handle keeps the name without its module prefix.
    EXPECT_STREQ(h.name, "ADM_DATA");
    // handler is a cache slot index, below the 256 slots.
    EXPECT_LT(h.handler, 256u);
    EXPECT_NE(h.imageBase, 0u);
    EXPECT_EQ(h.loadBase, GetParam().loadBase);
    // A bare name is found in a loaded module.
    JtSymbolTypeHandle bare = handle("ADM_DATA");
    EXPECT_EQ(bare.handler, h.handler);
    // A bare name resolves to the same slot and type as the qualified one.
    EXPECT_EQ(bare.typeId, h.typeId);
}

TEST_P(SymbolTypes, StructureWithItsMembers)
{
    const Arch& a = GetParam();
    JtSymbolTypeHandle h = handle("VERIDADOR!ADM_DATA");
    JtTypeRecord udt = record(h, h.typeId);
    EXPECT_EQ(udt.tag, symbols::SymTagUDT);
    EXPECT_STREQ(udt.udt.name, "_ADM_DATA");
    EXPECT_EQ(udt.udt.length, a.admDataSize);
    EXPECT_EQ(udt.udt.kind, symbols::UdtStruct);
    EXPECT_EQ(memberNames(h, udt), (std::vector<std::string>{"cookie", "middle", "grid", "state", "units", "next"}));

    // next points to the structure itself, so its pointee's length is the structure's size.
    JtTypeRecord next = record(h, udt.udt.memberIds[5]);
    EXPECT_EQ(next.tag, symbols::SymTagData);
    EXPECT_EQ(next.data.dataKind, symbols::DataIsMember);
    EXPECT_EQ(next.data.offset, a.nextOffset);
    // All ones in bitPosition marks a member that is no bit field.
    EXPECT_EQ(next.data.bitPosition, kAllOnes);
    JtTypeRecord pointer = record(h, next.data.typeId);
    EXPECT_EQ(pointer.tag, symbols::SymTagPointerType);
    EXPECT_EQ(pointer.pointer.length, a.pointerSize);
    EXPECT_EQ(record(h, pointer.pointer.pointeeTypeId).udt.length, a.admDataSize);
}

TEST_P(SymbolTypes, SeventyMembersListSixty)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!SEVENTY");
    JtTypeRecord udt = record(h, h.typeId);
    // The structure has seventy members but only the first sixty are listed, m00 to m59.
    ASSERT_EQ(udt.udt.memberCount, 60u);
    EXPECT_STREQ(record(h, udt.udt.memberIds[0]).data.name, "m00");
    EXPECT_STREQ(record(h, udt.udt.memberIds[59]).data.name, "m59");
}

TEST_P(SymbolTypes, BaseClassMembersComeFirst)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!DRIVE");
    JtTypeRecord udt = record(h, h.typeId);
    EXPECT_EQ(udt.udt.kind, symbols::UdtClass);
    // kind and size, from the base class, come before the class's own members.
    EXPECT_EQ(memberNames(h, udt), (std::vector<std::string>{"kind", "size", "slot", "spare"}));
    EXPECT_EQ(record(h, udt.udt.memberIds[2]).data.offset, 8u);
}

TEST_P(SymbolTypes, TwoDimensionalArray)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!ADM_DATA");
    JtTypeRecord grid = record(h, record(h, h.typeId).udt.memberIds[2]);
    JtTypeRecord array = record(h, grid.data.typeId);
    ASSERT_EQ(array.tag, symbols::SymTagArrayType);
    // int[3][4]: 3 * 4 elements of 4 bytes give 48.
    EXPECT_EQ(array.array.length, 48u);
    ASSERT_EQ(array.array.dimensionCount, 2u);
    EXPECT_EQ(array.array.counts[0], 3u);
    EXPECT_EQ(array.array.counts[1], 4u);
    JtTypeRecord element = record(h, array.array.elementTypeId);
    EXPECT_EQ(element.tag, symbols::SymTagBaseType);
    EXPECT_EQ(element.baseType.basicType, symbols::btInt);
    EXPECT_EQ(element.baseType.length, 4u);
}

TEST_P(SymbolTypes, EnumeratorConstants)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!_UNIT_STATE");
    JtTypeRecord e = record(h, h.typeId);
    ASSERT_EQ(e.tag, symbols::SymTagEnum);
    EXPECT_STREQ(e.enumeration.name, "_UNIT_STATE");
    ASSERT_EQ(e.enumeration.enumeratorCount, 2u);
    JtTypeRecord faulted = record(h, e.enumeration.enumeratorIds[1]);
    EXPECT_STREQ(faulted.data.name, "UNIT_FAULTED");
    EXPECT_EQ(faulted.data.dataKind, symbols::DataIsConstant);
    // An enumerator is a constant with no type id (all ones) and carries its value, here -5.
    EXPECT_EQ(faulted.data.typeId, kAllOnes);
    EXPECT_EQ(faulted.data.value, -5);
}

TEST_P(SymbolTypes, TypedefIsDescribedAsTheTypeItNames)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!UNIT_COUNT");
    JtTypeRecord r = record(h, h.typeId);
    // A typedef's id describes the base type it names, not a typedef record.
    EXPECT_EQ(r.tag, symbols::SymTagBaseType);
    EXPECT_EQ(r.baseType.length, 4u);
    EXPECT_EQ(record(h, handle("VERIDADOR!ADM_DATA").typeId).tag, symbols::SymTagUDT);
}

TEST_P(SymbolTypes, GlobalVariablesAreDataWithTheirTargetAddress)
{
    const Arch& a = GetParam();
    struct Case {
        const char* name;
        const char* bareName;
        std::uint32_t dataKind;
        std::uint32_t typeTag;
        std::uint32_t first;  // the variable's first 32 bits in target memory
    };
    const Case cases[] = {
        {"VERIDADOR!adm_data", "adm_data", symbols::DataIsGlobal, symbols::SymTagUDT, 0xC0DEF00D},
        {"veridador.sys!g_magic", "g_magic", symbols::DataIsGlobal, symbols::SymTagBaseType, 0xC0DEF00D},
        {"VERIDADOR!s_spare", "s_spare", symbols::DataIsFileStatic, symbols::SymTagBaseType, 0x5EED},
        {"adm_data", "adm_data", symbols::DataIsGlobal, symbols::SymTagUDT, 0xC0DEF00D},  // in a loaded module
    };
    for (const Case& c : cases) {
        JtSymbolTypeHandle h = handle(c.name);
        // The handle holds the bare name even for a qualified or extension-spelled text.
        EXPECT_STREQ(h.name, c.bareName);
        EXPECT_EQ(h.loadBase, a.loadBase);
        JtTypeRecord r = record(h, h.typeId);
        ASSERT_EQ(r.tag, symbols::SymTagData) << c.name;
        EXPECT_STREQ(r.data.name, c.bareName);
        EXPECT_EQ(r.data.dataKind, c.dataKind) << c.name;
        EXPECT_EQ(r.data.bitPosition, kAllOnes) << c.name;
        // Rebased to where the driver is loaded: the same address as the symbol's value.
        std::uint64_t value = 0;
        // The record's address must equal the symbol's rebased value, looked up here always
        // through the VERIDADOR prefix.
        ASSERT_EQ(JtGetSymbolValue(("VERIDADOR!" + std::string(c.bareName)).c_str(), &value), kJtSuccess) << c.name;
        EXPECT_EQ(r.data.address, value) << c.name;
        EXPECT_EQ(env.read32(r.data.address), c.first) << c.name;
        EXPECT_EQ(record(h, r.data.typeId).tag, c.typeTag) << c.name;
    }
    JtSymbolTypeHandle h = handle("VERIDADOR!adm_data");
    // The variable's type id leads to the structure record.
    JtTypeRecord type = record(h, record(h, h.typeId).data.typeId);
    EXPECT_STREQ(type.udt.name, "_ADM_DATA");
    EXPECT_EQ(type.udt.length, a.admDataSize);
}

TEST_P(SymbolTypes, TypeWinsOverAVariableOfItsName)
{
    // unit_table is a structure and a variable.
    JtSymbolTypeHandle h = handle("VERIDADOR!unit_table");
    JtTypeRecord r = record(h, h.typeId);
    EXPECT_EQ(r.tag, symbols::SymTagUDT);
    EXPECT_STREQ(r.udt.name, "unit_table");
    JtSymbolTypeHandle missing{};
    // Pointer syntax is not a type name and is not found.
    EXPECT_EQ(lookUp("VERIDADOR!adm_data *", &missing), kJtNotFound);
}

TEST_P(SymbolTypes, ForgedVariableIdsAreRefused)
{
    JtSymbolTypeHandle h = handle("VERIDADOR!adm_data");
    JtTypeRecord r{};
    // Ids just past the variable's own and ids near the top of the range are refused.
    for (std::uint32_t forged : {h.typeId + 1, h.typeId + 4, 0xFFFFFFFEu, kAllOnes})
        EXPECT_EQ(describe(h, forged, &r), kJtNotFound) << std::hex << forged;
    // Refusals leave the record untouched, so its tag stays 0; the genuine id still works
    // afterwards.
    EXPECT_EQ(r.tag, 0u);
    EXPECT_EQ(describe(h, h.typeId, &r), kJtSuccess);
}

TEST_P(SymbolTypes, Failures)
{
    JtSymbolTypeHandle h{};
    EXPECT_EQ(lookUp("VERIDADOR!NO_SUCH_TYPE", &h), kJtNotFound);
    EXPECT_EQ(lookUp("NO_SUCH_TYPE", &h), kJtNotFound);
    EXPECT_EQ(lookUp("VERIDADOR!" + std::string(64, 'T'), &h), kJtNameTooLong);

    JtSymbolTypeHandle good = handle("VERIDADOR!ADM_DATA");
    JtTypeRecord r{};
    JtSymbolTypeHandle other = good;
    other.kind = 2;
    std::uint32_t count = 7;
    // An unknown kind is unsupported and resets the count, here from 7 to 0.
    EXPECT_EQ(JtGetSymbolType_serve(&other, sizeof other, &r, sizeof r, &count), kJtUnsupported);
    EXPECT_EQ(count, 0u);
    struct Case {
        std::uint32_t handler;
        std::uint64_t imageBase;
        std::uint32_t id;
    };
    // Handler 256 is outside the cache, handler + 1 is a free slot, a different imageBase no
    // longer matches the slot, and ids 0x3FFFFFF0 and 0 name no type; each is refused as not
    // found.
    const Case cases[] = {
        {256, good.imageBase, good.typeId},
        {good.handler + 1, good.imageBase, good.typeId},  // a free slot
        {good.handler, good.imageBase + 0x1000, good.typeId},
        {good.handler, good.imageBase, 0x3FFFFFF0},
        {good.handler, good.imageBase, 0},
    };
    for (const Case& c : cases) {
        JtSymbolTypeHandle bad = good;
        bad.handler = c.handler;
        bad.imageBase = c.imageBase;
        EXPECT_EQ(describe(bad, c.id, &r), kJtNotFound) << c.handler << " " << c.id;
    }

    JtSymbolTypeHandle unterminated{};
    // A name field with no terminator is refused rather than read past its end.
    std::memset(unterminated.name, 'n', sizeof unterminated.name);
    EXPECT_EQ(JtGetSymbolType_serve(&unterminated, sizeof unterminated, &h, sizeof h, &count), kJtNameTooLong);
    // A request one byte shorter than a handle is malformed.
    EXPECT_EQ(JtGetSymbolType_serve(&good, sizeof good - 1, &h, sizeof h, &count), kJtBadRequest);
    good.kind = kDescribeTypeId;
    EXPECT_EQ(JtGetSymbolType_serve(&good, sizeof good, &h, sizeof h, &count), kJtBadRequest);  // room for 160 only
}

INSTANTIATE_TEST_SUITE_P(Arches, SymbolTypes, ::testing::ValuesIn(targettest::kArches));

}  // namespace
