// !firp of the 64-bit-target flavour and the IRP printer that the pending-IRP queues share: an IRP's
// current stack location read through the target's type information.
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/output.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kIrpType = "_IRP";
constexpr const char* kStackType = "_IO_STACK_LOCATION";
constexpr std::uint32_t kDeviceControl = 14;
constexpr std::uint32_t kInternalDeviceControl = 15;

}  // namespace

void print_irp(std::uint64_t irp) {
    out("IRP: 0x%p\n", irp);
    std::uint32_t offset = 0;
    if (!fieldOffset(kIrpType, "Tail.Overlay.CurrentStackLocation", &offset))
        return;
    // The stack pointer's and the code's reads go on after their failure text with the bytes read:
    // an unread stack pointer is 0, whose stack location fails in its turn.
    std::uint64_t stack = 0;
    readBytesOrZero(irp + offset, kIrpType, &stack, sizeof stack);
    out("ioStackPtr: 0x%p\n", stack);
    if (!startRecord(stack, kStackType))
        out("Failed in reading _IO_STACK_LOCATION at %p\n", stack);
    auto major = low32(fieldValue("MajorFunction"));
    out("    Major Opcode: 0x%x (%s)\n", major, irp_major_name(major));
    if (major == kDeviceControl) {
        if (!fieldOffset(kStackType, "Parameters.DeviceIoControl.IoControlCode", &offset))
            return;
        std::uint32_t code = 0;
        readBytesOrZero(stack + offset, kStackType, &code, sizeof code);
        out("    IOCTL: 0x%x (%s)\n", code, ioctl_name(code));
    } else if (major == kInternalDeviceControl) {
        auto minor = low32(fieldValue("MinorFunction"));
        out("    Minor Opcode: 0x%x (%s)\n", minor, irp_minor_name(minor));
    }
    out("\n");
}

}  // namespace t64

namespace cmd {

void firp(const Call& call) {
    clearAbort();
    if (call.args[0] == '\0')
        return;
    for (unsigned n = 1;; ++n) {
        std::uint64_t irp = t64::getArgN64(call.args, n);
        if (irp == 0 || abortRequested())
            return;
        t64::print_irp(irp);
    }
}

}  // namespace cmd
}  // namespace brendl
