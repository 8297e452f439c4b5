// !fctachfmstatus, !fcturnofftx, !fcturnontx: two registers of a Fibre Channel port's controller,
// and its transmitter switched off or on through control register 1, reached from the OS-wrapper
// database. !fcitr: the port's transmit and receive settings from its port record.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "frontend/fc_reads.h"
#include "frontend/frontend_layouts.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!fctachfmstatus   <osw_db_addr>\n   Display Tach FM STATUS register from osw_db_ptr\n", kTarget32Flavours},
    {"!fcturnofftx  <osw_db_addr>\n   Turn off Tach Xmit from osw_db_ptr\n", kTarget32Flavours},
    {"!fcturnontx  <osw_db_addr>\n   Turn on Tach Xmit from osw_db_ptr\n", kTarget32Flavours},
    // Kept on the second platform too, where the command is absent.
    {"!fcitr   <htd>\n   Displays the itr settings\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kTransmitterOff = 0;
constexpr std::uint32_t kTransmitterOn = 0x1F;

// The OS-wrapper database, the topology database and the controller's registers; the register
// record's address in tachlite. False after a failed read (reported).
bool readTachlite(const Call& call, Record& tachlite, std::uint32_t& address) {
    const FcLayouts& L = fcLayouts();
    Record tgdb(L.tgdbSize);
    if (!readFcTopology(call, tgdb))
        return false;
    out("HTD_GDB_PTR %x\n", tgdb.word(L.htdDb));
    address = tgdb.word(L.tachlite);
    return tachlite.readBlock(address, "FC_TACHLITE");
}

// Writes control register 1 once the three records were read, and shows it before and after.
// Nothing is written at a register record of address 0.
void setTransmitter(const Call& call, std::uint32_t value) {
    const FcLayouts& L = fcLayouts();
    Record tachlite(L.tachliteSize);
    std::uint32_t address = 0;
    if (!readTachlite(call, tachlite, address))
        return;
    out("BEFORE TACH CONTROL 1 %x\n", tachlite.word(L.control1));
    std::uint32_t reg = address + L.control1.offset;
    if (address == 0) {
        host::printWriteFailed("FC_TACHLITE", reg);
        return;
    }
    if (!checkedWrite(reg, &value, sizeof value, "FC_TACHLITE"))
        return;
    Record after(L.tachliteSize);
    if (!after.readBlock(address, "FC_TACHLITE"))
        return;
    out("AFTER TACH CONTROL 1 %x\n", after.word(L.control1));
}

}  // namespace

namespace cmd {

void fctachfmstatus(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record tachlite(L.tachliteSize);
    std::uint32_t address = 0;
    if (!readTachlite(call, tachlite, address))
        return;
    out("FM STATUS %x\n", tachlite.word(L.fmStatus));
    out("TACH CONFIG 1 %x\n", tachlite.word(L.config1));
}

void fcturnofftx(const Call& call) { setTransmitter(call, kTransmitterOff); }

void fcturnontx(const Call& call) { setTransmitter(call, kTransmitterOn); }

void fcitr(const Call& call) {
    const FcLayouts& L = fcLayouts();
    clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    out("remote_htd_ptr: %x\n", address);
    Record htd(L.htdSize);
    if (!htd.readBlock(address, "FC_HTD"))
        return;
    out(" itr_hw_ptr: 0x%08x\n", htd.word(L.itrHwPtr));
    out(" itr_table_ptr: 0x%08x\n", htd.word(L.itrTablePtr));
    out(" itr_table_index: 0x%08x\n", htd.word(L.itrTableIndex));
    // Each text within its room, whether or not it ends there.
    out(" HW iTR: %s  \n", htd.view().text(L.hwItr).c_str());
    out(" Table iTR: %s  \n", htd.view().text(L.tableItr).c_str());
    out(" tx_preemphasis: 0x%08x\n", htd.word(L.txPreemphasis));
    out(" rx_equalization: 0x%08x\n", htd.word(L.rxEqualization));
    out(" rx_zero: 0x%08x\n", htd.word(L.rxZero));
    out(" voltage: 0x%08x\n", htd.word(L.voltage));
}

}  // namespace cmd
}  // namespace brendl
