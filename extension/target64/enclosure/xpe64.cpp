/*
 * Finds the processor enclosure's descriptor and its read data starting from the CM_ENVIRON_LOCAL
 * symbol, reads counts from the platform limits record, and builds the supply and fan tables that
 * the xPE views walk. A view calls xpeDescAddress, then xpeReadAddress on the result, then builds
 * a table from the read address. Each step only adds field offsets to an address. A table's fit
 * comes from its summary type's size, so a walk bounded by fit stays inside the summary whatever
 * count the target holds.
 */
#include "target64/enclosure/xpe64.h"

#include "framework/host.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl::t64 {

bool xpeDescAddress(std::uint64_t* address) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kEnvironLocalType, "xpe_encl_environ", &offset))
        return false;
    *address = host::getExpression(kEnvironLocalSymbol) + offset;
    return true;
}

bool xpeReadAddress(std::uint64_t desc, std::uint64_t* address) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kXpeDescType, "xpe_read_state", &offset))
        return false;
    *address = desc + offset;
    return true;
}

bool platformCount(const char* field, std::uint32_t* count) {
    std::uint64_t limits = host::getExpression(kLimitsSymbol);
    std::uint32_t offset = 0;
    if (!fieldOffset(kPlatformLimitsType, field, &offset))
        return false;
    *count = readWord(limits + offset);
    return true;
}

std::uint32_t elementsThatFit(const char* summaryType, std::uint32_t arrayOffset, std::uint32_t elementSize) {
    std::uint32_t size = GetTypeSize(summaryType);
    // A zero element size would divide by zero, and an array offset at or past the end of the type
    // leaves no room. Both cases give 0.
    if (elementSize == 0 || size <= arrayOffset)
        return 0;
    // For example, a 0x64-byte summary with its array at offset 4 and 0x18-byte elements gives
    // (0x64 - 4) / 0x18 = 4 elements.
    return (size - arrayOffset) / elementSize;
}

bool supplyTable(std::uint64_t read, SupplyTable* table) {
    std::uint32_t sum = 0, info = 0;
    if (!fieldOffset(kXpeReadType, "xpe_ps_sum", &sum) || !fieldOffset("XPE_PS_SUMMARY", "psInfo", &info))
        return false;
    table->stride = GetTypeSize("XPE_PS_INFO");
    table->first = read + sum + info;
    table->fit = elementsThatFit("XPE_PS_SUMMARY", info, table->stride);
    // The status offset is looked up last and decides the result. first, stride and fit are
    // already filled in when this lookup fails.
    return fieldOffset("XPE_PS_INFO", "psStatus", &table->status);
}

std::uint64_t recordFlag(std::uint64_t record, const char* type, const char* field) {
    std::uint64_t value = 0;
    if (GetFieldData(record, type, field, sizeof value, &value) != 0)
        return 0;
    return value;
}

std::uint64_t FanTable::fault(std::uint32_t i) const {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    // value starts at 0, so a short or failed read gives 0 rather than stale bytes.
    if (!host::readMemory(first + std::uint64_t{i} * width, &value, width, &done) || done != width)
        return 0;
    return value;
}

namespace {

// The two forms of the fan-fault member and the type of their elements.
struct FanForm {
    const char* member;
    const char* elementType;
};
const FanForm kFanForms[] = {{"logicalFault", "BOOLEAN"}, {"fanLogicalFault", "BOOL"}};
// A wider element gets width 0. elementsThatFit then returns 0 for it, so no element of the table
// is walked.
constexpr std::uint32_t kMaxFanWidth = 8;

}  // namespace

bool fanTable(std::uint64_t read, const char* viewsForm, FanTable* table) {
    std::uint32_t sum = 0;
    if (!fieldOffset(kXpeReadType, "xpe_fan_sum", &sum))
        return false;
    table->summary = read + sum;
    for (const FanForm& form : kFanForms) {
        std::uint32_t offset = 0;
        // GetFieldOffset is called directly so that a form the type lacks prints nothing. The
        // failure text comes only after both forms have been tried.
        if (GetFieldOffset("XPE_FAN_SUMMARY", form.member, &offset) != 0)
            continue;
        std::uint32_t width = GetTypeSize(form.elementType);
        table->first = table->summary + offset;
        table->width = width <= kMaxFanWidth ? width : 0;
        table->fit = elementsThatFit("XPE_FAN_SUMMARY", offset, table->width);
        return true;
    }
    printFieldOffsetFailure(viewsForm, "XPE_FAN_SUMMARY");
    return false;
}

}  // namespace brendl::t64
