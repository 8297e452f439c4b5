// The raw physical-memory and I/O-space commands.
#include "extension_kit.h"
#include "framework/abort.h"

#include <string>
#include <vector>

namespace raw_commands_test {
namespace {

using testkit::ExtensionTest;

// The exact usage lines that the commands print when they reject their arguments; a rejected
// command prints nothing else.
const std::string kDphysicalUsage = "Usage: !dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n";
const std::string kWphysicalUsage = "Usage: !wphysical <physical address> <output size 1|2|4> <value to write>\n";
const std::string kDiospaceUsage = "Usage: !diospace <IO space address> <# of bytes (1,2 or 4)>\n";
const std::string kWiospaceUsage = "Usage: !wiospace <physical address> <# of bytes (1,2 or 4)> <value>\n";
const std::string kAutodiospaceUsage = "Usage: !autodiospace <IO space address> <# of bytes (< 520)>\n";
const std::string kAutowiospaceUsage = "Usage: !autowiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n";

struct CommandCase {
    const char* command;
    const char* args;
    std::string want;
};

// Compares the whole output of each case, and labels any failure with the command and its
// arguments.
void expectAll(const std::vector<CommandCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        EXPECT_EQ(testkit::run(c.command, c.args), c.want);
    }
}

// Fills 600 bytes from 0x1000 so that the byte at 0x1000 + i is i mod 256, which makes every
// dumped value show its own offset. Memory ends at 0x1258.
class RawTest : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        for (std::uint32_t i = 0; i < 600; ++i)
            host.physical.put8(0x1000 + i, static_cast<std::uint8_t>(i));
    }
};

TEST_F(RawTest, DphysicalDumpsItems) {
    // Each row starts with "\n0x%08X: " and holds 16 bytes. Items are printed little-endian,
    // followed by two blanks. Size 0 dumps bytes like size 1. At a 16-byte boundary, a row header
    // is printed even if no item follows, as in "0x00001020: ".
    expectAll({
        {"dphysical", "0x1000 4 0", "\n0x00001000: 0x00  0x01  0x02  0x03  "},
        {"dphysical", "0x1000 4 1", "\n0x00001000: 0x00  0x01  0x02  0x03  "},
        {"dphysical", "0x1000 4 2", "\n0x00001000: 0x0100  0x0302  "},
        {"dphysical", "0x1000 32 4",
         "\n0x00001000: 0x03020100  0x07060504  0x0B0A0908  0x0F0E0D0C  "
         "\n0x00001010: 0x13121110  0x17161514  0x1B1A1918  0x1F1E1D1C  "
         "\n0x00001020: "},
        {"dphysical", "0x1000 0 4", "\n0x00001000: "},
        {"dphysical", "0x1000 6 4", "\n0x00001000: 0x03020100  0x00000504  "},  // zeros past the count
        {"dphysical", "0x1008 10 2", "\n0x00001008: 0x0908  0x0B0A  0x0D0C  0x0F0E  0x1110  "},
    });
}

TEST_F(RawTest, DphysicalChecksItsArguments) {
    expectAll({
        {"dphysical", "0x1000 4 3", kDphysicalUsage},
        {"dphysical", "0x1000 4 5", kDphysicalUsage},
        {"dphysical", "0x1000 521 1", kDphysicalUsage},
        {"dphysical", "0x1000 -1 1", kDphysicalUsage},
        {"dphysical", "0 4 1", kDphysicalUsage},
        {"dphysical", "", kDphysicalUsage},
    });
    // 520 bytes at size 4 end with a row at 0x1200 holding the last 8 bytes. The read request
    // carries 16 bytes in addition to the 520 data bytes.
    std::string full = testkit::run("dphysical", "0x1000 520 4");
    EXPECT_TRUE(full.ends_with("\n0x00001200: 0x03020100  0x07060504  ")) << "520 bytes accepted";
    ASSERT_FALSE(host.ioctls.empty());
    EXPECT_EQ(host.ioctls.back().request, extapi::IG_READ_PHYSICAL);
    EXPECT_EQ(host.ioctls.back().size, 16u + 520u);
}

TEST_F(RawTest, DphysicalReportsAShortOrFailedRead) {
    // The read from 0x1200 reaches the end of filled memory at 0x1258 after 0x58, or 88, bytes;
    // the dump is replaced by the short-read message.
    EXPECT_EQ(testkit::run("dphysical", "0x1200 100 1"),
              "ReadPhysical() call did not read requested number of bytes (88)\n");
    // A refused request is reported as zero bytes read.
    host.refuseIoctl = true;
    EXPECT_EQ(testkit::run("dphysical", "0x1000 16 1"),
              "ReadPhysical() call did not read requested number of bytes (0)\n");
}

TEST_F(RawTest, WphysicalWritesTheLowBytes) {
    host.physical.map(0x2000, 8);
    host.physical.put8(0x2003, 0xEE);
    // Size 3 writes the low three bytes of the value in little-endian order (0x44, 0x33, 0x22),
    // leaving the fourth byte at 0xEE.
    EXPECT_EQ(testkit::run("wphysical", "0x2000 3 0x11223344"), "");
    EXPECT_EQ(host.physical.bytes(0x2000, 4), (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0xEE}));
    host.ioctls.clear();
    EXPECT_EQ(testkit::run("wphysical", "0x2004 0 0x55"), "");
    EXPECT_EQ(host.physical.get32(0x2004), 0u);
    EXPECT_TRUE(host.ioctls.empty()) << "size 0 sends no write";
    EXPECT_EQ(testkit::run("wphysical", "0x2004 4 0xA1B2C3D4"), "");
    EXPECT_EQ(host.physical.get32(0x2004), 0xA1B2C3D4u);
    expectAll({
        {"wphysical", "0x2000 5 1", kWphysicalUsage},
        {"wphysical", "0 1 1", kWphysicalUsage},
        {"wphysical", "0x9000 4 1", "WritePhysical() call did not write requested number of bytes (0)\n"},
    });
    host.refuseIoctl = true;
    EXPECT_EQ(testkit::run("wphysical", "0x2000 2 1"),
              "WritePhysical() call did not write requested number of bytes (0)\n");
}

TEST_F(RawTest, WphysicalReportsAShortenedWrite) {
    host.physical.map(0x3000, 8);
    // The host cuts the write off at 0x3002, so of four bytes only the two below it arrive, and
    // the message gives that count.
    host.physical.shortenWrites(0x3002, 1);
    EXPECT_EQ(testkit::run("wphysical", "0x3000 4 0x11223344"),
              "WritePhysical() call did not write requested number of bytes (2)\n");
    EXPECT_EQ(host.physical.bytes(0x3000, 4), (std::vector<std::uint8_t>{0x44, 0x33, 0, 0}));
}

TEST_F(ExtensionTest, DiospaceAndWiospace) {
    host.io.values[0x80] = 0x1234ABCD;
    expectAll({
        {"diospace", "0x80 2", "ReadIoSpace read 2 bytes\n\n0x00000080: 0xCD  0xAB  "},
        {"diospace", "0x80 4", "ReadIoSpace read 4 bytes\n\n0x00000080: 0xCD  0xAB  0x34  0x12  "},
        {"diospace", "0x80 3", kDiospaceUsage},
        {"diospace", "0 1", kDiospaceUsage},
        {"wiospace", "0x84 2 0x5678", "WriteIoSpace wrote 2 bytes\n"},
        {"wiospace", "0x84 0 1", kWiospaceUsage},
        {"wiospace", "0 4 1", kWiospaceUsage},
    });
    EXPECT_EQ(host.io.values[0x84], 0x5678u);
    // With each transfer limited to one byte, the message reports 1 and the dump shows only that
    // byte, so the dump follows what moved, not what was asked for.
    host.io.readLimit = 1;
    host.io.writeLimit = 1;
    expectAll({
        {"diospace", "0x80 4", "ReadIoSpace read 1 bytes\n\n0x00000080: 0xCD  "},
        {"wiospace", "0x84 4 0xFFFF", "WriteIoSpace wrote 1 bytes\n"},
    });
    host.refuseIoctl = true;
    expectAll({
        {"diospace", "0x80 4", "ReadIoSpace read 0 bytes\n\n0x00000080: "},
        {"wiospace", "0x84 4 1", "WriteIoSpace wrote 0 bytes\n"},
    });
}

// A configuration space behind the port pair: port 0xCFC answers for the address last written
// to port 0xCF8.
class ConfigSpaceTest : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        // Only port 0xCFC answers, and only after an address has gone to 0xCF8. Every byte of the
        // answer repeats the low byte of that address, so each dumped byte shows which address fed
        // it. Any other read gives all ones.
        host.io.onRead = [this](std::uint32_t port) -> std::uint32_t {
            std::uint32_t address = 0;
            if (port != 0xCFC || !host.io.lastWrite(0xCF8, &address))
                return 0xFFFFFFFF;
            return 0x01010101u * (address & 0xFF);
        };
    }
    // The addresses written to 0xCF8, in order, taken from the host's access log.
    std::vector<std::uint32_t> addressesWritten() const {
        std::vector<std::uint32_t> written;
        for (const auto& access : host.io.log)
            if (access.write && access.port == 0xCF8)
                written.push_back(access.value);
        return written;
    }
};

TEST_F(ConfigSpaceTest, AutodiospaceReadsThroughThePortPair) {
    // Eight bytes take two four-byte reads, each preceded by its own address write, with the
    // address stepped by 4.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000010 8"),
              "ReadIoSpace read 8 bytes\n\n0x80000010: "
              "0x10  0x10  0x10  0x10  0x14  0x14  0x14  0x14  ");
    EXPECT_EQ(addressesWritten(), (std::vector<std::uint32_t>{0x80000010, 0x80000014}));
    host.clearLogs();
    // Sixteen bytes fill one row, so a second row header appears at 0x80000010 with no items after
    // it.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 16"),
              "ReadIoSpace read 16 bytes\n\n0x80000000: "
              "0x00  0x00  0x00  0x00  0x04  0x04  0x04  0x04  0x08  0x08  0x08  0x08  0x0C  0x0C  0x0C  0x0C  "
              "\n0x80000010: ");
}

TEST_F(ConfigSpaceTest, AutodiospaceArgumentChecks) {
    expectAll({
        {"autodiospace", "0x80000000 0", kAutodiospaceUsage},
        {"autodiospace", "0x80000000 521", kAutodiospaceUsage},
        {"autodiospace", "0 4", kAutodiospaceUsage},
    });
    std::string full = testkit::run("autodiospace", "0x80000000 520");
    // 520 bytes read four at a time take 130 address writes.
    EXPECT_EQ(addressesWritten().size(), 130u) << "520 bytes accepted";
    EXPECT_EQ(full.substr(0, 26), "ReadIoSpace read 520 bytes");
}

TEST_F(ConfigSpaceTest, AutodiospaceAsksForWhatThePreviousTransferMoved) {
    host.io.readLimit = 2;
    // The first read asks for 4 but moves 2. The address then steps by the 2 bytes moved, and each
    // later read asks for 2, the size the previous transfer moved. Three transfers cover the 6
    // bytes.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 6"),
              "ReadIoSpace read 6 bytes\n\n0x80000000: 0x00  0x00  0x02  0x02  0x04  0x04  ");
    EXPECT_EQ(addressesWritten(), (std::vector<std::uint32_t>{0x80000000, 0x80000002, 0x80000004}));
    std::vector<std::uint32_t> readSizes;
    for (const auto& access : host.io.log)
        if (!access.write)
            readSizes.push_back(access.size);
    EXPECT_EQ(readSizes, (std::vector<std::uint32_t>{4, 2, 2}));
}

TEST_F(ConfigSpaceTest, AutodiospaceStopsWhenNothingMoves) {
    host.io.readLimit = 0;
    // The header line with the requested count is printed before any transfer. When a read moves
    // nothing, the command ends the row and reports the 0, and it reports the same way when the
    // address write moves nothing.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 8"),
              "ReadIoSpace read 8 bytes\n\n0x80000000: \nReadIoSpace read 0 bytes\n");
    host.io.readLimit = 4;
    host.io.writeLimit = 0;
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 8"),
              "ReadIoSpace read 8 bytes\n\n0x80000000: \nWriteIoSpace wrote 0 bytes\n");
}

TEST_F(ConfigSpaceTest, AutodiospaceStopsAtABreakAndStartsWithAClearFlag) {
    host.breakAfterPolls(1);
    // With a break on the first poll, only one four-byte read is dumped and brendl::stickyAbort
    // stays set after the command.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 16"),
              "ReadIoSpace read 16 bytes\n\n0x80000000: 0x00  0x00  0x00  0x00  ");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // Without CheckVersion the command still clears the flag itself.
    EXPECT_EQ(testkit::run("autodiospace", "0x80000000 4", false),
              "ReadIoSpace read 4 bytes\n\n0x80000000: 0x00  0x00  0x00  0x00  ");
}

TEST_F(ConfigSpaceTest, AutowiospaceWritesAddressThenValue) {
    // Exactly two accesses: the address as a 4-byte write to 0xCF8, then the value written to
    // 0xCFC at the requested size.
    EXPECT_EQ(testkit::run("autowiospace", "0x80000010 2 0xBEEF"), "WriteIoSpace wrote 2 bytes\n");
    ASSERT_EQ(host.io.log.size(), 2u);
    EXPECT_EQ(host.io.log[0].port, 0xCF8u);
    EXPECT_EQ(host.io.log[0].size, 4u);
    EXPECT_EQ(host.io.log[0].value, 0x80000010u);
    EXPECT_EQ(host.io.log[1].port, 0xCFCu);
    EXPECT_EQ(host.io.log[1].size, 2u);
    EXPECT_EQ(host.io.log[1].value, 0xBEEFu);
    expectAll({
        {"autowiospace", "0x80000010 3 1", kAutowiospaceUsage},
        {"autowiospace", "0 4 1", kAutowiospaceUsage},
    });
}

TEST_F(ConfigSpaceTest, AutowiospaceWritesNoValueWithoutItsAddress) {
    host.io.writeLimit = 0;
    // When the address write to 0xCF8 moves nothing, the value write never follows, so the log
    // holds a single access.
    EXPECT_EQ(testkit::run("autowiospace", "0x80000010 4 0x1"), "WriteIoSpace wrote 0 bytes\n");
    EXPECT_EQ(host.io.log.size(), 1u);
}

}  // namespace
}  // namespace raw_commands_test
