// !firp of the 64-bit-target flavour over the frontend_io fixture: the IRP's current stack location,
// its function and IOCTL names, the argument list and the reads that end an IRP.
#include "frontend_io64_target.h"

#include "framework/abort.h"

#include <gmock/gmock.h>

namespace irp64_test {
namespace {

using namespace frontend64;

constexpr std::uint64_t kIrpA = kRecords + 0x1000;
constexpr std::uint64_t kIrpB = kRecords + 0x2000;
constexpr std::uint64_t kStackA = kRecords + 0x11000;
constexpr std::uint64_t kStackB = kRecords + 0x12000;

class Firp64 : public FrontEndViews64 {
protected:
    // An IRP whose current stack location has major function major, minor and IOCTL code.
    void placeIrp(std::uint64_t irp, std::uint64_t stack, std::uint32_t major, std::uint32_t minor = 0,
                  std::uint32_t code = 0)
    {
        // The IRP record holds only the stack-location pointer, and firp reaches MajorFunction and
        // the rest through it, so both records must be placed.
        rec("_IRP", irp).set("Tail.Overlay.CurrentStackLocation", stack);
        auto location = rec("_IO_STACK_LOCATION", stack);
        location.set("MajorFunction", major).set("MinorFunction", minor);
        // A zero code skips this set, so the nocode layout, which lacks the field, can still take
        // a device-control IRP.
        if (code != 0)
            location.set("Parameters.DeviceIoControl.IoControlCode", code);
    }

    static std::string head(std::uint64_t irp, std::uint64_t stack)
    {
        // firp prints these two lines for each IRP before its opcode lines; ull widens the
        // addresses for %llx.
        return printfText("IRP: 0x%llx\nioStackPtr: 0x%llx\n", ull(irp), ull(stack));
    }
};

TEST_F(Firp64, NoArgumentOrALeadingZeroPrintsNothing)
{
    // A valid IRP is placed, so the empty output of both runs comes from the argument handling
    // alone.
    placeIrp(kIrpA, kStackA, 3);
    EXPECT_EQ(testkit::run("firp", ""), "");
    EXPECT_EQ(testkit::run("firp", "0"), "");
}

TEST_F(Firp64, AReadIrpShowsItsMajorFunctionOnly)
{
    placeIrp(kIrpA, kStackA, 3);
    EXPECT_EQ(testkit::run("firp", printfText("%llx", ull(kIrpA))),
              head(kIrpA, kStackA) + "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
}

TEST_F(Firp64, AZeroEndsTheArgumentList)
{
    placeIrp(kIrpA, kStackA, 3);
    placeIrp(kIrpB, kStackB, 4);
    // Parsing stops at the 0, so kIrpB prints nothing even though its records are placed.
    EXPECT_EQ(testkit::run("firp", printfText("%llx 0 %llx", ull(kIrpA), ull(kIrpB))),
              head(kIrpA, kStackA) + "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
}

TEST_F(Firp64, DeviceControlCodesAreNamedFromTheGeneralTableFirst)
{
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    // This flavour's general table has no performance-flag codes, and the administrative table
    // names neither.
    const Case cases[] = {
        {0x7222C, "IOCTL_DRAVEL_GET_RAID_INFO"},   {0x72274, "Unknown ioctl"},
        {0x72278, "Unknown ioctl"},                {0x723CD, "IOCTL_DRAVEL_GET_ALL_RAID_INFO"},
        {0x72284, "IOCTL_DRAVEL_ADM_INITIALIZE"},  {0x70000, "IOCTL_DISK_GET_DRIVE_GEOMETRY"},
    };
    // Each case rewrites the same IRP and stack location, so only the code changes between runs.
    for (const Case& c : cases) {
        placeIrp(kIrpA, kStackA, 14, 0, c.code);
        // The streamed hex code labels which case failed.
        EXPECT_EQ(testkit::run("firp", printfText("%llx", ull(kIrpA))),
                  head(kIrpA, kStackA) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                      printfText("    IOCTL: 0x%x (%s)\n\n", c.code, c.name))
            << std::hex << c.code;
    }
}

TEST_F(Firp64, InternalDeviceControlShowsThePrivateMinorFunction)
{
    // Major 15 and minor 21 print in hex as 0xf and 0x15.
    placeIrp(kIrpA, kStackA, 15, 21);
    EXPECT_EQ(testkit::run("firp", printfText("%llx", ull(kIrpA))),
              head(kIrpA, kStackA) + "    Major Opcode: 0xf (IRP_MJ_INTERNAL_DEVICE_CONTROL)\n" +
                  "    Minor Opcode: 0x15 (DRAVEL_DM_SOURCE)\n\n");
}

TEST_F(Firp64, AStackLocationWithoutTheCodeFieldEndsTheIrpAfterItsMajorLine)
{
    // In the nocode layout the code field cannot be read, so IRP A stops after its major line with
    // no closing blank line, and IRP B still prints in full.
    load("nocode");
    placeIrp(kIrpA, kStackA, 14);
    placeIrp(kIrpB, kStackB, 3);
    EXPECT_EQ(testkit::run("firp", printfText("%llx %llx", ull(kIrpA), ull(kIrpB))),
              head(kIrpA, kStackA) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                  "Error in reading Parameters.DeviceIoControl.IoControlCode offset of _IO_STACK_LOCATION \n" +
                  head(kIrpB, kStackB) + "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
}

// The two reads are not tested: after its failure text, an unread stack pointer is 0 (its stack
// location then fails in turn) and an unread code is 0; the IRP ends with its closing line.
TEST_F(Firp64, AnUnreadableStackPointerOrCodeGoesOnWithZero)
{
    const std::string sound = head(kIrpA, kStackA) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                              "    IOCTL: 0x7222c (IOCTL_DRAVEL_GET_RAID_INFO)\n\n";
    const std::string args = printfText("%llx %llx", ull(kIrpA), ull(kIrpB));
    placeIrp(kIrpA, kStackA, 14, 0, 0x7222C);
    placeIrp(kIrpB, kStackB, 15, 21);
    // Only the 8 pointer bytes inside IRP B fail, so IRP A prints in full first.
    const std::uint64_t pointerAt = kIrpB + offsetOf("_IRP", "Tail.Overlay.CurrentStackLocation");
    // With the pointer read as 0, the stack location at 0 fails in turn and its major function
    // reads as 0, giving IRP_MJ_CREATE.
    host.memory.failReads(pointerAt, 8);
    EXPECT_EQ(testkit::run("firp", args),
              sound + printfText("IRP: 0x%llx\nRead _IRP @ 0x%llx failed.\n", ull(kIrpB), ull(pointerAt)) +
                  "ioStackPtr: 0x0\nFailed in reading _IO_STACK_LOCATION at 0\n"
                  "    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n");

    // Reloading the x64 layout gives the second half fresh records, and IRP B gets a code whose
    // read is then made to fail.
    load("x64");
    placeIrp(kIrpA, kStackA, 14, 0, 0x7222C);
    placeIrp(kIrpB, kStackB, 14, 0, 0x72244);
    const std::uint64_t codeAt = kStackB + offsetOf("_IO_STACK_LOCATION", "Parameters.DeviceIoControl.IoControlCode");
    // Only the 4 code bytes fail, so the major line is still read, and the code shows as 0 with
    // the unknown name.
    host.memory.failReads(codeAt, 4);
    EXPECT_EQ(testkit::run("firp", args),
              sound + head(kIrpB, kStackB) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                  printfText("Read _IO_STACK_LOCATION @ 0x%llx failed.\n", ull(codeAt)) +
                  "    IOCTL: 0x0 (Unknown ioctl)\n\n");
}

TEST_F(Firp64, AnUnreadableStackLocationIsSaidAndItsFieldsReadAsZero)
{
    // No stack location is placed at kStackA, so its read fails after the header, and the major
    // function shows as 0 (IRP_MJ_CREATE).
    rec("_IRP", kIrpA).set("Tail.Overlay.CurrentStackLocation", kStackA);
    EXPECT_EQ(testkit::run("firp", printfText("%llx", ull(kIrpA))),
              head(kIrpA, kStackA) + printfText("Failed in reading _IO_STACK_LOCATION at %llx\n", ull(kStackA)) +
                  "    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n");
}

TEST_F(Firp64, ABreakEndsTheListBetweenIrps)
{
    placeIrp(kIrpA, kStackA, 3);
    placeIrp(kIrpB, kStackB, 4);
    // One poll is allowed, so IRP A prints and the break is seen before IRP B, leaving stickyAbort
    // at 1.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("firp", printfText("%llx %llx", ull(kIrpA), ull(kIrpB))),
              head(kIrpA, kStackA) + "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace irp64_test
