// The page-directory entry tools !ca_readpde and !ca_writepde.
#include "cache/pde_tools.h"

#include "cache/caqe_records.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"

namespace brendl {
namespace {

// Reads and writes entries of the target's page directory, whose address is stored at a resolved
// symbol. ca_read_page_directory and ca_read_pde fetch that address and one 4-byte entry;
// ca_print_pde splits an entry into its bit fields and prints the address range it covers. The
// write command checks the index and prints the old entry before storing the new one.
const HelpRecord kHelp[] = {
    {"!ca_readpde <index>\n", kFirstPlatform},
    {"!ca_writepde <index> <PDE value>\n", kFirstPlatform},
};
const HelpRegistration registerHelp(kHelp);

// Extracts count bits starting at bit first; e.g. bits(0x183, 7, 1) shifts to 3 and masks with 1,
// giving 1. Every call here keeps count below 32.
std::uint32_t bits(std::uint32_t entry, unsigned first, unsigned count) {
    return (entry >> first) & ((1u << count) - 1);
}

}  // namespace

// False when the symbol resolves to 0 or the read fails; otherwise directory holds the address
// stored at the symbol.
bool ca_read_page_directory(std::uint32_t& directory) {
    std::uint64_t symbol = resolveSymbol(kPageDirectorySymbol);
    return symbol != 0 && readTargetRecord(symbol, kPageDirectoryName, &directory, sizeof directory);
}

// Entries are 4-byte words, so entry index lives at directory + 4 * index, cut to 32 bits.
bool ca_read_pde(std::uint32_t directory, std::uint32_t index, std::uint32_t& entry) {
    return readTargetRecord(static_cast<std::uint32_t>(directory + 4 * index), kPageDirectoryName, &entry,
                            sizeof entry);
}

void ca_print_pde(std::uint32_t directory, std::uint32_t index) {
    std::uint32_t e = 0;
    if (!ca_read_pde(directory, index, e))
        return;
    out("Page Directory Entry at SYSTEM_PROC_PD_UVA[%d]: %x\n", index, e);
    out("\t->present\t\t\t= %s\n", trueFalse(bits(e, 0, 1)));
    out("\t->read_write\t\t= %s\n", trueFalse(bits(e, 1, 1)));
    out("\t->user_super\t\t= %s\n", trueFalse(bits(e, 2, 1)));
    out("\t->writeThrough\t\t= %s\n", trueFalse(bits(e, 3, 1)));
    out("\t->cacheDisabled\t\t= %s\n", trueFalse(bits(e, 4, 1)));
    out("\t->accessed\t\t\t= %s\n", trueFalse(bits(e, 5, 1)));
    out("\t->dirty\t\t\t= %s\n", trueFalse(bits(e, 6, 1)));
    out("\t->pageSize\t\t\t= %d\n", bits(e, 7, 1));
    out("\t->global\t\t\t= %s\n", trueFalse(bits(e, 8, 1)));
    out("\t->usedByOS\t\t\t= %x\n", bits(e, 9, 3));
    out("\t->PATI\t\t\t= %d\n", bits(e, 12, 1));
    out("\t->pageBaseAddrHigh\t= %x\n", bits(e, 13, 4));
    out("\t->reserved\t\t\t= %x\n", bits(e, 17, 5));
    out("\t->pageBaseAddrLow\t\t= %x\n", bits(e, 22, 10));
    // Each entry covers kPdeSpan bytes; with a span of 0x400000, index 2 would print 0x800000 -
    // 0xbfffff.
    std::uint32_t base = index * kPdeSpan;
    out("\nUVA range for PDE: %#08x - ", base);
    out("%#08x\n\n", base + (kPdeSpan - 1));
}

namespace cmd {

// An unresolved symbol returns with no output.
void ca_readpde(const Call& call) {
    std::uint64_t symbol = resolveSymbol(kPageDirectorySymbol);
    if (symbol == 0)
        return;
    std::uint32_t index = getArgN(call.args, 1);
    out("Address of SYSTEM_PROC_PD_UVA: %2x \n", static_cast<std::uint32_t>(symbol));
    std::uint32_t directory = 0;
    if (!readTargetRecord(symbol, kPageDirectoryName, &directory, sizeof directory))
        return;
    ca_print_pde(directory, index);
}

void ca_writepde(const Call& call) {
    std::uint64_t symbol = resolveSymbol(kPageDirectorySymbol);
    if (symbol == 0)
        return;
    std::uint32_t index = getArgN(call.args, 1);
    std::uint32_t value = getArgN(call.args, 2);
    // Indexes at or beyond the layout's pdeCount are refused before anything is read or written.
    if (index >= cacheLayouts().pdeCount) {
        out("Invalid entry\n");
        return;
    }
    std::uint32_t directory = 0, old = 0;
    if (!readTargetRecord(symbol, kPageDirectoryName, &directory, sizeof directory) ||
        !ca_read_pde(directory, index, old))
        return;
    // The old value first, so that the entry can be put back.
    out("Old value of SYSTEM_PROC_PD_UVA[%d]: %#x\n", index, old);
    // Writes to the same address ca_read_pde just read the old value from.
    if (!checkedWrite(static_cast<std::uint32_t>(directory + 4 * index), &value, sizeof value, kPageDirectoryName))
        return;
    out("Wrote %#x to SYSTEM_PROC_PD_UVA[%d]\n", value, index);
}

}  // namespace cmd
}  // namespace brendl
