// !cmdeadscnt of the 64-bit-target flavour over a hand-written type table: the bus and group
// lists, their line breaks, the member bound and the failure texts.
#include "adm_layout.h"

#include "extapi/extapi.h"
#include "extension_kit.h"
#include "lu_raid/status_shared.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using namespace admtest;

// Every run begins with this text. The bus entries follow on the next line, and a blank line
// closes the bus list before kGroupHeading.
constexpr const char* kHeading = "CM Deads Count: \n\nBus based deads Count:[Bus--md_deads_outstanding] \n";
constexpr const char* kGroupHeading = "Group Based Deads Count[Group:::fru--fru_deads_in_progress] \n";

// The texts one after another (string + string sets off a false array-bounds warning of g++ 12).
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part.data(), part.size());
    return text;
}

class Cmdeadscnt : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        table.types = admTypes();
        table.install();
        // A record that cannot be read does not open, as the debugger answers it.
        host.typedReads = [this](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
            if (request == extapi::IG_DUMP_SYMBOL_INFO) {
                auto* param = static_cast<extapi::SymDumpParam*>(data);
                std::uint8_t byte = 0;
                if (param->nFields == 0 && param->addr != 0 && !host.memory.read(param->addr, &byte, 1))
                    return testkit::TypedTable::kFailed;
            }
            return table.answer(request, data, size);
        };
        placeDatabases(host.memory);
        host.resolve("VERIDADOR!cm_environ_local", kEnviron);
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        // This is cleared so each test can see what the command leaves in it. NothingOutstanding
        // expects kAdmA afterwards.
        brendl::admDataAddress = 0;
        // Drops the traffic from setup, so only the command's own output is compared.
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "!cmdeadscnt never writes the target";
        // The hook captures this, so it is cleared before the fixture goes away.
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }
    // Writes the drive number into slot k of group g's disk set, in 4-byte slots. It also writes
    // that drive's deads count into its FRU record in kFrusA.
    void member(std::uint32_t g, std::uint32_t k, std::uint32_t drive, std::uint32_t deads)
    {
        host.memory.put32(group(kGroupsA, g) + kDiskSet + 4 * k, drive);
        host.memory.put32(fru(kFrusA, drive) + kDeadsInProgress, deads);
    }
    // Sets group g's state flags to 2 and its member count. Every test that expects a group line
    // sets up the group through this helper.
    void inUse(std::uint32_t g, std::uint32_t members)
    {
        host.memory.put32(group(kGroupsA, g) + kStateFlags, 2);
        host.memory.put32(group(kGroupsA, g) + kNumDisks, members);
    }

    testkit::TypedTable table;
};

TEST_F(Cmdeadscnt, NothingOutstanding)
{
    inUse(4, 2);
    member(4, 0, 10, 0);
    member(4, 1, 11, 0);
    // Every bus and every member count here is zero. Both lists therefore come out empty, each
    // leaving only its heading and a blank line.
    EXPECT_EQ(testkit::run("cmdeadscnt"), joined({kHeading, "\n", kGroupHeading, "\n"}));
    EXPECT_EQ(brendl::admDataAddress, kAdmA) << "the database is left for the other status views";
}

TEST_F(Cmdeadscnt, BusesAndGroupsWithTheirLineBreaks)
{
    // Bus 2 holds 0 and is left out of the list. In the expected text, the first bus line holds
    // six entries: 0, 1, 3, 4, 5 and 6. Bus 7 then starts a new line.
    for (std::uint32_t bus = 0; bus < 8; ++bus)
        host.memory.put32(kEnviron + bus * kEnvironSize + kMdDeads, bus == 2 ? 0 : 1000000 + bus);
    // In the expected group line, five members follow "12:::" before the break, and the sixth
    // member, 905, goes on its own line.
    inUse(12, 6);
    for (std::uint32_t k = 0; k < 6; ++k)
        member(12, k, 900 + k, 100000 + k);
    // A single member gives a one-entry line, "966:::959--3, ".
    inUse(966, 1);
    member(966, 0, 959, 3);
    const std::string want = joined({kHeading,
                                     "0--1000000, 1--1000001, 3--1000003, 4--1000004, 5--1000005, 6--1000006, \n"
                                     "7--1000007, \n"
                                     "\n",
                                     kGroupHeading,
                                     "12:::900--100000, 901--100001, 902--100002, 903--100003, 904--100004, \n"
                                     "905--100005, \n"
                                     "966:::959--3, \n"
                                     "\n"});
    EXPECT_EQ(testkit::run("cmdeadscnt"), want);
}

TEST_F(Cmdeadscnt, AHugeMemberCountStopsAtSixteenMembers)
{
    // A member count of 0xFFFFFFFF is read as at most 16 members. Members 100 to 114 hold zero and
    // are left out, so only 115--9 shows. Drive 200's count of 5 must not appear.
    inUse(7, 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < 16; ++k)
        member(7, k, 100 + k, k == 15 ? 9 : 0);
    // The word after the 16 members would name drive 200.
    host.memory.put32(group(kGroupsA, 7) + kDiskSet + 4 * 16, 200);
    host.memory.put32(fru(kFrusA, 200) + kDeadsInProgress, 5);
    EXPECT_EQ(testkit::run("cmdeadscnt"), joined({kHeading, "\n", kGroupHeading, "7:::115--9, \n\n"}));
}

TEST_F(Cmdeadscnt, FailureTexts)
{
    const struct {
        const char* name;
        void (*breakIt)(testkit::FakeHost&);
        std::string want;
    } cases[] = {
        {"bus record", [](testkit::FakeHost& h) { h.memory.failReads(kEnviron + 3 * kEnvironSize, kEnvironSize); },
         joined({kHeading, "Err reading CM_ENVIRON_LOCAL field:md_deads_outstanding at fffff80001300300\n"})},
        {"database", [](testkit::FakeHost& h) { h.memory.failReads(kAdmA, 0x100); },
         joined({kHeading, "\nErr reading ADM_DATA field:raid_group_tabl at fffff80001000000\n"})},
        {"group", [](testkit::FakeHost& h) { h.memory.failReads(group(kGroupsA, 1), kGroupSize); },
         joined({kHeading, "\n", kGroupHeading, "Error reading RAID_GROUP at fffff80003000080\n"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh host. SetUp is run again by hand because gtest ran it only
        // once, before the loop.
        testkit::resetAll();
        SetUp();
        c.breakIt(host);
        EXPECT_EQ(testkit::run("cmdeadscnt"), c.want);
    }
}

TEST_F(Cmdeadscnt, AnUnreadableDriveEndsTheCommand)
{
    inUse(3, 2);
    member(3, 0, 20, 4);
    member(3, 1, 21, 4);
    // The second member's drive cannot be read. The expected text has no "3:::" line at all, not
    // even 20--4, so the error replaces the whole group line.
    host.memory.failReads(fru(kFrusA, 21), kFruSize);
    EXPECT_EQ(testkit::run("cmdeadscnt"), joined({kHeading, "\n", kGroupHeading,
                                              "Err reading FRU field:fru_deads_in_progress at fffff80004017a00\n"}));
}

TEST_F(Cmdeadscnt, AMemberWithoutADriveNumberIsSkipped)
{
    inUse(3, 2);
    member(3, 1, 21, 4);
    // Only member 0's 4-byte drive number is unreadable, so that member is dropped. Member 1 still
    // prints as 21--4.
    host.memory.failReads(group(kGroupsA, 3) + kDiskSet, 4);
    // The record itself opens: its first bytes stay readable.
    EXPECT_EQ(testkit::run("cmdeadscnt"), joined({kHeading, "\n", kGroupHeading, "3:::21--4, \n\n"}));
}

}  // namespace
