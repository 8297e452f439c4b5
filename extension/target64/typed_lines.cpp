/*
 * Wraps the typed reads in line printers and checked memory reads. startRecord names the record
 * that fieldValue and every field printer then read, through the state GetShortField remembers, so
 * it must come first. The byte readers treat a short read as a failure and differ only in whether
 * they print, clear the unread tail, or both.
 */
#include "target64/typed_lines.h"

#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl::t64 {

bool startRecord(std::uint64_t address, const char* type) {
    return GetShortField(address, type, kShortRecord) == 0;
}

// The address argument is unused here; the field form reads the named field of the record that
// startRecord named last.
std::uint64_t fieldValue(const char* field) { return GetShortField(0, field, kShortField); }

void fieldLine(const char* format, const char* field) { out(format, low32(fieldValue(field))); }

void fieldYesNo(const char* format, const char* field) { out(format, yesNo(fieldValue(field) != 0)); }

void fieldTrueFalse(const char* format, const char* field) { out(format, trueFalse(fieldValue(field) != 0)); }

void fieldNamedLine(const char* format, const char* field, const char* (*name)(std::uint32_t)) {
    out(format, low32(fieldValue(field)));
    out("\t\t%s\n", name(low32(fieldValue(field))));
}

bool fieldOffset(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

std::uint32_t readWord(std::uint64_t address) {
    std::uint32_t word = 0;
    std::uint32_t done = 0;
    // A short read counts as a failure even when the host call itself reports success.
    if (!host::readMemory(address, &word, sizeof word, &done) || done != sizeof word)
        return 0;
    return word;
}

bool readQuad(std::uint64_t address, std::uint64_t& value) {
    value = 0;
    std::uint32_t done = 0;
    if (host::readMemory(address, &value, sizeof value, &done) && done == sizeof value)
        return true;
    // Cleared again because a partial read may already have filled some of value's bytes.
    value = 0;
    return false;
}

bool readBytes(std::uint64_t address, const char* name, void* buffer, std::uint32_t size) {
    std::uint32_t done = 0;
    if (host::readMemory(address, buffer, size, &done) && done == size)
        return true;
    out("Read %s @ 0x%p failed.\n", name, address);
    return false;
}

void clearUnread(void* buffer, std::uint32_t done, std::uint32_t size) {
    // Clamping done keeps size - kept from wrapping when the host reports more bytes than asked;
    // for example, done 3 of size 8 zeroes bytes 3 through 7.
    const std::uint32_t kept = std::min(done, size);
    std::memset(static_cast<unsigned char*>(buffer) + kept, 0, size - kept);
}

bool readBytesUnreported(std::uint64_t address, void* buffer, std::uint32_t size) {
    std::uint32_t done = 0;
    if (host::readMemoryUnreported(address, buffer, size, &done) && done == size)
        return true;
    clearUnread(buffer, done, size);
    return false;
}

bool readBytesOrZero(std::uint64_t address, const char* name, void* buffer, std::uint32_t size,
                     std::uint32_t* done) {
    std::uint32_t brought = 0;
    const bool whole = host::readMemory(address, buffer, size, &brought) && brought == size;
    // Clamped before being handed back, so callers and clearUnread never see a count above size.
    brought = std::min(brought, size);
    if (done)
        *done = brought;
    if (whole)
        return true;
    clearUnread(buffer, brought, size);
    out("Read %s @ 0x%p failed.\n", name, address);
    return false;
}

}  // namespace brendl::t64
