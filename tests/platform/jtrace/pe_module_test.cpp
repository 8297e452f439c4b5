// PE driver modules laid out at a load base.
#include "jtrace/pe_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace jtrace;

// The value cellOffset searches for to find the fixture's cell in the mapped image.
constexpr std::uint32_t kMarker = 0x5EC7AB1Eu;

struct Arch {
    const char* folder;
    std::uint32_t pointerSize;
};
// gtest calls PrintTo to show a parameter, so failures name the architecture folder.
void PrintTo(const Arch& a, std::ostream* os) { *os << a.folder; }

class PeModules : public ::testing::TestWithParam<Arch> {
protected:
    std::string path() const { return std::string(FIXTURE_DIR) + "/" + GetParam().folder + "/cell.sys"; }
    // Offset of the cell in the mapped image (found by its marker).
    std::size_t cellOffset(const PeModule& m) const
    {
        // Steps through the mapped image 4 bytes at a time; a marker that is not 4-byte aligned
        // would not be found.
        for (std::size_t i = 0; i + 4 <= m.memory.size(); i += 4) {
            std::uint32_t v;
            std::memcpy(&v, m.memory.data() + i, 4);
            if (v == kMarker) return i;
        }
        // Records a failure but returns 0, so the caller's checks still run.
        ADD_FAILURE() << "marker not found";
        return 0;
    }
    std::uint64_t pointerAt(const PeModule& m, std::size_t at) const
    {
        std::uint64_t v = 0;
        // Reads 4 or 8 bytes, according to the architecture, into a zeroed 64-bit value.
        std::memcpy(&v, m.memory.data() + at, GetParam().pointerSize);
        return v;
    }
};

TEST_P(PeModules, TheCellPointsToItselfAtAnyLoadBase)
{
    PeModule preferred;
    std::string error;
    // Mapped at base 0 only to learn the module's imageBase and mapped size.
    ASSERT_TRUE(mapPeModule(path(), 0, &preferred, &error)) << error;
    const std::uint64_t moved = GetParam().pointerSize == 8 ? 0xfffff80001230000ull : 0x80a40000ull;
    for (std::uint64_t base : {preferred.imageBase, moved}) {
        PeModule m;
        ASSERT_TRUE(mapPeModule(path(), base, &m, &error)) << error;
        EXPECT_EQ(m.memory[0], 'M');
        EXPECT_EQ(m.memory[1], 'Z');
        std::size_t cell = cellOffset(m);
        // The pointer 8 bytes into the cell must hold the cell's own address at the chosen base:
        // base + cell. This shows relocations are applied for any load base.
        EXPECT_EQ(pointerAt(m, cell + 8), base + cell) << std::hex << base;
        // imageBase and the mapped size do not depend on the load base given.
        EXPECT_EQ(m.imageBase, preferred.imageBase);
        EXPECT_EQ(m.memory.size(), preferred.memory.size());
    }
}

TEST_P(PeModules, DamagedFilesAreRefused)
{
    std::ifstream in(path(), std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::uint32_t lfanew = 0;
    std::uint16_t optionalSize = 0;
    // In the PE format, e_lfanew at 0x3c gives the offset of the PE signature.
    // SizeOfOptionalHeader lies 20 bytes past it, and the optional header begins 24 bytes past it.
    std::memcpy(&lfanew, file.data() + 0x3c, 4);
    std::memcpy(&optionalSize, file.data() + lfanew + 20, 2);
    const std::size_t optional = lfanew + 24, firstSection = optional + optionalSize;
    auto set32 = [](std::size_t at, std::uint32_t v) {
        return [=](std::vector<std::uint8_t>& f) { std::memcpy(f.data() + at, &v, 4); };
    };
    struct Case {
        const char* error;
        std::function<void(std::vector<std::uint8_t>&)> patch;
    };
    // Damage by PE layout: the optional header's first field is its magic, and SizeOfImage is 56
    // bytes into it for both architectures. In the first section header, offset 12 is
    // VirtualAddress and 20 is PointerToRawData.
    const Case cases[] = {
        {"no MZ header", [](std::vector<std::uint8_t>& f) { f.resize(1); }},
        {"no PE signature", set32(0x3c, 0xfffffff0u)},
        {"no PE signature", set32(lfanew, 0x12345678)},
        {"unknown PE optional header", set32(optional, 0x1234)},
        {"image size is out of range", set32(optional + 56, 0)},
        {"section table is cut short", [&](std::vector<std::uint8_t>& f) { f.resize(firstSection + 10); }},
        {"data lies outside the file", set32(firstSection + 20, 0x7fffff00)},
        {"lies outside the image size", set32(firstSection + 12, 0x7fffff00)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> broken = file;
        c.patch(broken);
        PeModule m;
        std::string error;
        // mapPeBytes takes the patched bytes directly, so no file is written.
        EXPECT_FALSE(mapPeBytes(broken, 0x10000000, &m, &error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " / " << error;
    }
}

// Runs every PeModules test for the x64 fixture with 8-byte pointers and the x86 one with 4-byte
// pointers, naming each instance after its folder.
INSTANTIATE_TEST_SUITE_P(Arches, PeModules, ::testing::Values(Arch{"x64", 8}, Arch{"x86", 4}),
                         [](const ::testing::TestParamInfo<Arch>& info) { return std::string(info.param.folder); });

}  // namespace
