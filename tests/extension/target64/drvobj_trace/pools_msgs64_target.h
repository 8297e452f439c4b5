// The pool, message-pipe, event-queue and named-pipe views of the 64-bit-target flavour over the
// pools_msgs fixture module.
#pragma once

#include "drvobj64_target.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace pools64 {

// Texts are mapped with room after them, since the views read names in one piece.
constexpr std::uint64_t kTextRoom = 0x100;
// Records the tests place, each in its own 4 KB page.
constexpr std::uint64_t kHeap = 0xFFFFF80007000000ULL;

using drvobj64::printfText;
using drvobj64::ull;

// The fixture host of the drvobj views (its write log checked empty) with a heap of pages and
// texts for the records these views read.
class PoolsMsgs64 : public drvobj64::DrvObjViews64 {
protected:
    static std::uint64_t page(std::uint32_t i) { return kHeap + 0x1000ULL * i; }
    testkit::RecordBuilder global(const char* name, const char* type) { return target->global(name, type); }
    // A text and its end at address, in memory of its own.
    void text(std::uint64_t address, const std::string& value)
    {
        host.memory.map(address, std::max<std::uint64_t>(value.size() + 1, kTextRoom));
        host.memory.putText(address, value);
    }
};

// What the message decoder prints for a message of type 60, which has no parameters.
inline std::string controlMessage(std::uint32_t sender, std::uint64_t request)
{
    return printfText("     Sender:  0x%x\n", sender) + printfText("     ReqID:   0x%llX\n", ull(request)) +
           "     MsgType: 0x3c\n     MsgType: MSG_CTLCMD_CONTROL\n"
           "              This MESSAGE type has no additional parameters.\n";
}

}  // namespace pools64
