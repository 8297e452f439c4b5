// !timestamp: a file time in the target, raw and as clock time.
#include "drvobj_trace/trace_clock.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"

namespace brendl {
namespace trace {
namespace {

// The system-time field of a 32-bit kernel's shared user data page.
constexpr std::uint32_t kSharedSystemTime = 0xFFDF0014;

void timestamp_print_clock(std::uint64_t fileTime) {
    TimeFields t;
    if (fileTimeFields(fileTime, t))
        out(" (%02d:%02d:%02d.%03d %02d/%02d/%4d)\n", t.hour, t.minute, t.second, t.milliseconds, t.month, t.day,
            t.year);
    else
        out("\n");
}

}  // namespace
}  // namespace trace

namespace cmd {

using namespace trace;

void timestamp(const Call& call) {
    auto address = static_cast<std::uint32_t>(host::getExpression(call.args));
    if (address == 0)
        address = kSharedSystemTime;
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    if (!host::readMemory(address, &value, sizeof value, &done) || done != sizeof value) {
        out("Could not read the timestamp (0x%p)! (%d)\n", address, static_cast<int>(done));
        return;
    }
    out("Timestamp  = %I64x", value);
    timestamp_print_clock(value);
}

}  // namespace cmd
}  // namespace brendl
