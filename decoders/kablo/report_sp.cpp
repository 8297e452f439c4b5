/*
 * Looks up storage processors by id under the physicals marker and prints their report blocks.
 * These are an identity block with the own and peer signatures, the SP's time, and one state line
 * per I/O module. get_sp is the shared lookup, and it gives null for a null id.
 */
#include "report_sp.h"

#include "passes.h"
#include "report_format.h"
#include "text.h"

#include <string>

namespace kablo {

const node* get_sp(const char* id)
{
    if (!id)
        return nullptr;
    return node_find_child_key(node_find_child(physicals_marker, "StorageProcessors"), "StorageProcessor", id);
}

const char* sp_time(const char* id, int kind)
{
    // The Time child is read in base 10 and formatted in the caller's kind.
    return timeformat(static_cast<uint32_t>(atox(child_value(get_sp(id), "Time"), 10)), kind);
}

void sp_report(FILE* out, const char* id)
{
    const node* sp = get_sp(id);
    // The peer is found through peer_of_spid. Fields the dump does not carry print "xxx".
    const node* peer = get_sp(peer_of_spid(id));
    const struct {
        const char* label;
        const char* value;
    } lines[] = {
        {"Cabinet:", "xxx"},
        {"Signature For The SP:", child_value(sp, "Signature")},
        {"Signature For The Peer SP:", child_value(peer, "Signature")},
        {"Revision Number For The SP:", "xxx"},
        {"Serial Number For The SP:", child_value(sp, "SerialNumber")},
        {"Memory Size For The SP:", child_value(sp, "TotalMemory")},
        {"SP SCSI ID if Available:", "xxx"},
    };
    std::fprintf(out, "\nSP %s\n\n", txt(id));
    for (const auto& l : lines)
        std::fprintf(out, "%-31s%s\n", l.label, l.value);
}

void getcru_iom_report(FILE* out, const char* id, const char* prefix)
{
    const node* sp = get_sp(id);
    // With no such SP, no module lines are printed.
    if (!sp)
        return;
    const node* devices = node_find_child(sp, "IODevices");
    for (const node* m = node_find_child(devices, "ModuleDevice"); m; m = node_find_peer(m, "ModuleDevice")) {
        // For example, prefix P, id A and slot 0 give "P SP A I/O Module 0 State:", padded to 40
        // columns before the state.
        std::string label = std::string(txt(prefix)) + " SP " + txt(id) + " I/O Module " +
                            child_value(m, "SlotIDString") + " State:";
        std::fprintf(out, "%-40s %s\n", label.c_str(), child_value(m, "State"));
    }
}

}  // namespace kablo
