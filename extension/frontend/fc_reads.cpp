/*
 * Reads the record whose address is the command's first argument, and follows the OS-wrapper
 * database's topology word to the topology database, printing that pointer before reading it.
 */
#include "frontend/fc_reads.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/output.h"
#include "frontend/frontend_layouts.h"

namespace brendl {

bool readFcArgument(const Call& call, Record& record, const char* name) {
    clearAbort();
    return record.readBlock(getArgN(call.args, 1), name);
}

bool readFcTopology(const Call& call, Record& tgdb) {
    const FcLayouts& L = fcLayouts();
    Record osw(L.oswSize);
    if (!readFcArgument(call, osw, "CPD_OSW_DB"))
        return false;
    std::uint32_t topology = osw.word(L.topologyDb);
    out("TOPOLOGY_DB_PTR %x\n", topology);
    return tgdb.readBlock(topology, "FC_TGDB");
}

}  // namespace brendl
