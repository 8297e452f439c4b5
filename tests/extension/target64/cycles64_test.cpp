// Damaged lists that close into a cycle, one command of each family of the 64-bit-target flavour
// over its family's fixture module: the walk stops where it comes back, with one line naming the
// element met again, and the output stays a few lines long.
#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs one list-walking command per row over a target built from that row's fixture modules, with
// two elements linked into a cycle. Each run's output must name the element met again exactly
// once, stay within kMostLines lines and write nothing to the target. Each Row holds the command,
// its modules at fixed bases, and a place function. That function writes the cycle into the target
// and returns the command's arguments with the element expected to recur. The kit is reset and
// reloaded before each row, and the host's typed answers are rebuilt from that row's module paths.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
// The base of the second module, used only by the membroker row.
constexpr std::uint64_t kSmdBase = 0xFFFFF80002000000ull;
// Two elements of each cycle, and an address that names nothing.
constexpr std::uint64_t kFirst = 0xFFFFF80040001000ull, kSecond = 0xFFFFF80040002000ull;
// It serves as the argument for rows whose walk starts from a holder record rather than from the
// cycle itself.
constexpr std::uint64_t kElsewhere = 0xFFFFF80040003000ull;
// A cycle of two elements is told in a few dozen lines at most.
constexpr std::size_t kMostLines = 60;

// Gives lowercase hex without a 0x prefix; callers add "0x" where the command or the expected line
// needs it.
std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

struct Placed {
    std::string args;
    std::uint64_t cameBack;  // the element the walk meets again
};

struct Row {
    const char* command;
    std::vector<testkit::FixtureModule> modules;
    std::function<Placed(testkit::TypedTarget&, testkit::FakeHost&)> place;
};

// The table is built once, on the first call, and shared by every later call.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {"genpool",
         {{POOLS_MSGS_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost&) {
             // The two pools point at each other and the global queue starts at the first, so the
             // walk goes first, second, then meets the first again.
             t.record("GENERIC_POOL", kFirst).set("blackbox.poolQueue.nextPtr", kSecond);
             t.record("GENERIC_POOL", kSecond).set("blackbox.poolQueue.nextPtr", kFirst);
             t.global("VERIDADOR!genericPoolQueue", "GENERIC_POOL_QUEUE").set("queue", kFirst);
             return Placed{"", kFirst};
         }},
        {"emm_list",
         {{NV_FED_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost&) {
             t.record("EMM_MEMORY_VECTOR", kFirst).set("next", kSecond);
             t.record("EMM_MEMORY_VECTOR", kSecond).set("next", kFirst);
             // The command takes the first element's address as its argument.
             return Placed{"0x" + hex(kFirst), kFirst};
         }},
        {"membroker_client_info",
         {{XD_VERIDADOR_MODULE, kVeridadorBase}, {XD_SMD_MODULE, kSmdBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost& host) {
             auto globals = t.global("Smd!SmdGlobals", "Smd!SMD_GLOBALS");
             globals.set("MemBroker.IsBrokerInitialized", 1);
             // The head is taken from where the global record places ClientListHead, so the head's
             // LIST_ENTRY is written at that same address.
             const std::uint64_t head = globals.at("MemBroker.ClientListHead");
             // The second client leads back to the first, never to the head.
             t.record("Smd!MEM_BROKER_CLIENT_INFO", kFirst);
             t.record("Smd!MEM_BROKER_CLIENT_INFO", kSecond);
             t.record("Smd!LIST_ENTRY", head).set("Flink", kFirst).set("Blink", kSecond);
             t.record("Smd!LIST_ENTRY", kFirst).set("Flink", kSecond).set("Blink", head);
             t.record("Smd!LIST_ENTRY", kSecond).set("Flink", kFirst).set("Blink", kFirst);
             // The argument is passed without a 0x prefix, so the host is told what that text
             // resolves to.
             host.resolve(hex(kElsewhere), kElsewhere);
             return Placed{hex(kElsewhere), kFirst};
         }},
        {"lccrbq",
         {{BACKEND_BOOT_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost& host) {
             t.record("LCC_RB", kFirst).set("n_ptr", kSecond);
             t.record("LCC_RB", kSecond).set("n_ptr", kFirst);
             // The symbol holds the first block's address, which the walk starts from.
             host.memory.put64(t.symbol("VERIDADOR!lcc_rbq_h_ptr"), kFirst);
             return Placed{"", kFirst};
         }},
        {"cmrbq",
         {{CM_REQUESTS_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost&) {
             // qcnt equals the chain's length; the row still expects the revisit line, so the walk
             // goes on past the count to meet kFirst again.
             t.global("VERIDADOR!cm_request_queue", "QUEUE_HEADER").set("first", kFirst).set("qcnt", 2);
             t.record("CM_REQUEST", kFirst).set("next", kSecond);
             t.record("CM_REQUEST", kSecond).set("next", kFirst);
             return Placed{"", kFirst};
         }},
        {"ca_heap",
         {{CAQE_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost&) {
             t.record("CA_HEAP", kFirst).set("next", kSecond).set("len", 10);
             t.record("CA_HEAP", kSecond).set("next", kFirst).set("len", 20);
             return Placed{"0x" + hex(kFirst), kFirst};
         }},
        {"raid_freed_list",
         {{BIND_REQUESTS_MODULE, kVeridadorBase}},
         [](testkit::TypedTarget& t, testkit::FakeHost&) {
             // The sub-IOTS record at kElsewhere is the argument, and its freed_list leads into
             // the cycle.
             t.record("RAID_SUB_IOTS", kElsewhere).set("freed_list", kFirst);
             t.record("BM_MEMORY_VECTOR", kFirst).set("next", kSecond);
             t.record("BM_MEMORY_VECTOR", kSecond).set("next", kFirst);
             return Placed{"0x" + hex(kElsewhere), kFirst};
         }},
    };
    return table;
}

class Cycles64 : public testkit::ExtensionTest {
protected:
    // Clears the host callbacks each row installs, so they do not outlive the fixture.
    void TearDown() override
    {
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }
};

TEST_F(Cycles64, EachWalkStopsOnceWhereItComesBack)
{
    for (const Row& row : rows()) {
        testkit::resetAll();
        testkit::load();
        testkit::TypedTarget target(row.modules, host.memory);
        std::vector<std::string> paths;
        for (const testkit::FixtureModule& m : row.modules)
            paths.push_back(m.image);
        // Answers cover every module of the row, so two-module rows can resolve types in either
        // one.
        host.typedReads = testkit::makeTypedAnswers(paths);
        target.answerExpressions(host);
        const Placed placed = row.place(target, host);
        // Logs are cleared after placing, so the output and the write check see only the command's
        // run.
        host.clearLogs();

        const std::string output = testkit::run(row.command, placed.args);
        const std::string line = "List walk stopped: 0x" + hex(placed.cameBack) + " was already visited.\n";
        const std::size_t at = output.find(line);
        EXPECT_NE(at, std::string::npos) << row.command << "\n" << output;
        // Searching again from one past the match ensures no second stop line follows the first.
        EXPECT_EQ(output.find("List walk stopped", at + 1), std::string::npos) << row.command << "\n" << output;
        EXPECT_LE(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')), kMostLines)
            << row.command << "\n" << output;
        EXPECT_TRUE(host.writes.empty()) << row.command;
    }
}

}  // namespace
