// Report bodies by family; the catalogue gathers them by report number.
#pragma once

#include "report_frame.h"

#include <span>

namespace kablo {

std::span<const ReportBody> array_report_bodies();     // array, storage processors, cache, settings
std::span<const ReportBody> hardware_report_bodies();  // disks, adapters, modules, enclosures, ports
std::span<const ReportBody> logical_report_bodies();   // logical units, RAID groups, storage groups, sessions
std::span<const ReportBody> pool_report_bodies();      // pools, schedules, hot spares, features

// Hash tables the reports look up by number (the data file's `hashtable` rows make them).
constexpr int HASH_PORTS = 3;      // storage-processor ports by world-wide name
constexpr int HASH_HOSTS = 4;      // hosts by host id
constexpr int HASH_DISKPOOLS = 6;  // disk pools by key

// SP letter of the last I/O-module heading printed; kept for the whole run, across input files.
extern char save_spid;

}  // namespace kablo
