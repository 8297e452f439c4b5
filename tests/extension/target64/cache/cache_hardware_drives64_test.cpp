// !cachehw of the 64-bit-target flavour over the array-database module: the safe disks of a RAID-5
// group on drives 0-4 with drive 3 rebuilding, their words from the slot status.
#include "../lu_raid/status_target.h"
#include "cache64_target.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using testing::HasSubstr;

class HardwareDrives64 : public cache64test::CacheViews64 {
protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        status = std::make_unique<statustest::StatusTarget>(*target);
        status->build();
        host.clearLogs();
    }

    std::unique_ptr<statustest::StatusTarget> status;
};

TEST_F(HardwareDrives64, SafeDisksShowTheirCodeAndWordAndAMissingPeerFieldEndsTheView)
{
    std::string got = testkit::run("cachehw", "");
    EXPECT_THAT(got, HasSubstr("\nSafe Disk Status:\nSafe width: 5\n"
                               "\tDisk 0x0: (0x180)  ENA\n\tDisk 0x1: (0x180)  ENA\n\tDisk 0x2: (0x180)  ENA\n"
                               "\tDisk 0x3: (0x380)  REB\n\tDisk 0x4: (0x180)  ENA\n\nCM Peer Info:\n"
                               "\tpeer_state:        CM_STATE_INITING\n"));
    // This module's CM_LOCAL has no peer_death_reason: the view says so and ends.
    EXPECT_THAT(got, testing::EndsWith(
                         "\tpeer_state:        CM_STATE_INITING\nErr reading CM_LOCAL field:peer_death_reason at " +
                         [&] {
                             char text[32];
                             std::snprintf(text, sizeof text, "%llx\n",
                                           static_cast<unsigned long long>(target->symbol("VERIDADOR!cm_local")));
                             return std::string(text);
                         }()));
}

TEST_F(HardwareDrives64, ADiskWhoseDriveEntryCannotBeReadShowsTheClearedRecordAfterItsFailure)
{
    // Drive 4's entry after four sound ones: no code or group of drive 3 shows on its line.
    const std::uint64_t fourth = statustest::kFrus + 4 * std::uint64_t{status->fruSize};
    host.memory.failReads(fourth, status->fruSize);
    std::string got = testkit::run("cachehw", "");
    // The slot status's own messages: the drive's two request pointers, then its first field.
    testkit::RecordBuilder drive = status->fru(4);
    const std::string failures = cache64test::fmt("Error:Failed to Read address from 0x%llx for CM_REQUEST\n",
                                                  static_cast<unsigned long long>(drive.at("cm_element"))) +
                                 cache64test::fmt("Error:Failed to Read address from 0x%llx for CM_REQUEST\n",
                                                  static_cast<unsigned long long>(drive.at("rebuild_cm_element"))) +
                                 cache64test::fmt("Err reading FRU field:num_luns at %llx\n",
                                                  static_cast<unsigned long long>(fourth));
    EXPECT_THAT(got, HasSubstr("\tDisk 0x3: (0x380)  REB\n\tDisk 0x4: " + failures + "(0x0)  OFF\n\nCM Peer Info:\n"));
}

}  // namespace
