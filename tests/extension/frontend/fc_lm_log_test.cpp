// !fcdumplmlog: the port's link state lines, the initial log from its start, the recent log once
// round its ring from the log index, entries that run past the log's end, indexes outside the
// recent half, each flavour's event names and a failed read.
#include "extension_kit.h"
#include "fc_sfp_records.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace fc_lm_log_test {
namespace {

using testkit::printfText;

constexpr std::uint32_t kHtd = 0x81200000;

using Log = std::array<std::uint8_t, 8192>;

Log filled(std::uint8_t value) {
    Log log;
    log.fill(value);
    return log;
}

std::string repeat(const std::string& line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

const std::string kTransition = "Transitioning from initial log to recent log\n";
const std::string kZero = "00:ZERO_LOG_ENTRY\n";

class FcLmLogTest : public testkit::ExtensionTest {
public:
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "the view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
    std::string dump(const Log& log, std::uint32_t logIndex) {
        testkit::lmLogHtdImage(0x11, 0x22, logIndex, log).place(host.memory, kHtd);
        return testkit::run("fcdumplmlog", printfText("%x", kHtd));
    }
    static std::string heading(std::uint32_t logIndex) {
        return "PORT_STATE 11\nLINK_STATUS 22\n" + printfText("LOG INDEX   %x\n", logIndex);
    }
};

TEST_F(FcLmLogTest, ZeroLogNamesEveryByteOfTheInitialHalfBelow4095AndTheRingOnce) {
    EXPECT_EQ(dump(filled(0), 4096), heading(4096) + repeat(kZero, 4095) + kTransition + repeat(kZero, 4096));
}

TEST_F(FcLmLogTest, EmptyEntriesPrintNothing) {
    EXPECT_EQ(dump(filled(0xFF), 8191), heading(8191) + kTransition);
}

// Entries with data, each value most significant byte first.
TEST_F(FcLmLogTest, EntriesWithData) {
    Log log = filled(0xFF);
    const std::uint8_t entries[] = {0xF0, 0x11, 0x22, 0x33, 0x44,                               // 0
                                    0xFC, 0x5A,                                                 // 5
                                    0xFD, 0x00,                                                 // 7
                                    0xFE, 0x01, 0x02, 0x03,                                     // 9
                                    0xC2, 0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC3, 0xC4,  // 13
                                    0x0C};                                                      // 26
    std::copy(std::begin(entries), std::end(entries), log.begin());
    EXPECT_EQ(dump(log, 9000), heading(9000) +
                                   "f0:LINK EVENT:         LOG REGISTERS\n"
                                   "---FM STATUS = 44332211\n"
                                   "fc:ERR IDLE RECD:      LOG FREEZE STATE\n"
                                   "---FREEZE_STATE = 5a\n"
                                   "fd:ERR IDLE RECD:      ERRATA A26 LOG FREEZE STATE\n"
                                   "---FREEZE_STATE = 00\n"
                                   "fe:LINK DOWN:          LOG REGISTERS\n"
                                   "---LINK STATUS = 03, FM STATUS LOW BYTE = 02, FREEZE_STATE = 01\n"
                                   "c2:FCP FROZEN CMP:     LOG REGISTRES\n"
                                   "---TL_CONTROL = a4a3a2a1\n"
                                   "---TL_STATUS = b4b3b2b1\n"
                                   "---FM_STATUS = c4c3c2c1\n"
                                   "0c:NO LOG ENTRY\n" +
                                   kTransition + "LOG INDEX outside the recent log\n");
}

// The recent walk's last entry at the log's last byte takes its twelve data bytes from the log's
// start, then goes on at the ring's start until it is back at the index.
TEST_F(FcLmLogTest, EntryAtTheLastByteTakesItsDataFromTheLogsStart) {
    Log log = filled(0xFF);
    const std::uint8_t start[] = {0x0B, 0x12, 0x13, 0x14, 0x15, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
    std::copy(std::begin(start), std::end(start), log.begin());
    log[8191] = 0xC0;
    EXPECT_EQ(dump(log, 8191), heading(8191) +
                                   "0b:RESUME ALL CMD\n"
                                   "12:RETURN FREEZE STATE\n"
                                   "13:RESUME SCSI CMD\n"
                                   "14:RESUMED SCSI BUT STILL  FROZEN\n"
                                   "15:FREEZE ALL CMD FREEZE PENDING\n"
                                   "1d:PREPARE TO UNFREEZE CMD\n"
                                   "1e:PREPARE TO UNFREEZE: ASSISTS FROZEN\n"
                                   "1f:PREPARE TO UNFREEZE: ERRATA D8 ACTIVE\n"
                                   "20:ALL ASSISTS FROZEN:  FROZEN\n"
                                   "21:ALL ASSISTS FROZEN:  PROCESS SEST WAITQ\n"
                                   "22:ALL ASSISTS FROZEN:  NOT FROZEN\n"
                                   "23:FREEZE ALL:          ALL ASSISTS FROZEN\n" +
                                   kTransition +
                                   "c0:FREEZE ALL: LOG REGISTERS\n"
                                   "---TL_CONTROL = 1413120b\n"
                                   "---TL_STATUS = 1f1e1d15\n"
                                   "---FM_STATUS = 23222120\n");
}

// An entry in the initial half that starts at 4094 still reads its data from the log.
TEST_F(FcLmLogTest, InitialWalkStopsBelow4095) {
    Log log = filled(0xFF);
    log[4094] = 0xF0;
    log[4095] = 0x01;  // data of the entry at 4094, never an entry of its own
    log[4096] = 0x02;
    log[4097] = 0x03;
    log[4098] = 0x04;
    EXPECT_EQ(dump(log, 5000), heading(5000) + "f0:LINK EVENT:         LOG REGISTERS\n---FM STATUS = 04030201\n" +
                                   kTransition + "02:ERROR IDLE RECD:    ASSISTS NOT FROZEN\n"
                                                 "03:ERROR IDLE RECD:    CHECK FOR LINK EVENT\n"
                                                 "04:ERROR IDLE RECD:    FINISH LINK UP LINK DOWN\n");
}

// A ring of one-byte entries is decoded once each, from the index to the log's end and from the
// ring's start to the entry before the index.
TEST_F(FcLmLogTest, RingOfOneByteEntriesDecodedOnceEach) {
    Log log = filled(0);
    std::fill(log.begin(), log.begin() + 4096, 0xFF);
    log[6000] = 0x63;
    log[5999] = 0x64;
    EXPECT_EQ(dump(log, 6000), heading(6000) + kTransition + "63:LINK UP:            NON PARTICIPATING\n" +
                                   repeat(kZero, 8192 - 6001) + repeat(kZero, 5999 - 4096) +
                                   "64:LINK UP:            NPORT AND RESUMED\n");
}

// The index at the ring's start: one round to the log's end; an index outside 4096-8191 decodes
// no recent entry.
TEST_F(FcLmLogTest, LogIndexAtAndBeyondTheRingsEnds) {
    Log log = filled(0xFF);
    log[4096] = 0x01;
    log[8191] = 0x06;
    log[100] = 0x0F;
    const std::string initial = "0f:ERQ FROZEN COMP\n";
    const std::string outside = "LOG INDEX outside the recent log\n";
    struct Case {
        std::uint32_t index;
        std::string recent;
    } cases[] = {
        {4096, "01:ERROR IDLE RECD\n06:FCP FROZEN COMP\n"},
        {8191, "06:FCP FROZEN COMP\n01:ERROR IDLE RECD\n"},
        {9000, outside},
        {4095, outside},
        {8192, outside},
        {0xFFFFFFFF, outside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dump(log, c.index), heading(c.index) + initial + kTransition + c.recent) << c.index;
}

// The older first-platform and newer second-platform drivers have no loop-initialisation filter
// events; the others name them.
TEST_F(FcLmLogTest, LoopFilterEventNamesByFlavour) {
    Log log = filled(0xFF);
    const std::uint8_t codes[] = {0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC};
    std::copy(std::begin(codes), std::end(codes), log.begin());
    const std::string withFilter = "e4:LINK EVENT:         LOOP STATE TIMEOUT- RESET LINK\n"
                                   "e5:LINK EVENT:         LIPF BUMP COUNT \n"
                                   "e6:LINK EVENT:         LIPF CLEAR INTERRUPT\n"
                                   "e7:LINK EVENT:         LIPF CLEAR  TIMER\n"
                                   "e8:LINK EVENT:         LIPF START FILTER TIMER\n"
                                   "e9:LIPF TIME OUT\n"
                                   "ea:LINK EVENT:         LIPF THRESH EXCEEDED\n"
                                   "eb:LINK EVENT:         LIPF MASK ON INTERRUPT\n"
                                   "ec:NO LOG ENTRY\n";
    const std::string withoutFilter = "e4:LINK EVENT:         LOOP STATE TIMEOUT- RESET LINK\n"
                                      "e5:NO LOG ENTRY\ne6:NO LOG ENTRY\ne7:NO LOG ENTRY\ne8:NO LOG ENTRY\n"
                                      "e9:NO LOG ENTRY\nea:NO LOG ENTRY\neb:NO LOG ENTRY\nec:NO LOG ENTRY\n";
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        testkit::lmLogHtdImage(0x11, 0x22, 9000, log).place(host.memory, kHtd);
        bool filter = p.flavour != brendl::Flavour::o1 && p.flavour != brendl::Flavour::n2;
        std::string names = filter ? withFilter : withoutFilter;
        EXPECT_EQ(testkit::runUnder(p, "fcdumplmlog", printfText("%x", kHtd)),
                  heading(9000) + names + kTransition + "LOG INDEX outside the recent log\n");
    });
}

// The newest driver's port record (18,416 bytes) keeps the log at 632 and its index at 8,832;
// every other flavour's (18,404 bytes) at 628 and 8,824.
TEST_F(FcLmLogTest, EachFlavourTakesTheLogWhereItsPortRecordKeepsIt) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        std::vector<std::uint8_t> htd(18416, 0xFF);
        auto word = [&](std::size_t at, std::uint32_t value) { std::memcpy(&htd[at], &value, 4); };
        word(168, 0x11);
        word(172, 0x22);
        word(8824, 0x3F00);
        word(8832, 0x2F00);
        htd[628] = 0x64;
        htd[632] = 0x63;
        host.memory.put(kHtd, htd.data(), htd.size());
        bool newest = std::string(p.name) == "n1";
        std::string entries = newest ? "63:LINK UP:            NON PARTICIPATING\n"
                                     : "64:LINK UP:            NPORT AND RESUMED\n"
                                       "63:LINK UP:            NON PARTICIPATING\n";
        EXPECT_EQ(testkit::runUnder(p, "fcdumplmlog", printfText("%x", kHtd)),
                  heading(newest ? 0x2F00 : 0x3F00) + entries + kTransition + "LOG INDEX outside the recent log\n");
    });
}

TEST_F(FcLmLogTest, FailedReadEndsAfterItsLine) {
    host.memory.failReads(kHtd + 4096, 4);
    testkit::lmLogHtdImage(0x11, 0x22, 4096, filled(0)).place(host.memory, kHtd);
    EXPECT_EQ(testkit::run("fcdumplmlog", printfText("%x", kHtd)), printfText("Read FC_HTD @ 0x%08x failed.\n", kHtd));
}

}  // namespace
}  // namespace fc_lm_log_test
