// The processor-enclosure readers of the 64-bit-target flavour's !spstat.
#include "target64/lu_raid/xpe_state64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl::t64 {

// Only zeroed in this file; readStateAddress adds two field offsets to whatever value it holds at
// the moment it is called.
std::uint64_t cm_environ_local_address = 0;
std::uint8_t platform_limits_copy[kPlatformLimitsRoom];
std::uint8_t xpe_read_state_copy[kXpeReadStateRoom];

namespace {

// When the hook runs, the address and both copies return to zero, so every count and every
// in-range mask reads 0 until the copies are loaded again.
const ResetHook resetCopies([] {
    cm_environ_local_address = 0;
    std::memset(platform_limits_copy, 0, sizeof platform_limits_copy);
    std::memset(xpe_read_state_copy, 0, sizeof xpe_read_state_copy);
});

constexpr const char* kPlatformLimitsSymbol = "VERIDADOR!cm_global_platform_limits";
constexpr const char* kNoText = "";

// The positions of the 64-bit target's records.
constexpr std::size_t kPsCountAt = 116, kFanCountAt = 132, kIoAnnexCountAt = 140;
constexpr std::size_t kMgmtMaskAt = 544, kMgmtMaskStride = 96;
constexpr std::size_t kPsMaskAt = 48, kPsMaskStride = 96;
constexpr std::size_t kFanMaskAt = 432, kFanMaskStride = 4;
constexpr std::size_t kIoAnnexMaskAt = 2044, kIoAnnexMaskStride = 1400;

constexpr std::uint64_t kIoAnnexAbsent = 0xA8000007;

// Copies four bytes at offset at of copy. The value is zeroed first, so a false return, for a word
// whose end would pass room, leaves 0. Example: with room 3448, at 3444 ends at 3448 and is
// copied; at 3445 is refused.
bool copyWord(const std::uint8_t* copy, std::size_t room, std::uint64_t at, std::uint32_t* value)
{
    *value = 0;
    if (at + sizeof *value > room)
        return false;
    std::memcpy(value, copy + at, sizeof *value);
    return true;
}

// A count beyond the copy would read as 0. The counts used sit at 116, 132 and 140, and the last
// one ends exactly at the 144-byte room.
std::uint32_t limitsWord(std::size_t at)
{
    std::uint32_t value = 0;
    copyWord(platform_limits_copy, sizeof platform_limits_copy, at, &value);
    return value;
}

// Mask i sits at first plus i strides, and the product is formed in 64 bits. Example: the
// I/O-annex masks at 2044 and 3444 fit the 3448-byte copy, while the third, at 4844, gives false.
bool maskAt(std::size_t first, std::size_t stride, std::uint32_t i, std::uint32_t* mask)
{
    return copyWord(xpe_read_state_copy, sizeof xpe_read_state_copy, first + std::uint64_t(stride) * i, mask);
}

// X: the processor enclosure's XPE_ReadB, looked up on every call.
bool readStateAddress(std::uint64_t* x)
{
    // The lookups run on every call, so this works before any copy is loaded. Either failed lookup
    // returns false and leaves *x unchanged.
    std::uint32_t environ = 0, readState = 0;
    if (!lookupOffset("CM_ENVIRON_LOCAL", "xpe_encl_environ", &environ) ||
        !lookupOffset("CM_XPE_ENV_DESC", "xpe_read_state", &readState))
        return false;
    *x = cm_environ_local_address + environ + readState;
    return true;
}

// One kind of element of a summary, and how its status record is reported.
struct ElementKind {
    const char* summaryField;  // of XPE_ReadB
    const char* summaryType;
    const char* arrayField;
    const char* elementType;
    const char* innerField;  // of the element, nullptr: the element itself
    const char* infoType;    // type of the fields read
    const char* statusField;
    const char* statusType;
    const char* initFailure;
};

// Power supply and management differ only in their names and failure text. Neither has an inner
// field, so the fields are read directly from the array element.
const ElementKind kPowerSupply{"xpe_ps_sum", "XPE_PS_SUMMARY", "psInfo", "XPE_PS_INFO", nullptr, "XPE_PS_INFO",
                               "psStatus", "SPECL_PS_STATUS", "Reading of SPECL_PS_STATUS at %p failed\n"};
const ElementKind kManagement{"xpe_mgmt_sum", "XPE_MGMT_SUMMARY", "mgmtInfo", "XPE_MGMT_INFO", nullptr,
                              "XPE_MGMT_INFO", "mgmtStatus", "SPECL_MGMT_STATUS",
                              "Reading the address into type SPECL_MGMT_STATUS into %p failed\n"};
// For the I/O annex, each array element is a per-blade record, and the fields are read from its
// ioAdptInfo member at the inner offset.
const ElementKind kIoAnnex{"xpe_io_sum", "XPE_IO_SUMMARY", "ioSummary", "XPE_IO_INFO_PER_BLADE", "ioAdptInfo",
                           "XPE_IO_INFO", "ioStatus", "SPECL_IO_STATUS",
                           "Reading the address into type SPECL_IO_STATUS into %p failed\n"};

// Flags that are not read stay 0. The two fruSpecific flags are filled only when bindElement is
// called with annex true.
struct ElementFlags {
    std::uint32_t logicalFault = 0, stateReadFault = 0, smbusReadFail = 0, dataStale = 0;
};

// Four bytes of target memory read as one flag; callers test it only for zero or non-zero.
std::uint32_t flagWord(std::uint64_t address)
{
    return static_cast<std::uint32_t>(readAdmValue(address, 4));
}

// The common steps: the element's flags read and its status record bound. False after a failed
// lookup.
bool bindElement(const ElementKind& kind, std::uint32_t i, bool annex, ElementFlags* flags)
{
    // Every offset lookup finishes before any target read, so a false return has read and bound
    // nothing. The kShortRecord call at the end binds the status record. The later address-0
    // kShortField reads, in insertedByte and the I/O-annex reader, take their fields from that
    // record, so they must come after this call. A failed bind only prints the kind's text, and
    // true is still returned.
    std::uint64_t x = 0;
    std::uint32_t summary = 0, array = 0, inner = 0, logical = 0, readFault = 0, status = 0, smbus = 0, stale = 0;
    if (!readStateAddress(&x) || !lookupOffset("XPE_ReadB", kind.summaryField, &summary) ||
        !lookupOffset(kind.summaryType, kind.arrayField, &array))
        return false;
    // Element i starts i element sizes into the summary's array. Example: with a size of 40,
    // element 2 starts 80 bytes in.
    const std::uint32_t size = GetTypeSize(kind.elementType);
    if (kind.innerField != nullptr && !lookupOffset(kind.elementType, kind.innerField, &inner))
        return false;
    if (!lookupOffset(kind.infoType, kind.statusField, &status) ||
        !lookupOffset(kind.infoType, "logicalFault", &logical) ||
        !lookupOffset(kind.infoType, "stateReadFault", &readFault))
        return false;
    if (annex && (!lookupOffset(kind.infoType, "fruSpecificSmbusReadFail", &smbus) ||
                  !lookupOffset(kind.infoType, "fruSpecificDataStale", &stale)))
        return false;
    // The element number only places the reads in the target's record.
    const std::uint64_t element = x + summary + array + std::uint64_t(i) * size + inner;
    flags->logicalFault = flagWord(element + logical);
    flags->stateReadFault = flagWord(element + readFault);
    if (annex) {
        flags->smbusReadFail = flagWord(element + smbus);
        flags->dataStale = flagWord(element + stale);
    }
    if (GetShortField(element + status, kind.statusType, kShortRecord) != 0)
        out(kind.initFailure, element + status);
    return true;
}

bool insertedByte()
{
    // Reads the inserted field of the record bound last and tests only its low byte, so a value of
    // 0x100 counts as not inserted.
    return (GetShortField(0, "inserted", kShortField) & 0xFF) != 0;
}

const char* faultWord(const ElementFlags& flags)
{
    const StatusWords& s = status_word_table;
    // A state-read fault takes precedence over a logical fault: when both are set, the unknown
    // word is returned.
    return flags.stateReadFault != 0 ? s.unknown : flags.logicalFault != 0 ? s.flt : s.ok;
}

const char* insertedState(const ElementKind& kind, std::uint32_t i)
{
    ElementFlags flags;
    if (!bindElement(kind, i, false, &flags))
        return kNoText;
    // An element whose inserted byte is zero is empty, whatever its fault flags hold.
    if (!insertedByte())
        return status_word_table.empty;
    return faultWord(flags);
}

}  // namespace

void spstat_load_platform_limits()
{
    // The symbol is resolved again on every load.
    const std::uint64_t limits = host::getExpression(kPlatformLimitsSymbol);
    // A type larger than the 144-byte room is cut to the room. Example: a 200-byte type has only
    // its first 144 bytes read.
    const std::uint32_t size = std::min<std::uint32_t>(GetTypeSize("CM_GLOBAL_PLATFORM_LIMITS"), kPlatformLimitsRoom);
    std::uint32_t got = 0;
    host::readMemory(limits, platform_limits_copy, size, &got);
}

void spstat_load_xpe_read_state()
{
    std::uint64_t x = 0;
    // A failed offset lookup skips the read, so the copy keeps the bytes it already held.
    if (!readStateAddress(&x))
        return;
    const std::uint32_t size = std::min<std::uint32_t>(GetTypeSize("XPE_ReadB"), kXpeReadStateRoom);
    std::uint32_t got = 0;
    host::readMemory(x, xpe_read_state_copy, size, &got);
}

// These are read from the copy, so they are 0 before spstat_load_platform_limits has run and after
// each reset.
std::uint32_t spstat_xpe_ps_count() { return limitsWord(kPsCountAt); }
std::uint32_t spstat_xpe_fan_count() { return limitsWord(kFanCountAt); }
std::uint32_t spstat_xpe_io_annex_count() { return limitsWord(kIoAnnexCountAt); }

bool spstat_xpe_mgmt_mask(std::uint32_t i, std::uint32_t* mask) { return maskAt(kMgmtMaskAt, kMgmtMaskStride, i, mask); }
bool spstat_xpe_ps_mask(std::uint32_t i, std::uint32_t* mask) { return maskAt(kPsMaskAt, kPsMaskStride, i, mask); }
bool spstat_xpe_fan_mask(std::uint32_t i, std::uint32_t* mask) { return maskAt(kFanMaskAt, kFanMaskStride, i, mask); }
bool spstat_xpe_io_annex_mask(std::uint32_t i, std::uint32_t* mask)
{
    return maskAt(kIoAnnexMaskAt, kIoAnnexMaskStride, i, mask);
}

const char* spstat_xpe_ps_state(std::uint32_t i) { return insertedState(kPowerSupply, i); }
const char* spstat_xpe_mgmt_state(std::uint32_t i) { return insertedState(kManagement, i); }

const char* spstat_xpe_io_annex_state(std::uint32_t i)
{
    ElementFlags flags;
    if (!bindElement(kIoAnnex, i, true, &flags))
        return kNoText;
    // The annex can be empty only when neither fruSpecific flag is set: either transactionStatus
    // is zero and the inserted byte is clear, or transactionStatus equals kIoAnnexAbsent. When
    // either flag is set, the fault word is chosen directly.
    if (flags.smbusReadFail == 0 && flags.dataStale == 0) {
        // transactionStatus and inserted come from the SPECL_IO_STATUS record that bindElement
        // bound.
        if (GetShortField(0, "transactionStatus", kShortField) == 0 && !insertedByte())
            return status_word_table.empty;
        if (GetShortField(0, "transactionStatus", kShortField) == kIoAnnexAbsent)
            return status_word_table.empty;
    }
    return faultWord(flags);
}

// The fan flags are read from the fan summary itself, not from an element array. The limit is read
// from target memory, not from the platform-limit copy.
const char* spstat_xpe_fan_state(std::uint32_t i)
{
    const StatusWords& s = status_word_table;
    std::uint64_t x = 0;
    std::uint32_t fanSum = 0, logical = 0, readFault = 0, summary = 0, maxFans = 0;
    if (!readStateAddress(&x) || !lookupOffset("XPE_ReadB", "xpe_fan_sum", &fanSum))
        return kNoText;
    const std::uint64_t f = x + fanSum;
    // The BOOLEAN width is capped at 8 bytes, the size of the value it is read into; fan i's fault
    // lies i widths past logicalFault. Example: with width 1, i = 3 reads the byte three past
    // logicalFault.
    const std::uint32_t width = std::min<std::uint32_t>(GetTypeSize("BOOLEAN"), 8);
    if (!lookupOffset("XPE_FAN_SUMMARY", "logicalFault", &logical) ||
        !lookupOffset("XPE_FAN_SUMMARY", "stateReadFault", &readFault))
        return kNoText;
    const std::uint32_t stateReadFault = flagWord(f + readFault);
    if (!lookupOffset("XPE_FAN_SUMMARY", "fanSummary", &summary))
        return kNoText;
    const std::uint64_t limits = host::getExpression(kPlatformLimitsSymbol);
    if (!lookupOffset("CM_GLOBAL_PLATFORM_LIMITS", "max_fan_module_count", &maxFans))
        return kNoText;
    // Example: a maximum of 4 gives fans 0 to 3, the blower summary at 4, and dashes from 5 on.
    const std::uint32_t maximum = flagWord(limits + maxFans);
    if (i < maximum) {
        const std::uint64_t fault = readAdmValue(f + logical + std::uint64_t(i) * width, width);
        return stateReadFault != 0 ? s.unknown : fault != 0 ? s.flt : s.ok;
    }
    if (i > maximum)
        return s.dashes;
    // Binds the blower summary so the transactionStatus and multFanFault reads below come from it;
    // a failed bind is only reported.
    if (GetShortField(f + summary, "SPECL_BLOWER_SUMMARY", kShortRecord) != 0)
        out("Reading of SPECL_BLOWER_SUMMARY at %p failed\n", f + summary);
    if (stateReadFault != 0)
        return s.unknown;
    // A non-zero transactionStatus gives NO without multFanFault being consulted.
    if (GetShortField(0, "transactionStatus", kShortField) != 0)
        return s.no;
    return GetShortField(0, "multFanFault", kShortField) != 0 ? s.yes : s.no;
}

}  // namespace brendl::t64
