// !emem and the retired MCB finders of the 64-bit-target flavour over the back-end fixture
// module: the memory map of MemData's six regions with their circular queues.
#include "drvobj64_target.h"

#include "extapi/extapi.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using namespace drvobj64;

// Descriptor records are laid out from this base 0x100 apart, indexed by the fixture counter next,
// so expected rows can compute each memctl address as kDescriptors + 0x100 * index.
constexpr std::uint64_t kDescriptors = 0xFFFFE00000600000ULL;
// Regions are numbered 0..5; the refusal test expects !emem to reject any region outside -1..5.
constexpr std::uint32_t kRegions = 6;
// The index q into these names also indexes RegionValues' entries and queues and regionText's
// titles: 0 is allocated space, 1 the free list, 2 free space.
const char* const kQueues[] = {"inuse_memory", "free_list", "free_memory"};

// Written to a MEMORY record's start_p, end_p and size fields, and printed as a row in that order.
struct Descriptor {
    std::uint64_t start;
    std::uint64_t end;
    std::uint32_t size;
};

// One region as placed: its descriptor count, and per queue the entry count and descriptors.
struct RegionValues {
    // Written to mp_count and printed as the descriptor total; nothing ties it to how many
    // descriptors the queues hold.
    std::uint32_t descriptors = 0;
    // Written to numberOfEntries; it decides whether a queue's heading prints, while the rows come
    // from queues, so the two may disagree.
    std::uint32_t entries[3] = {};
    std::vector<Descriptor> queues[3];
};

// Written to MemData's six bound fields in the order of kBoundLines, which regionText pairs them
// with.
const std::uint64_t kBounds[] = {0xFFFFF80000000000ULL, 0xFFFFF80000800000ULL, 0xFFFFE00001000000ULL,
                                 0xFFFFE00002000000ULL, 0xFFFFE00003000000ULL, 0xFFFFE00004000000ULL};
// Output is compared verbatim, so each prefix's spacing, including the second one's, must match
// what !emem prints.
const char* const kBoundLines[] = {
    "begin_kernel_memory = ",   "end_kernel_memory =",   "begin_ncextended_memory = ",
    "end_ncextended_memory = ", "begin_extended_memory = ", "end_extended_memory = ",
};
// Free-region bounds: user/sys, extended, nc-extended.
const std::uint64_t kFreeBounds[] = {0x0000000000A00000ULL, 0x0000000000A40000ULL, 0xFFFFE00003100000ULL,
                                     0xFFFFE00003180000ULL, 0xFFFFE00001200000ULL, 0xFFFFE00001200400ULL};

// SetUp fills MemData's bounds and empties every region; place then lays out one region's queues,
// and regionText builds the text !emem is expected to print for it.
class MemoryMap64 : public DrvObjViews64 {
protected:
    void SetUp() override
    {
        DrvObjViews64::SetUp();
        // Printed as MemData_p at the top of every region's text.
        memData = symbol("VERIDADOR!MemData");
        auto data = target->global("VERIDADOR!MemData", "MemData");
        const char* bounds[] = {"begin_kernel_memory",   "end_kernel_memory",   "begin_ncextended_memory",
                                "end_ncextended_memory", "begin_extended_memory", "end_extended_memory"};
        for (int i = 0; i < 6; ++i)
            data.set(bounds[i], kBounds[i]);
        const char* free[] = {"user_mem_ptr",     "sys_mem_ptr",         "extended_mem_ptr",
                              "end_extended_mem_ptr", "nc_extended_mem_ptr", "end_nc_extended_mem_ptr"};
        for (int i = 0; i < 6; ++i)
            data.set(free[i], kFreeBounds[i]);
        // An empty region still gets each queue linked as a circle of just its own link node, so
        // it prints no rows.
        for (std::uint32_t r = 0; r < kRegions; ++r)
            place(r, {});
    }

    std::string path(std::uint32_t region, const std::string& member) const
    {
        // For example, path(2, "mp_count") gives "malloc_info_a[2].mp_count", and an empty member
        // names the region itself.
        return "malloc_info_a[" + std::to_string(region) + "]" + (member.empty() ? "" : "." + member);
    }
    std::uint64_t regionAddress(std::uint32_t region)
    {
        // This is the address regionText prints as malloc_p.
        return target->global("VERIDADOR!MemData", "MemData").at(path(region, ""));
    }
    // A descriptor's link node sits at record + linksOffset(), and its element field points back
    // to the record start.
    std::uint64_t linksOffset() const { return target->module("veridador").place("MEMORY", "links").offset; }

    // Region r with its queues as circles through their own link node.
    void place(std::uint32_t r, const RegionValues& v)
    {
        auto data = target->global("VERIDADOR!MemData", "MemData");
        data.set(path(r, "mp_count"), v.descriptors);
        for (int q = 0; q < 3; ++q) {
            data.set(path(r, std::string(kQueues[q]) + ".numberOfEntries"), v.entries[q]);
            // The queue's own link node inside MemData heads the circle, so a walk ends when it
            // comes back here.
            std::uint64_t own = data.at(path(r, std::string(kQueues[q]) + ".links"));
            std::vector<std::uint64_t> nodes{own};
            for (const Descriptor& d : v.queues[q]) {
                // next is shared across place calls, so in AllRegions region 0 takes indexes 0..3
                // and region 4's descriptor takes index 4, which is why regionText is then called
                // with first = 4.
                std::uint64_t at = kDescriptors + 0x100 * next++;
                rec("MEMORY", at).set("start_p", d.start).set("end_p", d.end).set("size", d.size);
                rec("MEMORY_LINKS", at + linksOffset()).set("element", at);
                nodes.push_back(at + linksOffset());
            }
            // Each node points to the next and the last wraps to own: with two descriptors A and B
            // this gives own -> A -> B -> own.
            for (std::size_t i = 0; i < nodes.size(); ++i)
                host.memory.put64(nodes[i] + target->module("veridador").place("MEMORY_LINKS", "nextPtr").offset,
                                  nodes[(i + 1) % nodes.size()]);
        }
    }

    // The text of region r, its descriptors numbered from first in placing order; the six bounds
    // are 0 when MemData was not read.
    std::string regionText(std::uint32_t r, const RegionValues& v, std::size_t first, bool bounds = true)
    {
        std::string text = "\nMemory Allocation\n\nMemory pointer values\n" + printfText("MemData_p:%08llx\n", ull(memData));
        for (int i = 0; i < 6; ++i)
            text += kBoundLines[i] + printfText("%08llx\n", ull(bounds ? kBounds[i] : 0));
        text += "\n" + printfText("malloc_p:%08llx\n", ull(regionAddress(r))) + printfText("\nRegion %d\n", r) +
                printfText("Total allocated descriptors: %d\n", v.descriptors);
        const char* titles[] = {"\nAllocated space\n---------------\nTotal allocations: ",
                                "\n\nFree List Memory\n----------\nTotal free chunks: ",
                                "\n\nFree space\n----------\nTotal free chunks: "};
        // d counts across all three queues in the order place allocated them: in busyRegion rows 0
        // and 1 are allocated, 2 is the free list and 3 free space.
        std::size_t d = first;
        for (int q = 0; q < 3; ++q) {
            // A zero count drops the heading and column header, yet the queue's rows below still
            // print.
            if (v.entries[q] != 0)
                text += titles[q] + printfText("%d\n", v.entries[q]) +
                        "\n   memctl             Start               End          Size       Name  \n"
                        "----------------- ------------------ ---------------- --------- ---------\n";
            for (const Descriptor& desc : v.queues[q])
                text += printfText("%08llx  %08llx   %08llx %9d  %s\n", ull(kDescriptors + 0x100 * d++), ull(desc.start),
                                   ull(desc.end), desc.size, q == 0 ? "NULL" : "Free Space");
        }
        // Regions 0, 1 and 4 take kFreeBounds pairs 0, 1 and 2; other regions print no free-region
        // line.
        const int freeRow = r == 0 ? 0 : r == 1 ? 1 : r == 4 ? 2 : -1;
        if (freeRow >= 0) {
            std::uint64_t b = kFreeBounds[2 * freeRow], e = kFreeBounds[2 * freeRow + 1];
            // Region 4's format has one more space before Free Region; region 0's size is 0xA40000
            // - 0xA00000 = 0x40000, printed as 262144.
            text += printfText(r == 4 ? "\n%08llx  %08llx   %9d  Free Region\n" : "\n%08llx  %08llx   %9d Free Region\n", ull(b),
                               ull(e), static_cast<std::uint32_t>(e - b));
        }
        return text;
    }

    std::uint64_t memData = 0;
    // Number of descriptors placed so far in the current test, giving each its own record address.
    std::uint64_t next = 0;
};

// Fills all three queues with four descriptors; the free-space queue keeps one descriptor linked
// while its count is 0.
RegionValues busyRegion()
{
    RegionValues v;
    v.descriptors = 5;
    v.entries[0] = 2;
    v.queues[0] = {{0xFFFFE00010000000ULL, 0xFFFFE00010000FFFULL, 0x1000}, {0xFFFFE00010001000ULL, 0xFFFFE00010001FFFULL, 0x1000}};
    v.entries[1] = 1;
    v.queues[1] = {{0xFFFFE00010002000ULL, 0xFFFFE0001000203FULL, 64}};
    // A count of 0 prints no heading, but the walk still runs.
    v.entries[2] = 0;
    v.queues[2] = {{0xFFFFE00010003000ULL, 0xFFFFE000100033FFULL, 1024}};
    return v;
}

// "-1" prints all six regions in order, no argument prints region 0 alone, and "4" region 4 alone.
TEST_F(MemoryMap64, AllRegions)
{
    RegionValues busy = busyRegion();
    place(0, busy);
    RegionValues one;
    one.descriptors = 1;
    one.entries[0] = 1;
    one.queues[0] = {{0xFFFFE00003100000ULL, 0xFFFFE00003100FFFULL, 4096}};
    place(4, one);
    std::string want;
    for (std::uint32_t r = 0; r < kRegions; ++r)
        want += regionText(r, r == 0 ? busy : r == 4 ? one : RegionValues{}, r == 4 ? 4 : 0);
    EXPECT_EQ(testkit::run("emem", "-1"), want);
    EXPECT_EQ(testkit::run("emem", ""), regionText(0, busy, 0));
    EXPECT_EQ(testkit::run("emem", "4"), regionText(4, one, 4));
}

TEST_F(MemoryMap64, RegionOutsideTheMapIsRefused)
{
    // Each refused value, 0x80000000 included, must give the message without any memory read or
    // expression evaluation.
    for (const char* args : {"6", "-2", "0x80000000"}) {
        SCOPED_TRACE(args);
        host.clearLogs();
        EXPECT_EQ(testkit::run("emem", args), "Enter a value for region between -1 and 5\n");
        EXPECT_TRUE(host.reads.empty());
        EXPECT_TRUE(host.expressions.empty());
    }
}

// The host refuses MemData as a record; its fields are still answered one by one. The bounds are
// not read then and show 0.
TEST_F(MemoryMap64, UnreadableMemDataShowsTheBoundsAsZero)
{
    EXPECT_EQ(testkit::run("emem", "2"), regionText(2, {}, 0));
    // Only the whole-record dump of MemData (no fields) fails; every other request goes to the
    // captured original handler.
    host.typedReads = [answers = host.typedReads](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        if (request == extapi::IG_DUMP_SYMBOL_INFO && param->nFields == 0 && std::string(param->sName) == "MemData")
            return 1;
        return answers(request, data, size);
    };
    EXPECT_EQ(testkit::run("emem", "2"),
              printfText("Error in reading MemData at 0x%llx\n", ull(memData)) + regionText(2, {}, 0, false));
}

// A failed read ends the map with its text; the map is tried three times in all, each failure
// followed by the attempts left.
TEST_F(MemoryMap64, FailedReadEndsTheMapAndIsRetriedTwice)
{
    RegionValues busy = busyRegion();
    place(0, busy);
    // Descriptor 1's start_p is unreadable, so descriptor 0's row prints and the text stops before
    // descriptor 1's row.
    host.memory.failReads(kDescriptors + 0x100 + target->module("veridador").place("MEMORY", "start_p").offset, 8);
    std::string want = regionText(0, busy, 0);
    want = want.substr(0, want.find(printfText("%08llx  ", ull(kDescriptors + 0x100)))) +
           printfText("Err reading MEMORY field:start_p at %llx\n", ull(kDescriptors + 0x100));
    EXPECT_EQ(testkit::run("emem", "0"), want + "Retrying : Attempts left 2\n" + want + "Retrying : Attempts left 1\n" +
                                             want + "Retrying : Attempts left 0\n");
}

// A free queue's heading comes before its first link is read. A null link is read like any other:
// its element cannot be read at 0, and the map is retried.
TEST_F(MemoryMap64, AFreeQueuesFirstLinkIsReadAfterItsHeading)
{
    RegionValues busy = busyRegion();
    place(0, busy);
    const std::uint64_t nextPtr = target->module("veridador").place("MEMORY_LINKS", "nextPtr").offset;
    auto ownNode = [&](const char* queue) {
        return target->global("VERIDADOR!MemData", "MemData").at(path(0, std::string(queue) + ".links"));
    };
    struct Case {
        const char* queue;
        bool unreadable;  // else its first link is 0
        std::size_t descriptor;  // the first one not shown
        std::string failure;
    };
    // free_memory's first link of 0 hides descriptor 3, its only row; an unreadable free_list link
    // hides descriptor 2.
    const Case cases[] = {
        {"free_memory", false, 3, "Err reading MEMORY_LINKS field:element at 0\n"},
        {"free_list", true, 2, printfText("Err reading MEMORY_LINKS field:nextPtr at %llx\n", ull(ownNode("free_list")))},
    };
    const std::string whole = regionText(0, busy, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // Cases share one map; the free_memory change made first does not affect the second, whose
        // output stops earlier at the free list.
        if (c.unreadable)
            host.memory.failReads(ownNode(c.queue) + nextPtr, 8);
        else
            host.memory.put64(ownNode(c.queue) + nextPtr, 0);
        const std::string want =
            whole.substr(0, whole.find(printfText("%08llx  ", ull(kDescriptors + 0x100 * c.descriptor)))) + c.failure;
        EXPECT_EQ(testkit::run("emem", "0"), want + "Retrying : Attempts left 2\n" + want +
                                                 "Retrying : Attempts left 1\n" + want + "Retrying : Attempts left 0\n");
    }
}

// The target is live: a read that fails once prints whole at the next try.
TEST_F(MemoryMap64, ARetryCanPrintTheWholeMap)
{
    RegionValues busy = busyRegion();
    place(0, busy);
    // Only the first single-field read of start_p fails; later ones reach the real handler.
    int failures = 1;
    host.typedReads = [answers = host.typedReads, &failures](std::uint16_t request, void* data,
                                                             std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        if (request == extapi::IG_DUMP_SYMBOL_INFO && param->nFields == 1 &&
            std::string(param->Fields[0].fName) == "start_p" && failures > 0) {
            --failures;
            return 1;
        }
        return answers(request, data, size);
    };
    const std::string whole = regionText(0, busy, 0);
    // The partial text stops before descriptor 0's row, since its start_p read fails first.
    const std::string partial = whole.substr(0, whole.find(printfText("%08llx  ", ull(kDescriptors)))) +
                                printfText("Err reading MEMORY field:start_p at %llx\n", ull(kDescriptors));
    EXPECT_EQ(testkit::run("emem", "0"), partial + "Retrying : Attempts left 2\n" + whole);
}

// A queue whose circle never reaches its own node stops at the walk bound; a break ends the map.
TEST_F(MemoryMap64, CyclicQueueAndBreak)
{
    RegionValues busy = busyRegion();
    place(3, busy);
    const std::string full = regionText(3, busy, 0);
    const std::string second = printfText("%08llx  ", ull(kDescriptors + 0x100));
    // The break comes after one poll: output ends before the second allocated row and the sticky
    // abort is set.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("emem", "3"), full.substr(0, full.find(second)));
    EXPECT_NE(brendl::stickyAbort, 0u);

    // The second descriptor's node links back to the first's.
    host.memory.put64(kDescriptors + 0x100 + linksOffset() +
                          target->module("veridador").place("MEMORY_LINKS", "nextPtr").offset,
                      kDescriptors + linksOffset());
    const std::string first = printfText("%08llx  ", ull(kDescriptors));
    const std::size_t rows = full.find(first);
    const std::string rowText = full.substr(rows, full.find(second) - rows);
    // Index just past descriptor 1's row, where the visited-node message is expected.
    const std::size_t afterSecond = full.find("\n", full.find(second)) + 1;
    // The cycle ends the allocated list only: the free lists follow as on the sound map.
    EXPECT_EQ(testkit::run("emem", "3"),
              full.substr(0, afterSecond) +
                  printfText("List walk stopped: 0x%llx was already visited.\n", ull(kDescriptors + linksOffset())) +
                  full.substr(afterSecond));
    // With a bound of one step, only the first allocated row prints, then the bound message, and
    // nothing after it.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("emem", "3"), full.substr(0, rows) + rowText + "List walk stopped after 1 elements.\n");
}

TEST_F(MemoryMap64, RetiredMcbFinders)
{
    // Every retired command, whatever its arguments, prints the fixed text without a single memory
    // read.
    for (const char* command : {"findmcb", "findmcbnext", "findmcbrangenext"})
        for (const char* args : {"", "-1", "0x1234 0x5678"}) {
            SCOPED_TRACE(std::string(command) + " " + args);
            host.clearLogs();
            EXPECT_EQ(testkit::run(command, args), "This Macro is No more supported");
            EXPECT_TRUE(host.reads.empty());
        }
}

}  // namespace
