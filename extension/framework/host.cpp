/*
 * Routes every width-independent host call to hostForm(), the single table copy of whichever table
 * form the library links, so command code never depends on the address width.
 */
#include "framework/host.h"

#include "framework/host_form.h"

namespace brendl::host {

extapi::OutputRoutine output() { return hostForm().output(); }
void setOutput(extapi::OutputRoutine routine) { hostForm().setOutput(routine); }
msfmt::PointerWidth pointerWidth() { return hostForm().pointerWidth(); }
Address getExpression(const char* expression) { return hostForm().getExpression(expression); }
// The displacement is always written; the form leaves it 0 when it has no symbol callback or
// cannot carry the address.
void getSymbol(Address address, char* buffer, std::uint64_t* displacement) {
    hostForm().getSymbol(address, buffer, displacement);
}
bool checkControlC() { return hostForm().checkControlC(); }
bool readMemory(Address address, void* buffer, std::uint32_t size, std::uint32_t* bytesRead) {
    return hostForm().readMemory(address, buffer, size, bytesRead);
}
// Meant for a large read ahead of smaller ones that report their own failures; the form falls back
// to the reported read when the host lacks the quiet one.
bool readMemoryUnreported(Address address, void* buffer, std::uint32_t size, std::uint32_t* bytesRead) {
    return hostForm().readMemoryUnreported(address, buffer, size, bytesRead);
}
bool writeMemory(Address address, const void* buffer, std::uint32_t size, std::uint32_t* bytesWritten) {
    return hostForm().writeMemory(address, buffer, size, bytesWritten);
}
std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size) {
    return hostForm().ioctl(request, data, size);
}
void printReadFailed(const char* name, Address address) { hostForm().printReadFailed(name, address); }
void printWriteFailed(const char* name, Address address) { hostForm().printWriteFailed(name, address); }
void initPeer(void* initEntry, std::uint16_t majorVersion, std::uint16_t minorVersion) {
    hostForm().initPeer(initEntry, majorVersion, minorVersion);
}
void callPeer(void* commandEntry, const Call& call) { hostForm().callPeer(commandEntry, call); }

}  // namespace brendl::host
