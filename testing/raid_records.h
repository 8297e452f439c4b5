// Builders of the RAID-group driver's, LUN driver's and buffer manager's records, laid out by the
// active flavour's profile, and the driver's globals for the fake host: the RGDB and LUN_DB
// pointer tables and the device table at fixed addresses, every slot empty.
#pragma once

#include "fake_host.h"
#include "framework/record_image.h"
#include "lu_raid/raid_layouts.h"

#include <cstdint>
#include <string_view>

namespace testkit {

// The layouts of the profile in force.
const brendl::RaidDriverLayouts& raidDriverLayouts();

using brendl::RecordImage;

// Where the driver's globals lie.
constexpr std::uint64_t kRgDebugPointers = 0x90000000;  // RAID_GROUP_GB_PTRS itself
constexpr std::uint64_t kRgdbTable = 0x90010000;
constexpr std::uint64_t kLunGbPointer = 0x90000100;  // VERIDADOR!lungb_ptr
constexpr std::uint64_t kLunGb = 0x90100000;
constexpr std::uint64_t kDeviceTable = 0x90200000;

// Records of their flavour size. An RGDB has no member (every member vid -1) and no spare link
// (-1); a request record carries its kind in its RAID_COMMON flags. Everything else is zero.
RecordImage rgdbImage();
RecordImage lunDbImage();
RecordImage lunTsImage();
RecordImage iotsImage();
RecordImage siotsImage(bool nested = false);
RecordImage frutsImage();
RecordImage vrtsImage();
RecordImage resourceQueueImage();
RecordImage reservedResourceImage();
RecordImage deviceImage(std::string_view name, std::uint32_t minor);
RecordImage iotsQueueImage();
RecordImage scheduleGbImage();
RecordImage scheduleDbImage();
RecordImage bmGroupImage();
RecordImage bmVectorImage();
RecordImage sgElementImage(std::uint32_t count, std::uint32_t address);
RecordImage sectorImage();
RecordImage xorHistoryImage();
RecordImage errorSimImage();
RecordImage epuTracingImage();

// The IORB inside a request record (IOTS, LUN_TS).
RecordImage iorbOf(const RecordImage& request, bool lunTs);
// Member i of an RGDB.
RecordImage rgdbMember(const RecordImage& rgdb, std::uint32_t i);

// The driver's globals: the symbols resolve, RAID_GROUP_GB_PTRS names the RGDB table (the other
// words 0), the LUN_GB pointer names the LUN_GB, and every table slot is 0.
void placeRaidDriver(FakeHost& host);
// A record at address and its table slot pointing at it.
void placeRgdb(FakeHost& host, std::uint32_t minor, std::uint64_t address, const RecordImage& rgdb);
void placeLunDb(FakeHost& host, std::uint32_t unit, std::uint64_t address, const RecordImage& ldb);
void placeDevice(FakeHost& host, std::uint32_t vid, std::uint64_t address, std::string_view name, std::uint32_t minor);
// A word of RAID_GROUP_GB_PTRS (schedule GB, free IOTS queues).
void setGbPointer(FakeHost& host, brendl::Field field, std::uint32_t value);

}  // namespace testkit
