// Where the 64-bit-target processor-enclosure (xPE) views find their records: the descriptor
// CM_XPE_ENV_DESC is member xpe_encl_environ of bus 0's CM_ENVIRON_LOCAL, and its xpe_read_state
// holds the values last read from the enclosure. The supply and fan tables of the read data are
// walked only as far as their summary records hold elements, whatever count the target gives.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr const char* kXpeDescType = "CM_XPE_ENV_DESC";
constexpr const char* kXpeReadType = "XPE_ReadB";
constexpr const char* kLimitsSymbol = "VERIDADOR!cm_global_platform_limits";
constexpr const char* kPlatformLimitsType = "CM_GLOBAL_PLATFORM_LIMITS";

// The descriptor's address; false after the offset failure text.
bool xpeDescAddress(std::uint64_t* address);
// The read data inside the descriptor at desc; false after the offset failure text.
bool xpeReadAddress(std::uint64_t desc, std::uint64_t* address);

// A count of the platform limits record (4 bytes at the symbol plus the field's offset; 0 when it
// cannot be read); false after the offset failure text.
bool platformCount(const char* field, std::uint32_t* count);

// Elements of elementSize that fit in the summary type after the array's offset.
std::uint32_t elementsThatFit(const char* summaryType, std::uint32_t arrayOffset, std::uint32_t elementSize);

// The power-supply table of the read data at read: the supply records and the offsets of what the
// views read of them, all asked before any value is read.
struct SupplyTable {
    std::uint64_t first = 0;     // psInfo[0]
    std::uint32_t stride = 0;    // size of XPE_PS_INFO
    std::uint32_t fit = 0;       // elements the summary holds
    std::uint32_t status = 0;    // psStatus in XPE_PS_INFO
    std::uint64_t element(std::uint32_t i) const { return first + std::uint64_t{i} * stride; }
    std::uint64_t statusOf(std::uint32_t i) const { return element(i) + status; }
};
bool supplyTable(std::uint64_t read, SupplyTable* table);

// A flag of a supply record, read with the field's own width (GetFieldData into 8 bytes; 0 when
// it cannot be read).
std::uint64_t recordFlag(std::uint64_t record, const char* type, const char* field);

// The per-module fan faults of the read data: whichever member the target's XPE_FAN_SUMMARY has,
// logicalFault (BOOLEAN elements) or fanLogicalFault (BOOL elements). viewsForm names the member
// in the failure text when it has neither.
struct FanTable {
    std::uint64_t summary = 0;   // the XPE_FAN_SUMMARY
    std::uint64_t first = 0;
    std::uint32_t width = 0;     // element size, at most 8 bytes read of each
    std::uint32_t fit = 0;
    std::uint64_t fault(std::uint32_t i) const;  // element i; 0 when it cannot be read
};
bool fanTable(std::uint64_t read, const char* viewsForm, FanTable* table);

}  // namespace brendl::t64
