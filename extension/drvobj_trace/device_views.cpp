// !dev and !devdrv: the driver's global device table, one DEVICE, and a DEVICE_DRIVER's entry points.
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

// The entry points of a DEVICE_DRIVER, in record order.
const char* const kEntryPointLines[] = {
    "    Interrupt:        %s\n", "    Init:             %s\n", "    Open:             %s\n",
    "    Close:            %s\n", "    Read:             %s\n", "    Write:            %s\n",
    "    IOCTL:            %s\n", "    Read (No Wait):   %s\n", "    Start:            %s\n",
    "    Abort:            %s\n", "    Notify:           %s\n",
};
constexpr std::uint32_t kEntryPoints = sizeof kEntryPointLines / sizeof kEntryPointLines[0];

// The device table's entry id into device; false after its read-failure message.
bool dev_table_entry(std::uint32_t id, std::uint32_t& device) {
    auto table = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!global_device_table"));
    device = 0;
    return readTargetRecord(table + 4 * id, "DEVICE pointer", &device, sizeof device);
}

void dev_print_device(std::uint32_t address) {
    const DeviceNameLayout& N = drvObjLayouts().device;
    const DeviceTableLayouts& L = drvObjLayouts().devices;
    Record device(N.size);
    if (!device.readOnce(address, "DEVICE"))
        return;
    // The name is shown up to its NUL within the record's room for it.
    std::string name = device.view().text(N.name);
    out("DEVICE: 0x%x\n", address);
    out("    Device Driver:    0x%x\n", device.word(L.driver));
    out("    Name:             %s\n", name.c_str());
    out("    Type:             0x%x\n", device.word(L.type));
    out("    Mode:             0x%x\n", device.word(L.mode));
    out("    Minor:            0x%x\n", device.word(L.minor));
    out("    Open Count:       %d\n", device.word(L.openCount));
    out("    Registration:     0x%x\n", device.word(L.registration));
    out("    Next Device:      0x%x\n", device.word(L.nextDevice));
    out("\n");
}

void devdrv_print(std::uint32_t address) {
    const DeviceTableLayouts& L = drvObjLayouts().devices;
    Record driver(L.driverSize);
    if (!driver.readOnce(address, "DEVICE_DRIVER"))
        return;
    out("DEVICE_DRIVER: 0x%x\n", address);
    for (std::uint32_t i = 0; i < kEntryPoints && i < L.entryPoints.count; ++i)
        out(kEntryPointLines[i], symbolName(driver.view().element(L.entryPoints, i).word(u32(0))));
    out("\n");
}

}  // namespace

namespace cmd {

void dev(const Call& call) {
    clearAbort();
    const DeviceTableLayouts& L = drvObjLayouts().devices;
    if (call.args[0] == '\0') {
        WalkGuard table(L.devices);
        for (std::uint32_t id = 0; table.next(); ++id) {
            // An entry that cannot be read cannot be followed.
            std::uint32_t device = 0;
            if (!dev_table_entry(id, device) || device == 0)
                continue;
            out("%5d ", id);
            dev_print_device(device);
        }
        return;
    }
    std::uint32_t value = getArgN(call.args, 1);
    std::uint32_t device = value;
    if (value < L.devices && !dev_table_entry(value, device))
        return;
    if (device != 0)
        dev_print_device(device);
}

void devdrv(const Call& call) {
    clearAbort();
    if (call.args[0] != '\0')
        devdrv_print(getArgN(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
