/*
 * Computes where the environment records lie, by address arithmetic only, with no reads of target
 * memory. A bus record sits at the symbol's address plus bus times the record size, and an
 * enclosure's descriptor or stability record is an element of an array member of its bus's record.
 * Both enclosure lookups go through busSlotAddress and differ only in the member name and the
 * element type.
 */
#include "target64/enclosure/environ64.h"

#include "framework/host.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl::t64 {
namespace {

// Element slot of the array member of the enclosure's bus record, elements of elementType.
bool busSlotAddress(std::uint32_t enclosure, const char* member, const char* elementType, std::uint64_t* address) {
    // Example: enclosure 19 is slot 3 of bus 2, at bus 2's record + the member offset + 3 × the
    // element size.
    std::uint64_t bus = busRecordAddress(enclosure / kEnclosureSlots);
    std::uint32_t offset = 0;
    if (!fieldOffset(kEnvironLocalType, member, &offset))
        return false;
    std::uint64_t slot = enclosure % kEnclosureSlots;
    *address = bus + offset + slot * GetTypeSize(elementType);
    return true;
}

}  // namespace

std::uint64_t busRecordAddress(std::uint32_t bus) {
    std::uint64_t base = host::getExpression(kEnvironLocalSymbol);
    // The bus number is widened before multiplying, so the product is computed in 64 bits.
    return base + std::uint64_t{bus} * GetTypeSize(kEnvironLocalType);
}

bool enclosureDescAddress(std::uint32_t enclosure, std::uint64_t* address) {
    return busSlotAddress(enclosure, "encl", kEnclDescType, address);
}

bool enclosureStabilityAddress(std::uint32_t enclosure, std::uint64_t* address) {
    return busSlotAddress(enclosure, "encl_stability", kStabilityType, address);
}

}  // namespace brendl::t64
