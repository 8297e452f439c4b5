// The raw dump (-D), records built byte by byte, and short files.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "regex_text.h"
#include "utmp_fixture.h"

namespace {

// A record of the x86-64 layout with every field set, including those utmpdump cannot set.
struct RawFields {
    // Written as-is at offset 0, so a value wider than 16 bits, such as 0x10007, prints as 65543.
    uint32_t type;
    int32_t pid;
    std::string id, user, line, host;
    // Each is stored as a little-endian 16-bit word at 332 and 334, and -1 prints back as -1.
    int16_t termination, exit_status;
    int32_t session;
    // Written at 340, so -1 prints as 12/31/69 23:59:59 and 1709287200 as 03/01/24 10:00:00.
    int32_t seconds;
    // Copied from offset 348. The dump shows 16 address bytes, so unset bytes print as 00.
    std::vector<unsigned char> addr;
};

// Stores v low byte first: 1234 (0x04D2) becomes D2 04 00 00.
void put32(std::string& r, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        r[offset + i] = static_cast<char>(v >> (8 * i));
}

std::string raw_record(const RawFields& f) {
    // The record is zero-filled, so each string is followed by zeros when shorter than its field.
    // Line is 32 bytes at 8, id 4 at 40, user 32 at 44 and host 256 at 76, ending at 332.
    std::string r(384, '\0');
    put32(r, 0, f.type);
    put32(r, 4, static_cast<uint32_t>(f.pid));
    r.replace(8, f.line.size(), f.line);
    r.replace(40, f.id.size(), f.id);
    r.replace(44, f.user.size(), f.user);
    r.replace(76, f.host.size(), f.host);
    r[332] = static_cast<char>(f.termination);
    r[333] = static_cast<char>(static_cast<uint16_t>(f.termination) >> 8);
    r[334] = static_cast<char>(f.exit_status);
    r[335] = static_cast<char>(static_cast<uint16_t>(f.exit_status) >> 8);
    put32(r, 336, static_cast<uint32_t>(f.session));
    put32(r, 340, static_cast<uint32_t>(f.seconds));
    put32(r, 344, 123456); // microseconds, not shown
    for (size_t i = 0; i < f.addr.size(); ++i)
        r[348 + i] = static_cast<char>(f.addr[i]);
    return r;
}

// 32 characters fill the user and line fields with no zero after them. The dump still prints Line
// as k32 alone, without running into the id that follows.
const std::string k32 = "abcdefghijklmnopqrstuvwxyz012345";
const std::string kPad = "                          "; // 26 columns before Line/Host/NetAddr

// The second record fills every string field to its end with a negative pid and time. The third
// has empty strings, and only its NetAddr line is printed, so Line and Host lines appear only when
// non-empty.
TEST(UlvekDump, EveryFieldBounded) {
    testkit::ScratchDir dir;
    std::string file =
        raw_record(
            {7, 1234, "ts/0", "admin", "pts/0", "10.0.0.1", -1, 2, 77, 1709287200, {10, 0, 0, 1}}) +
        raw_record({8, -5, "abcd", k32, k32, std::string(256, 'h'), 0, 0, 0, -1, {}}) +
        raw_record({0x10007, 9, "", "pad", "", "", 0, 0, 0, 0, {}});
    testkit::write_file(dir / "w", file);
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"-D", "w"});
    EXPECT_EQ(o.out, " 7 ts/0 03/01/24 10:00:00   1234   -1    2     77 admin\n" + kPad +
                         "Line: pts/0\n" + kPad + "Host: 10.0.0.1\n" + kPad +
                         "NetAddr: 0a 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00\n"
                         " 8 abcd 12/31/69 23:59:59     -5    0    0      0 " +
                         k32 + "\n" + kPad + "Line: " + k32 + "\n" + kPad +
                         "Host: " + std::string(256, 'h') + "\n" + kPad +
                         "NetAddr: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                         "65543      01/01/70 00:00:00      9    0    0      0 pad\n" +
                         kPad + "NetAddr: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
    EXPECT_EQ(o.err, "");
}

TEST(UlvekDump, ReportFileGetsOnlyHeader) {
    testkit::ScratchDir dir;
    testkit::write_file(dir / "w", raw_record({2, 0, "~~", "reboot", "~", "h", 0, 0, 0, 0, {}}));
    // The -H header goes to r.txt, while the -D dump still goes to stdout.
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"-D", "-H", "-o", "r.txt", "w"});
    EXPECT_EQ(o.out, " 2 ~~   01/01/70 00:00:00      0    0    0      0 reboot\n" + kPad +
                         "Line: ~\n" + kPad + "Host: h\n" + kPad +
                         "NetAddr: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
    EXPECT_EQ(
        testkit::read_file(dir / "r.txt"),
        "A                         Sammelr                 0 Version 1.0.1 (faked by Ulvek)\n");
}

TEST(UlvekDump, IncompleteLastRecordReported) {
    testkit::ScratchDir dir;
    std::string rec = raw_record({2, 0, "~~", "reboot", "~", "h", 0, 0, 0, 1709287200, {}});
    // Two whole 384-byte records plus the first 100 bytes of a third.
    testkit::write_file(dir / "w", rec + rec + rec.substr(0, 100));
    testkit::Output o = testkit::run_program(dir, ULVEK_BIN, {"w"});
    std::string line = "        03/01/24 10:00:00 reboot                    h\n";
    // Without -D both whole records print as report lines. The partial record is only noted on
    // stderr, and the exit status stays 0.
    EXPECT_EQ(o.out, line + line);
    EXPECT_EQ(o.err, "w: incomplete last record of 100 bytes ignored\n");
    EXPECT_EQ(o.status, 0);
}

// utmpdump's own reading of a file against ours, record by record.
struct DumpedRecord {
    // Fields are held as text in the form our dump prints them, so the two readings compare as
    // strings.
    std::string type, pid, id, user, line, host, addr, time;
};

std::vector<DumpedRecord> utmpdump_fields(const std::string& text) {
    std::vector<DumpedRecord> out;
    // [type] [pid] [id] [user] [line] [host] [addr] [yyyy-mm-ddThh:mm:ss,...]
    const testkit::Regex re(
        R"(^\[(\d+)\] \[(\d+)\] \[(.{4})\] \[(.*?) *\] \[(.*?) *\] \[(.*?) *\] \[(.*?) *\] )"
        R"(\[\d\d(\d\d)-(\d\d)-(\d\d)T([0-9:]+),)");
    std::istringstream in(text);
    std::string l;
    testkit::RegexMatch m;
    while (std::getline(in, l))
        if (re.search(l, &m))
            out.push_back({std::to_string(std::stoi(m[1])), std::to_string(std::stoi(m[2])), m[3],
                           m[4], m[5], m[6], m[7],
                           std::string(m[9]) + "/" + std::string(m[10]) + "/" + std::string(m[8]) +
                               " " + std::string(m[11])});
    return out;
}

TEST(UlvekDump, FieldsAgreeWithUtmpdump) {
    testkit::ScratchDir dir;
    std::string long_host(200, 'q');
    // Covers a user and line that fill their 32-byte fields, an IPv6 address, and
    // 2037-01-19T03:14:07, the last second a signed 32-bit count holds.
    testkit::make_utmp(
        dir, "w",
        {testkit::boot("2024-03-01T08:00:00"),
         {1, 51, "~~", "runlevel", "~", "6.1.0-spa", "0.0.0.0", "2024-03-01T08:00:05"},
         testkit::login("admin", "pts/0", 1234, "10.0.0.1", "2024-03-01T10:00:00"),
         testkit::login(k32, k32, 99999, "2001:db8::1", "2024-12-31T23:59:59"),
         {6, 700, "tty1", "LOGIN", "tty1", long_host, "0.0.0.0", "2037-01-19T03:14:07"},
         testkit::logout("", "pts/0", 1234, "2024-03-01T11:30:05")});
    testkit::Output theirs = testkit::run_shell(dir, "utmpdump w");
    testkit::Output ours = testkit::run_program(dir, ULVEK_BIN, {"-D", "w"});
    std::vector<DumpedRecord> expected = utmpdump_fields(theirs.out);
    ASSERT_EQ(expected.size(), 6u) << theirs.out;

    // Our dump: a head line, then Line, Host and NetAddr lines as present.
    const testkit::Regex head(
        R"(^ *(\d+) (.{4}) (\d\d/\d\d/\d\d [0-9:]+) +(-?\d+) +-?\d+ +-?\d+ +-?\d+ (.*)$)");
    std::istringstream in(ours.out);
    std::string l;
    testkit::RegexMatch m;
    size_t i = 0;
    DumpedRecord got;
    // Compares the record built so far with the next utmpdump record, so both tools must list the
    // records in the same order.
    auto check = [&]() {
        ASSERT_LT(i, expected.size());
        const DumpedRecord& e = expected[i];
        EXPECT_EQ(got.type, e.type);
        EXPECT_EQ(got.pid, e.pid);
        EXPECT_EQ(got.id, e.id);
        EXPECT_EQ(got.user, e.user);
        EXPECT_EQ(got.line, e.line);
        EXPECT_EQ(got.host, e.host);
        EXPECT_EQ(got.time, e.time);
        unsigned char bin[16] = {};
        // A colon marks IPv6. For IPv4, inet_pton writes 4 bytes and leaves the other 12 zero,
        // matching the 16 bytes the dump prints.
        int family = e.addr.find(':') == std::string::npos ? AF_INET : AF_INET6;
        ASSERT_EQ(inet_pton(family, e.addr.c_str(), bin), 1) << e.addr;
        std::string hex;
        for (unsigned char b : bin) {
            char buf[4];
            std::snprintf(buf, sizeof buf, " %02x", b);
            hex += buf;
        }
        EXPECT_EQ(got.addr, hex) << e.addr;
        ++i;
    };
    // A record's NetAddr line comes last, so it triggers the comparison. Line and Host stay empty
    // when their lines are absent.
    while (std::getline(in, l)) {
        if (head.match(l, &m)) {
            // Match groups are reordered into the struct's order, with line, host and address left
            // empty until their own lines arrive.
            got = {m[1], m[4], m[2], m[5], "", "", "", m[3]};
        } else if (l.rfind(kPad + "Line: ", 0) == 0) {
            got.line = l.substr(kPad.size() + 6);
        } else if (l.rfind(kPad + "Host: ", 0) == 0) {
            got.host = l.substr(kPad.size() + 6);
        } else if (l.rfind(kPad + "NetAddr:", 0) == 0) {
            got.addr = l.substr(kPad.size() + 8);
            check();
        }
    }
    // Each utmpdump record was checked against exactly one NetAddr line.
    EXPECT_EQ(i, expected.size());
}

} // namespace
