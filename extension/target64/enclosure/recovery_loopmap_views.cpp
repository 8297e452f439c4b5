// !cmbefltrecovery (a back-end bus's fault-recovery state machine) and !cmloopmapinfo (a bus's
// last loop command and one slot of its loop map) of the 64-bit-target flavour.
#include "enclosure/loop_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmbefltrecovery <bus_num>\n Displays the Fault Recovery related Info for the specified bus.\n",
     kTarget64Flavour},
    {"!cmloopmapinfo <bus_num> <slot>\n"
     " Displays the LoopMap related Info for a particular slot on the specified bus.\n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kBusInfoType = "CM_BE_BUS_INFO";
constexpr const char* kRecoveryType = "CM_BE_FLT_RECOVERY";
constexpr const char* kEnclInfoType = "CM_BE_FLT_RECOVERY_ENC_INFO";
constexpr const char* kDrvInfoType = "CM_BE_FLT_RECOVERY_DRV_INFO";
constexpr const char* kDrvEntryType = "CM_BE_FLT_RECOVERY_DRV_ENTRY";
constexpr const char* kLoopCommandType = "CPD_CM_LOOP_COMMAND";

constexpr std::uint32_t kRecoveryEnclosures = 8;   // the encl array of the recovery record
constexpr std::uint32_t kRecoveryDrives = 15;      // drive slots of an enclosure
// Turns an enclosure address and a drive index into a FRU number. Because it equals
// kRecoveryDrives, the FRU numbers of neighbouring enclosures do not overlap.
constexpr std::uint32_t kFrusPerEnclosure = 15;
// Slots 0 to 119 are accepted, and cmloopmapinfo checks this before any read.
constexpr std::uint32_t kLoopMapSlots = 120;
// These are values of an enclosure entry's state member. Any other value prints no line for that
// enclosure.
constexpr std::uint32_t kEnclosureGood = 1;
constexpr std::uint32_t kEnclosureFaulted = 2;

// Starts the record that later fieldLine and fieldValue calls read from. A failed start prints the
// type and address but does not stop the caller.
void openRecord(std::uint64_t address, const char* type) {
    if (!startRecord(address, type))
        out("Err reading %s at %p\n", type, address);
}

void showRecovery(std::uint32_t bus) {
    std::uint64_t environ = host::getExpression("VERIDADOR!cm_be_environ");
    std::uint32_t busOffset = 0;
    if (!fieldOffset("CM_BE_ENVIRON", "bus", &busOffset))
        return;
    // The bus entry is the environ symbol, plus the bus array's offset, plus bus times the
    // CM_BE_BUS_INFO size. With bus 2, an offset of 0x40 and a size of 0x300, it lies at environ +
    // 0x640.
    std::uint64_t entry = environ + busOffset + std::uint64_t{bus} * GetTypeSize(kBusInfoType);
    openRecord(entry, kBusInfoType);
    std::uint32_t recoveryOffset = 0;
    std::uint32_t drvStateOffset = 0;
    // drv_state is asked here as well, so a type missing either member ends the view before its
    // first line.
    if (!fieldOffset(kBusInfoType, "recovery_info", &recoveryOffset) ||
        !fieldOffset(kRecoveryType, "drv_state", &drvStateOffset))
        return;
    out(" Recovery Info for bus :%d\n", bus);
    // This reads flags from the bus record opened above. It must come before the recovery record
    // replaces that record at the next openRecord.
    fieldLine(" Flags          :0x%x\n", "flags");
    printFlagBits(8, be_loop_flag_name, low32(fieldValue("flags")));

    std::uint64_t recovery = entry + recoveryOffset;
    openRecord(recovery, kRecoveryType);
    out(" Fault Recovery Info:\n");
    fieldLine(" State          :0x%x\n", "state");
    out("\t\t%s\n", fault_recovery_state_name(low32(fieldValue("state"))));
    fieldLine(" Chain Position :%d\n", "chain_pos");
    fieldLine(" Loop State     :0x%x\n", "loop_state");
    out("\t\t%s\n", recovery_discovery_flag_name(low32(fieldValue("loop_state"))));

    std::uint32_t enclOffset = 0;
    std::uint32_t enclStateOffset = 0;
    if (!fieldOffset(kRecoveryType, "encl", &enclOffset) || !fieldOffset(kEnclInfoType, "state", &enclStateOffset))
        return;
    std::uint64_t enclSize = GetTypeSize(kEnclInfoType);
    for (std::uint32_t i = 0; i < kRecoveryEnclosures; ++i) {
        // Each state lies at recovery + encl offset + i × entry size + state offset. With
        // 0x20-byte entries, enclosure 3's state is 0x60 past enclosure 0's.
        std::uint32_t state = readWord(recovery + enclOffset + i * enclSize + enclStateOffset);
        if (state == kEnclosureGood)
            out("\tEnclosure %d: Good\n", i);
        else if (state == kEnclosureFaulted)
            out("\tEnclosure %d: Faulted\n", i);
    }

    if (!fieldOffset(kRecoveryType, "drv_state", &drvStateOffset))
        return;
    std::uint64_t drives = recovery + drvStateOffset;
    // The drive info becomes the current record, so the four lines below come from it, and encl is
    // then read from it by address.
    openRecord(drives, kDrvInfoType);
    out(" Fault recovery Drive Info\n");
    fieldLine(" Enclosure         :%d\n", "encl");
    fieldLine(" Array Index       :%d\n", "array_idx");
    fieldLine(" Discovered Drives :%d\n", "discovered_drvs");
    fieldLine(" Failed Drives     :%d\n", "failed_drvs");

    std::uint32_t drvEnclOffset = 0;
    if (!fieldOffset(kDrvInfoType, "encl", &drvEnclOffset))
        return;
    // This picks which element of the encl array supplies the descriptor whose address numbers the
    // FRUs.
    std::uint32_t encl = readWord(drives + drvEnclOffset);
    std::uint32_t descOffset = 0;
    if (!fieldOffset(kEnclInfoType, "encl_desc_p", &descOffset))
        return;
    // encl indexes the eight-element array: one beyond it ends the view like a missing descriptor.
    if (encl >= kRecoveryEnclosures)
        return;
    std::uint64_t desc = 0;
    // An 8-byte pointer to the enclosure descriptor. A value of 0 means no drive entries are
    // shown.
    readQuad(recovery + enclOffset + encl * enclSize + descOffset, desc);
    if (desc == 0)
        return;
    std::uint32_t addressOffset = 0;
    if (!fieldOffset(kEnclDescType, "address", &addressOffset))
        return;
    std::uint32_t address = readWord(desc + addressOffset);
    std::uint32_t entryOffset = 0;
    if (!fieldOffset(kDrvInfoType, "entry", &entryOffset))
        return;
    std::uint64_t entrySize = GetTypeSize(kDrvEntryType);
    for (std::uint32_t i = 0; i < kRecoveryDrives; ++i) {
        // Each of the 15 entries becomes the current record in turn, so the field lines in the
        // loop read entry i.
        openRecord(drives + entryOffset + i * entrySize, kDrvEntryType);
        out("\n");
        // For example, enclosure address 2 and drive 4 give FRU 2 × 15 + 4 = 34.
        out(" FRU             :%d\n", address * kFrusPerEnclosure + i);
        fieldLine(" Drive Position  :%d\n", "drv_pos");
        fieldLine(" Initial State   :0x%x\n", "init_state");
        out("\t\t%s\n", recovery_drive_flag_name(low32(fieldValue("init_state"))));
        fieldLine(" Work State      :0x%x\n", "work_state");
        out("\t\t%s\n", recovery_drive_flag_name(low32(fieldValue("work_state"))));
    }
}

void showLoopMap(std::uint32_t bus, std::uint32_t slot) {
    std::uint64_t loopMap = host::getExpression("VERIDADOR!LoopMap");
    std::uint32_t mapOffset = 0;
    if (!fieldOffset(kLoopCommandType, "loop_map", &mapOffset))
        return;
    // There is one CPD_CM_LOOP_COMMAND per bus, so bus 3 starts at three record sizes past the
    // symbol.
    std::uint64_t record = loopMap + std::uint64_t{bus} * GetTypeSize(kLoopCommandType);
    // The slot's 4-byte state is at loop_map + slot × the CPD_CM_SLOT size, for example 0x50 past
    // loop_map for slot 5 with 0x10-byte slots. It is read by address, so it can come before
    // openRecord.
    std::uint32_t slotState = readWord(record + mapOffset + std::uint64_t{slot} * GetTypeSize("CPD_CM_SLOT"));
    openRecord(record, kLoopCommandType);
    out(" CM Loop CMD Info for bus : %d\n\n", bus);
    fieldNamedLine(" Command Type     :0x%x\n", "command_type", loop_command_name);
    fieldNamedLine(" IOCTL Status     :0x%x\n", "ioctl_status", loop_command_status_name);
    fieldNamedLine(" Discover Status  :0x%x\n", "discover_loop_status", loop_status_name);
    fieldNamedLine(" Loop Fail Status :0x%x\n", "loop_fail_status", loop_status_name);
    fieldLine(" Command Port     :%d\n", "port");
    out(" CPD CM Slot      :0x%x\n", slotState);
    out("\t\t%s\n", loop_slot_state_name(slotState));
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmbefltrecovery(const Call& call) {
    clearAbort();
    std::uint32_t bus = getArgN(call.args, 1);
    // The bus must lie in 0 to kBackEndBuses - 1; otherwise nothing is read or printed.
    if (!checkNumber("bus", bus, 0, t64::kBackEndBuses - 1))
        return;
    t64::showRecovery(bus);
}

void cmloopmapinfo(const Call& call) {
    clearAbort();
    std::uint32_t bus = getArgN(call.args, 1);
    std::uint32_t slot = getArgN(call.args, 2);
    // Both numbers are checked before any read, and either one out of range ends the command.
    if (!checkNumber("bus", bus, 0, t64::kBackEndBuses - 1) ||
        !checkNumber("slot", slot, 0, t64::kLoopMapSlots - 1))
        return;
    t64::showLoopMap(bus, slot);
}

}  // namespace cmd
}  // namespace brendl
