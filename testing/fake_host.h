// The fake debugger host of the extension tests: a target in process, answered through the
// callback table the way a debugger answers it.
//
// One instance (fakeHost()) serves the table's plain function pointers. Its state is form-
// independent (64-bit addresses); each table form is a thin set of slots over it.
#pragma once

#include "extapi/extapi.h"
#include "io_ports.h"
#include "sparse_memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testkit {

struct MemoryRead {
    std::uint64_t address;
    std::uint32_t size;
    bool ok;
};

struct MemoryWrite {
    std::uint64_t address;
    std::vector<std::uint8_t> bytes;
    bool ok;
};

struct IoctlCall {
    std::uint16_t request;
    std::uint32_t size;
};

class FakeHost {
public:
    SparseMemory memory;    // ReadProcessMemory, WriteProcessMemory
    SparseMemory physical;  // IG_READ_PHYSICAL, IG_WRITE_PHYSICAL
    IoPorts io;             // IG_READ_IO_SPACE, IG_WRITE_IO_SPACE
    bool refuseIoctl = false;     // every Ioctl reports failure and leaves its record alone
    bool writeProtected = false;  // WriteProcessMemory fails, as before a write-enable
    // A ReadProcessMemory that fails copies and reports the bytes before its first hole or failing
    // byte, as a host that hands back what it could read; otherwise it copies nothing.
    bool partialReads = false;
    // Refused and shortened writes of one range: memory.refuseWrites / shortenWrites (and the same
    // of physical); a shortened WriteProcessMemory succeeds with fewer bytes. I/O writes move at
    // most io.writeLimit bytes.

    // The answers to the typed-read requests IG_IS_PTR64, IG_DUMP_SYMBOL_INFO and IG_GET_TYPE_SIZE
    // (data and size as the extension passed them; the result is Ioctl's). Without one the host
    // knows no type: IG_DUMP_SYMBOL_INFO fails (kNoTypeInformation), the other two answer 0. An
    // answer that copies field data copies it only when it fits the field's BufferSize.
    std::function<std::uint32_t(std::uint16_t request, void* data, std::uint32_t size)> typedReads;
    static constexpr std::uint32_t kNoTypeInformation = 6;

    // GetExpression answers address for expression; anything else does not resolve (0).
    void resolve(const std::string& expression, std::uint64_t address);
    // What resolve() was told of expression is dropped: moreExpressions answers it from now on.
    void forget(const std::string& expression);
    // GetExpression asks this for what resolve() was not told (null: nothing more resolves).
    std::function<std::uint64_t(const std::string& expression)> moreExpressions;
    // GetSymbol answers text (at most 255 characters) for address and the addresses above it,
    // up to the next symbol, with the distance as displacement.
    void symbolAt(std::uint64_t address, const std::string& text);
    // CheckControlC reports a break on the (n + 1)-th poll from now, once.
    void breakAfterPolls(unsigned n);

    unsigned polls = 0;
    std::vector<std::string> expressions;  // what GetExpression was asked, in order
    std::vector<std::uint64_t> symbolQueries;  // addresses GetSymbol was asked
    std::vector<MemoryRead> reads;
    bool logReads = true;                  // false: reads stays empty (walks of a million reads)
    std::size_t readCalls = 0;             // ReadProcessMemory calls, logged or not
    std::vector<MemoryWrite> writes;
    std::vector<IoctlCall> ioctls;
    std::string output;                    // everything Output printed
    std::vector<std::string> outputCalls;  // one entry per Output call
    bool logOutputCalls = true;            // false: outputCalls stays empty (long sweeps)

    // An empty target without symbols, and empty logs.
    void reset();
    // The logs and the captured output only.
    void clearLogs();

    // The callback table of the 32-bit-address form over this host; its Output formats with a
    // 32-bit "%p".
    extapi::Apis32 table32();
    // The same of the 64-bit-address form; its Output formats with a 64-bit "%p".
    extapi::Apis64 table64();

    // What the slots of every form do.
    void print(std::string text);
    std::uint64_t getExpression(const char* expression);
    void getSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement);
    bool checkControlC();
    bool readMemory(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t* done);
    bool writeMemory(std::uint64_t address, const void* buffer, std::uint32_t size, std::uint32_t* done);
    std::uint32_t ioctl(std::uint16_t request, void* data, std::uint32_t size);

private:
    std::uint32_t physicalRequest(bool write, void* data, std::uint32_t size);
    std::uint32_t ioRequest(bool write, void* data, std::uint32_t size);

    std::map<std::string, std::uint64_t> symbols_;
    std::map<std::uint64_t, std::string> reverse_;
    long breakAtPoll_ = -1;
};

FakeHost& fakeHost();

}  // namespace testkit
