// The fixture of the configuration-manager views' tests: requests with their request blocks,
// queue headers and CM_DB_OP at their symbols, the driver clock, and the check that no view writes
// target memory.
#pragma once

#include "cmdb_records.h"
#include "extension_kit.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace cmdbtest {

using testkit::RecordImage;

constexpr std::uint32_t kClock = 0x80100000;
constexpr std::uint32_t kRequestQueue = 0x80200000;
constexpr std::uint32_t kBusyQueue = 0x80200100;
constexpr std::uint32_t kDbOp = 0x80300000;
constexpr std::uint32_t kCurrentPageOp = 0x80400000;
constexpr std::uint32_t kAdmPointer = 0x80500000;
constexpr std::uint32_t kAdm = 0x90000000;
constexpr std::uint32_t kClockNow = 2000;  // 200.0 seconds

// Request n of the fixture, and its request block.
constexpr std::uint32_t request(std::uint32_t n) { return 0x81000000 + 0x1000 * n; }
constexpr std::uint32_t block(std::uint32_t n) { return 0x82000000 + 0x100 * n; }

class CmdbTest : public testkit::ExtensionTest {
public:
    const brendl::CmdbLayouts& L = testkit::cmdbLayouts();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.resolve("VERIDADOR!the_clock", kClock);
        host.memory.put32(kClock, kClockNow);
        host.resolve("VERIDADOR!cm_request_queue", kRequestQueue);
        host.resolve("VERIDADOR!cm_raid_group_busy_queue", kBusyQueue);
        host.resolve("VERIDADOR!cm_db_op", kDbOp);
        host.resolve("VERIDADOR!curr_page_op", kCurrentPageOp);
    }

    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // A request that is created at created and links to next, with a request block of opcode 2 when
    // withBlock.
    RecordImage requestImage(std::uint32_t n, std::uint32_t next, bool withBlock = true) {
        RecordImage r = testkit::cmRequestImage(next, withBlock ? block(n) : 0);
        if (withBlock)
            testkit::requestBlockImage(2).place(host.memory, block(n));
        return r;
    }
    void place(const RecordImage& image, std::uint32_t address) { image.place(host.memory, address); }

    // count requests from request(first), each linked to the next, the last to last.
    void placeChain(std::uint32_t first, std::uint32_t count, std::uint32_t last = 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t n = first + i;
            place(requestImage(n, i + 1 < count ? request(n + 1) : last).set(L.request.state, 0x0100 + i), request(n));
        }
    }

    void placeQueue(std::uint32_t address, std::uint32_t first, std::uint32_t count) {
        place(testkit::queueHeaderImage(first, count), address);
    }

    // What fn printed.
    std::string printed(const std::function<void()>& fn) {
        std::size_t mark = host.output.size();
        fn();
        return host.output.substr(mark);
    }

    std::string run(const char* command, const char* args = "") { return testkit::run(command, args); }
};

// The row of a fixture request as the queue tables print it: request n in state 0x0100 + i, age
// 200.0 seconds (created at 0), every other column 0.
std::string row(std::uint32_t n, std::uint32_t i);
// The column header of the queue tables.
extern const char* const kColumns;

}  // namespace cmdbtest
