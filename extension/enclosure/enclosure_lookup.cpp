/*
 * Finds an enclosure for the per-enclosure views. readEnclosure checks the number, reads its bus's
 * local environment into the caller's record and takes a view of the descriptor.
 * showPresentEnclosure then hands that descriptor to the caller's printer.
 */
#include "enclosure/enclosure_lookup.h"

#include "enclosure/environ_local.h"
#include "framework/abort.h"
#include "framework/output.h"

namespace brendl {

bool readEnclosure(std::uint32_t enclosure, Record& env, View& desc) {
    // The check runs before the division so the bus stays in range; with 16 descriptors a bus,
    // enclosure 37 reads bus 2.
    if (!checkEnclosure(enclosure) ||
        !readEnvironLocal(enclosure / enclosureLayouts().environLocal.descriptors.count, env))
        return false;
    desc = enclosureDesc(env, enclosure);
    return true;
}

void showPresentEnclosure(std::uint32_t enclosure, void (*show)(std::uint32_t enclosure, const View& desc),
                          bool oneBusView) {
    clearAbort();
    Record env = environLocalRecord(oneBusView);
    View desc;
    if (!readEnclosure(enclosure, env, desc))
        return;
    if (desc.word(enclosureLayouts().enclDesc.state) == 0)
        out("Enclosure %d is not present\n", enclosure);
    else
        show(enclosure, desc);
}

}  // namespace brendl
