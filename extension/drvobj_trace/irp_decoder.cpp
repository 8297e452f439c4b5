// !firp and the IRP printer the SFE queue and pending-IRP views share.
#include "drvobj_trace/irp_decoder.h"

#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"

namespace brendl {
namespace {

constexpr std::uint32_t kDeviceControl = 14;
constexpr std::uint32_t kInternalDeviceControl = 15;

}  // namespace

void print_irp(std::uint32_t address) {
    const IrpLayout& L = drvObjLayouts().irp;
    Record irp(L.size);
    // The record has no defined contents after a failed read: its block ends with the message.
    if (!irp.readOnce(address, "IRP"))
        return;
    out("IRP: 0x%x\n", address);
    Record stack(L.stackSize);
    if (!stack.readOnce(irp.word(L.currentStackLocation), "IO_STACK_LOCATION"))
        return;
    std::uint32_t major = stack.word(L.majorFunction);
    out("    Major Opcode: 0x%x (%s)\n", major, irp_major_name(major));
    if (major == kDeviceControl) {
        std::uint32_t code = stack.word(L.ioControlCode);
        out("    IOCTL: 0x%x (%s)\n", code, ioctl_name(code));
    } else if (major == kInternalDeviceControl) {
        std::uint32_t minor = stack.word(L.minorFunction);
        out("    Minor Opcode: 0x%x (%s)\n", minor, irp_minor_name(minor));
    }
    out("\n");
}

namespace cmd {

void firp(const Call& call) {
    clearAbort();
    if (call.args[0] == '\0')
        return;
    for (int n = 1;; ++n) {
        std::uint32_t address = getArgN(call.args, n);
        if (address == 0 || abortRequested())
            return;
        print_irp(address);
    }
}

}  // namespace cmd
}  // namespace brendl
