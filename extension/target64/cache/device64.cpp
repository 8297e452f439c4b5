/*
 * Prints one DEVICE record. Its numeric fields are taken from the record opened by startRecord,
 * while the name is read separately with GetFieldData into a zero-filled buffer one byte longer
 * than the field. Because of that extra byte, a name that fills all kDeviceNameBytes still ends in
 * a terminator.
 */
#include "target64/cache/device64.h"

#include "framework/output.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl::t64 {

void dev_print_device(std::uint64_t address) {
    out("DEVICE: 0x%I64x\n", address);
    if (!startRecord(address, "DEVICE")) {
        out("Error in reading DEVICE at 0x%p\n", address);
        return;
    }
    // The numbers come from the record read; the name is read on its own after them.
    std::uint64_t driver = fieldValue("driver_ptr"), next = fieldValue("next_device");
    std::uint32_t type = low32(fieldValue("type")), mode = low32(fieldValue("mode"));
    std::uint32_t minor = low32(fieldValue("minor")), openCount = low32(fieldValue("open_count"));
    std::uint32_t registration = low32(fieldValue("registration"));
    out("    Device Driver:    0x%I64x\n", driver);
    char name[kDeviceNameBytes + 1] = {};
    // A failed name read ends the listing after only the address and driver lines have been
    // printed.
    if (GetFieldData(address, "DEVICE", "name", kDeviceNameBytes, name) != 0) {
        printFieldDataFailure("DEVICE", "name", address);
        return;
    }
    out("    Name:             %s\n", name);
    out("    Type:             0x%x\n", type);
    out("    Mode:             0x%x\n", mode);
    out("    Minor:            0x%x\n", minor);
    out("    Open Count:       %d\n", openCount);
    out("    Registration:     0x%x\n", registration);
    out("    Next Device:      0x%I64x\n", next);
    out("\n");
}

}  // namespace brendl::t64
