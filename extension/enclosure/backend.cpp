/*
 * Finds the back-end environment through its symbol, sizes a record from the flavour's layout,
 * reads it as one block and hands out views of single bus entries.
 */
#include "enclosure/backend.h"

#include "enclosure/environ_local.h"
#include "framework/host.h"

namespace brendl {

std::uint64_t beEnvironAddress() { return host::getExpression("VERIDADOR!cm_be_environ"); }

Record beEnvironRecord() { return Record(enclosureLayouts().beEnviron.size); }

bool readBeEnviron(Record& be) { return be.readBlock(beEnvironAddress(), "CM_BE_ENVIRON"); }

View beBus(const Record& be, std::uint32_t bus) { return be.view().element(enclosureLayouts().beEnviron.buses, bus); }

}  // namespace brendl
