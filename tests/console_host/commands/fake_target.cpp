/*
 * Provides the test doubles and helpers for running console commands in-process. FakeTarget
 * answers the requests the commands send through its fake back device from plain maps of symbols,
 * memory and type records, and records every write instead of performing it. ImageTarget instead
 * opens a built fixture image through the trace device, with the registry pointed into a temporary
 * directory, and its destructor undoes each global it set. The record builders fill zeroed type
 * records for the type tables, typeLine feeds one line through the console's receive path and
 * returns what it printed, and resetCommandState puts back the globals the commands change.
 */
#include "fake_target.h"

#include "callbacks.h"
#include "console_device.h"
#include "startup.h"
#include "std_values.h"
#include "trace_device.h"
#include "target/symbol_eval.h"

#include "jtrace/device.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cmdtest {

// Runs the extension's init, then routes every request reaching the back device to serve; serve
// reads this object's maps at request time, so tests may fill them after construction.
FakeTarget::FakeTarget()
{
    trelvo::JtWinDbgExtensionDllInit();
    back.answer = [this](const hosttest::Request& r, std::uint8_t* reply) { return serve(r, reply); };
}

void FakeTarget::map(std::uint64_t address, std::vector<std::uint8_t> bytes) { memory_[address] = std::move(bytes); }

// Returns the reply length, with 0 meaning the request failed; the tests show this turning into
// messages such as a missing symbol, a failed '?' read or a failed write.
std::uint32_t FakeTarget::serve(const hosttest::Request& r, std::uint8_t* reply)
{
    switch (r.code) {
    case jtrace::IOCTL_JTRACE_GET_EXPRESSION: {
        // The request data is used as a NUL-terminated name, and the reply is the symbol's full
        // 8-byte value.
        auto s = symbols.find(reinterpret_cast<const char*>(r.data.data()));
        if (s == symbols.end()) return 0;
        std::memcpy(reply, &s->second, 8);
        return 8;
    }
    case jtrace::IOCTL_JTRACE_READ_MEMORY: {
        jtrace::JtraceMemRequest m;
        std::memcpy(&m, r.data.data(), sizeof m);
        // A read must fit wholly inside one mapped block: with 256 bytes at 0x1000, 4 bytes from
        // 0x10FF need 0xFF + 4 = 0x103 bytes and fail, and nothing is copied.
        for (const auto& [base, bytes] : memory_)
            if (m.address >= base && m.address - base + m.length <= bytes.size()) {
                std::memcpy(reply, bytes.data() + (m.address - base), m.length);
                return m.length;
            }
        return 0;
    }
    case jtrace::IOCTL_JTRACE_WRITE_MEMORY: {
        // A failing write records nothing, so tests can check both the message and an empty writes
        // list.
        if (writeFails) return 0;
        jtrace::JtraceMemRequest m;
        std::memcpy(&m, r.data.data(), sizeof m);
        // The bytes after the request header are the data written; they are recorded together with
        // the header's address.
        writes.push_back({m.address, {r.data.begin() + sizeof m, r.data.end()}});
        return 4;
    }
    case jtrace::IOCTL_JTRACE_GET_SYMBOL_TYPE: {
        ++typeRequests;
        trelvo::JtSymbolTypeHandle h;
        std::memcpy(&h, r.data.data(), sizeof h);
        // A lookup by name fills in the type id and echoes the handle back; any other kind looks
        // the record up by that id, and either misses with 0.
        if (h.kind == trelvo::kLookUpTypeByName) {
            auto n = typeNames.find(h.name);
            if (n == typeNames.end()) return 0;
            h.typeId = n->second;
            std::memcpy(reply, &h, sizeof h);
            return sizeof h;
        }
        auto t = types.find(h.typeId);
        if (t == types.end()) return 0;
        std::memcpy(reply, &t->second, sizeof t->second);
        return sizeof t->second;
    }
    default: return 0;
    }
}

// Any failure to set up or open the device returns early, leaving ready false and cons_p
// unchanged; ready also needs the driver list read to report 1.
ImageTarget::ImageTarget(bool writable)
{
    registry::setPath(dir.file("registry.ini"));
    image = hosttest::buildFixtureImage(dir);
    jtrace::setDeviceSettings({image, writable});
    if (!trelvo::initDevIntf(&trelvo::cons_intf[0], trelvo::kJtraceDevice, &back) || !back.open(&back)) return;
    trelvo::cons_intf[0].back = &back;
    trelvo::cons_p = &trelvo::cons_intf[0];
    trelvo::JtWinDbgExtensionDllInit();
    ready = trelvo::JtGetSymbolValue_drivers() == 1;
    trelvo::invokeType = 'l';
}

ImageTarget::~ImageTarget()
{
    // Closes the device only if it was opened, then reverses the constructor's globals so the next
    // test starts with no console, symbol cache, device settings or registry path.
    if (back.traceDevice) trelvo::closeJtraceDevice(&back);
    trelvo::cons_p = nullptr;
    trelvo::JtGetSymbolValue_cleanup();
    trelvo::resetCacheWindow();
    jtrace::setDeviceSettings({});
    registry::setPath("");
}

std::uint64_t ImageTarget::symbol(const char* name)
{
    std::uint64_t value = 0;
    ::testing::internal::CaptureStdout();
    // The evaluator's messages are captured and dropped so a failed lookup prints nothing; the
    // value is then forced to 0.
    if (!trelvo::JtStd_eval(name, &value)) value = 0;
    ::testing::internal::GetCapturedStdout();
    return value;
}

trelvo::JtTypeRecord baseType(std::uint32_t code, std::uint64_t length)
{
    // Each builder starts from a zeroed record, so unset fields stay 0 and names copied one byte
    // short of their buffer stay NUL-terminated.
    trelvo::JtTypeRecord r{};
    r.tag = 16;
    r.baseType.basicType = code;
    r.baseType.length = length;
    return r;
}

trelvo::JtTypeRecord pointerTo(std::uint32_t pointee, std::uint64_t length)
{
    trelvo::JtTypeRecord r{};
    r.tag = 14;
    r.pointer.pointeeTypeId = pointee;
    r.pointer.length = length;
    return r;
}

trelvo::JtTypeRecord member(const char* name, std::uint32_t typeId, std::uint32_t offset, std::uint32_t bitPosition)
{
    trelvo::JtTypeRecord r{};
    r.tag = 7;
    std::strncpy(r.data.name, name, sizeof r.data.name - 1);
    r.data.typeId = typeId;
    r.data.dataKind = 7;
    r.data.offset = offset;
    r.data.bitPosition = bitPosition;
    return r;
}

trelvo::JtTypeRecord dataSymbol(const char* name, std::uint32_t typeId, std::uint32_t kind, std::uint64_t address,
                                std::int32_t value)
{
    trelvo::JtTypeRecord r{};
    r.tag = 7;
    std::strncpy(r.data.name, name, sizeof r.data.name - 1);
    r.data.typeId = typeId;
    r.data.dataKind = kind;
    r.data.address = address;
    r.data.value = value;
    r.data.bitPosition = trelvo::kAllOnes;
    return r;
}

trelvo::JtTypeRecord structure(const char* name, std::uint64_t length, const std::vector<std::uint32_t>& members,
                               std::uint32_t count)
{
    trelvo::JtTypeRecord r{};
    r.tag = 11;
    std::strncpy(r.udt.name, name, sizeof r.udt.name - 1);
    r.udt.length = length;
    r.udt.memberCount = count;
    // At most kMaxListedIds ids are stored while memberCount is kept as given, so a record may
    // report more members than it lists.
    for (std::size_t i = 0; i < members.size() && i < trelvo::kMaxListedIds; ++i) r.udt.memberIds[i] = members[i];
    return r;
}

std::string typeLine(const std::string& line)
{
    // The line gets the CR LF a typed line ends with, the reply limit is that text's own length,
    // and stdout is captured around the call.
    std::string text = line + "\r\n";
    std::vector<char> buffer(text.begin(), text.end());
    trelvo::TcpMsgHeader header{};
    header.maxReplyLen = static_cast<std::uint32_t>(text.size());
    ::testing::internal::CaptureStdout();
    trelvo::processRcvdBufferConsole(nullptr, &header, buffer.data());
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace cmdtest

#include "dot_commands.h"
#include "output.h"
#include "source_files.h"
#include "startup.h"
#include "std_values.h"

namespace cmdtest {

void resetCommandState()
{
    // The log is closed before its flags change; afterwards every open source file is closed, one
    // per call, until srcShareIndex drops below 0.
    trelvo::closeLogFile();
    trelvo::Jt_logToFile = true;
    trelvo::Jt_logToCon = false;
    trelvo::Jt_writeEnabled = false;
    trelvo::Jt_optionalBang = false;
    trelvo::Jt_retRepeat = false;
    trelvo::Jt_title[0] = '\0';
    trelvo::range = {};
    trelvo::invokeType = 0;
    trelvo::RemoteHost[0] = '\0';
    while (trelvo::srcShareIndex >= 0) trelvo::getSourceLine_close();
}

}  // namespace cmdtest
