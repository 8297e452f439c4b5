// !cmimdb, !cmicmb, !cmirb, !cmicmbctl and !cmistats of the 64-bit-target flavour: records read
// whole at the full 64-bit address typed, channel numbers the name table does not hold, missing
// addresses and records that cannot be read.
#include "messaging_target.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace messagingtest;

// Above 4 GiB; a record cut to the low 32 bits would be the decoy.
constexpr std::uint64_t kHigh = 0x120000000ull;
// Holds the low 32 bits of kHigh (0x120000000 keeps 0x20000000) and gets 0xdead and channel 1, so
// a read through a truncated address shows up as wrong fields.
constexpr std::uint64_t kDecoy = 0x20000000ull;

// Adds to the messaging fixture a way to lay out raw records as little-endian 32-bit words at any
// 64-bit address.
class CmiRecords : public MessagingTest {
protected:
    // Little-endian 32-bit words from byte 0, the rest of size zero.
    void words(std::uint64_t address, std::uint32_t size, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& at)
    {
        // Zero-filled, so each field not listed reads as zero. Each offset plus four must lie
        // within size, since memcpy copies four bytes.
        std::vector<std::uint8_t> bytes(size);
        for (const auto& [offset, value] : at)
            std::memcpy(bytes.data() + offset, &value, sizeof value);
        // The whole buffer is written, so a second call at the same address replaces every byte of
        // the earlier record, not just the listed words.
        host.memory.put(address, bytes.data(), bytes.size());
    }
};

TEST_F(CmiRecords, MdbAtAnAddressAbove4GiB)
{
    // MDB layout as the expected text reads it: words 0 to 20 are prev, next, reqID, seqNo,
    // mb_seq_num and flags, and 24 is bytes. Two addr/cnt pairs sit at 28/32 and 44/48. Offsets
    // 76, 80 and 84 are status, channel and cmi_context, and channel 2 prints as CM_RB_CHANNEL.
    words(kHigh, 88,
          {{0, 0x11}, {4, 0x22}, {8, 0x33}, {12, 5}, {16, 6}, {20, 0x80000001}, {24, 512}, {28, 0x1000}, {32, 8},
           {44, 0x2000}, {48, 16}, {76, 7}, {80, 2}, {84, 0xabc}});
    words(kDecoy, 88, {{0, 0xdead}, {80, 1}});
    // The Address line shows only the low 32 bits (0x20000000), yet every field must come from
    // kHigh, not from the decoy.
    const std::string want = "CMI MDB INFO:\n"
                             "\tAddress: 0x20000000\n"
                             "\tprev: 0x00000011\n"
                             "\tnext: 0x00000022\n"
                             "\treqID 0x00000033\n"
                             "\tseqNo: 5\n"
                             "\tmb_seq_num: 6\n"
                             "\tflags: 0x80000001\n"
                             "\tbytes: 512\n"
                             "\t\taddr: 0x00001000 cnt: 8\n"
                             "\t\taddr: 0x00002000 cnt: 16\n"
                             "\tstatus 0x00000007\n"
                             "\tchannel CM_RB_CHANNEL\n"
                             "\tcmi_context 0x00000abc\n";
    EXPECT_EQ(run("cmimdb", "0x120000000"), want);
    // The backtick form splits the address into its high and low 32-bit halves. It must reach the
    // same record as the plain hex form.
    EXPECT_EQ(run("cmimdb", "1`20000000"), want);
}

TEST_F(CmiRecords, ChannelsOutsideTheTableShowTheirNumber)
{
    // Channel 7 lies past the four names the stats test shows (0 to 3), so the MDB view prints the
    // bare number in decimal.
    words(kRecords, 88, {{80, 7}});
    const std::string mdb = run("cmimdb", hex(kRecords));
    EXPECT_NE(mdb.find("\tchannel 7\n\tcmi_context 0x00000000\n"), std::string::npos) << mdb;

    // The channel of a CMB is one byte: the bytes after it do not count.
    const struct {
        std::uint32_t word;
        const char* line;
    } cases[] = {{0xFFFFFF03, "\tchannel: MAX_CMI_CHANNELS\n"}, {0x0000FF09, "\tchannel: 9\n"}, {0, "\tchannel: CACHE_CHANNEL\n"}};
    // 0xFFFFFF03 keeps only byte 3 and names MAX_CMI_CHANNELS. 0x0000FF09 keeps 9 and prints as a
    // number, and 0 names CACHE_CHANNEL.
    for (const auto& c : cases) {
        // All three cases reuse one 124-byte CMB with the channel at offset 120. The error word at
        // 116 stays zero, which the ends_with check relies on.
        words(kRecords + 0x1000, 124, {{120, c.word}});
        const std::string cmb = run("cmicmb", hex(kRecords + 0x1000));
        EXPECT_TRUE(cmb.ends_with(std::string("\terror: 0\n") + c.line)) << cmb;
    }
}

TEST_F(CmiRecords, CmbRbAndCmbCtlLines)
{
    // CMB layout: prev, next, reqID, flags, msg_sgl and cache_sgl sit at 0 to 20. cm_type, bm_num,
    // the two current SGL ids, error and channel sit at 100 to 120. The view prints cm_type and
    // bm_num before msg_sgl, so output order differs from memory order.
    words(kRecords, 124,
          {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 5}, {20, 6}, {100, 7}, {104, 8}, {108, 9}, {112, 10}, {116, 0xFFFFFFFF},
           {120, 1}});
    // The error word 0xFFFFFFFF prints as -1, so it is read as signed, while the SGL id 10 prints
    // in hex as 0x0000000a.
    EXPECT_EQ(run("cmicmb", hex(kRecords)), "CMI CMB INFO:\n"
                                            "\tAddr: 0x20000000\n"
                                            "\tprev: 0x00000001\n"
                                            "\tnext: 0x00000002\n"
                                            "\treqID: 0x00000003\n"
                                            "\tflags: 0x00000004\n"
                                            "\tcm_type: 7\n"
                                            "\tbm_num: 8\n"
                                            "\tmsg_sgl: 0x00000005\n"
                                            "\tcache_sgl: 0x00000006\n"
                                            "\tcur_msg_sgl_id 0x00000009\n"
                                            "\tcur_cache_sgl_id: 0x0000000a\n"
                                            "\terror: -1\n"
                                            "\tchannel: L2_CACHE_CHANNEL\n");
    // One 24-byte block serves both the RB view and the CMB CTL view, which name the same six
    // words differently.
    words(kRecords + 0x200, 24, {{0, 0xa0}, {4, 0xa1}, {8, 0xa2}, {12, 0xa3}, {16, 0xa4}, {20, 0xa5}});
    EXPECT_EQ(run("cmirb", hex(kRecords + 0x200)), "CMI RB INFO:\n"
                                                   "\tAddr: 0x20000200\n"
                                                   "\tnext: 0x000000a0\n"
                                                   "\topcode: 0x000000a1\n"
                                                   "\txfer cnt: 0x000000a2\n"
                                                   "\tsg_ptr: 0x000000a3\n"
                                                   "\tbuff_id 0x000000a4\n"
                                                   "\tcm_req_id: 0x000000a5\n");
    // The sixth word, 0xa5, comes out as the decimal cmb seqno 165.
    EXPECT_EQ(run("cmicmbctl", hex(kRecords + 0x200)), "CMI CMB CTL INFO:\n"
                                                       "\tAddr: 0x20000200\n"
                                                       "\tprev: 0x000000a0\n"
                                                       "\tnext: 0x000000a1\n"
                                                       "\tcmb: 0x000000a2\n"
                                                       "\tmsg_sgl_id: 0x000000a3\n"
                                                       "\tcache_sgl_id: 0x000000a4\n"
                                                       "\tcmb seqno: 165\n");
}

TEST_F(CmiRecords, MissingAddressesAndUnreadableRecords)
{
    const struct {
        const char* command;
        const char* missing;
        const char* record;
    } cases[] = {{"cmimdb", "NO address supplied!\n", "CMI_MDB"},
                 {"cmicmb", "No address supplied\n", "CMI_CMB"},
                 {"cmirb", "No address supplied\n", "CMI_RB"},
                 {"cmicmbctl", "No address supplied\n", "CMI_CMB_CTL"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.command, ""), c.missing) << c.command;
        // An argument of 0 is answered the same as no argument. The MDB view's message is spelled
        // differently from the other three.
        EXPECT_EQ(run(c.command, "0"), c.missing) << c.command;
        // A failed read names the record type and the address as hex() prints it, in lower case
        // with no padding.
        EXPECT_EQ(run(c.command, hex(kUnmapped)), "Read " + std::string(c.record) + " @ 0x" + hex(kUnmapped) + " failed.\n")
            << c.command;
    }
}

TEST_F(CmiRecords, StatsShowEachChannelsCounters)
{
    // Counter c of channel i holds 100 * c + i.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> counters;
    // Twelve counter rows of 16 bytes each, with one 4-byte slot per channel, fill the 192-byte
    // block. For example, counter 1 of channel 2 sits at offset 24 and holds 102.
    for (std::uint32_t c = 0; c < 12; ++c)
        for (std::uint32_t i = 0; i < 4; ++i)
            counters.push_back({16 * c + 4 * i, 100 * c + i});
    words(target->symbol("VERIDADOR!cmi_stats"), 192, counters);
    // Print order is not storage order: Send Ack is counter 2, Err is counter 1 and CMB aborts is
    // counter 11. The Rcvd and Close lines take counters 4 to 10.
    const std::string want = "CMI statitics:\n"
                             "\tChannel: CACHE_CHANNEL Stats:\n"
                             "\t\tSend: Cnt: 0 Ack: 200 Err: 100 AckErr: 300 CMB aborts: 1100\n"
                             "\t\tRcvd: Cnt: 400 CM: 500 Cache: 600 Dropped: 700\n"
                             "\t\tClose: 800 Ack: 900 Contact Lost: 1000\n"
                             "\tChannel: L2_CACHE_CHANNEL Stats:\n"
                             "\t\tSend: Cnt: 1 Ack: 201 Err: 101 AckErr: 301 CMB aborts: 1101\n"
                             "\t\tRcvd: Cnt: 401 CM: 501 Cache: 601 Dropped: 701\n"
                             "\t\tClose: 801 Ack: 901 Contact Lost: 1001\n"
                             "\tChannel: CM_RB_CHANNEL Stats:\n"
                             "\t\tSend: Cnt: 2 Ack: 202 Err: 102 AckErr: 302 CMB aborts: 1102\n"
                             "\t\tRcvd: Cnt: 402 CM: 502 Cache: 602 Dropped: 702\n"
                             "\t\tClose: 802 Ack: 902 Contact Lost: 1002\n"
                             "\tChannel: MAX_CMI_CHANNELS Stats:\n"
                             "\t\tSend: Cnt: 3 Ack: 203 Err: 103 AckErr: 303 CMB aborts: 1103\n"
                             "\t\tRcvd: Cnt: 403 CM: 503 Cache: 603 Dropped: 703\n"
                             "\t\tClose: 803 Ack: 903 Contact Lost: 1003\n";
    EXPECT_EQ(run("cmistats", ""), want);
}

TEST_F(CmiRecords, StatsWithoutTheirSymbolOrBlock)
{
    // A symbol that resolves to unmapped memory yields a read failure naming the symbol and that
    // address.
    host.resolve("VERIDADOR!cmi_stats", kUnmapped);
    EXPECT_EQ(run("cmistats", ""), "Read VERIDADOR!cmi_stats @ 0x" + hex(kUnmapped) + " failed.\n");
    // A symbol resolving to 0 is reported as a failed lookup rather than read at address zero.
    host.resolve("VERIDADOR!cmi_stats", 0);
    EXPECT_EQ(run("cmistats", ""), "GetExpression(VERIDADOR!cmi_stats) failed.\n");
}

}  // namespace
