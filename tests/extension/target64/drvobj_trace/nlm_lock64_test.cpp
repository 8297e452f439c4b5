// !nlmlock and !nlmlockq of the 64-bit-target flavour over the back-end fixture module: one lock
// request, and the three per-unit queue arrays with circular queues whose header is the sentinel.
#include "drvobj64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace {

using namespace drvobj64;

constexpr std::uint64_t kRequests = 0xFFFFE00000400000ULL;
constexpr std::uint32_t kUnits = 4134;
const char* const kArrays[] = {"VERIDADOR!NLM_read_lock_hdr", "VERIDADOR!NLM_write_lock_hdr",
                               "VERIDADOR!NLM_wait_lock_hdr"};
const std::string kHeadings = "NLM Read Lock Queue: \nNLM Write Lock Queue: \nNLM Wait Lock Queue: \n";

class LockViews64 : public DrvObjViews64 {
protected:
    static std::uint64_t request(std::uint32_t i) { return kRequests + 0x100 * i; }
    std::uint64_t offsetOf(const char* type, const char* field) const
    {
        return target->module("veridador").place(type, field).offset;
    }
    std::uint64_t header(std::uint32_t array, std::uint32_t unit) const
    {
        return symbol(kArrays[array]) + std::uint64_t{unit} * typeSize("QUEUE_HEADER");
    }
    // Every queue empty: each header's first is the header itself. Each array is written whole:
    // one put per header would copy the module's image each time.
    void idle()
    {
        const std::uint64_t first = offsetOf("QUEUE_HEADER", "first"), size = typeSize("QUEUE_HEADER");
        for (const char* array : kArrays) {
            std::vector<std::uint8_t> headers(kUnits * size);
            for (std::uint64_t unit = 0; unit < kUnits; ++unit) {
                const std::uint64_t at = symbol(array) + unit * size;
                std::memcpy(headers.data() + unit * size + first, &at, sizeof at);
            }
            host.memory.put(symbol(array), headers.data(), headers.size());
        }
    }
    // The requests linked in order from the unit's header, the last linking to end (the header
    // when end is not given).
    void queue(std::uint32_t array, std::uint32_t unit, const std::vector<std::uint64_t>& requests,
               std::uint64_t end = ~0ULL)
    {
        std::uint64_t h = header(array, unit);
        host.memory.put64(h + offsetOf("QUEUE_HEADER", "first"), requests.empty() ? h : requests[0]);
        for (std::size_t i = 0; i < requests.size(); ++i)
            rec("LOCK_REQUEST", requests[i])
                .set("fd", 0x40 + i)
                .set("q_element.next", i + 1 < requests.size() ? requests[i + 1] : end == ~0ULL ? h : end);
    }
    static std::vector<std::uint64_t> requests(std::uint32_t first, std::uint32_t count)
    {
        std::vector<std::uint64_t> all;
        for (std::uint32_t i = 0; i < count; ++i)
            all.push_back(request(first + i));
        return all;
    }
};

TEST_F(LockViews64, LockRequest)
{
    const std::uint64_t at = request(0);
    rec("LOCK_REQUEST", at)
        .set("sptbl_ptr", 0xFFFFE00000777000ULL)
        .set("fd", 0x2001)
        .set("lun", 0x101)
        .set("flags", 0x13)
        .set("start", 0x100000000ULL)
        .set("mid_end", 0x100000080ULL)
        .set("mid_start", 0x100000100ULL)
        .set("end", 0x1FFFFFFFFULL);
    const std::string want = printfText("LOCK_REQUEST: 0x%llx\n", ull(at)) + "    SPTBL Pointer:    0xffffe00000777000\n"
                             "    VID:              0x2001\n"
                             "    LUN:              0x101\n"
                             "    Flags:            0x13\n"
                             "        Unknown LOCK_REQUEST flag\n"
                             "        LOCK_FLAG_WRITE\n"
                             "        LOCK_FLAG_READ\n"
                             "    Start:            0x100000000\n"
                             "    Mid End:          0x100000080\n"
                             "    Mid Start:        0x100000100\n"
                             "    End:              0x1ffffffff\n" +
                             printfText("    Message:          0x%llx\n", ull(at + offsetOf("LOCK_REQUEST", "message"))) +
                             "\n";
    EXPECT_EQ(testkit::run("nlmlock", printfText("%llx", ull(at)).c_str()), want);
}

TEST_F(LockViews64, ArgumentTexts)
{
    EXPECT_EQ(testkit::run("nlmlock", ""), "");
    // Blanks only: the request at address 0, whose reads fail.
    EXPECT_EQ(testkit::run("nlmlock", "  "),
              "LOCK_REQUEST: 0x0\n" +
                  printfText("Error:Failed to Read address from 0x%llx for LOCK_REQUEST\n",
                             ull(offsetOf("LOCK_REQUEST", "sptbl_ptr"))) +
                  "Err reading LOCK_REQUEST field:fd at 0\n");
}

TEST_F(LockViews64, IdleQueuesPrintTheirHeadingsOnly)
{
    idle();
    EXPECT_EQ(testkit::run("nlmlockq", ""), kHeadings);
}

// Four addresses to a line, each but a queue's last followed by the separator; one unit per
// queue length.
TEST_F(LockViews64, RequestsFourToALine)
{
    auto line = [](const std::vector<std::uint64_t>& r, std::size_t from, std::size_t to, bool more) {
        std::string text = "        ";
        for (std::size_t i = from; i < to; ++i)
            text += printfText("0x%llx%s", ull(r[i]), i + 1 < to || more ? ", " : "");
        return text + "\n";
    };
    struct Case {
        std::uint32_t unit;
        std::uint32_t count;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
    };
    const Case cases[] = {
        {1, 1, {{0, 1}}},
        {2, 4, {{0, 4}}},
        {7, 6, {{0, 4}, {4, 6}}},
        {9, 8, {{0, 4}, {4, 8}}},
    };
    idle();
    std::string want = "NLM Read Lock Queue: \n";
    std::uint32_t next = 0;
    for (const Case& c : cases) {
        const std::vector<std::uint64_t> r = requests(next, c.count);
        next += c.count;
        queue(0, c.unit, r);
        want += printfText("    LU %d\n", c.unit);
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            want += line(r, c.lines[i].first, c.lines[i].second, i + 1 < c.lines.size());
    }
    queue(2, kUnits - 1, {request(40)});
    want += "NLM Write Lock Queue: \nNLM Wait Lock Queue: \n" +
            printfText("    LU %d\n        0x%llx\n", kUnits - 1, ull(request(40)));
    EXPECT_EQ(testkit::run("nlmlockq", ""), want);
}

// A link of 0 ends its queue (a first of 0 is an empty queue); the command goes on with the next
// unit.
TEST_F(LockViews64, ZeroLinkEndsTheQueue)
{
    idle();
    queue(1, 2, requests(0, 2), 0);
    host.memory.put64(header(1, 3) + offsetOf("QUEUE_HEADER", "first"), 0);
    queue(1, 5, {request(5)});
    EXPECT_EQ(testkit::run("nlmlockq", ""),
              "NLM Read Lock Queue: \nNLM Write Lock Queue: \n" +
                  printfText("    LU 2\n        0x%llx, 0x%llx\n", ull(request(0)), ull(request(1))) +
                  printfText("    LU 5\n        0x%llx\n", ull(request(5))) + "NLM Wait Lock Queue: \n");
}

// A link that cannot be read reads as 0 after its report and ends the queue.
TEST_F(LockViews64, UnreadableLinkEndsTheQueue)
{
    idle();
    queue(0, 1, requests(0, 3));
    const std::uint64_t link = request(1) + offsetOf("LOCK_REQUEST", "q_element") + offsetOf("QUEUE_ELEMENT", "next");
    host.memory.failReads(link, 8);
    EXPECT_EQ(testkit::run("nlmlockq", ""),
              "NLM Read Lock Queue: \n" + printfText("    LU 1\n        0x%llx, 0x%llx", ull(request(0)), ull(request(1))) +
                  printfText("Error:Failed to Read address from 0x%llx for QUEUE_HEADER\n", ull(link)) + "\n" +
                  "NLM Write Lock Queue: \nNLM Wait Lock Queue: \n");
}

// A queue that never comes back to its header ends where it comes back (the line ended first)
// and the later queues follow; the spent budget ends the command.
TEST_F(LockViews64, CyclicQueueStops)
{
    idle();
    queue(0, 4, requests(0, 2), request(0));
    EXPECT_EQ(testkit::run("nlmlockq", ""),
              "NLM Read Lock Queue: \n    LU 4\n" + printfText("        0x%llx, 0x%llx, \n", ull(request(0)), ull(request(1))) +
                  printfText("List walk stopped: 0x%llx was already visited.\n", ull(request(0))) +
                  "NLM Write Lock Queue: \nNLM Wait Lock Queue: \n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("nlmlockq", ""), "NLM Read Lock Queue: \n    LU 4\n" +
                                                printfText("        0x%llx, \n", ull(request(0))) +
                                                "List walk stopped after 1 elements.\n");
}

// A break before a unit or a request ends the command.
TEST_F(LockViews64, BreakEndsTheWalk)
{
    idle();
    queue(0, 0, requests(0, 3));
    host.breakAfterPolls(2);  // unit 0, its first request, then the break
    EXPECT_EQ(testkit::run("nlmlockq", ""), "NLM Read Lock Queue: \n    LU 0\n" + printfText("        0x%llx, ", ull(request(0))));
    EXPECT_NE(brendl::stickyAbort, 0u);
    host.breakAfterPolls(10);
    EXPECT_EQ(testkit::run("nlmlockq", ""), "NLM Read Lock Queue: \n    LU 0\n" +
                                                printfText("        0x%llx, 0x%llx, 0x%llx\n", ull(request(0)), ull(request(1)),
                                                           ull(request(2))));
    EXPECT_NE(brendl::stickyAbort, 0u);
}

}  // namespace
