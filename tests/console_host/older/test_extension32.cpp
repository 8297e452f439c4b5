// A 32-bit-table extension for the older host's tests: commands that reach its callbacks at
// their limits (a long output text, an Ioctl request it does not know, writes, lookups).
#include "extapi/extapi.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

extapi::Apis32 table = {};
extapi::ExtApiVersion version = {3, 5, extapi::kRevision32, 0};

}  // namespace

EXPORT void WinDbgExtensionDllInit(extapi::Apis32* apis, std::uint16_t major, std::uint16_t minor)
{
    table = *apis;
    table.Output("test extension %u.%u, table of %u bytes\n", major, minor, apis->size);
}

EXPORT void CheckVersion() {}

EXPORT extapi::ExtApiVersion* ExtensionApiVersion() { return &version; }

// "count": prints count "x" characters in one output text, then "end".
EXPORT void longtext(void*, void*, std::uint32_t, std::uint32_t, const char* args)
{
    std::string text(std::strtoul(args, nullptr, 0), 'x');
    table.Output("%s\n", text.c_str());
    table.Output("end\n");
}

// "code": one Ioctl request without a record, then what it answered.
EXPORT void ioctl(void*, void*, std::uint32_t, std::uint32_t, const char* args)
{
    std::uint32_t record[4] = {};
    std::uint32_t answer = table.Ioctl(static_cast<std::uint16_t>(std::strtoul(args, nullptr, 0)), record, sizeof record);
    table.Output("ioctl answered 0x%x\n", answer);
}

// "address value": writes the 32-bit value, then says how it went.
EXPORT void poke(void*, void*, std::uint32_t, std::uint32_t, const char* args)
{
    char* end = nullptr;
    std::uint32_t address = std::strtoul(args, &end, 0);
    std::uint32_t value = std::strtoul(end, nullptr, 0);
    std::uint32_t written = 0;
    std::uint32_t ok = table.WriteProcessMemory(address, &value, sizeof value, &written);
    table.Output("write %u, count %u\n", ok, written);
}

// "expression": its value and the symbol text of that value.
EXPORT void expr(void*, void*, std::uint32_t, std::uint32_t, const char* args)
{
    std::uint32_t value = table.GetExpression(args);
    char text[64] = "";
    std::uint32_t displacement = 0;
    table.GetSymbol(value, text, &displacement);
    table.Output("%s = 0x%08x %s +0x%x\n", args, value, text, displacement);
}

// "address length": reads length bytes in one call and prints how many came.
EXPORT void peek(void*, void*, std::uint32_t, std::uint32_t, const char* args)
{
    char* end = nullptr;
    std::uint32_t address = std::strtoul(args, &end, 0);
    std::uint32_t length = std::strtoul(end, nullptr, 0);
    std::string buffer(length, '\0');
    std::uint32_t count = 0;
    std::uint32_t ok = table.ReadProcessMemory(address, buffer.data(), length, &count);
    table.Output("read %u, count %u, first 0x%02x\n", ok, count, length ? static_cast<unsigned char>(buffer[0]) : 0u);
}
