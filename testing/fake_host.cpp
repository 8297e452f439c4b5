/*
 * Implements the fake debugger host: one process-wide FakeHost whose callbacks answer the
 * extension from sparse memory, a symbol map and simulated I/O ports, logging each call for tests
 * to read. Tests set it up through resolve, symbolAt, the failure flags and the optional hooks.
 * reset returns every setting to its default and clears the logs. clearLogs empties only the logs,
 * so a test can drop what loading produced and keep its setup.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstring>

namespace testkit {
namespace {

// getSymbol writes at most this many bytes plus a NUL, so the caller's buffer must hold 256 bytes.
constexpr std::size_t kSymbolTextLimit = 255;

std::uint32_t lowBytes(std::uint32_t value, std::uint32_t count) {
    // Keeps the low count bytes: count 2 on 0x12345678 gives 0x5678, and count 0 gives 0. A count
    // of 4 or more keeps the whole value and avoids a 32-bit shift.
    return count >= 4 ? value : value & ((1u << (8 * count)) - 1);
}

}  // namespace

FakeHost& fakeHost() {
    // A function-local static, built on first use and shared by every test in the process.
    static FakeHost host;
    return host;
}

void FakeHost::resolve(const std::string& expression, std::uint64_t address) { symbols_[expression] = address; }

void FakeHost::forget(const std::string& expression) { symbols_.erase(expression); }

void FakeHost::symbolAt(std::uint64_t address, const std::string& text) { reverse_[address] = text; }

// The next n polls return false and the one after returns true. With polls at 5 and n 2, the break
// fires on poll 8.
void FakeHost::breakAfterPolls(unsigned n) { breakAtPoll_ = static_cast<long>(polls + n + 1); }

void FakeHost::reset() {
    memory.clear();
    physical.clear();
    io = IoPorts{};
    refuseIoctl = false;
    writeProtected = false;
    partialReads = false;
    typedReads = nullptr;
    moreExpressions = nullptr;
    symbols_.clear();
    reverse_.clear();
    breakAtPoll_ = -1;
    polls = 0;
    logOutputCalls = true;
    logReads = true;
    clearLogs();
}

void FakeHost::clearLogs() {
    expressions.clear();
    symbolQueries.clear();
    reads.clear();
    readCalls = 0;
    writes.clear();
    ioctls.clear();
    io.log.clear();
    output.clear();
    outputCalls.clear();
}

void FakeHost::print(std::string text) {
    output += text;
    if (logOutputCalls)
        outputCalls.push_back(std::move(text));
}

std::uint64_t FakeHost::getExpression(const char* expression) {
    // A null expression is logged and looked up as the empty string.
    expressions.emplace_back(expression ? expression : "");
    auto it = symbols_.find(expressions.back());
    if (it != symbols_.end())
        return it->second;
    // Registered symbols win over the moreExpressions hook; with neither, the result is 0.
    return moreExpressions ? moreExpressions(expressions.back()) : 0;
}

void FakeHost::getSymbol(std::uint64_t address, char* buffer, std::uint64_t* displacement) {
    symbolQueries.push_back(address);
    // upper_bound followed by a step back finds the closest symbol at or below address. With
    // symbols at 0x1000 and 0x2000, address 0x1010 yields the first one with displacement 0x10.
    auto it = reverse_.upper_bound(address);
    // An address below every symbol leaves buffer and displacement untouched.
    if (it == reverse_.begin())
        return;
    --it;
    std::size_t n = std::min(it->second.size(), kSymbolTextLimit);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    *displacement = address - it->first;
}

bool FakeHost::checkControlC() {
    ++polls;
    if (static_cast<long>(polls) != breakAtPoll_)
        return false;
    // The break fires only once; later polls return false until breakAfterPolls is called again.
    breakAtPoll_ = -1;
    return true;
}

bool FakeHost::readMemory(std::uint64_t address, void* buffer, std::uint32_t size, std::uint32_t* done) {
    bool ok = memory.read(address, buffer, size);
    ++readCalls;
    if (logReads)
        reads.push_back({address, size, ok});
    std::uint32_t moved = ok ? size : 0;
    // With partialReads, a failed read still reports in done how many leading bytes readPrefix
    // copied, but it still returns false.
    if (!ok && partialReads)
        moved = static_cast<std::uint32_t>(memory.readPrefix(address, buffer, size));
    if (done)
        *done = moved;
    return ok;
}

bool FakeHost::writeMemory(std::uint64_t address, const void* buffer, std::uint32_t size, std::uint32_t* done) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // A shortened write succeeds with the bytes it moved; a refused one fails.
    std::size_t moved = writeProtected ? 0 : memory.writePrefix(address, buffer, size);
    // A zero-size write that is not protected also succeeds, with 0 moved.
    bool ok = !writeProtected && (moved == size || moved > 0);
    // The log keeps every requested byte, even when fewer of them reached memory.
    writes.push_back({address, std::vector<std::uint8_t>(bytes, bytes + size), ok});
    if (done)
        *done = ok ? static_cast<std::uint32_t>(moved) : 0;
    return ok;
}

std::uint32_t FakeHost::ioctl(std::uint16_t request, void* data, std::uint32_t size) {
    ioctls.push_back({request, size});
    switch (request) {
    case extapi::IG_IS_PTR64:
    case extapi::IG_DUMP_SYMBOL_INFO:
    case extapi::IG_GET_TYPE_SIZE:
        // When refused or without a hook, IG_DUMP_SYMBOL_INFO reports kNoTypeInformation and the
        // other two report 0.
        if (refuseIoctl || !data || !typedReads)
            return request == extapi::IG_DUMP_SYMBOL_INFO ? kNoTypeInformation : 0;
        return typedReads(request, data, size);
    default:
        break;
    }
    // For every other request, refusal or a null buffer returns 0, which the caller reads as
    // failure.
    if (refuseIoctl || !data)
        return 0;
    switch (request) {
    case extapi::IG_READ_PHYSICAL:
        return physicalRequest(false, data, size);
    case extapi::IG_WRITE_PHYSICAL:
        return physicalRequest(true, data, size);
    case extapi::IG_READ_IO_SPACE:
        return ioRequest(false, data, size);
    case extapi::IG_WRITE_IO_SPACE:
        return ioRequest(true, data, size);
    default:
        return 0;
    }
}

// A read moves the mapped bytes up to the first hole; a write moves all or nothing, or the bytes
// before a shortened range.
std::uint32_t FakeHost::physicalRequest(bool write, void* data, std::uint32_t size) {
    auto* record = static_cast<std::uint8_t*>(data);
    if (size < extapi::kPhysicalHeaderSize)
        return 0;
    extapi::Physical head{};
    std::memcpy(&head, record, extapi::kPhysicalHeaderSize);
    // The buffer must hold the header plus BufLen bytes; with 16 bytes after the header, a BufLen
    // of 32 is rejected.
    if (head.BufLen > size - extapi::kPhysicalHeaderSize)
        return 0;
    std::uint8_t* payload = record + extapi::kPhysicalHeaderSize;
    if (write)
        head.BufLen = static_cast<std::uint32_t>(physical.writePrefix(head.Address, payload, head.BufLen));
    else
        head.BufLen = static_cast<std::uint32_t>(physical.readPrefix(head.Address, payload, head.BufLen));
    // The header is copied back so that BufLen tells the caller how many bytes actually moved.
    std::memcpy(record, &head, extapi::kPhysicalHeaderSize);
    return 1;
}

std::uint32_t FakeHost::ioRequest(bool write, void* data, std::uint32_t size) {
    if (size < sizeof(extapi::IoSpace))
        return 0;
    extapi::IoSpace record{};
    std::memcpy(&record, data, sizeof record);
    std::uint32_t asked = record.Length;
    // Length is clipped by the limit for the direction: asking for 4 bytes with readLimit 2
    // returns the low 2 bytes of the value and Length 2.
    std::uint32_t done = std::min(asked, write ? io.writeLimit : io.readLimit);
    if (write) {
        // A clipped length of 0 leaves the stored port value unchanged.
        if (done)
            io.values[record.Address] = lowBytes(record.Data, done);
    } else {
        // The onRead hook, when set, replaces the stored value; an unknown port is read through
        // operator[], which inserts 0 for it.
        std::uint32_t value = io.onRead ? io.onRead(record.Address) : io.values[record.Address];
        record.Data = lowBytes(value, done);
    }
    record.Length = done;
    // The log keeps both the asked and the granted length, so tests can check the clipping.
    io.log.push_back({write, record.Address, asked, record.Data, done});
    std::memcpy(data, &record, sizeof record);
    return 1;
}

}  // namespace testkit
