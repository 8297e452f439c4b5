// !iopb -t end to end: the fixture module's IOPB list written into a target image and read by the
// console host in the local role through the 64-bit-target library.
#include "frontend_io64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace frontend_console64_test {
namespace {

using namespace frontend64;

TEST(FrontEndConsole64, TerseIopbsThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{fixture("x64"), kVeridadorBase}}, memory);
    const std::uint64_t first = kRecords, second = kRecords + 0x400, idle = kRecords + 0x800;
    memory.put32(target.symbol("VERIDADOR!the_clock"), 5000);
    target.global("VERIDADOR!fedAllIOPBsList", "LIFOListOfFED_IOPB").set("LIFOhead", first);
    target.record("FED_IOPB", first)
        .set("hiqe_ptr", 0xFFFFF80060000000ULL)
        .set("irp_p", 0xFFFFF80070000000ULL)
        .set("scsi_operation", 13)
        .set("lun", 12)
        .set("starting_lda", 0x123456789ULL)
        .set("transfer_count", 0x80)
        .set("allocTime", 4990)
        .set("allIOPBsLink", idle);
    target.record("FED_IOPB", idle).set("lun", 3).set("allIOPBsLink", second);
    target.record("FED_IOPB", second).set("scsi_operation", 9).set("lun", 4).set("iopb_flags", 0x20).set(
        "allocTime", 4000);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!iopb -t\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want =
        "> " +
        printfText("%18s  %18s  %18s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd", "LUN", "Lda", "Count",
                   "Age") +
        printfText("0x%llx, 0xfffff80060000000, 0xfffff80070000000, Read   12,        123456789,       80,   10\n",
                   ull(first)) +
        printfText("0x%llx, 0x0, 0x0, POST    4,                0,        0, 1000\n", ull(second)) +
        "   3 IOPBs (2 shown)\n> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
}  // namespace frontend_console64_test
