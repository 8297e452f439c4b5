// Loading the extension over the fake host's 64-bit table form.
#include "extension_kit.h"

extern "C" void WinDbgExtensionDllInit(extapi::Apis64* table, std::uint16_t majorVersion, std::uint16_t minorVersion);

namespace testkit {

std::string loadWith(const extapi::Apis64& table) { return detail::loadThrough(WinDbgExtensionDllInit, table); }

std::string load() { return loadWith(fakeHost().table64()); }

}  // namespace testkit
