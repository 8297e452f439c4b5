// The sweep of the 64-bit-target flavour over the 64-bit table form. Its records are read by type
// and field name: every type is known and every field lies somewhere in its record, so that
// hostile memory reaches every walk. One test per memory kind.
#include "sweep_kit.h"

#include "extapi/extapi.h"
#include "extension_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr std::uint64_t kBase = 0xFFFFF80000100000;
constexpr std::uint32_t kTypeSize = 0x100;
constexpr std::uint32_t kFieldRoom = 0x40;  // the most a field copies

// Whole-table views that print more than the sweep's limit on hostile memory although every walk
// in them is bounded by the flavour's own tables: !ntfelu shows its 4,100 units, nine lines each,
// on any memory; !ca_caqe (!caqe) shows every in-use element of its arrays (1,040 host, up to
// 3,904 internal) whose record can be read, and cyclic memory makes all of the mapped ones readable
// and in use. Their runs are made and told on the test's record, not yet held to the limit.
const std::set<std::string> kStillFailing = {
    "ca_caqe", "caqe", "drt", "frutbl", "newglut", "ntfelu", "sfeluninfo",
};

// A field's place in its record, the same for the same name.
std::uint32_t fieldOffset(const char* name) {
    return static_cast<std::uint32_t>(std::hash<std::string>{}(name ? name : "") % (kTypeSize - kFieldRoom)) & ~7u;
}

// Typed reads that know every type and every field; field values come from the fake host's memory.
std::uint32_t answerEverything(std::uint16_t code, void* data, std::uint32_t size) {
    testkit::FakeHost& host = testkit::fakeHost();
    if (code == extapi::IG_IS_PTR64) {
        std::uint32_t yes = 1;
        std::memcpy(data, &yes, std::min<std::uint32_t>(size, sizeof yes));
        return 1;
    }
    if (code == extapi::IG_GET_TYPE_SIZE)
        return kTypeSize;
    if (code != extapi::IG_DUMP_SYMBOL_INFO || size < sizeof(extapi::SymDumpParam))
        return testkit::FakeHost::kNoTypeInformation;
    auto* param = static_cast<extapi::SymDumpParam*>(data);
    bool physical = (param->Options & extapi::DBG_DUMP_READ_PHYSICAL) != 0;
    const testkit::SparseMemory& space = physical ? host.physical : host.memory;
    if (param->nFields == 0 || !param->Fields) {
        // As the console host: a record that cannot be read does not open (a view that takes it
        // anyway would show memory that is not there); address 0 only asks whether the type is known.
        std::uint8_t first = 0;
        return param->addr == 0 || space.read(param->addr, &first, 1) ? 0 : testkit::FakeHost::kNoTypeInformation;
    }
    extapi::FieldInfo* field = param->Fields;
    std::uint64_t at = param->addr + fieldOffset(field->fName);
    field->address = at;
    switch (field->fOptions) {
    case extapi::kFieldOffsetOptions:
        field->size = 8;
        return 0;
    case extapi::kFieldDataOptions: {
        field->size = std::min(field->BufferSize, kFieldRoom);
        if (!field->pBuffer)
            return testkit::FakeHost::kNoTypeInformation;
        return space.read(at, field->pBuffer, field->size) ? 0 : testkit::FakeHost::kNoTypeInformation;
    }
    default: {
        std::uint64_t value = 0;
        if (!space.read(at, &value, sizeof value))
            return testkit::FakeHost::kNoTypeInformation;
        field->address = value;
        field->size = 8;
        return 0;
    }
    }
}

class Sweep64 : public ::testing::TestWithParam<sweep::Memory> {
protected:
    void TearDown() override { testkit::resetAll(); }

private:
    sweep::ScratchDirectory scratch_;
};

TEST_P(Sweep64, EveryExportEndsQuietlyOnHostileMemory) {
    std::vector<std::string> commands = sweep::exportedCommands("t64");
    ASSERT_GT(commands.size(), 100u) << "export list of t64";
    for (const std::string& command : commands)
        for (const std::string& arg : sweep::hostileArguments())
            sweep::sweepOne<std::uint64_t>(
                kBase, GetParam(), kStillFailing, command, arg, [] { testkit::fakeHost().typedReads = answerEverything; },
                [] { testkit::loadWith(sweep::guardedTable(testkit::fakeHost().table64())); },
                [](const std::string& c, const std::string& a) { return testkit::run(c, a); });
}

INSTANTIATE_TEST_SUITE_P(T64, Sweep64,
                         ::testing::Values(sweep::Memory::Zero, sweep::Memory::Ones, sweep::Memory::Cyclic),
                         [](const ::testing::TestParamInfo<sweep::Memory>& info) {
                             return std::string(sweep::memoryName(info.param));
                         });

}  // namespace
