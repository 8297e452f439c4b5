// The older build's callback table (the 32-bit-address form) and the client side of its target
// requests: the symbol value in 4 bytes, each read as one request, writes behind a gate that
// ends the running command.
#include "older/older_build.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "guard.h"
#include "output.h"

#include "jtrace/device.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace trelvo::older {

// The older build's own table, separate from trelvo::ExtensionApis. It stays zeroed until
// fillCallbacks runs, and initExtension hands its address to every extension.
extapi::Apis32 ExtensionApis = {};

namespace {

// The value of an expression, and whether the back device answered one.
std::uint32_t expressionValue(const char* text, bool* resolved)
{
    *resolved = false;
    std::size_t length = std::strlen(text);
    if (length > kMaxExpressionLength) {
        jtPrintf(kDebugTransfer, "GetExpression:len(%d) > %d!\n", static_cast<int>(length), kMaxExpressionLength);
        return 0;
    }
    // The copy keeps the terminator and the request length counts it, because the target side
    // rejects text with no terminator inside the request.
    char request[kMaxExpressionLength + 1];
    std::memcpy(request, text, length + 1);
    std::uint32_t value = 0;
    std::uint32_t count = sendToBack(jtrace::IOCTL_JTRACE_GET_EXPRESSION, request,
                                     static_cast<std::uint32_t>(length + 1), &value, sizeof value);
    // Only a reply of exactly four bytes counts as resolved. When the older target side cannot
    // find the symbol it answers with zero bytes, which leaves the value at 0 and unresolved.
    if (count == sizeof value) {
        *resolved = true;
        return value;
    }
    jtPrintf(kDebugTransfer, "devIoctl:GetExpression:bytesreturned(%d) != %d\n", static_cast<int>(count),
             static_cast<int>(sizeof value));
    return 0;
}

// The host's own commands ask through the 64-bit slots; an unresolved text is flagged for them.
std::uint64_t hostExpression(const char* text)
{
    bool resolved = false;
    std::uint32_t value = expressionValue(text, &resolved);
    // A value of 0 cannot show a failure, so the flag is set when the text is unresolved; nothing
    // here clears it.
    if (!resolved) symbolLookupFailed = true;
    return value;
}

void hostSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement)
{
    std::uint32_t shift = 0;
    // Only the low 32 bits of the address are shown.
    JtGetSymbol(static_cast<std::uint32_t>(address), buffer, &shift);
    if (displacement) *displacement = shift;
}

// The Ioctl requests of this build; the newer hosts' later ones are unexpected here.
bool knownRequest(std::uint16_t code)
{
    // Codes from IG_KD_CONTEXT through IG_GET_EXCEPTION_RECORD inclusive, plus IG_GET_TEB_ADDRESS.
    return (code >= extapi::IG_KD_CONTEXT && code <= extapi::IG_GET_EXCEPTION_RECORD) ||
           code == extapi::IG_GET_TEB_ADDRESS;
}

// The requests that change the target or its state pass the write gate first.
constexpr std::uint16_t kWritingRequests[] = {extapi::IG_WRITE_CONTROL_SPACE, extapi::IG_WRITE_IO_SPACE,
                                              extapi::IG_WRITE_PHYSICAL,      extapi::IG_WRITE_IO_SPACE_EX,
                                              extapi::IG_SET_THREAD,          extapi::IG_WRITE_MSR};

}  // namespace

void encodeMemRequest(const MemRequest& request, void* out)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    // Fields go byte by byte at offsets 0, 4 and 12 in host byte order, so the struct's own
    // padding never reaches the wire. out needs kMemRequestSize bytes.
    std::memcpy(bytes, &request.space, 4);
    std::memcpy(bytes + 4, &request.address, 8);
    std::memcpy(bytes + 12, &request.length, 4);
}

MemRequest decodeMemRequest(const void* in)
{
    // in needs kMemRequestSize readable bytes; the target side checks the request length before
    // calling.
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    MemRequest r{};
    std::memcpy(&r.space, bytes, 4);
    std::memcpy(&r.address, bytes + 4, 8);
    std::memcpy(&r.length, bytes + 12, 4);
    return r;
}

// Both tables: the extensions' 32-bit one, and the shared 64-bit one that the host's own
// commands call, whose target requests must speak this build's forms too.
void fillCallbacks()
{
    ExtensionApis.size = sizeof(extapi::Apis32);
    ExtensionApis.Output = Jtdprintf;
    ExtensionApis.GetExpression = JtGetExpression;
    ExtensionApis.GetSymbol = JtGetSymbol;
    ExtensionApis.Disasm = [](std::uint32_t*, char*, int) -> std::uint32_t { return unsuppExt("JtDisasm"); };
    ExtensionApis.CheckControlC = JtCheckControlC;
    ExtensionApis.ReadProcessMemory = JtReadMemory;
    ExtensionApis.ReadProcessMemoryUnreported = JtReadMemoryUnreported;
    ExtensionApis.WriteProcessMemory = JtWriteMemory;
    // The thread-context entries are copied from the shared table, so that table must already hold
    // them when this runs.
    ExtensionApis.GetThreadContext = trelvo::ExtensionApis.GetThreadContext;
    ExtensionApis.SetThreadContext = trelvo::ExtensionApis.SetThreadContext;
    ExtensionApis.Ioctl = JtIoctl;
    ExtensionApis.StackTrace = [](std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uint32_t) -> std::uint32_t {
        return unsuppExt("JtStacktrace");
    };
    // Overrides two shared entries so the host's own commands also get 4-byte expression values
    // and placeholder symbols.
    trelvo::ExtensionApis.GetExpression = hostExpression;
    trelvo::ExtensionApis.GetSymbol = hostSymbol;
}

// Nothing checks that entry really has the DllInit32 type.
void initExtension(void* entry) { reinterpret_cast<extapi::DllInit32>(entry)(&ExtensionApis, 15, 1381); }

void runCommand(void* command, const char* args)
{
    // Only the argument text reaches the command; the other parameters are null or zero.
    reinterpret_cast<extapi::Command32>(command)(nullptr, nullptr, 0, 0, args);
}

std::uint32_t JtGetExpression(const char* text)
{
    bool resolved = false;
    // Unlike hostExpression, an unresolved text here is just 0, with no flag set.
    return expressionValue(text, &resolved);
}

void JtGetSymbol(std::uint32_t address, char* buffer, std::uint32_t* displacement)
{
    static const char kDigits[] = "0123456789ABCDEF";
    buffer[0] = '<';
    // No lookup is made: the address becomes eight uppercase hex digits in angle brackets, most
    // significant nibble first, so 0x1A2B gives <00001A2B>. The buffer needs 11 bytes.
    for (int i = 0; i < 8; ++i) buffer[1 + i] = kDigits[(address >> (28 - 4 * i)) & 0xF];
    buffer[9] = '>';
    buffer[10] = '\0';
    if (displacement) *displacement = kSymbolDisplacement;
}

bool JtReadMem(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* countOut,
               std::uint32_t space)
{
    std::uint32_t local = 0;
    std::uint32_t& count = countOut ? *countOut : local;
    count = 0;
    DevIntf* back = backDevice();
    if (!back || !back->sendRcv) return false;
    std::uint8_t request[kMemRequestSize];
    encodeMemRequest({space, address, length}, request);
    // One request covers the whole length and is never cut; the older server refuses any reply
    // longer than kMaxReplyData.
    count = sendToBack(jtrace::IOCTL_JTRACE_READ_MEMORY, request, sizeof request, buffer, length);
    return count == length;
}

std::uint32_t JtReadMemory(std::uint32_t address, void* buffer, std::uint32_t length, std::uint32_t* bytesRead)
{
    // Each extension read writes one transfer-trace line before it is made; the result is 1 only
    // for a complete read.
    jtPrintf(kDebugTransfer, "ReadMemory: 0x%x, %u bytes\n", address, length);
    return JtReadMem(address, buffer, length, bytesRead, kSpaceVirtual);
}

std::uint32_t JtReadMemoryUnreported(std::uint32_t address, void* buffer, std::uint32_t length,
                                     std::uint32_t* bytesRead)
{
    jtPrintf(kDebugTransfer, "ReadMemory: 0x%x, %u bytes\n", address, length);
    return JtReadMem(address, buffer, length, bytesRead, kSpaceVirtual | kSpaceUnreported);
}

void JtKillWrite()
{
    if (Jt_writeEnabled) return;
    std::printf("Trelvo -- Write not enabled\n");
    // The message is flushed so it is out before trapGuardedCall runs.
    std::fflush(stdout);
    trapGuardedCall();
}

bool JtWriteMem(std::uint64_t address, const void* buffer, std::uint32_t length, std::uint32_t* countOut,
                std::uint32_t space)
{
    std::uint32_t local = 0;
    std::uint32_t& count = countOut ? *countOut : local;
    count = 0;
    JtKillWrite();
    // Outside a command the gate cannot end anything: the write is simply not made.
    if (!Jt_writeEnabled || length > kMaxWriteData) return false;
    std::vector<std::uint8_t> request(kMemRequestSize + length);
    encodeMemRequest({space, address, length}, request.data());
    // A zero-length write sends just the 16-byte header.
    if (length) std::memcpy(request.data() + kMemRequestSize, buffer, length);
    std::uint32_t answer = 0;
    count = sendToBack(jtrace::IOCTL_JTRACE_WRITE_MEMORY, request.data(), static_cast<std::uint32_t>(request.size()),
                       &answer, sizeof answer);
    // count is the size of the answer, not of the data: a successful 100-byte write reports 4.
    return count == sizeof answer;
}

std::uint32_t JtWriteMemory(std::uint32_t address, const void* buffer, std::uint32_t length,
                            std::uint32_t* bytesWritten)
{
    return JtWriteMem(address, buffer, length, bytesWritten, kSpaceVirtual);
}

std::uint32_t JtIoctl(std::uint16_t code, void* data, std::uint32_t size)
{
    if (knownRequest(code)) {
        // Requests that change the target pass the write gate first; while writes are off, this
        // can end the running command before the request is forwarded.
        for (std::uint16_t writing : kWritingRequests)
            if (code == writing) JtKillWrite();
        return trelvo::JtIoctl(code, data, size);
    }
    std::printf("?duvazizar-E-unexpected Ioctl code -- %d\n", code);
    std::fflush(stdout);
    trapGuardedCall();
    // Reached only when trapGuardedCall returned, and then the caller gets kUnexpectedIoctlAnswer.
    std::printf("?duvazizar-E-logic error -- Ioctl code -- %d\n", code);
    std::fflush(stdout);
    return kUnexpectedIoctlAnswer;
}

}  // namespace trelvo::older
