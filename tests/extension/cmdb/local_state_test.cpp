// !cm_localstate: the short and the verbose form of CM_LOCAL, and its failures.
#include "cmdb_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

// The address VERIDADOR!cm_local resolves to, which is also where the tests place the image; it
// reappears in the "CM_LOCAL(0x80800000):" heading and in the read-failure message.
constexpr std::uint32_t kCmLocal = 0x80800000;

// SetUp resolves the symbol but places nothing in memory, so each test places the image itself
// once its fields are final; FailuresPrintNothingOfTheRecord relies on nothing being placed.
class LocalStateTest : public CmdbTest {
public:
    // Tests change fields on this image before placing it; the memory holds whatever the image
    // held when place() ran.
    RecordImage local = testkit::cmLocalStateImage();

    void SetUp() override {
        CmdbTest::SetUp();
        // The symbol is resolved whether or not a record is placed, so with no image the command
        // reaches the read at 0x80800000 and that read fails.
        host.resolve("VERIDADOR!cm_local", kCmLocal);
        // Fields are set through the layout's offsets, not fixed byte positions, so these tests
        // follow any change to the layout.
        const brendl::CmLocalLayout& C = L.local;
        // Each short-form field gets a distinct value, so a swapped pair would show up in kShort;
        // state 10 prints as "State(0xa): CM_STATE_READY" and peerState 1 as CM_PEER_ALIVE.
        local.set(C.state, 10).set(C.cmRevision, 0x21).set(C.peerState, 1).set(C.peerCmRevision, 0x22);
        // peerDeathReason 7 maps to CM_PEER_SNIFF_FAILURE and cacheState 1 to CM_CACHE_ENABLED;
        // flags is printed as raw hex (0x300).
        local.set(C.peerDeathReason, 7).set(C.cacheState, 1).set(C.peerDeathMessage, 0x5a).set(C.flags, 0x300);
        local.set(C.chassisType, 4).set(C.hoursSinceLastResend, 0x18).set(C.maxFruNum, 0x77);
        local.set(C.numValidFrus, 0x3c).set(C.numDbFrus, 3).set(C.frusSpinningUp, 1).set(C.frusPoweringUp, 2);
        local.set(C.apluFrusPoweringUp, 5).set(C.frusCoreReq, 4).set(C.frusInitRemoved, 6).set(C.maxEnclAllowed, 8);
        local.set(C.peerInitingFlags, 0x41);
    }
};

// States print as "(hex): name" and every other field as hex, with blank lines between groups; the
// verbose form starts with exactly this text.
const char* const kShort =
    "CM_LOCAL(0x80800000):\n"
    "State(0xa): CM_STATE_READY,  Flags: 0x300\n"
    "Chassis Type: 0x4,   Hours Since Last Resend: 0x18\n"
    "CM Revision: 0x21\n"
    "\n"
    "Peer State(0x1): CM_PEER_ALIVE\n"
    "Peer Death Reason(0x7): CM_PEER_SNIFF_FAILURE\n"
    "Peer CM Revision: 0x22 Peer Death Message: 0x5a\n"
    "Peer Initing Flags: 0x41\n"
    "\n"
    "Cache State(0x1): CM_CACHE_ENABLED\n"
    "\n"
    "Max Fru Num: 0x77 Valid Frus: 0x3c DB Frus: 0x3\n"
    "Frus Spinning up: 0x1 Frus Powering Up: 0x2\n"
    "APLU Dependent Frus Powering Up: 0x5\n"
    "Frus Core Required: 0x4 Frus Init Removed: 0x6 Max Encl Allowed: 0x8\n";

// "0" selects the same form as no argument, so both runs must match kShort byte for byte.
TEST_F(LocalStateTest, ShortFormWithoutArgument) {
    local.place(host.memory, kCmLocal);
    EXPECT_EQ(run("cm_localstate"), kShort);
    EXPECT_EQ(run("cm_localstate", "0"), kShort);
}

// 11 and 2 lie just past the named states, so both fall back to "Unknown State" while keeping the
// rest of their lines.
TEST_F(LocalStateTest, UnknownStatesKeepTheirLines) {
    local.set(L.local.state, 11).set(L.local.cacheState, 2).place(host.memory, kCmLocal);
    std::string text = run("cm_localstate");
    // The search includes ",  Flags: 0x300", which shows the fallback name does not cut the rest
    // of the state line.
    EXPECT_NE(text.find("State(0xb): Unknown State,  Flags: 0x300\n"), std::string::npos) << text;
    // The blank line before and after the cache line shows that the group separators stay around
    // the fallback text.
    EXPECT_NE(text.find("\nCache State(0x2): Unknown State\n\n"), std::string::npos) << text;
}

TEST_F(LocalStateTest, VerboseFormAddsTheCountersAndEndsWithTheDatabaseFrus) {
    const brendl::CmLocalLayout& C = L.local;
    // Every verbose-only field gets its own distinct value, so each expected line checks exactly
    // one field.
    local.set(C.peerSniffTimeoutCnt, 0x11).set(C.peerSniffTimeoutId, 0x12).set(C.peerSniffActiveCount, 0x13);
    local.set(C.peerSniffActiveMax, 0x14).set(C.environSniffTimeoutCnt, 0x15).set(C.environSniffTimeoutId, 0x16);
    local.set(C.environUnsolTimeoutCnt, 0x17).set(C.environUnsolTimeoutId, 0x18).set(C.fruSniffTimeoutCnt, 0x19);
    local.set(C.fruSniffTimeoutId, 0x1a).set(C.clockUpdateTimeoutCnt, 0x1b).set(C.clockUpdateTimeoutId, 0x1c);
    local.set(C.r3mFd, 0x31).set(C.pioFd, 0x32).set(C.zovFd, 0x33).set(C.aepFd, 0x34).set(C.bemFd, 0x35);
    local.set(C.cmiFd, 0x36).set(C.cmFd, 0x37).set(C.cmInitFd, 0x38).set(C.cmScoreboard, 0x41);
    local.set(C.oneshotScoreboard, 0x42).set(C.beReplyScoreboard, 0x43).set(C.hostRequestQueue, 0x81000000);
    local.set(C.peerMessageQueue, 0x81001000).set(C.origSysconfig, 0x87000000).set(C.sysCacheVid, 0x51);
    local.set(C.sysDsaVid, 0x52).set(C.sysLogVid, 0x53).set(C.ddMsVid, 0x54).set(C.peerQueueLock, 0x61);
    // Eight entries are listed even though numDbFrus is 3, so the listing count does not come from
    // that field; entry i holds 0x70 + i, so entry 7 reads 0x77.
    for (std::uint32_t i = 0; i < 8; ++i)
        local.element(C.dbFruNumbers, i).set(brendl::u32(0), 0x70 + i);
    local.place(host.memory, kCmLocal);
    // The verbose output is kShort followed by blocks, each opening with a blank line, and the
    // database FRU entries come last.
    EXPECT_EQ(run("cm_localstate", "1"),
              std::string(kShort) +
                  "\nPeer Sniff Timeout cnt:    0x11  Peer Sniff Timeout id: 0x12\n"
                  "Peer Sniff Active cnt:     0x13   Peer Sniff Active max: 0x14\n"
                  "Environ Sniff Timeout cnt: 0x15   Environ Sniff Timeout id: 0x16\n"
                  "Environ Unsol Timeout cnt: 0x17   Environ Unsol Timeout id: 0x18\n"
                  "Fru Sniff Timeout cnt:     0x19   Fru Sniff Timeout id: 0x1a\n"
                  "Clock Update Timeout cnt:  0x1b   Clock Update Timeout id: 0x1c\n"
                  "\nr3m_fd: 0x31     pio_fd: 0x32        zov_fd: 0x33\n"
                  "aep_fd: 0x34       bem_fd: 0x35        cmi_fd: 0x36\n"
                  "cm_fd:  0x37       cm_init_fd: 0x38\n"
                  "\nCM Scoreboard: 0x41  Oneshot Scoreboard: 0x42  Be_reply Scoreboard: 0x43\n"
                  "Host Request Queue: 0x81000000  Peer Message Queue: 0x81001000\n"
                  "Orig sys config: 0x87000000\n"
                  "\nSys Cache Vid: 0x51  Sys Dsa Vid: 0x52\n"
                  "Sys Log Vid: 0x53  dd_ms_vid: 0x54\n"
                  "Peer Queue Lock: 0x61\n"
                  "\n"
                  "db_fru_numbers[0] = 0x70\ndb_fru_numbers[1] = 0x71\ndb_fru_numbers[2] = 0x72\n"
                  "db_fru_numbers[3] = 0x73\ndb_fru_numbers[4] = 0x74\ndb_fru_numbers[5] = 0x75\n"
                  "db_fru_numbers[6] = 0x76\ndb_fru_numbers[7] = 0x77\n");
}

TEST_F(LocalStateTest, FailuresPrintNothingOfTheRecord) {
    // Nothing is placed, so the read fails and only that line is printed, naming the symbol and
    // its address.
    EXPECT_EQ(run("cm_localstate"), "Read VERIDADOR!cm_local @ 0x80800000 failed.\n");
    // When the symbol resolves to 0, the command stops at GetExpression and makes no read, even in
    // the verbose form.
    host.resolve("VERIDADOR!cm_local", 0);
    EXPECT_EQ(run("cm_localstate", "1"), "GetExpression(VERIDADOR!cm_local) failed.\n");
}

}  // namespace
}  // namespace cmdbtest
