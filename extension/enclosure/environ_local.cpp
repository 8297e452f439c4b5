/*
 * Gives every enclosure view the current 32-bit-target profile's enclosure layouts and the
 * arithmetic they share. That covers the counts and range checks of buses and enclosures, the
 * sizing and reading of one bus's CM_ENVIRON_LOCAL record, and views into that record. Those views
 * are of a descriptor, its stability entry and the xPE descriptor. The views use only the
 * enclosure's remainder, so callers must read the record of bus enclosure / descriptors-a-bus
 * first.
 */
#include "enclosure/environ_local.h"

#include "enclosure/variants.h"

#include "framework/command_helpers.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"

namespace brendl {

const EnclosureLayouts& enclosureLayouts() { return *target32().enclosure; }
const EnclosureBodies& enclosureBodies() { return *target32().enclosureBodies; }

std::uint32_t enclosureCount() {
    const EnclosureLayouts& L = enclosureLayouts();
    // For example, 4 buses of 16 descriptors give enclosures 0 to 63.
    return L.buses * L.environLocal.descriptors.count;
}

bool checkBus(std::uint32_t bus) {
    return checkNumber("bus", bus, 0, static_cast<std::int32_t>(enclosureLayouts().buses) - 1);
}

bool checkEnclosure(std::uint32_t enclosure) {
    return checkNumber("encl.", enclosure, 0, static_cast<std::int32_t>(enclosureCount()) - 1);
}

Record environLocalRecord(bool oneBusView) {
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    return Record(oneBusView ? L.oneBusReadSize : L.size);
}

bool readEnvironLocal(std::uint32_t bus, Record& env) {
    std::uint64_t base = host::getExpression("VERIDADOR!cm_environ_local");
    // The sum is cut to 32 bits. With a 0x400-byte record, bus 2 lies 0x800 past the symbol.
    std::uint32_t address = static_cast<std::uint32_t>(base + std::uint64_t{bus} * enclosureLayouts().environLocal.size);
    return env.readBlock(address, "CM_ENVIRON_LOCAL");
}

View enclosureDesc(const Record& env, std::uint32_t enclosure) {
    const Table& descriptors = enclosureLayouts().environLocal.descriptors;
    // The remainder alone picks the element, so env must already hold this enclosure's bus. With
    // 16 a bus, enclosure 37 is element 5.
    return env.view().element(descriptors, enclosure % descriptors.count);
}

View enclosureStability(const Record& env, std::uint32_t enclosure) {
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    // The stability table is indexed by the same remainder as the descriptors, so element k
    // belongs to descriptor k.
    return env.view().element(L.stability, enclosure % L.descriptors.count);
}

View xpeDesc(const Record& env) {
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    return env.view().part(L.xpe, L.size);
}

}  // namespace brendl
