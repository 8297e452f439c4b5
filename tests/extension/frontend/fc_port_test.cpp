// !fctachfmstatus, !fcturnofftx, !fcturnontx and !fcitr: the controller's registers through the
// database chain, the transmitter's one checked write of control register 1 with the register
// shown before and after, writes refused or never tried, and the port's iTR settings with texts
// kept within their room.
#include "extension_kit.h"
#include "fc_records.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fc_port_test {
namespace {

using testkit::printfText;

constexpr std::uint32_t kOsw = 0x81000000, kTgdb = 0x81100000, kHtd = 0x81200000, kTach = 0x81300000;
constexpr std::uint32_t kControl1 = kTach + 392;
constexpr const char* kChain = "TOPOLOGY_DB_PTR 81100000\nHTD_GDB_PTR 81200000\n";

class FcPortTest : public testkit::ExtensionTest {
public:
    const brendl::FcLayouts& L = testkit::fcLayouts();
    void chain(std::uint32_t tachlite, std::uint32_t control1) {
        testkit::oswDbImage(kTgdb).place(host.memory, kOsw);
        testkit::tgdbImage({.htd = kHtd, .tachlite = tachlite}).place(host.memory, kTgdb);
        testkit::tachliteImage(0xF00D, control1, 0xC0F1).place(host.memory, tachlite);
    }
    std::vector<std::uint8_t> word(std::uint32_t value) {
        return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    }
};

TEST_F(FcPortTest, FmStatusShowsTwoRegisters) {
    chain(kTach, 0x1F);
    EXPECT_EQ(testkit::run("fctachfmstatus", "81000000"),
              std::string(kChain) + "FM STATUS f00d\nTACH CONFIG 1 c0f1\n");
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(FcPortTest, TransmitterWritesControlRegisterOnceAndShowsItBeforeAndAfter) {
    struct Case {
        const char* command;
        std::uint32_t before, value;
    };
    for (const Case& c : {Case{"fcturnofftx", 0x1F, 0}, Case{"fcturnontx", 0x1F, 0x1F}, Case{"fcturnontx", 0, 0x1F}}) {
        host.clearLogs();
        chain(kTach, c.before);
        EXPECT_EQ(testkit::run(c.command, "81000000"),
                  std::string(kChain) + printfText("BEFORE TACH CONTROL 1 %x\n", c.before) +
                      printfText("AFTER TACH CONTROL 1 %x\n", c.value))
            << c.command;
        ASSERT_EQ(host.writes.size(), 1u) << c.command;
        EXPECT_EQ(host.writes[0].address, kControl1);
        EXPECT_EQ(host.writes[0].bytes, word(c.value));
    }
}

TEST_F(FcPortTest, RefusedWriteShowsItsFailureAndNoAfterLine) {
    chain(kTach, 0x1F);
    host.writeProtected = true;
    EXPECT_EQ(testkit::run("fcturnofftx", "81000000"),
              std::string(kChain) + "BEFORE TACH CONTROL 1 1f\nWrite FC_TACHLITE @ 0x81300188 failed.\n");
    host.writeProtected = false;
    host.memory.shortenWrites(kControl1 + 2, 1);
    EXPECT_EQ(testkit::run("fcturnontx", "81000000"),
              std::string(kChain) + "BEFORE TACH CONTROL 1 1f\nWrite FC_TACHLITE @ 0x81300188 failed.\n");
}

TEST_F(FcPortTest, FailedReadBeforeTheWriteWritesNothing) {
    chain(kTach, 0x1F);
    host.memory.failReads(kTach + 1040, 1);
    EXPECT_EQ(testkit::run("fcturnofftx", "81000000"),
              std::string(kChain) + "Read FC_TACHLITE @ 0x81300000 failed.\n");
    EXPECT_EQ(testkit::run("fcturnontx", "81500000"), "Read CPD_OSW_DB @ 0x81500000 failed.\n");
    EXPECT_TRUE(host.writes.empty());
}

// A register record at 0 is never written, even where address 0 reads.
TEST_F(FcPortTest, RegisterRecordAtZeroIsNotWritten) {
    chain(0, 0x1F);
    EXPECT_EQ(testkit::run("fcturnofftx", "81000000"),
              std::string(kChain) + "BEFORE TACH CONTROL 1 1f\nWrite FC_TACHLITE @ 0x00000188 failed.\n");
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(FcPortTest, ItrShowsTheSettingsWithTextsWithinTheirRoom) {
    brendl::RecordImage htd = testkit::htdImage()
                                  .set(L.itrHwPtr, 0xA1)
                                  .set(L.itrTablePtr, 0xA2)
                                  .set(L.itrTableIndex, 3)
                                  .set(L.txPreemphasis, 0xB1)
                                  .set(L.rxEqualization, 0xB2)
                                  .set(L.rxZero, 0xB3)
                                  .set(L.voltage, 0xB4);
    // The hardware text fills its room without a terminator; the table text follows at once.
    std::string full(132, 'H');
    htd.text(L.hwItr, full).text(L.tableItr, "T1 %s");
    htd.place(host.memory, kHtd);
    EXPECT_EQ(testkit::run("fcitr", "81200000"),
              "remote_htd_ptr: 81200000\n"
              " itr_hw_ptr: 0x000000a1\n"
              " itr_table_ptr: 0x000000a2\n"
              " itr_table_index: 0x00000003\n"
              " HW iTR: " +
                  full +
                  "  \n"
                  " Table iTR: T1 %s  \n"
                  " tx_preemphasis: 0x000000b1\n"
                  " rx_equalization: 0x000000b2\n"
                  " rx_zero: 0x000000b3\n"
                  " voltage: 0x000000b4\n");
    EXPECT_EQ(testkit::run("fcitr", "0x5000"), "remote_htd_ptr: 5000\nRead FC_HTD @ 0x00005000 failed.\n");
    EXPECT_TRUE(host.writes.empty());
}

// The older first-platform port record is 18,404 bytes, its iTR fields 4 bytes earlier.
TEST_F(FcPortTest, ItrOfTheOlderFirstPlatform) {
    host.memory.map(kHtd, 18404);
    host.memory.put32(kHtd + 296, 0xA1);
    host.memory.putText(kHtd + 308, "HW");
    host.memory.putText(kHtd + 440, "TAB");
    host.memory.put32(kHtd + 584, 0xB4);
    EXPECT_EQ(testkit::runUnder(brendl::flavours::o1, "fcitr", "81200000"),
              "remote_htd_ptr: 81200000\n"
              " itr_hw_ptr: 0x000000a1\n"
              " itr_table_ptr: 0x00000000\n"
              " itr_table_index: 0x00000000\n"
              " HW iTR: HW  \n"
              " Table iTR: TAB  \n"
              " tx_preemphasis: 0x00000000\n"
              " rx_equalization: 0x00000000\n"
              " rx_zero: 0x00000000\n"
              " voltage: 0x000000b4\n");
}

// The second platform keeps !fcitr's help record without the command.
TEST_F(FcPortTest, ItrHelpRecordInEveryFlavour) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        EXPECT_EQ(testkit::runUnder(p, "help", "fcitr"), "!fcitr   <htd>\n   Displays the itr settings\n\n");
    });
}

}  // namespace
}  // namespace fc_port_test
