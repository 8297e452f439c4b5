// Walks whose chain ends short of their count, and the message queue walked past its count, end
// to end: the console host in the local role over a target image of each family's fixture module,
// the 64-bit-target library loaded. A zero link met before the count is read like any other
// address: the view prints that read's failure text with its effect.
#include "typed_target.h"

#include "printf_text.h"
#include "sparse_memory.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80040000000ull;

std::uint64_t at(unsigned i) { return kRecords + 0x1000ull * i; }

unsigned long long ull(std::uint64_t v) { return v; }

// The host's report of a failed request; the views' own lines are what these cases compare.
const char kReport[] = "Trelvo -- error from request to jtrace.sys\nBad address\n";

std::string withoutReports(std::string text)
{
    for (std::size_t found; (found = text.find(kReport)) != std::string::npos;)
        text.erase(found, sizeof kReport - 1);
    return text;
}

// What one command printed: the text between the prompt it was typed at and the next prompt.
std::string commandOutput(const std::string& out)
{
    const std::size_t end = out.rfind("> ");
    if (end == std::string::npos || end == 0)
        return "<no prompt>\n" + out;
    const std::size_t begin = out.rfind("> ", end - 1);
    return begin == std::string::npos ? "<one prompt>\n" + out : out.substr(begin + 2, end - begin - 2);
}

struct Case {
    const char* name;
    const char* module;
    // Places the records and gives the command line.
    std::function<std::string(testkit::TypedTarget&, testkit::SparseMemory&)> place;
    // The command's whole output, or (whole false) a piece of it.
    std::function<std::string(testkit::TypedTarget&)> expected;
    bool whole = true;
    // How the output ends, where only a piece is given.
    std::string tail{};
};

// One LCC request block's lines in the request-queue form, its two pointers 0.
std::string lccBlockLines()
{
    return "Command         : 11\n\tLCC POLL \nCommand Status  : 4\n\tLCC_REQUEST_DONE\nEnclosure Addr  : 2\n"
           "Param1          : 0x000000a1\nParam2          : 0x000000b1\nTime Out ID     : 7\nAsync Request   : TRUE\n"
           "Prev. Pointer   : 0x00000000\nNext Pointer    : 0x00000000\n\n\n";
}

// A queue of the environment's global record counting 3 requests, its one request linking to 0.
std::function<std::string(testkit::TypedTarget&, testkit::SparseMemory&)> lccQueue(const char* queue,
                                                                                  const char* command)
{
    return [=](testkit::TypedTarget& t, testkit::SparseMemory&) {
        t.global("VERIDADOR!cm_environ_global", "CM_environGlobal_T")
            .set(std::string(queue) + ".qcnt", 3)
            .set(std::string(queue) + ".first", at(1));
        t.record("CM_LCC_REQUEST", at(1)).set("cm_lcc_rb", at(2)).set("next", 0);
        t.record("LCC_RB", at(2))
            .set("command", 17)
            .set("cmd_status", 4)
            .set("encl_addr", 2)
            .set("param1", 0xA1)
            .set("param2", 0xB1)
            .set("timeout_id", 7)
            .set("is_async_req", 1);
        return std::string(command);
    };
}

// The cache's ED queue: count entries, the chain of elements whose device words are given, the
// last linking to next; the cache's device id 7.
void edQueue(testkit::TypedTarget& t, std::uint32_t count, const std::vector<std::uint32_t>& devices,
             std::uint64_t next = 0)
{
    t.global("VERIDADOR!sys_cache_data", "CACHE_DRIVER_DATA").set("dev_id", 7);
    t.global("VERIDADOR!ED_event_q", "ED_EVENT_QUEUE").set("count", count).set("head", at(10));
    for (std::uint32_t i = 0; i < devices.size(); ++i)
        t.record("INTERNAL_MSG", at(10 + i))
            .set("message.m_tag.words[0]", devices[i])
            .set("next", i + 1 < devices.size() ? at(11 + i) : next);
}

std::string edTop(std::uint32_t count)
{
    return "Getting Cache VID from sys_cache_data\nGetting messges from the ED event queue for VID = 0x7\n" +
           testkit::printfText("ED Event queue has %llu entries\n", ull(count));
}

const std::vector<Case>& zeroLinkCases()
{
    static const std::vector<Case> cases = {
        // The count takes the walk to request 0, whose cm_lcc_rb read ends the command.
        {"lcc_complete_req_q", BACKEND_BOOT_MODULE, lccQueue("lcc_complete_request_queue", "!lcc_complete_req_q"),
         [](testkit::TypedTarget&) {
             return lccBlockLines() + "Err reading CM_LCC_REQUEST field:cm_lcc_rb at 0\n";
         }},
        {"diplex_initiated_msg_q", BACKEND_BOOT_MODULE,
         lccQueue("diplex_initiated_message_queue", "!diplex_initiated_msg_q"),
         [](testkit::TypedTarget&) {
             return lccBlockLines() + "Err reading CM_LCC_REQUEST field:cm_lcc_rb at 0\n";
         }},
        // Row 2 is the wrapper at 0: its first read by name fails and ends the command, without
        // the closing line.
        {"ed_event_q", POOLS_MSGS_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory& memory) {
             const std::uint64_t table = t.symbol("VERIDADOR!global_device_table");
             t.reserve(table + 8, 8);
             memory.put64(table + 8, at(20));
             t.record("DEVICE", at(20)).text("name", "dev");
             t.global("VERIDADOR!ED_event_q", "ED_EVENT_QUEUE").set("count", 2).set("head", at(1));
             t.record("INTERNAL_MSG", at(1))
                 .set("message.sender", 1)
                 .set("message.msg_type", 60)
                 .set("message.request_id", 0xA000)
                 .set("message.m_tag.words[0]", 1)
                 .set("next", 0);
             return std::string("!ed_event_q");
         },
         [](testkit::TypedTarget& t) {
             const std::uint64_t queue = t.symbol("VERIDADOR!ED_event_q");
             const std::uint64_t message = t.record("INTERNAL_MSG", at(1)).place("message").offset;
             char cell[32];
             std::snprintf(cell, sizeof cell, "[%15s]", "dev");
             char type[64];
             std::snprintf(type, sizeof type, "%43s", "MSG_CTLCMD_CONTROL");
             return testkit::printfText("Ed event queue is at: 0x%llx\n", ull(queue)) + "ed_event_queue count: 0x2 head: 0x" +
                    testkit::printfText("%llx", ull(at(1))) + testkit::printfText(" ptr:0x%llx\n", ull(queue)) +
                    "\nnum |       sender      |     request id     |                    type                    "
                    "|      receiver     |\n"
                    "----|-------------------|--------------------|--------------------------------------------"
                    "|-------------------|\n" +
                    "  1 | " + cell + " | 0xa000 |" + type + " | " + cell + " | \n" +
                    testkit::printfText("Err reading MESSAGE field:sender at %llx\n", ull(message));
         }},
        // The element at 0 is taken like any other (its device word cannot be read, so it does
        // not match); its next read ends the command without the final count.
        {"cedmsg short chain", CACHE_TRACE_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&) {
             edQueue(t, 3, {7});
             return std::string("!cedmsg 1");
         },
         [](testkit::TypedTarget&) { return edTop(3) + "Err reading INTERNAL_MSG field:next at 0\n"; }},
        // The request at 0 is read like any other: it cannot be opened. Its next link lies at
        // offset 0 in this layout, a field at address 0, whose data the host does not read and
        // answers as 0: the walk takes request 0 again, and the cycle stop ends it on a line of its
        // own.
        {"cmrbq", CM_REQUESTS_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&) {
             t.global("VERIDADOR!cm_request_queue", "QUEUE_HEADER").set("first", at(1)).set("qcnt", 1);
             t.record("CM_REQUEST", at(1)).set("next", 0);
             return std::string("!cmrbq");
         },
         [](testkit::TypedTarget&) { return testkit::printfText("CM REQUEST 0x%llX:   prev 0x0; next 0x0\n", ull(at(1))); }, false,
         "Error in reading CM_REQUEST at 0\nList walk stopped: 0x0 was already visited.\n"},
        // Two operations counted, one request linking to 0: the second is request 0, which cannot
        // be opened; its words cannot be read and keep the first one's values; the count ends
        // that queue and the other queues follow.
        {"cmdbop", CM_REQUESTS_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&) {
             t.global("VERIDADOR!cm_db_op", "CMDB").set("active_queue.first", at(1)).set("active_queue.qcnt", 2);
             t.record("CM_REQUEST", at(1))
                 .set("next", 0)
                 .set("u.db_op.command", 1)
                 .set("u.db_op.type", 0x200001)
                 .set("u.db_op.index", 7)
                 .set("u.db_op.size", 512);
             return std::string("!cmdbop");
         },
         [](testkit::TypedTarget&) {
             return std::string("\tIndex:7\n\tFru:0\n\tSize:512\n\n"
                                "Error in reading CM_REQUEST at 0DB Operations:\n\tCommand:1 (DB_READ)\n") +
                    "\tType:0x00200001 (";
         },
         false,
         "\tIndex:7\n\tFru:0\n\tSize:512\n\n"
         "There are no elements in the busy queue\nThere are no elements in the reservation queue\n"},
    };
    return cases;
}

// The message queue walked past its count to the end of its chain, and a ring ended by the cycle
// stop; the count of matching messages follows both.
const std::vector<Case>& pastCountCases()
{
    static const std::vector<Case> cases = {
        {"cedmsg 17 over count 3", CACHE_TRACE_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&) {
             std::vector<std::uint32_t> devices(17, 7);
             devices[5] = 9;
             edQueue(t, 3, devices);
             return std::string("!cedmsg 1");
         },
         [](testkit::TypedTarget&) { return edTop(3) + "The cache has 16 messages in ED event queue\n"; }},
        {"cedmsg ring", CACHE_TRACE_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&) {
             edQueue(t, 1, {7, 7}, at(10));
             return std::string("!cedmsg 1");
         },
         [](testkit::TypedTarget&) {
             return edTop(1) + testkit::printfText("List walk stopped: 0x%llx was already visited.\n", ull(at(10))) +
                    "The cache has 2 messages in ED event queue\n";
         }},
    };
    return cases;
}

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        testkit::SparseMemory memory;
        testkit::TypedTarget target({{c.module, kVeridadorBase}}, memory);
        const std::string command = c.place(target, memory);
        const std::string want = c.expected(target);
        std::string error;
        const std::string image = dir.file("target.img");
        ASSERT_TRUE(target.writeImage(image, &error)) << error;
        const hosttest::Outcome r = hosttest::runLocalConsole(
            TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n" + command + "\nq\n");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string got = withoutReports(commandOutput(r.out));
        if (c.whole) {
            EXPECT_EQ(got, want);
            continue;
        }
        EXPECT_NE(got.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << got;
        EXPECT_TRUE(got.size() >= c.tail.size() && got.compare(got.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
            << "want the end:\n" << c.tail << "\ngot:\n" << got;
    }
}

TEST(ZeroLinksConsole, AZeroLinkBeforeTheCountIsReadAndItsFailureShown) { runCases(zeroLinkCases()); }

TEST(ZeroLinksConsole, TheMessageQueueIsWalkedPastItsCountToItsEnd) { runCases(pastCountCases()); }

}  // namespace
