// Stand-in for the second extension library that !devstack and !features forward to. The real
// one is not part of this suite; this one loads, takes the callback table and says so.
//
// It serves both table forms: it uses only the Output slot, which sits at the same place in both,
// and the argument text, which both command forms pass last.
#include "extapi/extapi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#define PELLIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

static_assert(offsetof(extapi::Apis32, Output) == offsetof(extapi::Apis64, Output));

extapi::OutputRoutine output = nullptr;

void notAvailable(const char* command) {
    if (output)
        output("%s: not available here (pellix stand-in)\n", command);
}

}  // namespace

PELLIX_EXPORT void WinDbgExtensionDllInit(void* apis, std::uint16_t, std::uint16_t) {
    if (apis)
        std::memcpy(&output, static_cast<const char*>(apis) + offsetof(extapi::Apis32, Output), sizeof output);
}

PELLIX_EXPORT void devstack(void*, void*, std::uint64_t, std::uint32_t, const char*) { notAvailable("devstack"); }

PELLIX_EXPORT void features(void*, void*, std::uint64_t, std::uint32_t, const char*) { notAvailable("features"); }
