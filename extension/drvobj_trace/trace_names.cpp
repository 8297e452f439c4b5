#include "drvobj_trace/trace_names.h"

#include "framework/flavour_sets.h"

namespace brendl::trace {
namespace {

// The older source level's trace driver has its host-port ring where the newer one has the
// redirector ring.
constexpr FlavourSet kRedirectorRing = flavourSet({Flavour::n1, Flavour::n2, Flavour::t64});

const NameRow kRingNames[] = {
    {0, "std"},     {1, "start"},
    {2, "io"},      {3, "user"},
    {4, "traffic"}, {5, "hcfg"},
    {6, "redir", kRedirectorRing}, {6, "hport", kOlderSourceLevel},
    {7, "eventlog"}, {8, "psm"},
};

const NameRow kRingLabels[] = {
    {0, " std:"},   {1, "strt:"},
    {2, "  io:"},   {3, "user:"},
    {4, "traf:"},   {5, "hcfg:"},
    {6, "redir:", kRedirectorRing}, {6, "port:", kOlderSourceLevel},
    {7, "elog:"},   {8, " psm:"},
};

const char* const kKindTexts[] = {
    "NULL trace entry",
    "System Time %08x:%08x  %x:%d",
    "Dump %08x:%08x",
    "Transaction File Open Write",
    "Transaction File Open Read",
    "Transaction File Start Close",
    "Transaction File Done Close",
    "TCD: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.",
    "PSM: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.",
    "LUN: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.",
    "FRU: LBA 0x%08X%08X  Blks %4d  FRU/Cmd 0x%08X.",
    "DBE: LBA 0x%08X%08X  Blks %4d  FRU/Cmd 0x%08X.",
    "SFE: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.",
};

}  // namespace

std::span<const NameRow> ringNameRows() { return kRingNames; }
const char* jtrace_buffer_name(std::uint32_t ring) { return nameOf(kRingNames, ring, "unknown"); }

std::span<const NameRow> ringLabelRows() { return kRingLabels; }
const char* jtrace_ring_label(std::uint32_t ring) { return nameOf(kRingLabels, ring, ""); }

const char* jtrace_kind_text(std::uint32_t kind) {
    return kind < std::size(kKindTexts) ? kKindTexts[kind] : nullptr;
}

void jtrace_hex8(std::uint32_t value, char* buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i)
        buffer[i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
    buffer[8] = '\0';
}

}  // namespace brendl::trace
