// The 64-bit-address table form: its table copy and its entry points.
#include "framework/host_form.h"
#include "framework/state.h"

namespace brendl {
namespace {

TableCopy<extapi::Apis64> tableCopy;
const ResetHook resetTable([] { tableCopy.clear(); });

}  // namespace

HostForm& hostForm() { return tableCopy; }

}  // namespace brendl

extern "C" {

BRENDL_EXPORT void WinDbgExtensionDllInit(extapi::Apis64* table, std::uint16_t, std::uint16_t) {
    brendl::tableCopy.load(table);
}

BRENDL_EXPORT void CheckVersion() { brendl::onCheckVersion(); }

BRENDL_EXPORT extapi::ExtApiVersion* ExtensionApiVersion() { return brendl::tableCopy.version(); }

}
