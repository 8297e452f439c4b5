// The SP identity lines of the array-database table view: sp_id from ADM_DYNAMIC_SP_INFO and the
// peer's CMI SP id, and each failure that ends them.
#include "cmdb/drt_sp_info.h"
#include "cmdb_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

// This is the address that the cmi_peer_sp_id symbol resolves to.
constexpr std::uint32_t kPeerSpId = 0x80B00000;

class SpInfoTest : public CmdbTest {
public:
    // SetUp resolves both symbols and points adm_data_ptr at kAdm. Tests then place images or
    // clear memory to choose which read fails.
    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        host.resolve("VERIDADOR!cmi_peer_sp_id", kPeerSpId);
    }
    std::string spInfo() {
        return printed([] { brendl::drt_print_sp_info(); });
    }
};

// The id placed as 0xefcdab8967452301 lies in memory as bytes 01 23 … ef, which print in byte
// order as 0x0123456789abcdef.
const char* const kPeerLines =
    "cmi_peer_sp_id.node.bytes[]: 0x0123456789abcdef\n"
    "cmi_peer_sp_id.engine: 0x2\n"
    "cmi_peer_sp_id.signature: 0xfeedf00d\n";

TEST_F(SpInfoTest, PrintsSpIdAndThePeersCmiId) {
    testkit::spInfoImage(0xB).place(host.memory, kAdm + L.spInfo.admOffset);
    testkit::cmiSpIdImage(0xefcdab8967452301, 2, 0xfeedf00d).place(host.memory, kPeerSpId);
    EXPECT_EQ(spInfo(), std::string("sp_id: 0xb\n") + kPeerLines);
}

TEST_F(SpInfoTest, SpInfoLiesWhereEachFlavourKeepsIt) {
    // The offsets follow the order of kTarget32Profiles.
    const std::uint32_t want[] = {4048, 3416, 744, 740};
    for (std::size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(testkit::kTarget32Profiles[i]->target32.cmdb->spInfo.admOffset, want[i])
            << testkit::kTarget32Profiles[i]->name;
}

TEST_F(SpInfoTest, FailuresEndTheLines) {
    testkit::spInfoImage(0xB).place(host.memory, kAdm + 4048);
    // Nothing is placed at kPeerSpId, so sp_id prints and the peer read fails.
    EXPECT_EQ(spInfo(), "sp_id: 0xb\nRead cmi_peer_sp_id @ 0x80b00000 failed.\n");
    host.resolve("VERIDADOR!cmi_peer_sp_id", 0);
    EXPECT_EQ(spInfo(), "sp_id: 0xb\nCould not get address of symbol 'cmi_peer_sp_id'.\n");
    host.memory.clear();
    host.memory.put32(kAdmPointer, kAdm);
    // After the clear only the pointer remains, so the SP info read at kAdm+4048 (0x90000fd0)
    // fails before any line prints.
    EXPECT_EQ(spInfo(), "Read ADM_DYNAMIC_SP_INFO @ 0x90000fd0 failed.\n");
    host.memory.clear();
    EXPECT_EQ(spInfo(), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(spInfo(), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

}  // namespace
}  // namespace cmdbtest
