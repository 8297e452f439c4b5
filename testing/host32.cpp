// The 32-bit-address table form of the fake host.
#include "fake_host.h"
#include "msfmt/msfmt.h"

#include <cstdarg>

namespace testkit {
namespace {

void slotOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = msfmt::vformatString(format, args, {msfmt::PointerWidth::Bits32});
    va_end(args);
    fakeHost().print(std::move(text));
}

std::uint32_t slotGetExpression(const char* expression) {
    return static_cast<std::uint32_t>(fakeHost().getExpression(expression));
}

void slotGetSymbol(std::uint32_t address, char* buffer, std::uint32_t* displacement) {
    std::uint64_t shift = 0;
    fakeHost().getSymbol(address, buffer, &shift);
    if (displacement)
        *displacement = static_cast<std::uint32_t>(shift);
}

std::uint32_t slotCheckControlC() { return fakeHost().checkControlC() ? 1 : 0; }

std::uint32_t slotReadMemory(std::uint32_t address, void* buffer, std::uint32_t size, std::uint32_t* done) {
    return fakeHost().readMemory(address, buffer, size, done) ? 1 : 0;
}

std::uint32_t slotWriteMemory(std::uint32_t address, const void* buffer, std::uint32_t size, std::uint32_t* done) {
    return fakeHost().writeMemory(address, buffer, size, done) ? 1 : 0;
}

std::uint32_t slotIoctl(std::uint16_t request, void* data, std::uint32_t size) {
    return fakeHost().ioctl(request, data, size);
}

}  // namespace

extapi::Apis32 FakeHost::table32() {
    extapi::Apis32 table{};
    table.size = sizeof table;
    table.Output = slotOutput;
    table.GetExpression = slotGetExpression;
    table.GetSymbol = slotGetSymbol;
    table.CheckControlC = slotCheckControlC;
    table.ReadProcessMemory = slotReadMemory;
    table.WriteProcessMemory = slotWriteMemory;
    table.Ioctl = slotIoctl;
    return table;
}

}  // namespace testkit
