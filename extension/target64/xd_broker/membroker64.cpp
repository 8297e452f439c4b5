// !membroker and !membroker_client_info of the 64-bit-target flavour: the memory broker of the Smd
// module, its global data and the clients on its list, read by type and field name. Each failed
// lookup or read is reported on a line of its own and the command goes on with the next field.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/typed_read.h"
#include "target64/xd_broker/xd_broker64.h"

#include <cstdint>
#include <ctime>

namespace brendl {
namespace t64 {
namespace {

// The help records below are offered for the 64-bit-target flavour alone.
constexpr FlavourSet kBrokerViews64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!membroker\n  Displays summary information of membroker global data and the clients registered to it\n",
     kBrokerViews64},
    {"!membroker_client_info <client_info_address>\n  Displays summary information of a specific client registered "
     "to memory broker \n",
     kBrokerViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kGlobalsSymbol = "Smd!SmdGlobals";
constexpr const char* kGlobals = "SMD_GLOBALS";
constexpr const char* kBroker = "SMD_MEMBROKER_GLOBALS";
constexpr const char* kClient = "_MEM_BROKER_CLIENT_INFO";
constexpr const char* kListEntry = "LIST_ENTRY";
// ClientName is read into a 50-byte buffer, with one more byte kept for the terminator; by
// GetFieldData's rule, a ClientName field larger than 50 bytes prints the space text and abandons
// the whole command.
constexpr std::uint32_t kClientNameBytes = 50;

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr std::uint64_t kFileTimeUnitsPerMillisecond = 10'000;
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
constexpr int kFirstYear = 1601, kLastYear = 30827;          // what the calendar fields hold

// How a value is shown on its line.
enum class Shown {
    truth,      // "TRUE" for non-zero
    signed32,   // signed decimal of the low 32 bits
    unsigned32, // unsigned decimal
    signed64,   // signed 64-bit decimal
    megabytes,  // unsigned of its width, in MB
    filetime,   // local time
};

// One printed line. field is read into a size-byte buffer, value is the printf format for the
// shown value, and error is the line printed when the read fails.
struct ValueLine {
    const char* field;
    // At most 8, since the buffer is the uint64_t value; 0 makes membroker_print_client read the
    // field as a target pointer at its offset instead.
    std::uint32_t size;  // GetFieldData's buffer
    Shown shown;
    // For Shown::filetime this is only a prefix with no conversion; print_filetime_local supplies
    // the time after it.
    const char* value;
    const char* error;
};

// Read from the broker record in this order. A failed read prints its error line in place of the
// value line, unlike the client lines.
const ValueLine kGlobalLines[] = {
    {"IsBrokerInitialized", 1, Shown::truth, " MemBroker Initialized = %s \n",
     " Error: Failed to get IsBrokerInitialized value \n"},
    {"TotalNumOfClients", 4, Shown::signed32, " Num. of Clients = %d \n",
     " Error: Failed to get TotalNumOfClients value \n"},
    {"TotalDiscretionaryAlloc", 8, Shown::megabytes, " Total Discretionary Allocs = %f MB \n",
     " Error: Failed to get TotalDiscretionaryAlloc value \n"},
    {"TotalBalanceHint", 8, Shown::signed64, " Total Balance Hits = %I64d \n",
     " Error: Failed to get TotalBalanceHint value \n"},
    {"StationaryReserve", 4, Shown::megabytes, " Stationary Reserve = %f MB \n",
     " Error: Failed to get StationaryReserve value \n"},
    {"StationaryLowWatermark", 4, Shown::megabytes, " Stationary Low Mark = %f MB \n",
     " Error: Failed to get StationaryLowWatermark value \n"},
    {"StationaryHighWatermark", 4, Shown::megabytes, " Stationary High Mark = %f MB \n",
     " Error: Failed to get StationaryHighWatermark value \n"},
    {"LastRebalancingTime", 8, Shown::filetime, " Last Rebalancing Time = ",
     " Error: Failed to get LastRebalancingTime value \n"},
    {"OutStandingRequests", 1, Shown::truth, " Any outstading requests = %s \n",
     " Error: Failed to get OutStandingRequests value \n"},
    {"SpinLockIrql", 1, Shown::unsigned32, " IRQL = %d \n", " Error: Failed to get SpinLockIrql value \n"},
};

// A client's lines; a pointer field (size 0) is found by its offset and read as a target pointer.
const ValueLine kClientLines[] = {
    {"Inertia", 4, Shown::signed32, " Inertia = %d \n", " Error: Failed to get Inertia Value\n"},
    {"BalanceHint", 8, Shown::signed64, " Balance Hint = %I64d \n", " Error: Failed to get Balance Hint Value\n"},
    {"pReclamationCallback", 0, Shown::signed64, " Reclamation Callback Ptr = 0x%I64x \n",
     " Error: Failed to obtain the offset of pReclamationCallback in MEM_BROKER_CLIENT_INFO \n"},
    {"pReclamationCookie", 0, Shown::signed64, " Reclamation Cookie Ptr = 0x%I64x \n",
     " Error: Failed to obtain the offset of pReclamationCookie in MEM_BROKER_CLIENT_INFO \n"},
    {"pNotificationCallback", 0, Shown::signed64, " Notification Callback Ptr = 0x%I64x \n",
     " Error: Failed to obtain the offset of pNotificationCallback in MEM_BROKER_CLIENT_INFO \n"},
    {"pNotificationCookie", 0, Shown::signed64, " Notification Cookie Ptr = 0x%I64x \n",
     " Error: Failed to obtain the offset of pNotificationCookie in MEM_BROKER_CLIENT_INFO \n"},
    {"pGetBalanceHintCallback", 0, Shown::signed64, " Get BalanceHint Callback = 0x%I64x \n",
     " Error: Failed to obtain the offset of pGetBalanceHintCallback in MEM_BROKER_CLIENT_INFO \n"},
    {"bRequestNotification", 1, Shown::truth, " Request Notification = %s \n",
     " Error: Failed to get bRequestNotification Value\n"},
    {"DiscretionaryTrigger", 8, Shown::megabytes, " DiscretionaryTrigger = %f MB \n",
     " Error: Failed to get DiscretionaryTrigger Value\n"},
    {"bFreeMemory", 1, Shown::truth, " Free Memory = %s \n", " Error: Failed to get bFreeMemory Value\n"},
    {"ReferenceBalancePercentage", 8, Shown::signed64, " Reference Balance Percentage =  %I64d %% \n",
     " Error: Failed to get ReferenceBalancePercentage Value\n"},
    {"BaselineBalanceGoal", 8, Shown::megabytes, " Baseline Balance Goal = %f MB \n",
     " Error: Failed to get BaselineBalanceGoal Value\n"},
    {"InertiaAdjustmentPercentage", 8, Shown::signed64, " Inertia Adjustment Percentage =  %I64d %% \n",
     " Error: Failed to get InertiaAdjustmentPercentage Value\n"},
    {"AdjustedBalanceGoal", 8, Shown::megabytes, " Adjusted Balance Goal = %f MB \n",
     " Error: Failed to get AdjustedBalanceGoal Value\n"},
    {"AmountOverAdjustedBalanceGoal", 8, Shown::megabytes, " Amount Over Adjusted Balance Goal = %f MB \n",
     " Error: Failed to get AmountOverAdjustedBalanceGoal Value\n"},
    {"RecallPercentage", 8, Shown::signed64, " Recall Percentage =  %I64d %% \n",
     " Error: Failed to get RecallPercentage Value\n"},
    {"RecallAmount", 8, Shown::megabytes, " Recall Amount = %f MB \n", " Error: Failed to get RecallAmount Value\n"},
    {"SuggestedDiscretionaryAllocAmount", 8, Shown::megabytes, " Suggested Discretionary Alloc Amount = %f MB \n",
     " Error: Failed to get SuggestedDiscretionaryAllocAmount Value\n"},
    {"CurrentDiscretionaryAlloc", 8, Shown::megabytes, " Current Discretionary Alloc = %f MB \n",
     " Error: Failed to get CurrentDiscretionaryAlloc Value\n"},
};

// The value comes in zero-extended from the field's width, so each case casts it to the form its
// format expects.
void printValue(const ValueLine& line, std::uint64_t value)
{
    switch (line.shown) {
    case Shown::truth:
        out(line.value, value != 0 ? "TRUE" : "FALSE");
        break;
    case Shown::signed32:
        // A 4-byte field holding 0xFFFFFFFF arrives as 0x00000000FFFFFFFF; the int32 cast shows it
        // as -1.
        out(line.value, static_cast<std::int32_t>(value));
        break;
    case Shown::unsigned32:
        out(line.value, static_cast<std::uint32_t>(value));
        break;
    case Shown::signed64:
        out(line.value, static_cast<std::int64_t>(value));
        break;
    // For instance, 3145728 bytes print as 3.000000 MB.
    case Shown::megabytes:
        // The value arrived zero-extended from its width, so it is unsigned as it stands.
        out(line.value, static_cast<double>(value) / 1048576.0);
        break;
    // Prefix, then the time, then the newline that the prefix lacks.
    case Shown::filetime:
        out(line.value);
        print_filetime_local(value);
        out("\n");
        break;
    }
}

void printOffsetFailure(const char* field, const char* type)
{
    out(" Error: Failed to obtain the offset of %s in %s \n", field, type);
}

// The field's offset, 0 after the failure line.
std::uint64_t offsetOf(const char* type, const char* field)
{
    std::uint32_t offset = 0;
    if (GetFieldOffset(type, field, &offset) != 0) {
        printOffsetFailure(field, type);
        // With 0, the caller's list head becomes the broker address itself, and the walk still
        // goes on from there.
        return 0;
    }
    return offset;
}

// The address of the broker's globals inside the Smd module's global record.
std::uint64_t brokerAddress()
{
    // A failed lookup is reported but not fatal; the result is then just the field offset.
    const std::uint64_t globals = host::getExpression(kGlobalsSymbol);
    if (globals == 0)
        out(" Error: Failed to get the address of %s \n", kGlobalsSymbol);
    std::uint32_t offset = 0;
    // GetFieldOffset fills offset even when the host fails, so it is reset to 0 explicitly. The
    // broker is then taken at the start of SmdGlobals.
    if (GetFieldOffset(kGlobals, "MemBroker", &offset) != 0) {
        out(" Error: Failed to obtain the offset of Membroker in %s \n", kGlobals);
        offset = 0;
    }
    return globals + offset;
}

// One link of the LIST_ENTRY at entry into *link; false, after its failure line, when the link
// cannot be found or read or is 0.
bool readLink(std::uint64_t entry, const char* field, const char* failure, std::uint64_t* link)
{
    // field is "Flink" or "Blink"; its offset inside LIST_ENTRY is asked on every call.
    std::uint32_t offset = 0;
    if (GetFieldOffset(kListEntry, field, &offset) != 0) {
        printOffsetFailure(field, kListEntry);
        return false;
    }
    *link = 0;
    // read_target_pointer leaves *link unchanged on failure, so the 0 set above is what a failed
    // read leaves. A link of 0 cannot be followed and counts as a failure too.
    if (read_target_pointer(entry + offset, link) == 0 || *link == 0) {
        out(failure);
        return false;
    }
    return true;
}

// Both links of the entry; true when the forward one can be followed.
bool readLinks(std::uint64_t entry, std::uint64_t* forward, std::uint64_t* backward)
{
    // Both links are read, so both failure lines can appear. Only Flink decides the result; Blink
    // serves the empty-list test alone.
    const bool ok = readLink(entry, "Flink", " Error: Failed to Read Flink Pointer \n", forward);
    readLink(entry, "Blink", " Error: Failed to Read Blink Pointer \n", backward);
    return ok;
}

void membroker_print_client(std::uint64_t record)
{
    char name[kClientNameBytes + 1] = {};
    if (GetFieldData(record, kClient, "ClientName", kClientNameBytes, name) != 0) {
        out(" Error: Failed to get Client Name\n");
        // A failed name read leaves an empty name, and the client's lines are still printed.
        name[0] = '\0';
    }
    // Terminates the text even when ClientName fills all 50 bytes.
    name[kClientNameBytes] = '\0';
    out("\n\n=========================================\n");
    out(" Client Name = %s \n", name);
    out("=========================================\n");
    out("Client Data Address 0x%I64x\n", record);
    // Unlike the global lines, a failed field prints its error line and then its value line with
    // 0.
    for (const ValueLine& line : kClientLines) {
        std::uint64_t value = 0;
        bool ok = false;
        if (line.size != 0) {
            ok = GetFieldData(record, kClient, line.field, line.size, &value) == 0;
        } else {
            std::uint32_t offset = 0;
            // The offset is looked up, then the pointer is read at record + offset. On a target
            // with 32-bit pointers, this is 4 bytes sign-extended.
            ok = GetFieldOffset(kClient, line.field, &offset) == 0 && read_target_pointer(record + offset, &value) != 0;
        }
        if (!ok) {
            out(line.error);
            value = 0;
        }
        printValue(line, value);
    }
}

// The clients on the list with head at head: all of them when only is 0, else the one at only.
// The list is target memory: the walk also ends at a link that cannot be read or is 0, after a
// break, and at the command's bound.
void membroker_walk_clients(std::uint64_t head, std::uint64_t only)
{
    std::uint64_t forward = 0, backward = 0;
    if (!readLinks(head, &forward, &backward))
        return;
    // An empty list has both links pointing back at the head itself.
    if (forward == head && backward == head) {
        out(" There are no clients \n");
        return;
    }
    WalkGuard guard;
    // Each forward link is taken as the next client record's address; the loop ends when a link
    // comes back to head.
    for (std::uint64_t record = forward; record != head; record = forward) {
        if (!guard.next(record))
            return;
        // With a single client asked for, the walk still goes through the whole list; only the
        // printing is filtered.
        if (only == 0 || only == record)
            membroker_print_client(record);
        std::uint32_t offset = 0;
        // Asked again on every client, so a failure ends the walk at whichever client it hits.
        if (GetFieldOffset(kClient, "ClientListEntry", &offset) != 0) {
            printOffsetFailure("ClientListEntry", kClient);
            return;
        }
        if (!readLinks(record + offset, &forward, &backward))
            return;
    }
}

}  // namespace

int read_target_pointer(std::uint64_t address, std::uint64_t* destination)
{
    std::uint32_t done = 0;
    // IsPtr64 picks the width; its answer is kept for the rest of the load.
    if (IsPtr64()) {
        std::uint64_t value = 0;
        // A short read (done < 8) counts as a failure, like a failed request, and leaves
        // *destination as it was.
        if (!host::readMemory(address, &value, sizeof value, &done) || done != sizeof value)
            return 0;
        *destination = value;
        return 1;
    }
    std::uint32_t value = 0;
    if (!host::readMemory(address, &value, sizeof value, &done) || done != sizeof value)
        return 0;
    *destination = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
    return 1;
}

void print_filetime_local(std::uint64_t time)
{
    // Read as signed, so any value with the top bit set prints NOT SET.
    const auto units = static_cast<std::int64_t>(time);
    if (units < 0) {
        out("NOT SET");
        return;
    }
    // For example, 116444736000000000 units divide to 11644473600 seconds, minus the epoch gives
    // 0, which is 1 January 1970 UTC shown in the local zone.
    const std::time_t seconds =
        static_cast<std::time_t>(units / static_cast<std::int64_t>(kFileTimeUnitsPerSecond) - kUnixEpochSeconds);
    // Taken from the remainder inside the second. For example, 12345678 units leave 2345678, which
    // is 234 ms.
    const int milliseconds = static_cast<int>(time % kFileTimeUnitsPerSecond / kFileTimeUnitsPerMillisecond);
    std::tm local{};
    // A time in the first hours of 1601 can land in 1600 in a zone west of UTC; this year check
    // turns that into NOT SET.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year + 1900 < kFirstYear ||
        local.tm_year + 1900 > kLastYear) {
        out("NOT SET");
        return;
    }
    // Time first, then month/day/year.
    out("%02d:%02d:%02d.%03d %02d/%02d/%4d", local.tm_hour, local.tm_min, local.tm_sec, milliseconds,
        local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

}  // namespace t64

namespace cmd {

void membroker(const Call&)
{
    using namespace t64;
    // The heading and address are printed even when finding the broker failed.
    const std::uint64_t broker = brokerAddress();
    out("\n\n=========================================\n");
    out(" Memory Broker Global Data \n");
    out("=========================================\n");
    out(" MemBroker Global Data Address = 0x%I64x \n", broker);
    // Computed before the global lines, so an offset failure line appears above them.
    const std::uint64_t head = broker + offsetOf(kBroker, "ClientListHead");
    for (const ValueLine& line : kGlobalLines) {
        std::uint64_t value = 0;
        if (GetFieldData(broker, kBroker, line.field, line.size, &value) != 0)
            out(line.error);
        else
            printValue(line, value);
    }
    // only = 0 prints every client on the list.
    membroker_walk_clients(head, 0);
}

void membroker_client_info(const Call& call)
{
    using namespace t64;
    // The whole argument text is evaluated as one expression.
    const std::uint64_t client = host::getExpression(call.args);
    // Rejecting 0 matters because 0 is also the walk's "print every client" value.
    if (client == 0) {
        out(" Invalid Address \n");
        return;
    }
    const std::uint64_t broker = brokerAddress();
    out(" MemBroker Global Data Address = 0x%I64x \n", broker);
    const std::uint64_t head = broker + offsetOf(kBroker, "ClientListHead");
    // The client is printed only if it is found on the broker's list; otherwise only the address
    // line appears.
    membroker_walk_clients(head, client);
}

}  // namespace cmd
}  // namespace brendl
