// !dev and !devdrv of the 64-bit-target flavour: the driver's device table by id, one DEVICE (the
// cache views' printer), and the address of a DEVICE_DRIVER.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/cache/device64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

// MAXDEVICES: device ids 0 to 34003.
constexpr std::uint32_t kMaxDevices = 34004;

// The DEVICE of table entry id (entries stride bytes apart); 0 for an empty entry or one that
// cannot be read.
std::uint64_t deviceEntry(std::uint32_t id, std::uint32_t stride) {
    std::uint64_t table = host::getExpression("VERIDADOR!global_device_table");
    std::uint64_t device = 0;
    readQuad(table + std::uint64_t{id} * stride, device);
    return device;
}

void listDevices(std::uint32_t stride) {
    WalkGuard table(kMaxDevices);
    for (std::uint32_t id = 0; table.next(); ++id) {
        std::uint64_t device = deviceEntry(id, stride);
        if (device == 0)
            continue;
        out("%5d ", id);
        dev_print_device(device);
    }
}

// A value whose upper half is set is a DEVICE address, unless it is a negative id (upper half all
// ones), which the bound refuses.
bool isDeviceAddress(std::uint64_t value) {
    std::uint32_t upper = static_cast<std::uint32_t>(value >> 32);
    return upper != 0 && upper != 0xFFFFFFFF;
}

}  // namespace
}  // namespace t64

namespace cmd {

void dev(const Call& call) {
    clearAbort();
    std::uint32_t stride = t64::GetTypeSize("ULONG64");
    if (call.args[0] == '\0') {
        t64::listDevices(stride);
        return;
    }
    std::uint64_t value = t64::getArgN64(call.args, 1);
    if (t64::isDeviceAddress(value)) {
        t64::dev_print_device(value);
        return;
    }
    std::uint32_t id = t64::low32(value);
    if (id >= t64::kMaxDevices) {
        out("Error: device 0x%x exceeds MAXDEVICES\n", id);
        return;
    }
    if (std::uint64_t device = t64::deviceEntry(id, stride); device != 0)
        t64::dev_print_device(device);
}

void devdrv(const Call& call) {
    clearAbort();
    if (call.args[0] == '\0')
        return;
    out("DEVICE_DRIVER: 0x%I64x\n", t64::getArgN64(call.args, 1));
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
