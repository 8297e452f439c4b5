// !ioports, !ioportsmap and !cmxpeflt end to end: the fixture module's records written into a
// target image and read by the console host in the local role through the 64-bit-target library.
#include "environ_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture module whose symbol file places every record below; the second test swaps in a build
// that lacks two of the port maps.
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

TEST(XpeIomConsole, PortsAndXpeFaultThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    // Records are set in sparse memory at the module's symbol addresses, then the whole memory is
    // written out as the image the console host opens.
    testkit::TypedTarget target({{kModule, environtest::kVeridadorBase}}, memory);
    const std::uint64_t environ = target.symbol("VERIDADOR!cm_environ_local");
    // Bus 0's record at the symbol itself: the expected text shows state 1 as CM ENCL OK, reason
    // 0x8 as the SPS fault line and an LED value of 7 as LED_BLINK_ON.
    target.record("CM_ENVIRON_LOCAL", environ)
        .set("xpe_encl_environ.state", 1)
        .set("xpe_encl_environ.xpeFaultLedReason", 0x8)
        .set("xpe_encl_environ.xpe_read_state.xpe_led_sum.EnclosureFaultLED", 7);
    // Only local module 0 and the peer's port count are set; the peer's row 0 differs from the
    // zero rows in its port count alone, and modules 1 to 5 on both sides stay zero.
    target.global("VERIDADOR!GlobalIOM_info", "IOM_INFO")
        .set("local_iom.module_inserted", 1)
        .set("local_iom.port_count", 1)
        .set("local_iom.power_status", 1)
        .set("local_iom.module_type", 1)
        .set("local_iom.module_state", 4)
        .set("local_iom.module_substate", 5)
        .set("local_iom.in_carrier", 1)
        .set("peer_iom.port_count", 2);
    std::string error;
    const std::string image = dir.file("target.img");
    // The image must exist before the console starts; on failure the writer's reason is printed
    // with the assertion.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // The commands run in order through one console session; each "> " in the expected text is the
    // prompt that comes before the next command's output.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!cmxpeflt\n"
                                                        "!ioports -physical\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string header = "IOM# INSERTED #_PORTS  PWR_STAT    TYPE      STATE  SUBSTATE   IN_CARR\n";
    std::string zeroRows;
    // Modules 1 to 5 print the all-zero row; it is built once and follows row 0 under both the
    // local and the peer header.
    for (int s = 1; s < 6; ++s)
        zeroRows += std::to_string(s) + "           N    0         NA     UNKNO     UNINITI  N_PRES        N\n";
    const std::string want =
        "> \nxPE Fault LED status : LED_BLINK_ON\n\t\txPE SPS Fault\n\txPE Enclosure State CM ENCL OK\n"
        "> LOCAL I/O Modules:\n" + header +
        "0           Y    1         ON        FC     ENABLED    GOOD        Y\n" + zeroRows +
        "PEER I/O Modules:\n" + header + "0           N    2         NA     UNKNO     UNINITI  N_PRES        N\n" + zeroRows +
        "> ";
    // A substring search, so whatever the host prints around these commands, such as the load,
    // does not matter.
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

// The maps the driver lacks print nothing among a row's columns: each row prints whole with 0 for
// them, beside the FC map's entry; only the host says, once, that a lookup failed.
TEST(XpeIomConsole, PortsMapRowsPrintWholeWithoutTheMapsTheDriverLacks)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FC_MAP_ONLY_DIR "/veridador.sys", environtest::kVeridadorBase}}, memory);
    // Both maps must be absent from the symbol file, or the test would not cover the missing
    // lookups.
    ASSERT_EQ(target.symbol("VERIDADOR!DravelPortToScsiPort"), 0u);
    ASSERT_EQ(target.symbol("VERIDADOR!ISCSIPort2PCIMapping"), 0u);
    // Two ports are counted; entries 2 and 3 carry 0xFFFFFFFE, and the expected text has rows only
    // for ports 0 and 1.
    target.global("VERIDADOR!GlobalIOM_info", "IOM_INFO")
        .set("local_iom.module_inserted", 1)
        .set("local_iom.port_count", 2)
        .set("iom_ports[0].logical_number", 3)
        .set("iom_ports[0].port_protocol", 1)
        .set("iom_ports[0].port_role", 1)
        .set("iom_ports[1].logical_number", 0xB)
        .set("iom_ports[1].port_protocol", 2)
        .set("iom_ports[1].port_role", 2)
        .set("iom_ports[2].logical_number", 0xFFFFFFFE)
        .set("iom_ports[3].logical_number", 0xFFFFFFFE);
    // Only the FC map exists: port 0's row shows its bus 5, slot 2 and function 1 as "5/ 2/ 1",
    // while port 1's row shows 0/0/0.
    target.global("VERIDADOR!FCPort2PCIMapping", "PCI_DATA").set("bus", 5).set("function", 1).set("slot", 2);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!ioportsmap\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The SCSI port column is 0 in both rows, and the host's one failure line comes after the last
    // row.
    const std::string want = "> \nIOM#   PNUM   ROLE   LOGICAL#   SCSIPORT#   PCI-BUS/SLOT/FUNC\n"
                             " 0      0      FE       3          0          5/   2/   1\n"
                             " 0      1      BE       b          0          0/   0/   0\n"
                             "Trelvo -- Drivers not loaded or Symbol files incorrect\n> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
