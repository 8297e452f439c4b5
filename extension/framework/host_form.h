// The library's copy of the host's callback table, once per table form. host32.cpp and host64.cpp
// each hold one copy and define the entry points of their form; a library links one of them.
#pragma once

#include "extapi/extapi.h"
#include "framework/command.h"
#include "framework/entry.h"
#include "framework/output.h"

#include <cstdint>
#include <cstring>

namespace brendl {

// What host.h's functions reach; the one copy of the linked form.
class HostForm {
public:
    // Each member mirrors one host.h function; TableCopy implements all of them over one callback
    // table.
    virtual extapi::OutputRoutine output() const = 0;
    virtual void setOutput(extapi::OutputRoutine routine) = 0;
    virtual msfmt::PointerWidth pointerWidth() const = 0;
    virtual std::uint64_t getExpression(const char* expression) = 0;
    virtual void getSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement) = 0;
    virtual bool checkControlC() = 0;
    virtual bool readMemory(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t* done) = 0;
    virtual bool readMemoryUnreported(std::uint64_t address, void* buffer, std::uint32_t size,
                                      std::uint32_t* done) = 0;
    virtual bool writeMemory(std::uint64_t address, const void* buffer, std::uint32_t size, std::uint32_t* done) = 0;
    virtual std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size) = 0;
    virtual void printReadFailed(const char* name, std::uint64_t address) = 0;
    virtual void printWriteFailed(const char* name, std::uint64_t address) = 0;
    virtual void initPeer(void* initEntry, std::uint16_t majorVersion, std::uint16_t minorVersion) = 0;
    virtual void callPeer(void* commandEntry, const Call& call) = 0;

protected:
    // Protected and non-virtual: the copy is reached only by reference through hostForm(), never
    // deleted through a HostForm pointer.
    ~HostForm() = default;
};

HostForm& hostForm();

// Holds the per-form constants: the address type the callbacks take, the init and command entry
// types used for peers, how "%p" is read, and the revision placed in the version record.
template <class Apis>
struct FormTraits;

template <>
struct FormTraits<extapi::Apis32> {
    using Address = std::uint32_t;
    using Init = extapi::DllInit32;
    using Command = extapi::Command32;
    static constexpr msfmt::PointerWidth width = msfmt::PointerWidth::Bits32;
    static constexpr std::uint16_t revision = extapi::kRevision32;
    static void printReadFailed(const char* name, std::uint64_t address) {
        // Only the low 32 bits are shown, matching the 32-bit table form's addresses.
        out("Read %s @ 0x%08x failed.\n", name, static_cast<std::uint32_t>(address));
    }
    static void printWriteFailed(const char* name, std::uint64_t address) {
        out("Write %s @ 0x%08x failed.\n", name, static_cast<std::uint32_t>(address));
    }
};

template <>
struct FormTraits<extapi::Apis64> {
    using Address = std::uint64_t;
    using Init = extapi::DllInit64;
    using Command = extapi::Command64;
    static constexpr msfmt::PointerWidth width = msfmt::PointerWidth::Bits64;
    static constexpr std::uint16_t revision = extapi::kRevision64;
    static void printReadFailed(const char* name, std::uint64_t address) {
        // The address is passed whole to "%p", which this form reads as 64 bits.
        out("Read %s @ 0x%p failed.\n", name, address);
    }
    static void printWriteFailed(const char* name, std::uint64_t address) {
        out("Write %s @ 0x%p failed.\n", name, address);
    }
};

template <class Apis>
class TableCopy final : public HostForm {
    using Traits = FormTraits<Apis>;
    using Address = typename Traits::Address;

public:
    // WinDbgExtensionDllInit: the whole table is copied, whatever its size slot says.
    void load(const Apis* hostTable) {
        // A null table leaves the earlier copy in place; onLoad still runs, so the banner and
        // caches come whatever the host passed.
        if (hostTable)
            std::memcpy(&extApis, hostTable, sizeof extApis);
        onLoad();
    }
    void clear() {
        // Goes back to an empty table and a fresh version record, so every callback then reads as
        // absent.
        extApis = Apis{};
        record = freshRecord();
    }
    // The record lives in the copy itself, so the pointer stays valid for as long as the copy
    // exists.
    extapi::ExtApiVersion* version() { return &record; }

    extapi::OutputRoutine output() const override { return extApis.Output; }
    void setOutput(extapi::OutputRoutine routine) override { extApis.Output = routine; }
    msfmt::PointerWidth pointerWidth() const override { return Traits::width; }

    std::uint64_t getExpression(const char* expression) override {
        // Each callback may be absent; the wrappers then give 0, false or nothing instead of
        // calling through null.
        return extApis.GetExpression ? extApis.GetExpression(expression) : 0;
    }
    void getSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement) override {
        Address shift = 0;
        // On the 32-bit form, 0x1'0000'0000 casts to 0, differs from itself, and is never passed
        // on; the displacement then stays 0.
        if (extApis.GetSymbol && fits(address))
            extApis.GetSymbol(static_cast<Address>(address), buffer, &shift);
        *displacement = shift;
    }
    bool checkControlC() override { return extApis.CheckControlC && extApis.CheckControlC() != 0; }
    bool readMemory(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t* done) override {
        *done = 0;
        return extApis.ReadProcessMemory && fits(address) &&
               extApis.ReadProcessMemory(static_cast<Address>(address), buffer, size, done) != 0;
    }
    // A host without the unreported read reports this one like any other.
    bool readMemoryUnreported(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t* done) override {
        // Falling back keeps the call working on hosts without the quiet read, at the cost of the
        // host reporting the failure.
        if (!extApis.ReadProcessMemoryUnreported)
            return readMemory(address, buffer, size, done);
        *done = 0;
        return fits(address) &&
               extApis.ReadProcessMemoryUnreported(static_cast<Address>(address), buffer, size, done) != 0;
    }
    bool writeMemory(std::uint64_t address, const void* buffer, std::uint32_t size, std::uint32_t* done) override {
        *done = 0;
        return extApis.WriteProcessMemory && fits(address) &&
               extApis.WriteProcessMemory(static_cast<Address>(address), buffer, size, done) != 0;
    }
    std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size) override {
        return extApis.Ioctl ? extApis.Ioctl(request, data, size) : 0;
    }
    void printReadFailed(const char* name, std::uint64_t address) override { Traits::printReadFailed(name, address); }
    void printWriteFailed(const char* name, std::uint64_t address) override { Traits::printWriteFailed(name, address); }

    // The peer gets this copy, so its output follows an active redirection.
    void initPeer(void* initEntry, std::uint16_t majorVersion, std::uint16_t minorVersion) override {
        // The peer receives a pointer to this copy rather than the host's table, so a replaced
        // Output slot reaches it too.
        reinterpret_cast<typename Traits::Init>(initEntry)(&extApis, majorVersion, minorVersion);
    }
    void callPeer(void* commandEntry, const Call& call) override {
        // The program counter was widened from this form's own address type on the way in, so
        // narrowing it back loses nothing for calls that arrived through this form.
        reinterpret_cast<typename Traits::Command>(commandEntry)(call.process, call.thread,
                                                                 static_cast<Address>(call.programCounter),
                                                                 call.processor, call.args);
    }

private:
    // A target address this form cannot carry is refused, never cut.
    static bool fits(std::uint64_t address) { return address == static_cast<Address>(address); }
    // The first two fields are fixed numbers; only the revision differs between forms.
    static extapi::ExtApiVersion freshRecord() { return {3, 5, Traits::revision, 0}; }

    // Zero-initialised, so before load every callback slot is null.
    Apis extApis{};
    extapi::ExtApiVersion record = freshRecord();
};

}  // namespace brendl
