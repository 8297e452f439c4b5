// A small extension library for the host's tests: commands that print, fault in every way the
// guard knows, and call the unsupported callbacks. Built in several forms (see CMakeLists.txt):
// TABLE_REVISION picks the version record's revision, NO_INIT leaves out the initialisation
// export, INIT_FAULT makes it fault.
#include "extapi/extapi.h"

#include <cstdint>
#include <stdexcept>
#include <unistd.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

extapi::Apis64 table = {};
int checkVersionCalls = 0;
extapi::ExtApiVersion version = {3, 5, TABLE_REVISION, 0};
// An address that is never mapped, kept from the compiler so that it really stores there.
volatile std::uintptr_t unmapped = 16;

}  // namespace

#ifndef NO_INIT
EXPORT void WinDbgExtensionDllInit(extapi::Apis64* apis, std::uint16_t major, std::uint16_t minor)
{
#ifdef INIT_FAULT
    *reinterpret_cast<volatile int*>(unmapped) = major;
#endif
    table = *apis;
    table.Output("test extension %u.%u\n", major, minor);
}
#endif

EXPORT void CheckVersion() { ++checkVersionCalls; }

EXPORT extapi::ExtApiVersion* ExtensionApiVersion() { return &version; }

EXPORT void hello(void*, void*, std::uint64_t, std::uint32_t, const char* args)
{
    table.Output("hello [%s] after %d checks\n", args, checkVersionCalls);
}

EXPORT void help(void*, void*, std::uint64_t, std::uint32_t, const char* args)
{
    table.Output("test help [%s]\n", args);
}

EXPORT void segv(void*, void*, std::uint64_t, std::uint32_t, const char*)
{
    *reinterpret_cast<volatile int*>(unmapped) = 1;
}

EXPORT void fpe(void*, void*, std::uint64_t, std::uint32_t, const char*)
{
    volatile int zero = 0;
    volatile int one = 1;
    table.Output("%d\n", one / zero);
}

EXPORT void ill(void*, void*, std::uint64_t, std::uint32_t, const char*) { __builtin_trap(); }

EXPORT void trap(void*, void*, std::uint64_t, std::uint32_t, const char*) { __asm__ volatile("int3"); }

EXPORT void throwcpp(void*, void*, std::uint64_t, std::uint32_t, const char*)
{
    throw std::runtime_error("thrown by the extension");
}

EXPORT void badsym(void*, void*, std::uint64_t, std::uint32_t, const char*)
{
    table.Output("value %I64x\n", table.GetExpression("NOSUCHMODULE!nothing"));
}

EXPORT void disasm(void*, void*, std::uint64_t, std::uint32_t, const char*)
{
    std::uint64_t address = 0;
    char text[64];
    table.Output("disasm answered %I64u\n", table.Disasm(&address, text, 0));
}

// Prints, says on standard error that it waits, and waits for a signal to end the program, never
// calling back: what it printed stays with the host for as long as it waits.
EXPORT void holdoutput(void*, void*, std::uint64_t, std::uint32_t, const char* args)
{
    table.Output("held by the host [%s]\n", args);
    static const char kWaiting[] = "holdoutput waits\n";
    if (::write(STDERR_FILENO, kWaiting, sizeof kWaiting - 1) < 0) return;
    for (;;) ::pause();
}
