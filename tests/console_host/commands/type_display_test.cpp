// The type display of dt: over the symbol files and memory of a fixture image (layouts,
// values at an address and at an index, a null pointer, an enumeration value without a name,
// bit fields, a 3x4 array), and over hand-made records for the forms the fixture cannot give.
#include "callbacks.h"
#include "devices.h"
#include "dt_command.h"
#include "fake_target.h"
#include "startup.h"
#include "std_values.h"
#include "trace_device.h"
#include "target/symbol_eval.h"
#include "../host/support.h"

#include "jtrace/device.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using hosttest::TempDir;

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

class FixtureTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry::setPath(dir.file("registry.ini"));
        image = hosttest::buildFixtureImage(dir);
        jtrace::setDeviceSettings({image, true});
        ASSERT_TRUE(trelvo::initDevIntf(&trelvo::cons_intf[0], trelvo::kJtraceDevice, &back));
        ASSERT_TRUE(back.open(&back));
        trelvo::cons_intf[0].back = &back;
        trelvo::cons_p = &trelvo::cons_intf[0];
        trelvo::JtWinDbgExtensionDllInit();
        ASSERT_EQ(trelvo::JtGetSymbolValue_drivers(), 1);
        trelvo::invokeType = 'l';
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(trelvo::JtStd_eval("VERIDADOR!shelves", &shelves), 1);
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        if (back.traceDevice) trelvo::closeJtraceDevice(&back);
        trelvo::cons_p = nullptr;
        trelvo::JtGetSymbolValue_cleanup();
        trelvo::resetCacheWindow();
        jtrace::setDeviceSettings({});
        registry::setPath("");
        cmdtest::resetCommandState();
    }
    std::string dt(const std::string& arguments) { return cmdtest::typeLine("dt " + arguments); }
    TempDir dir;
    std::string image;
    trelvo::DevIntf back{};
    std::uint64_t shelves = 0;
};

const char kShelfLayout[] =
    "\n+0x000 signature          : Uint4B"
    "\n+0x004 grid               : [3] [4] Int4B"
    "\n+0x034 slot               : _SLOT"
    "\n+0x040 next               : Ptr64 _SHELF"
    "\n+0x048 state              : _DRIVE_STATE"
    "\n+0x050 serial             : Uint8B"
    "\n";

TEST_F(FixtureTypes, Layouts)
{
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!_SHELF", kShelfLayout},
        {"VERIDADOR!SHELF", kShelfLayout},  // the typedef names the same record
        {"VERIDADOR!_SHELF -r1",
         "\n+0x000 signature          : Uint4B"
         "\n+0x004 grid               : [3] [4] Int4B"
         "\n+0x034 slot               : _SLOT"
         "\n  +0x000 number             : Uint2B"
         "\n  +0x002 bus                : UChar"
         "\n  +0x003 tag                : Char"
         "\n  +0x004 state              : _DRIVE_STATE"
         "\n  +0x008 flags              : _SLOT_FLAGS"
         "\n+0x040 next               : Ptr64 _SHELF"
         "\n+0x048 state              : _DRIVE_STATE"
         "\n  DRIVE_EMPTY = 0"
         "\n  DRIVE_READY = 1"
         "\n  DRIVE_FAULTED = 3"
         "\n+0x050 serial             : Uint8B"
         "\n"},
        {"VERIDADOR!_SLOT_FLAGS",  // bit-field mode: every member shows position and length
         "\n+0x000 present            : Pos 0, 1 Bit(s)"
         "\n+0x000 speed              : Pos 1, 3 Bit(s)"
         "\n+0x000 lane               : Pos 4, 28 Bit(s)"
         "\n"},
        {"VERIDADOR!_DRIVE_STATE", "\n  DRIVE_EMPTY = 0\n  DRIVE_READY = 1\n  DRIVE_FAULTED = 3\n"},
        {"VERIDADOR!_SLOT -v",
         "\nSymbol Information\n\n Type     : _SLOT\n Length   : 0xc bytes\n Elements : 5\n"
         "\n+0x000 number             : Uint2B"
         "\n+0x002 bus                : UChar"
         "\n+0x003 tag                : Char"
         "\n+0x004 state              : _DRIVE_STATE"
         "\n+0x008 flags              : _SLOT_FLAGS"
         "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(FixtureTypes, ValuesAtAnAddressAndAnIndex)
{
    const std::string at = hex(shelves);
    const std::string second = hex(shelves + 0x58);
    // The second record: its pointer leads to the first, its state has no name.
    const std::string secondShelf = "\n+0x000 signature          : 0x464c4854"
                                    "\n+0x004 grid               : [3] [4] (BasePtr: " + hex(shelves + 0x58 + 4) + ") -1"
                                    "\n+0x034 slot               : _SLOT"
                                    "\n+0x040 next               : (Ptr64 _SHELF) " + at +
                                    "\n+0x048 state              : 5 (No matching name)"
                                    "\n+0x050 serial             : 0x2A"
                                    "\n";
    const struct {
        std::string arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!_SHELF " + at,
         "\n+0x000 signature          : 0x464c4853"
         "\n+0x004 grid               : [3] [4] (BasePtr: " + hex(shelves + 4) + ") 0"
         "\n+0x034 slot               : _SLOT"
         "\n+0x040 next               : (Ptr64 _SHELF) (null)"
         "\n+0x048 state              : DRIVE_FAULTED"
         "\n+0x050 serial             : 0x1122334455667788"
         "\n"},
        {"VERIDADOR!_SHELF[1] " + at, secondShelf},  // one record of 0x58 bytes further on
        {"VERIDADOR!_SLOT -r1 " + hex(shelves + 0x34),
         "\n+0x000 number             : 0x7"
         "\n+0x002 bus                : 0x2 '\x02'"
         "\n+0x003 tag                : 65 'A'"
         "\n+0x004 state              : DRIVE_READY"
         "\n+0x008 flags              : _SLOT_FLAGS"
         "\n  +0x000 present            : 0y0x1"
         "\n  +0x000 speed              : 0y0x5"
         "\n  +0x000 lane               : 0y0x9"
         "\n"},
        {"VERIDADOR!_SLOT_FLAGS " + hex(shelves + 0x58 + 0x3C),
         "\n+0x000 present            : 0y0x0"
         "\n+0x000 speed              : 0y0x2"
         "\n+0x000 lane               : 0y0xf"
         "\n"},
        {"VERIDADOR!_DRIVE_STATE " + hex(shelves + 0x48), " DRIVE_FAULTED\n"},
        {"VERIDADOR!_SHELF -v " + second,
         "\nSymbol Information\n\n Type     : _SHELF\n Length   : 0x58 bytes\n Elements : 6\n"
         " Address  : " + second + "\n\n Data\n" + secondShelf},
        {"VERIDADOR!_SHELF 10",
         "Trelvo -- error from request to jtrace.sys\nBad address\nMemory read error @ 0x10\n\n"},
        {"VERIDADOR!_NOSUCH", "Symbol VERIDADOR!_NOSUCH not found.\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(FixtureTypes, EnteredValuesShowInTheNextDisplay)
{
    trelvo::Jt_writeEnabled = true;
    const std::string serial = hex(shelves + 0x50);
    EXPECT_EQ(cmdtest::typeLine("eq " + serial + " 0x0102030405060708"), "");
    EXPECT_EQ(cmdtest::typeLine("ed " + hex(shelves + 0x48) + " 1"), "");
    EXPECT_EQ(cmdtest::typeLine("ea " + hex(shelves + 0x34 + 3) + " 'Z'"), "");
    std::string shown = dt("VERIDADOR!_SHELF -r1 " + hex(shelves));
    EXPECT_NE(shown.find("\n+0x050 serial             : 0x102030405060708\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n+0x048 state              : DRIVE_READY\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n  +0x003 tag                : 90 'Z'\n"), std::string::npos) << shown;
    // A kernel address has all 16 digits.
    EXPECT_EQ(cmdtest::typeLine("dq " + serial),
              serial + " 0102030405060708 " + std::string(18, ' ') + "\"........\"\n");
}

class MadeTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RECORD (0x40 bytes): count at 0 (Uint4B), link at 8 (a pointer to RECORD).
        target.types[1] = cmdtest::structure("RECORD", 0x40, {2, 3}, 2);
        target.types[2] = cmdtest::member("count", 4, 0);
        target.types[3] = cmdtest::member("link", 5, 8);
        target.types[4] = cmdtest::baseType(7, 4);
        target.types[5] = cmdtest::pointerTo(1, 8);
        std::vector<std::uint8_t> memory(0x100, 0);
        for (int i = 0; i < 4; ++i) memory[i * 0x40] = static_cast<std::uint8_t>(0x10 + i);
        target.map(0x7000, memory);
    }
    void TearDown() override { cmdtest::resetCommandState(); }
    std::string dt(const std::string& arguments) { return cmdtest::typeLine("dt " + arguments); }
    cmdtest::FakeTarget target;
};

TEST_F(MadeTypes, DataSymbols)
{
    target.typeNames["VERIDADOR!g_record"] = 10;
    target.types[10] = cmdtest::dataSymbol("g_record", 1, 6, 0x7040);  // a global at 0x7040
    target.typeNames["VERIDADOR!s_record"] = 11;
    target.types[11] = cmdtest::dataSymbol("s_record", 1, 5, 0x7000);  // a file static
    target.typeNames["local"] = 12;
    target.types[12] = cmdtest::dataSymbol("local", 1, 1, 0);
    target.typeNames["parameter"] = 13;
    target.types[13] = cmdtest::dataSymbol("parameter", 1, 3, 0);
    target.typeNames["LIMIT"] = 14;
    target.types[14] = cmdtest::dataSymbol("LIMIT", trelvo::kAllOnes, 9, 0, -5);
    const struct {
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"VERIDADOR!g_record", "\n+0x000 count              : 0x11\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!g_record 7080",  // the address given wins
         "\n+0x000 count              : 0x12\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!g_record[2]",  // 2 records of 0x40 bytes behind the symbol
         "\n+0x000 count              : 0x13\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"VERIDADOR!s_record", "\n+0x000 count              : 0x10\n+0x008 link               : (Ptr64 RECORD) (null)\n"},
        {"local 7000", "\n\n"},  // never shown with data: only a line break
        {"parameter", "\n\n"},
        {"LIMIT", "\n LIMIT = -5\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(dt(c.arguments), c.printed) << c.arguments;
}

TEST_F(MadeTypes, CountsOfARecordAreBounded)
{
    // 100 members claimed: 60 ids fit the record, and only those are asked for.
    std::vector<std::uint32_t> ids(60, 2);
    target.typeNames["WIDE"] = 20;
    target.types[20] = cmdtest::structure("WIDE", 4, ids, 100);
    // An array claiming 20 dimensions: 16 fit.
    target.typeNames["GRID"] = 21;
    trelvo::JtTypeRecord grid{};
    grid.tag = 15;
    grid.array.elementTypeId = 4;
    grid.array.length = 4;
    grid.array.dimensionCount = 20;
    for (auto& n : grid.array.counts) n = 1;
    target.types[21] = grid;
    // An enumeration claiming 1000 enumerators.
    target.typeNames["STATE"] = 22;
    trelvo::JtTypeRecord state{};
    state.tag = 12;
    std::strcpy(state.enumeration.name, "STATE");
    state.enumeration.enumeratorCount = 1000;
    for (auto& id : state.enumeration.enumeratorIds) id = 23;
    target.types[22] = state;
    target.types[23] = cmdtest::dataSymbol("ONE", trelvo::kAllOnes, 9, 0, 1);

    std::string wide = dt("WIDE");
    std::string line = "\n+0x000 count              : Uint4B";
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += line;
    EXPECT_EQ(wide, expected + "\n");

    std::string dims;
    for (int i = 0; i < 16; ++i) dims += " [1]";
    EXPECT_EQ(dt("GRID"), dims + " Uint4B\n");

    std::string ones;
    for (int i = 0; i < 60; ++i) ones += "\n  ONE = 1";
    EXPECT_EQ(dt("STATE"), ones + "\n");
}

TEST_F(MadeTypes, PointersAreReadAtTheirOwnWidth)
{
    // A 32-bit target's record: a 4-byte pointer followed by a word that must not leak into it.
    target.typeNames["PAIR32"] = 30;
    target.types[30] = cmdtest::structure("PAIR32", 8, {31, 32}, 2);
    target.types[31] = cmdtest::member("where", 33, 0);
    target.types[32] = cmdtest::member("tail", 4, 4);
    target.types[33] = cmdtest::pointerTo(4, 4);
    target.map(0x9000, {0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE});
    target.map(0x9100, {0x00, 0x00, 0x00, 0x00, 0xEF, 0xBE, 0xAD, 0xDE});
    EXPECT_EQ(dt("PAIR32"), "\n+0x000 where              : Ptr32 Uint4B\n+0x004 tail               : Uint4B\n");
    EXPECT_EQ(dt("PAIR32 9000"),
              "\n+0x000 where              : (Ptr32 Uint4B) 0x12345678\n+0x004 tail               : 0xdeadbeef\n");
    EXPECT_EQ(dt("PAIR32 9100"),
              "\n+0x000 where              : (Ptr32 Uint4B) (null)\n+0x004 tail               : 0xdeadbeef\n");
}

TEST_F(MadeTypes, EndlessPointerChainIsRefused)
{
    target.typeNames["LOOP"] = 40;
    target.types[40] = cmdtest::pointerTo(40, 8);  // a pointer to itself
    EXPECT_EQ(dt("LOOP"), "Trelvo: Failed to get type information.\n\n");
    EXPECT_LT(target.typeRequests, 100);
}

TEST_F(MadeTypes, FailedFetchAndCtrlC)
{
    target.typeNames["BROKEN"] = 50;
    target.types[50] = cmdtest::structure("BROKEN", 8, {2, 99}, 2);  // no record for id 99
    EXPECT_EQ(dt("BROKEN"), "Trelvo: Failed to get type information.\n\n");
    target.typeNames["RECORD"] = 1;
    trelvo::ctrlCFlag = 1;
    std::string printed = cmdtest::typeLine("dt RECORD");  // the console clears a pending Ctrl-C
    EXPECT_EQ(printed, "\n+0x000 count              : Uint4B\n+0x008 link               : Ptr64 RECORD\n");
    trelvo::ctrlCFlag = 1;
    ::testing::internal::CaptureStdout();
    trelvo::JtStdDt("RECORD");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n^C\n\n");
}

}  // namespace
