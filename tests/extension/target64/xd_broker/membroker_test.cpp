// !membroker and !membroker_client_info over the Smd module: the broker's global data (amounts in
// MB from their unsigned width, the last rebalancing in local time), the clients on its list, and
// the list's faults: an empty list, a zero or unreadable link, a cycle that never returns to the
// head, a break, and pointers of a 32-bit target.
#include "xd_broker_target.h"

#include "framework/walk.h"
#include "target64/xd_broker/xd_broker64.h"

#include "extapi/extapi.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace xdbrokertest;

// The two clients and kElsewhere sit at fixed offsets from kRecords. kElsewhere is resolvable as
// an argument, but no list entry ever points to it.
constexpr std::uint64_t kClientA = kRecords + 0x1000, kClientB = kRecords + 0x2000;
constexpr std::uint64_t kElsewhere = kRecords + 0x3000;
// 2026-01-02 03:04:05.678 UTC.
constexpr std::uint64_t kRebalanced = 134117966456780000ull;

// Each test starts from fully written globals and a two-client circular list, with TZ pinned to
// UTC so the rebalancing time prints predictably. Tests then overwrite only the fields or links
// they probe.
class MemBroker : public XdBrokerTest {
protected:
    // The base SetUp must run first so that target and host exist. TZ is saved before setZone
    // overwrites it, so TearDown can put it back.
    void SetUp() override
    {
        XdBrokerTest::SetUp();
        // Only a TZ that is set is saved. When it is unset, savedZone stays empty, which TearDown
        // takes to mean that TZ should be unset again.
        if (const char* zone = std::getenv("TZ"))
            savedZone = zone;
        setZone("UTC");
        // broker and head are the addresses of fields inside the globals record. addressLine
        // prints broker, and links writes head's entry.
        broker = globals().at("MemBroker");
        head = globals().at("MemBroker.ClientListHead");
        // The values exercise the byte-to-MB division by 1048576. 1048576 gives 1.000000,
        // 0xFFFFFFFF gives 4095.999999, and 0x80000000 gives 2048.000000. A TotalBalanceHint of
        // all ones less four prints signed as -5.
        globals()
            .set("MemBroker.IsBrokerInitialized", 1)
            .set("MemBroker.TotalNumOfClients", 2)
            .set("MemBroker.TotalDiscretionaryAlloc", 1048576)
            .set("MemBroker.TotalBalanceHint", static_cast<std::uint64_t>(-5))
            .set("MemBroker.StationaryReserve", 0xFFFFFFFF)
            .set("MemBroker.StationaryLowWatermark", 0x80000000)
            .set("MemBroker.StationaryHighWatermark", 0x100000)
            .set("MemBroker.LastRebalancingTime", kRebalanced)
            .set("MemBroker.OutStandingRequests", 0)
            .set("MemBroker.SpinLockIrql", 2);
        // The head's forward link goes to A and its back link to B, so the list reads head, A, B
        // and back to head.
        links(head, kClientA, kClientB);
        // Inertia of -2 and an adjustment of -10 check signed printing. BalanceHint 0x100000000
        // checks that all 64 bits are read, so it prints 4294967296. An all-ones
        // AdjustedBalanceGoal divided by 2^20 prints as 2^44, which is 17592186044416 MB.
        // pNotificationCallback is left unset, so it prints 0x0.
        client(kClientA)
            .text("ClientName", "cache")
            .set("Inertia", static_cast<std::uint32_t>(-2))
            .set("BalanceHint", 0x100000000ull)
            .set("pReclamationCallback", 0xFFFFF80000C01000ull)
            .set("pReclamationCookie", 0x11)
            .set("pNotificationCookie", 0x22)
            .set("pGetBalanceHintCallback", 0xFFFFF80000C02000ull)
            .set("bRequestNotification", 1)
            .set("DiscretionaryTrigger", 0x200000)
            .set("ReferenceBalancePercentage", 50)
            .set("BaselineBalanceGoal", 0x80000)
            .set("InertiaAdjustmentPercentage", static_cast<std::uint64_t>(-10))
            .set("AdjustedBalanceGoal", 0xFFFFFFFFFFFFFFFFull)
            .set("RecallPercentage", 100)
            .set("RecallAmount", 0x300000)
            .set("SuggestedDiscretionaryAllocAmount", 0x40000)
            .set("CurrentDiscretionaryAlloc", 0x100000);
        // A's entry leads forward to B and back to the head.
        links(kClientA, kClientB, head);
        // B sets only its name and bFreeMemory, so its expected text is quietClient with all five
        // pointers at zero.
        client(kClientB).text("ClientName", "bm").set("bFreeMemory", 1);
        links(kClientB, head, kClientA);
        // Each client address, written as hex text, resolves to itself. A command argument naming
        // that address then evaluates to it.
        host.resolve(hex(kClientA), kClientA);
        host.resolve(hex(kClientB), kClientB);
        host.resolve(hex(kElsewhere), kElsewhere);
        host.clearLogs();
    }
    void TearDown() override
    {
        // Restoring or unsetting TZ and then calling tzset keeps the pinned UTC zone from leaking
        // into later tests.
        if (savedZone)
            setZone(savedZone->c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
        XdBrokerTest::TearDown();
    }

    // The C library picks up a changed TZ through tzset, so localtime uses the new zone on the
    // next run.
    static void setZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    // The globals record is typed SMD_GLOBALS and laid at the Smd!SmdGlobals symbol. Its fields
    // are reached by dotted paths such as "MemBroker.ClientListHead".
    testkit::RecordBuilder globals() { return target->global("Smd!SmdGlobals", "Smd!SMD_GLOBALS"); }
    testkit::RecordBuilder client(std::uint64_t address)
    {
        return target->record("Smd!MEM_BROKER_CLIENT_INFO", address);
    }
    // The list entry at address (a client's starts it).
    void links(std::uint64_t entry, std::uint64_t forward, std::uint64_t backward)
    {
        // Both links are written at the width the record type gives them. The 32-bit case writes
        // truncated values through field paths instead.
        target->record("Smd!LIST_ENTRY", entry).set("Flink", forward).set("Blink", backward);
    }

    // membroker_client_info prints this line first, before any client, and membroker prints it
    // inside the global banner.
    std::string addressLine() const { return " MemBroker Global Data Address = 0x" + hex(broker) + " \n"; }
    // Expected text for the globals set in SetUp. Each MB figure is bytes divided by 1048576 with
    // six decimals, so 0x100000 bytes gives 1.000000. OutStandingRequests 0 prints FALSE.
    std::string globalData() const
    {
        return "\n\n=========================================\n"
               " Memory Broker Global Data \n"
               "=========================================\n" +
               addressLine() +
               " MemBroker Initialized = TRUE \n"
               " Num. of Clients = 2 \n"
               " Total Discretionary Allocs = 1.000000 MB \n"
               " Total Balance Hits = -5 \n"
               " Stationary Reserve = 4095.999999 MB \n"
               " Stationary Low Mark = 2048.000000 MB \n"
               " Stationary High Mark = 1.000000 MB \n"
               " Last Rebalancing Time = 03:04:05.678 01/02/2026\n"
               " Any outstading requests = FALSE \n"
               " IRQL = 2 \n";
    }

    // Empty when TZ was unset at SetUp.
    std::optional<std::string> savedZone;
    std::uint64_t broker = 0, head = 0;
};

// Both commands open each client's block with this banner and the client's address.
std::string clientHeading(const std::string& name, std::uint64_t address)
{
    return "\n\n=========================================\n"
           " Client Name = " +
           name +
           " \n"
           "=========================================\n"
           "Client Data Address 0x" +
           hex(address) + "\n";
}

// Lines follow the command's field order. Pointers print in lowercase hex with a 0x prefix.
// Percentages carry two spaces after the equals sign, and -10 keeps its sign.
const std::string kClientAText = clientHeading("cache", kClientA) +
                                 " Inertia = -2 \n"
                                 " Balance Hint = 4294967296 \n"
                                 " Reclamation Callback Ptr = 0xfffff80000c01000 \n"
                                 " Reclamation Cookie Ptr = 0x11 \n"
                                 " Notification Callback Ptr = 0x0 \n"
                                 " Notification Cookie Ptr = 0x22 \n"
                                 " Get BalanceHint Callback = 0xfffff80000c02000 \n"
                                 " Request Notification = TRUE \n"
                                 " DiscretionaryTrigger = 2.000000 MB \n"
                                 " Free Memory = FALSE \n"
                                 " Reference Balance Percentage =  50 % \n"
                                 " Baseline Balance Goal = 0.500000 MB \n"
                                 " Inertia Adjustment Percentage =  -10 % \n"
                                 " Adjusted Balance Goal = 17592186044416.000000 MB \n"
                                 " Amount Over Adjusted Balance Goal = 0.000000 MB \n"
                                 " Recall Percentage =  100 % \n"
                                 " Recall Amount = 3.000000 MB \n"
                                 " Suggested Discretionary Alloc Amount = 0.250000 MB \n"
                                 " Current Discretionary Alloc = 1.000000 MB \n";

// A client whose fields are all zero but bFreeMemory, with its pointer lines given.
std::string quietClient(const std::string& name, std::uint64_t address, const std::string& pointers)
{
    // The pointer lines are passed in, so a test can vary only those while every other field reads
    // zero.
    return clientHeading(name, address) + " Inertia = 0 \n Balance Hint = 0 \n" + pointers +
           " Request Notification = FALSE \n"
           " DiscretionaryTrigger = 0.000000 MB \n"
           " Free Memory = TRUE \n"
           " Reference Balance Percentage =  0 % \n"
           " Baseline Balance Goal = 0.000000 MB \n"
           " Inertia Adjustment Percentage =  0 % \n"
           " Adjusted Balance Goal = 0.000000 MB \n"
           " Amount Over Adjusted Balance Goal = 0.000000 MB \n"
           " Recall Percentage =  0 % \n"
           " Recall Amount = 0.000000 MB \n"
           " Suggested Discretionary Alloc Amount = 0.000000 MB \n"
           " Current Discretionary Alloc = 0.000000 MB \n";
}
// The five pointer lines for a client that sets no pointer.
const std::string kZeroPointers = " Reclamation Callback Ptr = 0x0 \n"
                                  " Reclamation Cookie Ptr = 0x0 \n"
                                  " Notification Callback Ptr = 0x0 \n"
                                  " Notification Cookie Ptr = 0x0 \n"
                                  " Get BalanceHint Callback = 0x0 \n";
// B's expected block as SetUp leaves it, shared by several tests.
const std::string kClientBText = quietClient("bm", kClientB, kZeroPointers);

TEST_F(MemBroker, ShowsTheGlobalDataAndEveryClient)
{
    // membroker ignores its argument. It prints the globals, then each client in list order, A
    // then B, and stops once the walk is back at the head.
    EXPECT_EQ(run("membroker", "ignored"), globalData() + kClientAText + kClientBText);
}

TEST_F(MemBroker, AnEmptyListHasNoClients)
{
    // A head that links to itself is an empty list. Both commands print the no-clients line
    // instead of walking. membroker_client_info still prints the address line first.
    links(head, head, head);
    EXPECT_EQ(run("membroker", ""), globalData() + " There are no clients \n");
    EXPECT_EQ(run("membroker_client_info", hex(kClientA)), addressLine() + " There are no clients \n");
}

TEST_F(MemBroker, ClientInfoShowsOnlyTheClientAtItsAddress)
{
    // A client address prints that client alone. An address that no entry reaches prints only the
    // address line. A zero or empty argument is refused before the globals are read, so no address
    // line appears.
    const struct {
        std::string args;
        std::string want;
    } cases[] = {
        {hex(kClientA), addressLine() + kClientAText},
        {hex(kClientB), addressLine() + kClientBText},
        {hex(kElsewhere), addressLine()},
        {"0", " Invalid Address \n"},
        {"", " Invalid Address \n"},
    };
    // The streamed arguments name the case that fails.
    for (const auto& c : cases)
        EXPECT_EQ(run("membroker_client_info", c.args), c.want) << "membroker_client_info " << c.args;
}

TEST_F(MemBroker, RebalancingTimeIsShownInLocalTime)
{
    // The same stored value is shown in UTC and in EST5, five hours behind, which moves it to the
    // previous day. Zero prints as the count's first instant in UTC. Values with the top bit set,
    // and a local time earlier than that first instant, print NOT SET.
    const struct {
        const char* zone;
        std::uint64_t time;
        std::string shown;
    } cases[] = {
        {"UTC", kRebalanced, "03:04:05.678 01/02/2026"},
        {"EST5", kRebalanced, "22:04:05.678 01/01/2026"},
        {"UTC", 0, "00:00:00.000 01/01/1601"},
        {"UTC", 0x8000000000000000ull, "NOT SET"},
        {"UTC", 0xFFFFFFFFFFFFFFFFull, "NOT SET"},
        {"EST5", 0, "NOT SET"},  // before 1601 in local time
    };
    for (const auto& c : cases) {
        // The zone is set before each run because the conversion reads the zone in force at run
        // time.
        setZone(c.zone);
        globals().set("MemBroker.LastRebalancingTime", c.time);
        const std::string got = run("membroker", "");
        // Only this line is checked, through find, so the other global lines may vary.
        EXPECT_NE(got.find(" Last Rebalancing Time = " + c.shown + "\n"), std::string::npos) << c.zone << " " << got;
    }
}

TEST_F(MemBroker, ANameWithoutTerminatorIsCutAtItsFiftyBytes)
{
    // Fifty non-NUL bytes fill ClientName completely. The heading must show exactly these bytes,
    // with nothing read past the field.
    const std::string fifty(50, 'n');
    std::vector<std::uint8_t> bytes(fifty.begin(), fifty.end());
    client(kClientB).bytes("ClientName", bytes);
    const std::string got = run("membroker_client_info", hex(kClientB));
    // Only the heading and the next line are compared.
    EXPECT_TRUE(got.starts_with(addressLine() + clientHeading(fifty, kClientB) + " Inertia = 0 \n")) << got;
}

TEST_F(MemBroker, AFailedReadShowsItsErrorAndZero)
{
    // place gives each field's offset in the record. failReads can then make exactly those 8 bytes
    // at kClientB unreadable.
    const testkit::Placement hint = client(kClientB).place("BalanceHint");
    const testkit::Placement callback = client(kClientB).place("pNotificationCallback");
    // Nonzero values are stored first, so a printed 0 shows that a failed read yields zero rather
    // than the stored value.
    client(kClientB).set("BalanceHint", 77).set("pNotificationCallback", 0x55);
    host.memory.failReads(kClientB + hint.offset, 8);
    host.memory.failReads(kClientB + callback.offset, 8);
    // The failed pointer prints its error line just before its own value line. The other pointers
    // read normally.
    const std::string pointers = " Reclamation Callback Ptr = 0x0 \n"
                                 " Reclamation Cookie Ptr = 0x0 \n"
                                 " Error: Failed to obtain the offset of pNotificationCallback in MEM_BROKER_CLIENT_INFO \n"
                                 " Notification Callback Ptr = 0x0 \n"
                                 " Notification Cookie Ptr = 0x0 \n"
                                 " Get BalanceHint Callback = 0x0 \n";
    std::string want = quietClient("bm", kClientB, pointers);
    // Replacing zero characters inserts the balance-hint error just before the Balance Hint line,
    // which still prints 0.
    want.replace(want.find(" Balance Hint = 0 \n"), 0, " Error: Failed to get Balance Hint Value\n");
    EXPECT_EQ(run("membroker_client_info", hex(kClientB)), addressLine() + want);
}

TEST_F(MemBroker, UnreadableGlobalsReportEachFieldAndEndTheWalk)
{
    // Resolving the symbol to kUnmapped moves the whole globals record into unreadable memory.
    // MemBroker then lies at the same offset from the symbol as broker does in SetUp.
    host.resolve("Smd!SmdGlobals", kUnmapped);
    const std::uint64_t unreadable = kUnmapped + (broker - target->symbol("Smd!SmdGlobals"));
    // Each global field reports its own error and the command goes on. Both head links then fail
    // too, which ends the walk before any client.
    const std::string want = "\n\n=========================================\n"
                             " Memory Broker Global Data \n"
                             "=========================================\n"
                             " MemBroker Global Data Address = 0x" +
                             hex(unreadable) +
                             " \n"
                             " Error: Failed to get IsBrokerInitialized value \n"
                             " Error: Failed to get TotalNumOfClients value \n"
                             " Error: Failed to get TotalDiscretionaryAlloc value \n"
                             " Error: Failed to get TotalBalanceHint value \n"
                             " Error: Failed to get StationaryReserve value \n"
                             " Error: Failed to get StationaryLowWatermark value \n"
                             " Error: Failed to get StationaryHighWatermark value \n"
                             " Error: Failed to get LastRebalancingTime value \n"
                             " Error: Failed to get OutStandingRequests value \n"
                             " Error: Failed to get SpinLockIrql value \n"
                             " Error: Failed to Read Flink Pointer \n"
                             " Error: Failed to Read Blink Pointer \n";
    EXPECT_EQ(run("membroker", ""), want);
}

TEST_F(MemBroker, AnUnresolvedModuleIsReportedAndTheCommandGoesOn)
{
    // A symbol resolving to 0 is reported, and the command still goes on to read the list. It ends
    // with both link errors.
    host.resolve("Smd!SmdGlobals", 0);
    const std::string got = run("membroker", "");
    EXPECT_TRUE(got.starts_with(" Error: Failed to get the address of Smd!SmdGlobals \n\n\n")) << got;
    EXPECT_TRUE(got.ends_with(" Error: Failed to Read Flink Pointer \n Error: Failed to Read Blink Pointer \n")) << got;
}

TEST_F(MemBroker, AZeroLinkEndsTheWalk)
{
    // When A's forward link is 0, A is printed and then only the Flink error appears. When both
    // head links are 0, both errors appear and no client is printed.
    links(kClientA, 0, head);
    EXPECT_EQ(run("membroker", ""), globalData() + kClientAText + " Error: Failed to Read Flink Pointer \n");
    links(head, 0, 0);
    EXPECT_EQ(run("membroker", ""),
              globalData() + " Error: Failed to Read Flink Pointer \n Error: Failed to Read Blink Pointer \n");
}

TEST_F(MemBroker, AnUnreadableLinkEndsTheWalk)
{
    // The second client lies where nothing can be read, its link included.
    links(kClientA, kUnmapped, head);
    // membroker_client_info keeps walking past the matching client, so the unreadable entry after
    // A still reports both link errors.
    const std::string got = run("membroker_client_info", hex(kClientA));
    EXPECT_EQ(got, addressLine() + kClientAText + " Error: Failed to Read Flink Pointer \n Error: Failed to Read Blink Pointer \n");
}

TEST_F(MemBroker, ACyclicListStopsWhereItComesBackOrAtTheWalkBound)
{
    // The walk keeps the entries it has visited. Meeting A again stops it with the message below.
    // The same stop ends a search for an address that is not on the list.
    links(kClientB, kClientA, kClientA);  // B leads back to A, never to the head
    const std::string cameBack = "List walk stopped: 0x" + hex(kClientA) + " was already visited.\n";
    EXPECT_EQ(run("membroker", ""), globalData() + kClientAText + kClientBText + cameBack);
    EXPECT_EQ(run("membroker_client_info", hex(kElsewhere)), addressLine() + cameBack);
    // With a bound of one element, the walk stops after A, before the revisit is ever reached.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("membroker", ""), globalData() + kClientAText + "List walk stopped after 1 elements.\n");
}

TEST_F(MemBroker, ABreakEndsTheWalk)
{
    // With one poll allowed, A is printed and the next check ends the walk. With none, the walk
    // stops before the first client, leaving only the address line.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("membroker", ""), globalData() + kClientAText);
    host.breakAfterPolls(0);
    EXPECT_EQ(run("membroker_client_info", hex(kClientA)), addressLine());
}

TEST_F(MemBroker, PointersOfA32BitTargetAreSignExtended)
{
    // The target answers that its pointers are 32-bit: links and callbacks are read in 4 bytes.
    auto answers = host.typedReads;
    // Wraps the saved handler. IG_IS_PTR64 gets the answer 0, meaning not 64-bit, with a return of
    // 1. Every other request is passed on to the original handler, which is captured by value.
    host.typedReads = [answers](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        if (request == extapi::IG_IS_PTR64) {
            const std::uint32_t no = 0;
            std::memcpy(data, &no, sizeof no);
            return 1;
        }
        return answers(request, data, size);
    };
    // Both addresses are the sign-extended forms of 32-bit values with bit 31 set. Links store
    // only the low 32 bits, so reaching the client requires sign-extending them back.
    constexpr std::uint64_t kGlobals32 = 0xFFFFFFFF80000000ull, kClient32 = 0xFFFFFFFF80010000ull;
    host.resolve("Smd!SmdGlobals", kGlobals32);
    testkit::RecordBuilder g = target->record("Smd!SMD_GLOBALS", kGlobals32);
    const std::uint64_t head32 = g.at("MemBroker.ClientListHead");
    g.set("MemBroker.ClientListHead.Flink", kClient32 & 0xFFFFFFFF).set("MemBroker.ClientListHead.Blink", kClient32 & 0xFFFFFFFF);
    client(kClient32)
        .text("ClientName", "tiny")
        .set("ClientListEntry.Flink", head32 & 0xFFFFFFFF)
        .set("ClientListEntry.Blink", head32 & 0xFFFFFFFF)
        .set("pReclamationCallback", 0x80001234)
        .set("pReclamationCookie", 0x7FFF0000)
        .set("pNotificationCallback", 0xFFFFFFFF)
        .set("bFreeMemory", 1);
    host.resolve("tiny", kClient32);
    const std::string pointers = " Reclamation Callback Ptr = 0xffffffff80001234 \n"
                                 " Reclamation Cookie Ptr = 0x7fff0000 \n"
                                 " Notification Callback Ptr = 0xffffffffffffffff \n"
                                 " Notification Cookie Ptr = 0x0 \n"
                                 " Get BalanceHint Callback = 0x0 \n";
    // The address line uses the MemBroker field inside the record at kGlobals32.
    EXPECT_EQ(run("membroker_client_info", "tiny"),
              " MemBroker Global Data Address = 0x" + hex(g.at("MemBroker")) + " \n" +
                  quietClient("tiny", kClient32, pointers));
}

TEST_F(MemBroker, ReadTargetPointerLeavesTheDestinationAloneWhenTheReadFails)
{
    std::uint64_t value = 0x1234;
    // A failed read returns 0 and leaves the destination unchanged. A successful read returns 1
    // and stores the pointer.
    EXPECT_EQ(brendl::t64::read_target_pointer(kUnmapped, &value), 0);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_EQ(brendl::t64::read_target_pointer(kClientA, &value), 1);  // its forward link
    EXPECT_EQ(value, kClientB);
}

}  // namespace
