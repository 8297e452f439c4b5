// The callback table, the Ctrl-C flag and the expression, symbol and unsupported slots.
#include "callbacks.h"

#include "devices.h"
#include "diagnostics.h"
#include "host_build.h"
#include "output.h"

#include "jtrace/device.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace trelvo {

extapi::Apis64 ExtensionApis = {};
volatile std::sig_atomic_t ctrlCFlag = 0;
volatile std::sig_atomic_t commandFileBreak = 0;
bool Jt_writeEnabled = false;
bool symbolLookupFailed = false;

bool JtWinDbgExtensionDllInit()
{
    ctrlCFlag = 0;
    bool installed = console::setControlHandler(_JtHandlerRoutine);
    ExtensionApis.size = sizeof(extapi::Apis64);
    ExtensionApis.Output = Jtdprintf;
    ExtensionApis.GetExpression = JtGetExpression;
    ExtensionApis.GetSymbol = JtGetSymbol;
    ExtensionApis.Disasm = JtDisasm;
    ExtensionApis.CheckControlC = JtCheckControlC;
    ExtensionApis.ReadProcessMemory = JtReadMemory;
    ExtensionApis.WriteProcessMemory = JtWriteMemory;
    ExtensionApis.GetThreadContext = JtGetThreadContext;
    ExtensionApis.SetThreadContext = JtSetThreadContext;
    ExtensionApis.Ioctl = JtIoctl;
    ExtensionApis.StackTrace = JtStackTrace;
    ExtensionApis.ReadProcessMemoryUnreported = JtReadMemoryUnreported;
    if (hostBuild().fillCallbacks) hostBuild().fillCallbacks();
    return installed;
}

// Runs in the signal handler: only the flag is touched. Ctrl-Break is left to the default
// action, which ends the process, once the console output held so far is written.
bool _JtHandlerRoutine(console::ControlEvent controlType)
{
    if (controlType == console::CTRL_BREAK_EVENT) writeHeldConsoleOutput();
    if (controlType != console::CTRL_C_EVENT) return false;
    ctrlCFlag = 1;
    commandFileBreak = 1;
    return true;
}

bool takeSymbolLookupFailure()
{
    bool failed = symbolLookupFailed;
    symbolLookupFailed = false;
    return failed;
}

bool lookupExpression(const char* text, std::uint64_t* value)
{
    symbolLookupFailed = false;
    *value = ExtensionApis.GetExpression(text);
    return !takeSymbolLookupFailure();
}

std::uint32_t JtCheckControlC()
{
    flushConsoleIfDue();
    if (!ctrlCFlag) return 0;
    ctrlCFlag = 0;
    return 1;
}

std::uint64_t JtGetExpression(const char* text)
{
    std::size_t length = std::strlen(text);
    if (length > kMaxExpressionLength) {
        jtPrintf(kDebugTransfer, "GetExpression:len(%d) > %d!\n", static_cast<int>(length), kMaxExpressionLength);
        return 0;
    }
    if (!backDevice()) return 0;
    std::uint64_t value = 0;
    std::uint32_t count = sendToBack(jtrace::IOCTL_JTRACE_GET_EXPRESSION, text,
                                     static_cast<std::uint32_t>(length + 1), &value, sizeof value);
    if (count == sizeof value) return value;
    if (count == 0) {
        // Nothing is thrown through the extension's frames: it gets 0, and the host reports
        // the failed lookup once when the command is over.
        symbolLookupFailed = true;
        return 0;
    }
    jtPrintf(kDebugTransfer, "devIoctl:GetExpression:%s:bytesreturned(%d) != %d\n", text, static_cast<int>(count),
             static_cast<int>(sizeof value));
    return 0;
}

// The host knows no symbols by address: the address itself stands for its name.
void JtGetSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement)
{
    std::sprintf(buffer, "<%" PRIX64 ">", address);
    *displacement = 0xdeadbeef;
}

namespace {

// The extension is told no; nothing is raised through its frames.
std::uint32_t unsupportedApi(const char* name)
{
    std::printf("?duvazizar-E-unsupported extension API: %s\n", name);
    consoleWritten();
    return kUnsupportedResult;
}

}  // namespace

std::uint64_t JtDisasm(std::uint64_t*, char*, int) { return unsupportedApi("JtDisasm"); }

std::uint32_t JtGetThreadContext(std::uint32_t, void*, std::uint32_t)
{
    return unsupportedApi("JtGetThreadContext");
}

std::uint32_t JtSetThreadContext(std::uint32_t, void*, std::uint32_t)
{
    return unsupportedApi("JtSetThreadContext");
}

std::uint32_t JtStackTrace(std::uint64_t, std::uint64_t, std::uint64_t, void*, std::uint32_t)
{
    return unsupportedApi("JtStacktrace");
}

std::uint32_t unsuppExt(const char* name)
{
    std::printf("TRELVO -- unsupported extension API: %s\n", name);
    consoleWritten();
    return kUnsupportedResult;
}

}  // namespace trelvo
