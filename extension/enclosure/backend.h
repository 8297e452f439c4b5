// The configuration manager's back-end environment (CM_BE_ENVIRON), as the back-end and peer
// views fetch it.
#pragma once

#include "framework/record.h"

namespace brendl {

// The address VERIDADOR!cm_be_environ resolves to (0 when it does not).
std::uint64_t beEnvironAddress();
// A copy of the size of the flavour's record, read whole in pieces with the break test under
// the name CM_BE_ENVIRON.
Record beEnvironRecord();
bool readBeEnviron(Record& be);
// The CM_BE_BUS_INFO of bus.
View beBus(const Record& be, std::uint32_t bus);

}  // namespace brendl
