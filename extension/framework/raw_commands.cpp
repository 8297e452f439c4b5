// The raw physical-memory and I/O-space commands.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/raw_access.h"

#include <cstring>

namespace brendl {
namespace {

// The largest byte count that !dphysical reads and !autodiospace dumps; it also sizes dphysical's
// buffer on the stack.
constexpr std::uint32_t kMaxPhysicalBytes = 520;
// The auto commands write the target I/O address to this port first.
constexpr std::uint32_t kConfigAddressPort = 0xCF8;
// After the address write, the auto commands read or write the data through this port.
constexpr std::uint32_t kConfigDataPort = 0xCFC;

const HelpRecord kRawHelp[] = {
    {"!dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n"
     "  Display data at specified physical address space address.\n"},
    {"!wphysical <physical address> <output size 1|2|4> <value to write>\n"
     "  Write data at specified physical address space address.\n"},
    {"!diospace <IO space address> <# of bytes (1,2 or 4)>\n"
     "  Display data at specified I/O address space address.\n"},
    {"!wiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
     "  Write data at specified I/O address space address.\n"},
    {"!autodiospace <IO space address> <# of bytes (1,2 or 4)>\n"
     "    Display data at specified I/O address space address. This\n"
     "    routine uses address 0xcf8 & 0xcfc to access I/O address space.\n"},
    {"!autowiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
     "  Display data at specified I/O address space address.  This\n"
     "  routine uses address 0xcf8 & 0xcfc to access I/O address space.\n"},
};
// Constructing this object hands the six help records to the help system.
const HelpRegistration registerRaw(kRawHelp);

bool isItemSize(std::uint32_t size) { return size == 1 || size == 2 || size == 4; }

// Each output line starts afresh with the address of its first byte, for example "\n0x00001000: ".
void printLineHead(std::uint32_t address) { out("\n0x%08X: ", address); }

// Prints the low count bytes of value, least significant byte first.
void printBytes(std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        out("0x%02X  ", (value >> (8 * i)) & 0xFF);
}

// Builds a number from size buffer bytes, least significant first; for example, bytes 0x34 0x12
// with size 2 give 0x1234.
std::uint32_t littleEndian(const unsigned char* at, std::uint32_t size) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        value |= std::uint32_t{at[i]} << (8 * i);
    return value;
}

}  // namespace

namespace cmd {

void dphysical(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t count = getArgN(call.args, 2);
    std::uint32_t size = getArgN(call.args, 3);
    clearAbort();
    // A size of 0 is taken to mean one-byte items.
    if (size == 0)
        size = 1;
    // A count of 0 passes this check, and the command then prints only the address head.
    if (address == 0 || count > kMaxPhysicalBytes || !isItemSize(size)) {
        out("Usage: !dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n");
        return;
    }
    // Beyond count the last item reads zeros.
    unsigned char buffer[kMaxPhysicalBytes] = {};
    std::uint32_t done = ReadPhysical(address, buffer, count);
    // A short read prints no data at all, only the count that was read.
    if (done != count) {
        out("ReadPhysical() call did not read requested number of bytes (%d)\n", done);
        return;
    }
    // The table is indexed by item size; only 1, 2 and 4 can reach it, because isItemSize has
    // already checked the size.
    static const char* const itemFormat[] = {nullptr, "0x%02X  ", "0x%04X  ", nullptr, "0x%08X  "};
    printLineHead(address);
    for (std::uint32_t i = 0; i < count; i += size) {
        out(itemFormat[size], littleEndian(buffer + i, size));
        // A new address head follows every 16 bytes; for example, with size 4 at address 0x1000
        // the head 0x1010 prints after the item at i = 12. This also happens after the last item
        // when count is a multiple of 16.
        if ((i + size) % 16 == 0)
            printLineHead(address + i + size);
    }
}

void wphysical(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t size = getArgN(call.args, 2);
    std::uint32_t value = getArgN(call.args, 3);
    clearAbort();
    // Sizes 1 to 4 all pass here, 3 included, and the low size bytes of value are written.
    if (address == 0 || size > 4) {
        out("Usage: !wphysical <physical address> <output size 1|2|4> <value to write>\n");
        return;
    }
    // Nothing to write: no request reaches the host.
    if (size == 0)
        return;
    unsigned char bytes[4];
    // Splits value into little-endian bytes so that the first size bytes are the low-order ones;
    // for example, 0x11223344 with size 2 writes 0x44, then 0x33.
    for (std::uint32_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    std::uint32_t done = WritePhysical(address, bytes, size);
    if (done != size)
        out("WritePhysical() call did not write requested number of bytes (%d)\n", done);
}

void diospace(const Call& call) {
    std::uint32_t port = getArgN(call.args, 1);
    std::uint32_t size = getArgN(call.args, 2);
    clearAbort();
    if (port == 0 || !isItemSize(size)) {
        out("Usage: !diospace <IO space address> <# of bytes (1,2 or 4)>\n");
        return;
    }
    std::uint32_t value = 0;
    std::uint32_t done = ReadIoSpace(port, size, &value);
    // The count is printed even when it is 0, and only that many bytes of value follow it.
    out("ReadIoSpace read %d bytes\n", done);
    printLineHead(port);
    printBytes(value, done);
}

void wiospace(const Call& call) {
    std::uint32_t port = getArgN(call.args, 1);
    std::uint32_t size = getArgN(call.args, 2);
    std::uint32_t value = getArgN(call.args, 3);
    clearAbort();
    if (port == 0 || !isItemSize(size)) {
        out("Usage: !wiospace <physical address> <# of bytes (1,2 or 4)> <value>\n");
        return;
    }
    // Prints the host's byte count, which is 0 when the host refused the request.
    out("WriteIoSpace wrote %d bytes\n", WriteIoSpace(port, size, value));
}

// Each transfer asks for as many bytes as the previous one on its port moved. A transfer that
// moves nothing ends the dump, as does a break.
void autodiospace(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t count = getArgN(call.args, 2);
    clearAbort();
    // Unlike in !dphysical, a count of 0 is refused here.
    if (address == 0 || count == 0 || count > kMaxPhysicalBytes) {
        out("Usage: !autodiospace <IO space address> <# of bytes (< 520)>\n");
        return;
    }
    // The count printed is the one the user asked for, printed before any transfer.
    out("ReadIoSpace read %d bytes\n", count);
    printLineHead(address);
    std::uint32_t writeSize = 4, readSize = 4;
    for (std::uint32_t offset = 0; offset < count;) {
        if (abortRequested())
            return;
        // The address written is the base address plus the bytes already printed.
        writeSize = WriteIoSpace(kConfigAddressPort, writeSize, address + offset);
        if (writeSize == 0) {
            out("\nWriteIoSpace wrote %d bytes\n", writeSize);
            return;
        }
        std::uint32_t value = 0;
        readSize = ReadIoSpace(kConfigDataPort, readSize, &value);
        if (readSize == 0) {
            out("\nReadIoSpace read %d bytes\n", readSize);
            return;
        }
        printBytes(value, readSize);
        // For example, with base 0x80000000 and reads of 4 bytes, the head for 0x80000010 prints
        // after the read at offset 12.
        if ((offset + readSize) % 16 == 0)
            printLineHead(address + offset + readSize);
        // The offset may step past count when the last read overruns it, and the loop then ends.
        offset += readSize;
    }
}

// The data write goes out only when the address write moved, so that nothing lands in a register
// the user did not name.
void autowiospace(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    std::uint32_t size = getArgN(call.args, 2);
    std::uint32_t value = getArgN(call.args, 3);
    clearAbort();
    if (address == 0 || !isItemSize(size)) {
        out("Usage: !autowiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n");
        return;
    }
    // The address write always asks for 4 bytes, whatever size the data write uses.
    std::uint32_t done = WriteIoSpace(kConfigAddressPort, 4, address);
    if (done != 0)
        done = WriteIoSpace(kConfigDataPort, size, value);
    // Prints the data write's count, or 0 when the address write moved nothing.
    out("WriteIoSpace wrote %d bytes\n", done);
}

}  // namespace cmd
}  // namespace brendl
