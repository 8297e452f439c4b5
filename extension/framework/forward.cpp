/*
 * Forwards two commands to a peer extension library. Each call opens the library, runs its init
 * with this library's callback table, looks up the command by name, calls it with the same
 * arguments and closes it again.
 */
#include "framework/forward.h"

#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"

#include <dlfcn.h>
#include <string>

namespace brendl {

constexpr const char* kPellixDefault = "libpellix.so";
const char* pellixLibrary = kPellixDefault;

namespace {

const ResetHook resetPellix([] { pellixLibrary = kPellixDefault; });

constexpr std::uint16_t kPeerMajorVersion = 15;
constexpr std::uint16_t kPeerMinorVersion = 0xBABE;

// By name through the library search path; failing that, from the folder this library was
// loaded from.
void* openPellix() {
    if (void* library = ::dlopen(pellixLibrary, RTLD_NOW | RTLD_LOCAL))
        return library;
    // A name holding "/" is already a path, so it gets no folder fallback; the same happens when
    // this library's own file can't be found.
    Dl_info self{};
    if (std::string(pellixLibrary).find('/') != std::string::npos ||
        !::dladdr(reinterpret_cast<void*>(&loadPellixDll), &self) || !self.dli_fname)
        return nullptr;
    std::string path = self.dli_fname;
    // With dli_fname "/lib/dir/self.so" this gives "/lib/dir/libpellix.so"; a file name without
    // "/" leaves just the library name.
    path = path.substr(0, path.rfind('/') + 1) + pellixLibrary;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void forward(const char* name, const Call& call) {
    void* library = loadPellixDll();
    void* entry = library ? ::dlsym(library, name) : nullptr;
    if (entry)
        host::callPeer(entry, call);
    else
        out("Could not locate %s\n", name);
    // Closing after every call is what makes each forwarded command load the library afresh.
    if (library)
        ::dlclose(library);
}

}  // namespace

void* loadPellixDll() {
    void* library = openPellix();
    if (!library) {
        out("Could not locate pellix.dll, check your path\n");
        return nullptr;
    }
    void* init = ::dlsym(library, "WinDbgExtensionDllInit");
    if (!init) {
        out("WinDbgExtensionDllInit() routine not found in pellix.dll\n");
        // Without an init routine the library is still returned, so its commands are still looked
        // up.
        return library;
    }
    try {
        host::initPeer(init, kPeerMajorVersion, kPeerMinorVersion);
    } catch (...) {
        out("Caught exception in WinDbgExtensionDllInit()\n");
    }
    return library;
}

namespace cmd {

void devstack(const Call& call) { forward("devstack", call); }
void features(const Call& call) { forward("features", call); }

}  // namespace cmd
}  // namespace brendl
