// The identity section of the 64-bit-target drt: sp_id by its field path, the peer record in
// memory order, and the addresses looked up once per command.
#include "drt_target.h"

#include "target64/adm_tables/drt_sp_info64.h"

#include <algorithm>
#include <string>

namespace drt_sp_info_test {
namespace {

using namespace drttest;
using namespace brendl::t64;

// The peer record as printed: the node bytes in the order SetUp places them at kPeer, then the
// engine word at kPeer + 8 and the signature word at kPeer + 12.
const std::string kPeerLines =
    "cmi_peer_sp_id.node.bytes[]: 0x00a1020304b5c60f\n"
    "cmi_peer_sp_id.engine: 0x1\n"
    "cmi_peer_sp_id.signature: 0x5350ab\n";
// Printed after sp_id when cmi_peer_sp_id resolves to 0; the local id still comes first.
const std::string kNoPeer = "Could not get address of symbol 'cmi_peer_sp_id'.\n";

class DrtSpInfo : public DrtTest {
protected:
    void SetUp() override
    {
        DrtTest::SetUp();
        host.memory.put32(kAdm + kSpInfo + kSpId, 0x2);
        // A different value at offset 8, so "sp_id: 0x2" shows that sp_id is read at kSpInfo +
        // kSpId (0x40 + 12) through its field path, not at the start of sp_info.
        host.memory.put32(kAdm + kSpInfo + 8, 0x77);  // the word before sp_id
        const std::uint8_t node[8] = {0x00, 0xa1, 0x02, 0x03, 0x04, 0xb5, 0xc6, 0x0f};
        host.memory.put(kPeer, node, sizeof node);
        host.memory.put32(kPeer + 8, 1);
        host.memory.put32(kPeer + 12, 0x5350ab);
        host.resolve("VERIDADOR!cmi_peer_sp_id", kPeer);
    }
    std::string run()
    {
        // Clearing here makes output, and the expressions that asked() counts, cover only this one
        // run.
        host.clearLogs();
        drt_print_sp_info();
        return host.output;
    }
    long asked(const std::string& expression) const
    {
        return std::count(host.expressions.begin(), host.expressions.end(), expression);
    }
};

TEST_F(DrtSpInfo, TheLocalIdThenThePeerInMemoryOrder)
{
    EXPECT_EQ(run(), "sp_id: 0x2\n" + kPeerLines);
}

TEST_F(DrtSpInfo, FailuresOfEachStep)
{
    // In the unreadable-record case, one byte failing at kPeer + 15 (the last signature byte)
    // drops all three peer lines without printing an error, while sp_id is still shown.
    const FailureCase cases[] = {
        {"no peer symbol",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.resolve("VERIDADOR!cmi_peer_sp_id", 0); },
         "sp_id: 0x2\n" + kNoPeer},
        {"unreadable peer record",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kPeer + 15, 1); },
         "sp_id: 0x2\n"},
        {"no sp_info",
         [](testkit::FakeHost&, testkit::TypedTable& t) { t.types["ADM_DATA"].fields.erase("sp_info.sp_id"); },
         "Err reading ADM_DATA field:sp_info at " + hex(kAdm) + "\n"},
        {"unreadable adm_data_ptr",
         [](testkit::FakeHost& h, testkit::TypedTable&) { h.memory.failReads(kAdmPointer, 8); },
         "Error:Failed to Read address from 0x" + hex(kAdmPointer) + " for ADM_DATA\n" +
             "Err reading ADM_DATA field:sp_info at 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a fresh target and empty caches, and TearDown also checks
        // that the previous case wrote nothing.
        TearDown();
        SetUp();
        c.spoil(host, table);
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(DrtSpInfo, AddressesAreLookedUpOncePerCommand)
{
    drt_adm_data();  // syscong ran first and loaded the shared ADM_DATA address
    EXPECT_EQ(run(), "sp_id: 0x2\n" + kPeerLines) << "the peer is still resolved on the first drt";
    EXPECT_EQ(run(), "sp_id: 0x2\n" + kPeerLines);
    // Both counts cover the second run only, because run() clears the logs first.
    EXPECT_EQ(asked("VERIDADOR!cmi_peer_sp_id"), 0) << "known addresses are not asked again";
    EXPECT_EQ(asked("VERIDADOR!adm_data_ptr"), 0);

    // The next drt on a target whose database moved.
    placeDatabase(kAdmMoved, kUnitsMoved);
    host.memory.put64(kAdmPointer, kAdmMoved);
    host.memory.put32(kAdmMoved + kSpInfo + kSpId, 0x1);
    // Only after the reset are both addresses looked up again, each exactly once, so sp_id is read
    // from kAdmMoved.
    drt_reset_caches();
    EXPECT_EQ(run(), "sp_id: 0x1\n" + kPeerLines);
    EXPECT_EQ(asked("VERIDADOR!cmi_peer_sp_id"), 1);
    EXPECT_EQ(asked("VERIDADOR!adm_data_ptr"), 1);
}

TEST_F(DrtSpInfo, AMissingPeerIsTriedOnEveryRun)
{
    host.resolve("VERIDADOR!cmi_peer_sp_id", 0);
    EXPECT_EQ(run(), "sp_id: 0x2\n" + kNoPeer);
    EXPECT_EQ(run(), "sp_id: 0x2\n" + kNoPeer);
    // The count is 1 because run() clears the logs: a failed lookup is not cached, so every run
    // asks again.
    EXPECT_EQ(asked("VERIDADOR!cmi_peer_sp_id"), 1) << "asked again on the second run";
}

}  // namespace
}  // namespace drt_sp_info_test
