// Loading the extension over the fake host's 32-bit table form.
#include "extension_kit.h"

extern "C" void WinDbgExtensionDllInit(extapi::Apis32* table, std::uint16_t majorVersion, std::uint16_t minorVersion);

namespace testkit {

std::string loadWith(const extapi::Apis32& table) { return detail::loadThrough(WinDbgExtensionDllInit, table); }

std::string load() { return loadWith(fakeHost().table32()); }

}  // namespace testkit
