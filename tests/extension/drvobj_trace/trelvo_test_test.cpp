// !trelvo_test: reads and writes through the host's virtual, physical and I/O paths, and the
// extension's own data areas.
#include "extension_kit.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
// These are the extension's data areas. They are declared extern "C" so the test can overwrite
// them directly between runs.
extern char trelvo_ascii[27];
extern std::uint32_t trelvo_int[3];
}

namespace {

const std::string kAreas =
    "trelvo_ascii = \"abcDEFghiJKLmnoPQRstuVWXyz\"\n"
    "trelvo_bytes = 0x00, 0x80, 0xFF\n"
    "trelvo_unicode = /FUT/\n"
    "trelvo_short_int = 0x0000, 0x8008, 0xFFFF\n"
    "trelvo_int = 0x00000000, 0x80402010, 0xFFFFFFFF\n";

class TrelvoTest : public testkit::ExtensionTest {
protected:
    std::string usage() { return testkit::run("help", "trelvo_test"); }
    // Two virtual words, two physical words and one I/O port value are seeded. The read and write
    // cases depend on these exact values.
    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        host.memory.put32(0x81000000, 0x44332211);
        host.memory.put32(0x81000004, 0x88776655);
        host.physical.put32(0x2000, 0xCAFEF00D);
        host.physical.put32(0x2004, 0x0BADBEEF);
        host.io.values[0xCF8] = 0x12345678;
    }
    bool noPhysicalWrite() const {
        for (const auto& call : host.ioctls)
            if (call.request == extapi::IG_WRITE_PHYSICAL)
                return false;
        return true;
    }
    bool noIoWrite() const {
        for (const auto& access : host.io.log)
            if (access.write)
                return false;
        return true;
    }
};

// Each -s prints one area, in the order given. A byte that cannot be printed shows as '.'. -f puts
// the initial values back before the -s that follows it. An unknown -s value prints the usage, and
// the parse still goes on to "-s u".
TEST_F(TrelvoTest, DataAreas) {
    EXPECT_EQ(testkit::run("trelvo_test", "-s"), kAreas);
    EXPECT_EQ(testkit::run("trelvo_test", "-s i -s b"), "trelvo_int = 0x00000000, 0x80402010, 0xFFFFFFFF\n"
                                                         "trelvo_bytes = 0x00, 0x80, 0xFF\n");
    // The host writes an area through its symbol; -f restores it.
    trelvo_int[1] = 0x11111111;
    std::memcpy(trelvo_ascii, "zz", 2);
    trelvo_ascii[5] = '\x01';
    EXPECT_EQ(testkit::run("trelvo_test", "-s a -s i"), "trelvo_ascii = \"zzcDE.ghiJKLmnoPQRstuVWXyz\"\n"
                                                         "trelvo_int = 0x00000000, 0x11111111, 0xFFFFFFFF\n");
    EXPECT_EQ(testkit::run("trelvo_test", "-f -s i"), "data area refreshed\n"
                                                      "trelvo_int = 0x00000000, 0x80402010, 0xFFFFFFFF\n");
    EXPECT_EQ(testkit::run("trelvo_test", "-s x -s u"), "unknown value for -s 'x' (0170)\n" + usage() +
                                                            "trelvo_unicode = /FUT/\n");
    EXPECT_EQ(testkit::run("trelvo_test", ""), "");
    EXPECT_TRUE(host.writes.empty());
}

// -r with no letter reads virtual memory, and the count is in bytes. A data line is printed only
// for each whole 32-bit word, so a count of 2 transfers but prints none. Ten bytes at 0x81000000
// fail with nothing transferred. I/O reads take only counts of 1, 2 and 4, and any read takes at
// most 256.
TEST_F(TrelvoTest, ReadsByAccessType) {
    struct Case {
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"-a 81000000 -c 8 -r", "count = 8; xfercount = 8, addr = 0x81000000:\ndata[0] 0x44332211\n"
                                "data[1] 0x88776655\nreturned success\n"},
        {"-a 81000000 -r v", "count = 4; xfercount = 4, addr = 0x81000000:\ndata[0] 0x44332211\nreturned success\n"},
        {"-a 81000000 -c 2 -r", "count = 2; xfercount = 2, addr = 0x81000000:\nreturned success\n"},
        {"-a 81000000 -c 0x0a -r", "count = 10; xfercount = 0, addr = 0x81000000:\nreturned failure\n"},
        {"-a 2000 -c 8 -r p", "count = 8; xfercount = 8, addr = 0x00002000:\ndata[0] 0xCAFEF00D\n"
                              "data[1] 0x0BADBEEF\nreturned success\n"},
        {"-a 3000 -r p", "count = 4; xfercount = 0, addr = 0x00003000:\nreturned failure\n"},
        {"-a cf8 -c 2 -r i", "count = 2; xfercount = 2, addr = 0x00000CF8:\nreturned success\n"},
        {"-a cf8 -r i", "count = 4; xfercount = 4, addr = 0x00000CF8:\ndata[0] 0x12345678\nreturned success\n"},
        {"-a cf8 -c 3 -r i", "-r i only supports counts of 1, 2 and 4, found (3)\n"},
        {"-a 81000000 -c 257 -r", "-r supports counts of at most 256, found (257)\n"},
        {"-a 81000000 -r x", "logic error in do_read, switch (4)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("trelvo_test", c.args), c.want);
    }
    // 256 bytes move whole.
    host.memory.map(0x82000000, 256);
    std::string big = testkit::run("trelvo_test", "-a 82000000 -c 256 -r");
    const std::string first = "count = 256; xfercount = 256, addr = 0x82000000:\ndata[0] 0x00000000\n";
    EXPECT_EQ(big.substr(0, first.size()), first);
    EXPECT_EQ(big.substr(big.size() - 37), "data[63] 0x00000000\nreturned success\n");
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(noPhysicalWrite());
    EXPECT_TRUE(noIoWrite());
}

// A write of count 2 replaces only the low two bytes, little-endian: 0x44332211 becomes
// 0x4433A1B2. A write of count 1 at 0x2004 replaces only 0xEF, giving 0x0BADBE07.
TEST_F(TrelvoTest, WritesByAccessType) {
    EXPECT_EQ(testkit::run("trelvo_test", "-a 81000000 -d 0xA1B2 -c 2 -w"),
              "count = 2; xfercount = 2, addr = 0x81000000\ndata[0] 0x0000A1B2\nreturned success\n");
    EXPECT_EQ(host.memory.get32(0x81000000), 0x4433A1B2u);
    EXPECT_EQ(testkit::run("trelvo_test", "-a 2004 -d 7 -c 1 -w p"),
              "count = 1; xfercount = 1, addr = 0x00002004\ndata[0] 0x00000007\nreturned success\n");
    EXPECT_EQ(host.physical.get32(0x2004), 0x0BADBE07u);
    EXPECT_EQ(testkit::run("trelvo_test", "-a cfc -d 0x5a -c 4 -w i"),
              "count = 4; xfercount = 4, addr = 0x00000CFC\ndata[0] 0x0000005A\nreturned success\n");
    std::uint32_t port = 0;
    EXPECT_TRUE(host.io.lastWrite(0xCFC, &port));
    EXPECT_EQ(port, 0x5Au);
    // -r p -w v: the later type counts for both; the read comes first.
    host.clearLogs();
    // With both -r p and -w v, the later letter counts for both, so the read is virtual and shows
    // 0x88776655. No ioctl is made, so the physical path is not touched.
    EXPECT_EQ(testkit::run("trelvo_test", "-a 81000004 -d 1 -r p -w v"),
              "count = 4; xfercount = 4, addr = 0x81000004:\ndata[0] 0x88776655\nreturned success\n"
              "count = 4; xfercount = 4, addr = 0x81000004\ndata[0] 0x00000001\nreturned success\n");
    EXPECT_TRUE(host.ioctls.empty());
}

TEST_F(TrelvoTest, RefusedWritesAreFailures) {
    // Every path refuses its write, and each run reports xfercount 0 and failure. The seeded
    // values stay unchanged.
    host.memory.refuseWrites(0x81000000, 4);
    host.physical.refuseWrites(0x2000, 8);
    host.io.writeLimit = 0;
    EXPECT_EQ(testkit::run("trelvo_test", "-a 81000000 -d 5 -w"),
              "count = 4; xfercount = 0, addr = 0x81000000\nreturned failure\n");
    EXPECT_EQ(testkit::run("trelvo_test", "-a 2000 -d 5 -w p"),
              "count = 4; xfercount = 0, addr = 0x00002000\nreturned failure\n");
    EXPECT_EQ(testkit::run("trelvo_test", "-a cf8 -d 5 -w i"),
              "count = 4; xfercount = 0, addr = 0x00000CF8\nreturned failure\n");
    EXPECT_EQ(host.memory.get32(0x81000000), 0x44332211u);
    EXPECT_EQ(host.physical.get32(0x2000), 0xCAFEF00Du);
    EXPECT_EQ(host.io.values[0xCF8], 0x12345678u);
    // A write the host shortens is a failure too.
    host.memory.shortenWrites(0x81000006, 1);
    EXPECT_EQ(testkit::run("trelvo_test", "-a 81000004 -d 5 -w"),
              "count = 4; xfercount = 2, addr = 0x81000004\nreturned failure\n");
}

TEST_F(TrelvoTest, OptionErrors) {
    const std::string u = usage();
    struct Case {
        const char* args;
        std::string want;
    };
    // Duplicate options are refused without the usage. Missing -a and -d are each reported, then
    // the usage. -w takes only counts of 1, 2 and 4. A value with no hex digit counts as not
    // given, so a second -a is accepted. Options parsed before an error still run, as "-s b"
    // prints its area before the unknown switch.
    const Case cases[] = {
        {"-a 1 -a 2", "-a specified more than once\n"},
        {"-c 1 -c 2", "-c specified more than once\n"},
        {"-d 1 -d 2", "-d specified more than once\n"},
        {"-r -r", "-r specified more than once\n"},
        {"-w -w", "-w specified more than once\n"},
        {"-r", "-r requires -a which was not specified\n" + u},
        {"-w", "-w requires -a which was not specified\n-w requires -d which was not specified\n" + u},
        {"-a 81000000 -w", "-w requires -d which was not specified\n" + u},
        {"-a 81000000 -d 1 -c 8 -w", "-w unly supports counts of 1, 2 and 4, found (8)\n"},
        {"-a 81000000 -d 1 -w q", "logic error in do_write, switch (4)\n"},
        {"-a", "Missing value for switch -a:\n" + u},
        {"-z", "Unknown switch: '-z' (0172)\n" + u},
        {"-h", u},
        // A value without a hexadecimal digit counts as not given: the next -a is taken.
        {"-a zz -a 81000000 -r", "count = 4; xfercount = 4, addr = 0x81000000:\ndata[0] 0x44332211\nreturned success\n"},
        // The options before an error have taken effect.
        {"-s b -x", "trelvo_bytes = 0x00, 0x80, 0xFF\nUnknown switch: '-x' (0170)\n" + u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("trelvo_test", c.args), c.want);
    }
    EXPECT_EQ(testkit::run("trelvo_test", "-V").rfind("trelvo_test: ", 0), 0u);
    EXPECT_TRUE(host.writes.empty());
}

}  // namespace
