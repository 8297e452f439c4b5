/*
 * Holds the name tables the trace views look up by index: ring names, ring labels and record-kind
 * texts. A row may carry a flavour set, and rows that share an index with different sets give that
 * index a different text by flavour, as ring 6 and kinds 7, 8, 9 and 12 have. Lookups go through
 * nameOf with a fallback for each table ("unknown", "" or null), so a caller can tell a missing
 * kind text from an empty label.
 */
#include "drvobj_trace/trace_names.h"

#include "framework/flavour_sets.h"

namespace brendl::trace {
namespace {

// The older source level's trace driver has its host-port ring where the newer one has the
// redirector ring.
constexpr FlavourSet kRedirectorRing = flavourSet({Flavour::n1, Flavour::n2, Flavour::t64});
// The 64-bit trace driver has four rings more, and words its unit-number kinds otherwise.
constexpr FlavourSet kTrace64 = flavourSet({Flavour::t64});

// Rings 9 to 12 have rows only for the 64-bit flavour, the same names its help lists.
const NameRow kRingNames[] = {
    {0, "std"},     {1, "start"},
    {2, "io"},      {3, "user"},
    {4, "traffic"}, {5, "hcfg"},
    {6, "redir", kRedirectorRing}, {6, "hport", kOlderSourceLevel},
    {7, "eventlog"}, {8, "psm"},
    {9, "envpoll", kTrace64}, {10, "xors", kTrace64},
    {11, "xor", kTrace64},     {12, "mlu", kTrace64},
};

// Most labels are padded with leading blanks to five characters so that lines line up.
const NameRow kRingLabels[] = {
    {0, " std:"},   {1, "strt:"},
    {2, "  io:"},   {3, "user:"},
    {4, "traf:"},   {5, "hcfg:"},
    {6, "redir:", kRedirectorRing}, {6, "port:", kOlderSourceLevel},
    {7, "elog:"},   {8, " psm:"},
    {9, " poll:", kTrace64}, {10, " xors:", kTrace64},
    {11, " xor:", kTrace64},  {12, " mlu:", kTrace64},
};

// Kinds 0 to 2 have text only for the 32-bit flavours and 13 to 16 only for the 64-bit one; kinds
// 7, 8, 9 and 12 differ between the two only in the unit word.
const NameRow kKindTexts[] = {
    {0, "NULL trace entry", kTarget32Flavours},
    {1, "System Time %08x:%08x  %x:%d", kTarget32Flavours},
    {2, "Dump %08x:%08x", kTarget32Flavours},
    {3, "Transaction File Open Write"},
    {4, "Transaction File Open Read"},
    {5, "Transaction File Start Close"},
    {6, "Transaction File Done Close"},
    {7, "TCD: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.", kTarget32Flavours},
    {7, "TCD: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {8, "PSM: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.", kTarget32Flavours},
    {8, "PSM: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {9, "LUN: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.", kTarget32Flavours},
    {9, "LUN: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {10, "FRU: LBA 0x%08X%08X  Blks %4d  FRU/Cmd 0x%08X."},
    {11, "DBE: LBA 0x%08X%08X  Blks %4d  FRU/Cmd 0x%08X."},
    {12, "SFE: LBA 0x%08X%08X  Blks %4d  KLU/Cmd 0x%08X.", kTarget32Flavours},
    {12, "SFE: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {13, "DML: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {14, "MVS: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {15, "MVA: LBA 0x%08X%08X  Blks %4d  FLU/Cmd 0x%08X.", kTrace64},
    {16, "MLU: LBA 0x%08X%08X  Blks %4d  LU/Cmd  0x%08X.", kTrace64},
};

}  // namespace

std::span<const NameRow> ringNameRows() { return kRingNames; }
const char* jtrace_buffer_name(std::uint32_t ring) { return nameOf(kRingNames, ring, "unknown"); }

std::span<const NameRow> ringLabelRows() { return kRingLabels; }
const char* jtrace_ring_label(std::uint32_t ring) { return nameOf(kRingLabels, ring, ""); }

// A kind without a row gives null, not a placeholder.
const char* jtrace_kind_text(std::uint32_t kind) { return nameOf(kKindTexts, kind, nullptr); }

void jtrace_hex8(std::uint32_t value, char* buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Most significant nibble first: 0x1A2B gives "00001A2B".
    for (int i = 0; i < 8; ++i)
        buffer[i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
    buffer[8] = '\0';
}

}  // namespace brendl::trace
