// Field access shared by the on-disk database service views: the service record's address, one
// field read by its offset, and the offsets a printer keeps once every lookup of its list succeeded.
#pragma once

#include "framework/host.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brendl::t64 {

inline constexpr const char* kOdbsServicesSymbol = "VERIDADOR!odb_dd_services";
inline constexpr const char* kOdbsService = "OdbsShouldNotBeUsed_TAG";
inline constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFF;

// The service record's address: width bytes at the global, 0 when nothing could be read.
inline std::uint64_t odbsServiceRecord(std::uint32_t width)
{
    return readAdmValue(host::getExpression(kOdbsServicesSymbol), width);
}

// width bytes of field at record + its offset in type; false after the offset failure text. A
// failed read gives 0.
inline bool odbsField(std::uint64_t record, const char* type, const char* field, std::uint32_t width,
                      std::uint64_t& value)
{
    std::uint32_t offset = 0;
    if (!lookupOffset(type, field, &offset))
        return false;
    value = readAdmValue(record + offset, width);
    return true;
}

struct OdbsLookup {
    const char* type;
    const char* field;
};

// Offsets looked up in list order on first use and kept only when all of them were found; after
// a failure (its text printed) the next use looks them up again.
template <std::size_t N>
struct KeptOffsets {
    bool valid = false;
    std::array<std::uint32_t, N> at{};

    bool load(const std::array<OdbsLookup, N>& lookups)
    {
        if (valid)
            return true;
        for (std::size_t i = 0; i < N; ++i)
            if (!lookupOffset(lookups[i].type, lookups[i].field, &at[i]))
                return false;
        valid = true;
        return true;
    }
};

}  // namespace brendl::t64
