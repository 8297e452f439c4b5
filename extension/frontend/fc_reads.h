// The reads the Fibre Channel views share: the record at the command's first argument, and the
// topology database reached from the OS-wrapper database.
#pragma once

#include "framework/command.h"
#include "framework/record.h"

namespace brendl {

// Clears the abort flag and reads record at argument 1 under name. False after a failed read
// (reported).
bool readFcArgument(const Call& call, Record& record, const char* name);

// readFcArgument of the CPD_OSW_DB, its "TOPOLOGY_DB_PTR" line, and the FC_TGDB it points to.
bool readFcTopology(const Call& call, Record& tgdb);

}  // namespace brendl
