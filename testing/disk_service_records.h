// Builders of the on-disk database service's, bind driver's and clean/dirty table's records, laid
// out by the active flavour's profile, and their driver globals for the fake host.
#pragma once

#include "fake_host.h"
#include "framework/record_image.h"
#include "lu_raid/bd_layouts.h"

#include <cstdint>

namespace testkit {

using brendl::RecordImage;

// The layouts of the profile in force.
const brendl::DiskServiceLayouts& diskServiceLayouts();

// Where the globals lie.
constexpr std::uint64_t kOdbsPointer = 0x93000000;  // VERIDADOR!odb_dd_services

// On-disk database records, every field 0.
RecordImage odbsImage();
RecordImage fruInfoImage();
RecordImage ddeDataImage();
RecordImage odbsSetImage();
RecordImage setNodeImage(std::uint32_t next, std::uint32_t setNode, std::uint32_t request);
RecordImage dqueueImage(std::uint32_t first, std::uint32_t count);
RecordImage dqueueElementImage(std::uint32_t request);
RecordImage ioReqImage();
RecordImage subIoReqImage();
RecordImage fruIoReqImage();
// Parts of an IoReq.
RecordImage ioReqDde(const RecordImage& ioReq);
RecordImage ioReqIorb(const RecordImage& ioReq);

// VERIDADOR!odb_dd_services holding address, and the ODBS placed there.
void placeOdbs(FakeHost& host, std::uint64_t address, const RecordImage& odbs);

// Bind-driver globals: VERIDADOR!bind_driver_gb_ptr names the BIND_DRIVER_GB at kBindDriverGb,
// whose BDDB table and queue headers are mapped and empty.
constexpr std::uint64_t kBindDriverGbPointer = 0x93000100;
constexpr std::uint64_t kBindDriverGb = 0xA0000000;
void placeBindDriver(FakeHost& host);
// A BIND_DRIVER_DB (every field 0, no chunks: chunk size -1) and its unit's table slot.
RecordImage bddbImage();
void placeBddb(FakeHost& host, std::uint32_t unit, std::uint64_t address, const RecordImage& bddb);
// A global queue header of BIND_DRIVER_GB at offset (head, tail, count).
void setBindQueue(FakeHost& host, std::uint32_t offset, std::uint32_t head, std::uint32_t tail, std::uint32_t count);
// A BD_TS (kind 0x200000) or sub-BD_TS (0x400000) of unit.
RecordImage bdtsImage(std::uint32_t unit, bool sub = false);
RecordImage lockRequestImage(std::uint64_t start, std::uint64_t midend, std::uint64_t midstart, std::uint64_t end);
RecordImage zmPageImage(std::uint32_t sectors);
RecordImage zmSectorImage();

// Clean/dirty table records, every field 0; VERIDADOR!clean_dirty_table holding address and the
// table placed there.
constexpr std::uint64_t kCldtPointer = 0x93000200;
RecordImage cldtImage();
RecordImage cldubImage();
RecordImage cldFruImage();
RecordImage cldtsImage();
RecordImage cldMemoryTsImage(std::uint32_t next);
void placeCldt(FakeHost& host, std::uint64_t address, const RecordImage& cldt);

}  // namespace testkit
