// A host copy of ADM_DATA with the target address it was copied from. Its tables are found at the
// flavour's positions inside the record, not through the target pointers it holds, and an entry
// number outside a table gives an empty view (every field reads 0).
#pragma once

#include "framework/record.h"
#include "lu_raid/lu_layouts.h"

#include <cstdint>
#include <vector>

namespace brendl {

const LuRaidLayouts& luRaidLayouts();

// An entry number read from the copy or the target that names nothing of ours.
constexpr std::int32_t kNoEntry = -1;
// value when it is below the table's count, else kNoEntry.
std::int32_t entryNumber(std::uint32_t value, const Table& table);

class AdmImage {
public:
    AdmImage() = default;
    AdmImage(std::vector<std::uint8_t> bytes, std::uint64_t address) : bytes_(std::move(bytes)), address_(address) {}

    View view() const { return {bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), address_}; }
    View unit(std::uint32_t n) const;
    View fru(std::uint32_t n) const;
    View group(std::uint32_t n) const;
    std::uint64_t address() const { return address_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t address_ = 0;
};

}  // namespace brendl
