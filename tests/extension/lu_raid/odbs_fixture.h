// The fixture of the on-disk database service views' tests: the service record behind its global,
// a FRU_INFO table, two drive directories, an active set of three requests with sub-requests and
// FruIoReqs, and a busy queue; no view may write target memory.
#pragma once

#include "disk_service_records.h"
#include "extension_kit.h"

#include <cstdint>
#include <string>

namespace odbstest {

using testkit::RecordImage;

constexpr std::uint32_t kOdbs = 0x94000000;
constexpr std::uint32_t kFruTable = 0x94100000;
constexpr std::uint32_t kSet = 0x94200000;
constexpr std::uint32_t kQueue = 0x94300000;
constexpr std::uint32_t kQueueElement = 0x94300100;
constexpr std::uint32_t kUserDir = 0x95000000;
constexpr std::uint32_t kExtDir = 0x96000000;
constexpr std::uint32_t kNodes[3] = {0x94400000, 0x94400100, 0x94400200};
constexpr std::uint32_t kIoReqs[3] = {0x94500000, 0x94500400, 0x94500800};
constexpr std::uint32_t kSubArray = 0x94600000;
constexpr std::uint32_t kSubs[2] = {0x94600100, 0x94600200};
constexpr std::uint32_t kFruArray = 0x94700000;
constexpr std::uint32_t kFruIoReqs[3] = {0x94700100, 0x94700200, 0x94700300};
constexpr std::uint32_t kStateFn = 0x80801000;

class OdbsTest : public testkit::ExtensionTest {
public:
    const brendl::OdbsLayouts& O = testkit::diskServiceLayouts().odbs;
    RecordImage odbs = testkit::odbsImage();
    RecordImage set = testkit::odbsSetImage();

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        odbs.set(O.odbs.vid, 7).set(O.odbs.state, 2).set(O.odbs.openCount, 3).set(O.odbs.xorVid, 9);
        odbs.set(O.odbs.fruInfoTable, kFruTable).set(O.odbs.fruCount, 120).set(O.odbs.frusIniting, 1);
        odbs.set(O.odbs.requestsSent, 42).set(O.odbs.activeSet, kSet).set(O.odbs.busyQueue, kQueue);
        set.set(O.set.first, kNodes[0]).set(O.set.count, 3);
        host.symbolAt(kStateFn, "VERIDADOR!odbs_state_done");
    }

    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    std::uint32_t fruInfoAddress(std::uint32_t fru) const { return kFruTable + O.fruInfo.size * fru; }

    void placeService() {
        testkit::placeOdbs(host, kOdbs, odbs);
        set.place(host.memory, kSet);
    }

    std::string run(const char* command, const char* args = "") { return testkit::run(command, args); }
};

}  // namespace odbstest
