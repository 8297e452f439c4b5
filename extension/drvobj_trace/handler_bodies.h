// What the shared dh, dh_ios and bmcount commands reach of a flavour's device handler and buffer
// manager: the entry views, the scan for queued DDRBs and the two group listings. Each profile
// points its Bodies::handler slot at one of these.
#pragma once

#include <cstdint>

namespace brendl {

// The FRU number that asks for every FRU (typed as -1).
constexpr std::uint32_t kAllFrus = 0xFFFFFFFF;

struct HandlerBodies {
    // The entries that dh -1 lists, 0 up to this count less one.
    std::uint32_t (*aliveFrus)();
    // One line for an alive entry, nothing for any other.
    void (*printAliveLine)(std::uint32_t n);
    // The verbose print of one entry.
    void (*printDevInfo)(std::uint32_t n);
    // The DDRBs queued on one FRU, or on every FRU for kAllFrus.
    void (*iosScan)(std::uint32_t fru);
    // The control and data groups, then the groups named by id symbols; count_only leaves out the
    // vector lists.
    void (*printControlGroups)(bool countOnly);
    void (*printIdGroups)(bool countOnly);
};

extern const HandlerBodies kHandlerBodies32;  // the 32-bit-target flavours' (drvobj_trace/)

namespace t64 {
extern const HandlerBodies kHandlerBodies64;  // target64/drvobj_trace/
}  // namespace t64

}  // namespace brendl
