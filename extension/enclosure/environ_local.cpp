#include "enclosure/environ_local.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"

namespace brendl {

const EnclosureLayouts& enclosureLayouts() { return *target32().enclosure; }

std::uint32_t enclosureCount() {
    const EnclosureLayouts& L = enclosureLayouts();
    return L.buses * L.environLocal.descriptors.count;
}

bool checkBus(std::uint32_t bus) {
    std::uint32_t buses = enclosureLayouts().buses;
    if (bus < buses)
        return true;
    out("Enter a value for bus between 0 and %d\n", buses - 1);
    return false;
}

bool checkEnclosure(std::uint32_t enclosure) {
    if (enclosure < enclosureCount())
        return true;
    out("Enter a value for encl. between 0 and %d\n", enclosureCount() - 1);
    return false;
}

Record environLocalRecord() { return Record(enclosureLayouts().environLocal.size); }

bool readEnvironLocal(std::uint32_t bus, Record& env) {
    std::uint64_t base = host::getExpression("VERIDADOR!cm_environ_local");
    std::uint32_t address = static_cast<std::uint32_t>(base + std::uint64_t{bus} * enclosureLayouts().environLocal.size);
    return env.readBlock(address, "CM_ENVIRON_LOCAL");
}

View enclosureDesc(const Record& env, std::uint32_t enclosure) {
    const Table& descriptors = enclosureLayouts().environLocal.descriptors;
    return env.view().element(descriptors, enclosure % descriptors.count);
}

View enclosureStability(const Record& env, std::uint32_t enclosure) {
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    return env.view().element(L.stability, enclosure % L.descriptors.count);
}

View xpeDesc(const Record& env) {
    const EnvironLocalLayout& L = enclosureLayouts().environLocal;
    return env.view().part(L.xpe, L.size);
}

}  // namespace brendl
