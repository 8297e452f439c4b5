// !iopb -t and !hiqe end to end: the fixture module's IOPB and HIQE lists written into a target
// image and read by the console host in the local role through the 64-bit-target library, also
// where a list links to an address that no region of the image holds.
#include "frontend_io64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace frontend_console64_test {
namespace {

using namespace frontend64;

// No region of the image holds it.
constexpr std::uint64_t kUnmapped = 0xFFFFF800AA000000ULL;

const std::string kTerseHeader = printfText("%18s  %18s  %18s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd",
                                           "LUN", "Lda", "Count", "Age");

// The console host's report of a read of bytes that no region of the image holds: one for every
// target read that fails.
std::string hostReport(int reads = 1)
{
    std::string text;
    for (int i = 0; i < reads; ++i)
        text += std::string("Trelvo -- error from request to jtrace.sys\n") + std::strerror(EFAULT) + "\n";
    return text;
}

class FrontEndConsole64 : public testing::Test {
protected:
    FrontEndConsole64() : target({{fixture("x64"), kVeridadorBase}}, memory) {}

    // The command's output through the console host, from its prompt to the next.
    void expectOutput(const std::string& command, const std::string& lines)
    {
        std::string error;
        const std::string image = dir.file("target.img");
        ASSERT_TRUE(target.writeImage(image, &error)) << error;
        hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                        std::string("!load ") + BRENDL_T64 + "\n" + command + "\nq\n");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const std::string want = "> " + lines + "> ";
        EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
    }

    // The clock, and an IOPB in use at the head of the list of all, linked to link; its terse row.
    std::string placeFirstIopb(std::uint64_t at, std::uint64_t link)
    {
        memory.put32(target.symbol("VERIDADOR!the_clock"), 5000);
        target.global("VERIDADOR!fedAllIOPBsList", "LIFOListOfFED_IOPB").set("LIFOhead", at);
        target.record("FED_IOPB", at)
            .set("hiqe_ptr", 0xFFFFF80060000000ULL)
            .set("irp_p", 0xFFFFF80070000000ULL)
            .set("scsi_operation", 13)
            .set("lun", 12)
            .set("starting_lda", 0x123456789ULL)
            .set("transfer_count", 0x80)
            .set("allocTime", 4990)
            .set("allIOPBsLink", link);
        return printfText("0x%llx, 0xfffff80060000000, 0xfffff80070000000, Read   12,        123456789,       80,   10\n",
                          ull(at));
    }

    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target;
};

TEST_F(FrontEndConsole64, TerseIopbsThroughTheConsoleHost)
{
    const std::uint64_t first = kRecords, second = kRecords + 0x400, idle = kRecords + 0x800;
    const std::string firstRow = placeFirstIopb(first, idle);
    target.record("FED_IOPB", idle).set("lun", 3).set("allIOPBsLink", second);
    target.record("FED_IOPB", second).set("scsi_operation", 9).set("lun", 4).set("iopb_flags", 0x20).set(
        "allocTime", 4000);
    expectOutput("!iopb -t",
                 kTerseHeader +
                     firstRow +
                     printfText("0x%llx, 0x0, 0x0, POST    4,                0,        0, 1000\n", ull(second)) +
                     "   3 IOPBs (2 shown)\n");
}

// An IOPB that cannot be read is counted after the host's report and the view's failure text; its
// fields, each read failing in turn, show it not in use, and its link of 0 ends the walk.
TEST_F(FrontEndConsole64, AnUnreadableIopbThroughTheConsoleHost)
{
    const std::uint64_t first = kRecords;
    const std::string firstRow = placeFirstIopb(first, kUnmapped);
    // The record's read, then its IRP, allocTime and iopb_flags for the filters.
    expectOutput("!iopb -t",
                 kTerseHeader +
                     firstRow +
                     hostReport() + printfText("Read FED_IOPB @ 0x%llx failed.\n", ull(kUnmapped)) + hostReport(3) +
                     "   2 IOPBs (1 shown)\n");
}

// An in-use HIQE that cannot be read is shown with zeros after the host's report and the view's
// failure text, each of its field reads reported by the host; its link of 0 ends the walk and the
// summary follows.
TEST_F(FrontEndConsole64, AnUnreadableHiqeThroughTheConsoleHost)
{
    const std::uint64_t first = kRecords;
    const Hiqe sound{.iopb = 0xFFFFF80012345678ULL, .opcode = 0x70000001, .opcodeName = "SFE_READ_OPCODE", .lu = 5,
                     .statusIopb = 0xFFFFF80012340000ULL};
    target.global("VERIDADOR!sfeAllHiqes", "FreeListOfHI_QUEUE_ELEMENT").set("LIFOhead", first);
    auto r = target.record("HI_QUEUE_ELEMENT", first);
    r.set("iopb_ptr", sound.iopb).set("sfe_opcode", sound.opcode).set("lu_num", sound.lu);
    r.set("statusIopbPtr", sound.statusIopb).set("sfeAllHiqesLink", kUnmapped);
    // The printout of the element with zeros, each line after the reports of the fields it reads:
    // the record, its IOPB, then the opcode and unit, and one field for each line that shows one.
    const std::string zero = hiqeText(kUnmapped, Hiqe{});
    const int readsBefore[] = {0, 2, 2, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0};
    std::string lines;
    std::size_t from = 0;
    for (int reads : readsBefore) {
        const std::size_t end = zero.find('\n', from) + 1;
        lines += hostReport(reads) + zero.substr(from, end - from);
        from = end;
    }
    ASSERT_EQ(from, zero.size());
    // The walk's own reads come first: the record, then its flags.
    expectOutput("!hiqe", hiqeText(first, sound) + hostReport() +
                              printfText("Read HI_QUEUE_ELEMENT @ 0x%llx failed.\n", ull(kUnmapped)) + hostReport() +
                              lines + "**** Searched for all ACTIVE HIQES 2 checked, 2 printed\n");
}

}  // namespace
}  // namespace frontend_console64_test
