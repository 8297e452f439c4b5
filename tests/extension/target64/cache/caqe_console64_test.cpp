// !ca_caqe -t and !hostcmds end to end: a target image of the CAQE fixture module and its records,
// read by the console host in the local role through the 64-bit-target library. The flag word's
// one-bit fields are answered by the console host as their own values.
#include "caqe_target64.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using namespace caqetest;

TEST(CaqeConsole, TerseElementsHostCommandsAndAHiqeRequestThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kVeridadorBase}}, memory);
    CaqeRecords records(target, memory);
    records.arrays({1, 2}, {0});
    const std::uint64_t internal1 = records.internal(1), internal2 = records.internal(2), host0 = records.host(0);
    records.caqe(internal1).set("opcode", 1).set("lun", 5).set("minor_state", 3).set("current_lda", 0x100);
    // Neighbouring bits set: only additional_caqe of element 1 and flush_caqe of element 2 count.
    records.flags(internal1).set("additional_caqe", 1).set("pended_flag", 1).set("use_write_cache", 1);
    records.caqe(internal2).set("opcode", 2).set("lun", 6).set("current_lda", 0x180);
    records.flags(internal2).set("flush_caqe", 0).set("synchronized", 1).set("request_complete", 1);
    records.caqe(host0)
        .set("opcode", 2)
        .set("host_xfer_id", 1)
        .set("request_id", 0x44)
        .set("lun", 7)
        .set("minor_state", 1)
        .set("current_lda", 0x200)
        .set("transfer_count", 8)
        .set("blocks_remaining", 4);

    constexpr std::uint64_t kDatabase = 0xFFFFF80070000000ULL, kHiqe = 0xFFFFF80071000000ULL;
    memory.put64(target.symbol("VERIDADOR!sfe_itlq_db"), kDatabase);
    const std::uint64_t entry = kDatabase + 5 * std::uint64_t{target.module("veridador").typeSize("SFE_ITLQ_DB")};
    // No region of the image holds it.
    constexpr std::uint64_t kUnmapped = 0xFFFFF800AA000000ULL;
    target.record("SFE_ITLQ_DB", entry).set("cmdq.first", kHiqe).set("cmdq.queue_length", 2).set("cmdq.max_queue_length", 2);
    // The command queue's second element cannot be read; so can the link after it in the chain of
    // all HIQEs.
    target.record("HI_QUEUE_ELEMENT", kHiqe)
        .set("iopb", 0xAB00)
        .set("lu_num", 5)
        .set("sfe_opcode", 0x80000002)
        .set("sfe_flags", 0x401)
        .set("sfe_starting_lda", 0x1234)
        .set("sfe_transfer_count", 0x10)
        .set("sfe_next_hiqe", kUnmapped)
        .set("sfeAllHiqesLink", kUnmapped);
    target.global("VERIDADOR!sfeAllHiqes", "FreeListOfHI_QUEUE_ELEMENT").set("LIFOhead", kHiqe);
    // An element outside the arrays whose request id is that HIQE, shown twice.
    constexpr std::uint64_t kElement = 0xFFFFF80072000000ULL;
    records.caqe(kElement).set("opcode", 1).set("request_id", kHiqe);

    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!ca_caqe -t\n"
                                                        "!hostcmds 0 5\n" +
                                                        fmt("!ca_caqe 0x%llx\n", ull(kElement)) +
                                                        fmt("!ca_caqe 0x%llx\n", ull(kElement)) + "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The console host's report of a read that no region of the image holds.
    const std::string hostReport = std::string("Trelvo -- error from request to jtrace.sys\n") + std::strerror(EFAULT) + "\n";
    auto terse = [](std::uint64_t address, std::uint64_t requestId, const char* op, std::uint32_t lun,
                    std::uint64_t lda, std::uint32_t count, std::uint32_t remain, const char* minor) {
        return fmt("0x%16llX, 0x%16llX, %s %4d, ", ull(address), ull(requestId), op, lun) +
               fmt("%16llX, %8x, %8x, %s\n", ull(lda), count, remain, minor);
    };
    const std::string want =
        "> " + fmt("%18s  %18s  %5s %4s  %16s  %8s  %8s\n", "CAQE", "HIQE", "Cmd", "LUN", "Lda", "Count", "Remain") +
        "In use \"Internal\" CAQEs (2):\n" + terse(internal1, 0, "Read ", 5, 0x100, 0, 0, "WAITING_FOR_NONFORCED_FLUSH") +
        "In use \"Flush\" CAQEs (2):\n"
        "In use \"Host Request\" CAQEs (1):\n" +
        terse(host0, 0x44, "Write", 7, 0x200, 8, 4, "WAITING_FOR_FORCED_FLUSH") +
        "> I-T-L Database for Init 0x0, Target 0x5:\n"
        "\nCMDQ:\n\tCt:  0x2\n\tMax: 0x2\n" +
        fmt("\nHIQE at 0x%llX:\n", ull(kHiqe)) +
        "\tIOPB: 0xAB00\n"
        "\tInit: 0x0 Lun: 0x5\n"
        "\tError: 0x0\t Status Sent: 0x0\n"
        "\tOpcode: 0x80000002\tWRITE WriteOp "
        "\n\tFlags: 0x401\tUNTAGGED 0x400"
        "\n\tLDA: 0x1234\tXferCt: 0x10\n" +
        // One read of the element: the console host's report, one failure line, its lines with 0, and
        // its link, not read, ends the queue.
        fmt("\nHIQE at 0x%llX:\n", ull(kUnmapped)) + hostReport +
        fmt("Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n", ull(kUnmapped)) +
        "\tIOPB: 0x0\n"
        "\tInit: 0x0 Lun: 0x0\n"
        "\tError: 0x0\t Status Sent: 0x0\n"
        "\tOpcode: 0x0\t"
        "\n\tFlags: 0x0\t"
        "\n\tLDA: 0x0\tXferCt: 0x0\n"
        "\nEXECQ:\n\tCt:  0x0\n\tMax: 0x0\n"
        "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
    // The chain of all HIQEs is read once for the load: its short link read is told by the first
    // !ca_caqe only, and both name the request id a HIQE.
    const std::size_t second = r.out.find(fmt("> CAQE 0x%16llX:\n", ull(kElement)));
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::size_t third = r.out.find(fmt("> CAQE 0x%16llX:\n", ull(kElement)), second + 1);
    ASSERT_NE(third, std::string::npos) << r.out;
    const std::uint64_t link = kUnmapped + target.module("veridador").place("HI_QUEUE_ELEMENT", "sfeAllHiqesLink").offset;
    const std::string told = fmt("Error:Failed to Read address from 0x%llx for HI_QUEUE_ELEMENT\n", ull(link));
    const std::string named = "        Request ID is a HIQE pointer\n";
    const std::string first = r.out.substr(second, third - second), again = r.out.substr(third);
    EXPECT_NE(first.find(hostReport + told + named), std::string::npos) << first;
    EXPECT_EQ(again.find(told), std::string::npos) << again;
    EXPECT_EQ(again.find(hostReport), std::string::npos) << again;
    EXPECT_NE(again.find(named), std::string::npos) << again;
}

}  // namespace
