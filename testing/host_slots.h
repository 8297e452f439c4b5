// The slots of one callback-table form over the fake host: the form fixes the width of addresses,
// displacements and expression values, and how its Output reads "%p".
#pragma once

#include "fake_host.h"
#include "msfmt/msfmt.h"

#include <cstdarg>
#include <string>

namespace testkit {

// The slots are static functions because the table holds plain function pointers. Each slot
// reaches the single fakeHost() and converts between the form's Address width and the host's
// 64-bit interface.
template <class Address, msfmt::PointerWidth kPointer>
struct HostSlots {
    static void output(const char* format, ...) {
        va_list args;
        va_start(args, format);
        // kPointer tells the formatter how wide a "%p" argument is, so each form reads its
        // pointers at its own width.
        std::string text = msfmt::vformatString(format, args, {kPointer});
        va_end(args);
        fakeHost().print(std::move(text));
    }

    static Address getExpression(const char* expression) {
        // The answer is narrowed to the form's width: in the 32-bit form, an answer of 0x180000000
        // comes back as 0x80000000.
        return static_cast<Address>(fakeHost().getExpression(expression));
    }

    static void getSymbol(Address address, char* buffer, Address* displacement) {
        std::uint64_t shift = 0;
        fakeHost().getSymbol(address, buffer, &shift);
        // A null displacement is allowed, and the distance is then dropped.
        if (displacement)
            *displacement = static_cast<Address>(shift);
    }

    static std::uint32_t checkControlC() { return fakeHost().checkControlC() ? 1 : 0; }

    static std::uint32_t readMemory(Address address, void* buffer, std::uint32_t size, std::uint32_t* done) {
        return fakeHost().readMemory(address, buffer, size, done) ? 1 : 0;
    }

    static std::uint32_t writeMemory(Address address, const void* buffer, std::uint32_t size, std::uint32_t* done) {
        return fakeHost().writeMemory(address, buffer, size, done) ? 1 : 0;
    }

    static std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size) {
        return fakeHost().ioctl(request, data, size);
    }

    template <class Apis>
    static Apis table() {
        Apis table{};
        // size is set to this form's own table size. Slots not assigned below stay zero from the
        // value-initialisation.
        table.size = sizeof table;
        table.Output = output;
        table.GetExpression = getExpression;
        table.GetSymbol = getSymbol;
        table.CheckControlC = checkControlC;
        table.ReadProcessMemory = readMemory;
        table.ReadProcessMemoryUnreported = readMemory;  // this host reports no failure of its own
        table.WriteProcessMemory = writeMemory;
        table.Ioctl = ioctl;
        return table;
    }
};

}  // namespace testkit
