// The request-state and request-block operation names of the older first-platform, second-platform
// and older second-platform flavours, as a printed request and a request-queue row show them, and
// the configuration manager's own state as !cm_localstate names it.
#include "cmdb/cmdb_names.h"
#include "cmdb_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cmdbtest {
namespace {

namespace flavours = brendl::flavours;

constexpr const char* kUnknownState = "Unknown CM REQUEST state";
constexpr const char* kUnknownOp = "Unknown CM REQUEST PIO Request Block operation";

// The older drivers lack the FRU power-up states and know HI_FRU_VERIFY; the second platform's
// have EXPAND_GEN_FRU_SIGNATURES and lack HI_REBOOT_SP and HI_LCC_SYNC_CMD.
struct FlavourNames {
    const brendl::Profile* profile;
    const char* state2014;
    const char* state112A;
    const char* op91;
    const char* opC0;
    const char* opC2;
};

const FlavourNames kFlavours[] = {
    {&flavours::n1, "FRU_POWERUP_FRU_SIG", kUnknownState, kUnknownOp, "HI_REBOOT_SP", "HI_LCC_SYNC_CMD"},
    {&flavours::o1, kUnknownState, kUnknownState, "HI_FRU_VERIFY", "HI_REBOOT_SP", "HI_LCC_SYNC_CMD"},
    {&flavours::n2, "FRU_POWERUP_FRU_SIG", "EXPAND_GEN_FRU_SIGNATURES", kUnknownOp, kUnknownOp, kUnknownOp},
    {&flavours::o2, kUnknownState, "EXPAND_GEN_FRU_SIGNATURES", "HI_FRU_VERIFY", kUnknownOp, kUnknownOp},
};

// A queue row of request(0) in state, created at 0, every other column 0.
std::string stateRow(std::uint32_t state, const char* name) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "0x%8x | 0x%4x |    0 |   0 |  200.0    |     0  |    0 |0x       0|0x       0|0x       0| %s\r\n",
                  request(0), state, name);
    return text;
}

class CmRequestNamesTest : public CmdbTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        CmdbTest::TearDown();
    }
    // request(0) alone on the request queue, in state, with a request block of opcode.
    void placeRequest(std::uint32_t state, std::uint32_t opcode) {
        place(testkit::cmRequestImage(0, block(0)).set(L.request.state, state), request(0));
        place(testkit::requestBlockImage(opcode), block(0));
        placeQueue(kRequestQueue, request(0), 1);
    }
    std::string requestLines(const brendl::Profile& p) { return testkit::runUnder(p, "cmrequest", "81000000"); }
};

TEST_F(CmRequestNamesTest, StatesFollowTheFlavour) {
    for (const FlavourNames& f : kFlavours) {
        for (auto [state, name] : {std::pair{0x2014u, f.state2014}, std::pair{0x112Au, f.state112A}}) {
            placeRequest(state, 2);
            char line[100];
            std::snprintf(line, sizeof line, "    State:             0x%x (%s)\n", state, name);
            EXPECT_NE(requestLines(*f.profile).find(line), std::string::npos) << f.profile->name << " " << line;
            EXPECT_EQ(testkit::runUnder(*f.profile, "cmrq"),
                      "Count: 1\n" + std::string(kColumns) + stateRow(state, name))
                << f.profile->name;
        }
    }
}

TEST_F(CmRequestNamesTest, RequestBlockOperationsFollowTheFlavour) {
    for (const FlavourNames& f : kFlavours) {
        for (auto [opcode, name] : {std::pair{0x91u, f.op91}, std::pair{0xC0u, f.opC0}, std::pair{0xC2u, f.opC2}}) {
            placeRequest(0x0100, opcode);
            char line[120];
            std::snprintf(line, sizeof line, "            Opcode:    0x%x (%s)\n", opcode, name);
            EXPECT_NE(requestLines(*f.profile).find(line), std::string::npos) << f.profile->name << " " << line;
        }
    }
}

// The rows beside the changed ones stay in every flavour.
TEST_F(CmRequestNamesTest, NeighbouringRowsStay) {
    for (const FlavourNames& f : kFlavours) {
        brendl::useProfile(f.profile);
        EXPECT_STREQ(brendl::cm_request_state_name(0x1129), "EXPAND_RESTART_NEW_LUN") << f.profile->name;
        EXPECT_STREQ(brendl::cm_request_state_name(0x112B), kUnknownState) << f.profile->name;
        EXPECT_STREQ(brendl::cm_request_state_name(0x112C), "EXPAND_11_UPDATE_GLUT") << f.profile->name;
        EXPECT_STREQ(brendl::cm_request_state_name(0x1F04), "DD_MS_DELETE_ZERO_MARK") << f.profile->name;
        EXPECT_STREQ(brendl::cm_request_state_name(0x2300), "DB_PROCESS_ENABLE") << f.profile->name;
        EXPECT_STREQ(brendl::hi_op_name(0x90), "HI_DOWNLOAD") << f.profile->name;
        EXPECT_STREQ(brendl::hi_op_name(0x92), "HI_CHANGE_BIND") << f.profile->name;
        EXPECT_STREQ(brendl::hi_op_name(0xC5), "HI_LCC_FAULT_INSERTION") << f.profile->name;
    }
}

// The second platform's newer driver configures the back end and starts disk mail before it
// contacts its peer.
TEST_F(CmRequestNamesTest, LocalStates) {
    constexpr std::uint32_t kCmLocal = 0x80800000;
    host.resolve("VERIDADOR!cm_local", kCmLocal);
    const struct {
        std::uint32_t state;
        const char* n2;
        const char* others;
    } cases[] = {
        {1, "CM_STATE_INITING", "CM_STATE_INITING"},
        {2, "CM_STATE_CONFIG_BE", "CM_STATE_CONTACT_PEER"},
        {3, "CM_STATE_START_DISKMAIL", "CM_STATE_CONFIG_BE"},
        {4, "CM_STATE_CONTACT_PEER", "CM_STATE_START_DISKMAIL"},
        {5, "CM_STATE_START_FRUS", "CM_STATE_START_FRUS"},
        {11, "Unknown State", "Unknown State"},
    };
    for (const auto& c : cases) {
        testkit::cmLocalStateImage().set(L.local.state, c.state).place(host.memory, kCmLocal);
        for (const FlavourNames& f : kFlavours) {
            char line[100];
            std::snprintf(line, sizeof line, "State(0x%x): %s,  Flags: 0x0\n", c.state,
                          f.profile == &flavours::n2 ? c.n2 : c.others);
            std::string text = testkit::runUnder(*f.profile, "cm_localstate");
            EXPECT_NE(text.find(line), std::string::npos) << f.profile->name << "\n" << text;
        }
    }
}

}  // namespace
}  // namespace cmdbtest
