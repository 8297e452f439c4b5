// The I/O-module views (!ioportsmap, !ioports with its four displays) and the SFP view
// (!cmbesfpinfo) over the fixture module's I/O-module table, port maps and SFP records.
#include "views64_target.h"

#include "lu_raid/status_shared.h"

#include <string>

namespace {

using views64::fmt;
using views64::hex16;

// Usage text that !ioports prints for any option it does not recognise; !ioportsmap prints it
// after a blank line when given -physical.
const std::string kUsage =
    "Incorrect option for ioports\n"
    "!ioports \n Displays all IOM/Port info\n !ioports <no args> Display all IOM/Port info.\n"
    "  -physical     Displays only IOM info (physical).\n"
    "  -logical      Displays info for all port with FE/BE roles (logical).\n"
    "  -iomenv       Displays IO module environmental status.\n";
// Column header printed above each module row in the full display (once per slot) and in the
// physical display (once per LOCAL/PEER section).
const std::string kModuleHeader = "IOM# INSERTED #_PORTS  PWR_STAT    TYPE      STATE  SUBSTATE   IN_CARR\n";
const std::string kPortHeader = "IOM#  PNUM#  LOGICAL#   ROLE    STATE    SUBSTATE   PROTOCOL   SUBROLE\n";

// Builds the expected module row: the slot unpadded, then the other columns right-aligned to fixed
// widths, so a test can compare or search for whole rows.
std::string moduleRow(unsigned slot, const char* inserted, unsigned ports, const char* power, const char* type,
                      const char* state, const char* substate, const char* carrier)
{
    return fmt("%u %11s %4u %10s", slot, inserted, ports, power) +
           fmt("    %6s     %7s %7s %8s\n", type, state, substate, carrier);
}
// Builds the expected port row; -2 marks an entry with no logical number and shows "-" in that
// column. Any other value prints as hex in 8 columns, so logical 10 shows as "       a".
std::string portRow(unsigned slot, unsigned n, int logical, const char* role, const char* state, const char* substate,
                    const char* protocol, const char* subrole)
{
    std::string row = logical == -2 ? fmt("%u %5u         -     ", slot, n) : fmt("%u %5u      %8x", slot, n, logical);
    return row + fmt("  %6s %8s", role, state) + fmt(" %11s %6s %9s\n", substate, protocol, subrole);
}
const std::string kZeroModule = "N";

// Fixture for the IOM and SFP views; setTable fills the fixture module's GlobalIOM_info array,
// SCSI-port map and FC PCI map that all of these views read.
class IomViews : public views64::Views64 {
protected:
    // Tests set sim_odd_flag_copy to 1 to switch which side is local; resetting it here means the
    // next test starts from 0 and reads as SPA with blade 0 local.
    void TearDown() override
    {
        brendl::sim_odd_flag_copy = 0;
        Views64::TearDown();
    }
    // Builds the IOM_INFO record for slot s, at the array base plus s times the type size taken
    // from the fixture module. Each call returns a fresh builder over the same memory.
    testkit::RecordBuilder slot(std::uint32_t s)
    {
        const std::uint32_t size = target->module("veridador").typeSize("IOM_INFO");
        return target->record("IOM_INFO", target->symbol("VERIDADOR!GlobalIOM_info") + s * size);
    }
    // Marks one half of a slot ("local_iom" or "peer_iom") as inserted, in carrier and powered,
    // with state 4 and substate 5, which the expected rows show as Y, ON, ENABLED, GOOD, Y. The
    // type picks the TYPE column: 1 FC, 2 ISCSI, 3 SAS in these tests.
    static void setModule(testkit::RecordBuilder r, const std::string& which, std::uint32_t ports, std::uint32_t type)
    {
        r.set(which + ".module_inserted", 1)
            .set(which + ".port_count", ports)
            .set(which + ".in_carrier", 1)
            .set(which + ".power_status", 1)
            .set(which + ".module_type", type)
            .set(which + ".module_state", 4)
            .set(which + ".module_substate", 5);
    }
    // Fills one port entry. The logical number is stored through a uint32 cast, so -2 becomes
    // 0xFFFFFFFE. Protocol 1/2/3 shows FC/ISCSI/SAS, role 1/2 shows FE/BE, and subrole 2, state 5
    // and substate 14 show NORM, ENABLED and GOOD.
    static void setPort(testkit::RecordBuilder r, std::uint32_t n, std::int32_t logical, std::uint32_t protocol,
                        std::uint32_t role)
    {
        const std::string p = "iom_ports[" + std::to_string(n) + "].";
        r.set(p + "logical_number", static_cast<std::uint32_t>(logical))
            .set(p + "port_protocol", protocol)
            .set(p + "port_role", role)
            .set(p + "port_subrole", 2)
            .set(p + "port_state", 5)
            .set(p + "port_substate", 14);
    }
    // Slot 0: an FC module with two ports counted and a third with a role; its peer an iSCSI
    // module. Slot 1: a SAS module. Slot 2: an iSCSI module. Slot 5: codes outside the tables.
    void setTable()
    {
        // Every port of all six slots first gets 0xFFFFFFFE (no logical number); the setPort calls
        // below overwrite only the ports they name. Slots 3 and 4, and slot 5's port 0, keep it.
        for (std::uint32_t s = 0; s < 6; ++s)
            for (std::uint32_t n = 0; n < 4; ++n)
                slot(s).set("iom_ports[" + std::to_string(n) + "].logical_number", 0xFFFFFFFE);
        // The local module counts 2 ports, yet port 2 also gets a role below. The full display and
        // the SFP view show only the two counted ports, while !ioportsmap and the logical display
        // also list port 2.
        setModule(slot(0), "local_iom", 2, 1);
        // The peer half is an iSCSI module with 4 ports; only its module row appears, in the peer
        // section.
        setModule(slot(0), "peer_iom", 4, 2);
        setPort(slot(0), 0, 10, 1, 2);
        setPort(slot(0), 1, 0, 1, 1);
        setPort(slot(0), 2, 1, 1, 2);
        setModule(slot(1), "local_iom", 4, 3);
        setPort(slot(1), 0, 0, 3, 2);
        setModule(slot(2), "local_iom", 4, 2);
        setPort(slot(2), 0, 1, 2, 1);
        // Slot 5 is not marked inserted; its local codes and port 0's codes lie outside the name
        // tables and show as UNKNOWN. The peer type 255 shows as UNSUP.
        slot(5)
            .set("local_iom.module_type", 7)
            .set("local_iom.power_status", 9)
            .set("local_iom.module_state", 6)
            .set("local_iom.module_substate", 9)
            .set("peer_iom.module_type", 255)
            .set("iom_ports[0].port_role", 3)
            .set("iom_ports[0].port_state", 6)
            .set("iom_ports[0].port_substate", 17)
            .set("iom_ports[0].port_protocol", 4)
            .set("iom_ports[0].port_subrole", 3);
        // The SCSI-port map has 24 entries (6 slots times 4 ports), entry p holding 100 + p. The
        // expected rows show the index is slot * 4 + port: slot 1 port 0 reads entry 4 (104), slot
        // 2 port 0 reads entry 8 (108).
        const std::uint64_t scsi = target->symbol("VERIDADOR!DravelPortToScsiPort");
        for (std::uint32_t p = 0; p < 24; ++p)
            host.memory.put32(scsi + 4 * p, 100 + p);
        // The first three FC PCI map entries get bus 0x20 + p, slot 7, function p. FC ports 0 to 2
        // of slot 0 read them in order.
        testkit::RecordBuilder fc = target->record("PCI_DATA", target->symbol("VERIDADOR!FCPort2PCIMapping"));
        const std::uint32_t pciSize = target->module("veridador").typeSize("PCI_DATA");
        for (std::uint32_t p = 0; p < 3; ++p)
            target->record("PCI_DATA", fc.address() + p * pciSize).set("bus", 0x20 + p).set("function", p).set("slot", 7);
    }
};

// --- !ioportsmap

TEST_F(IomViews, PortsMapOfTheInsertedModules)
{
    setTable();
    // Expected rows are listed in slot, then port, order, and only for ports that have a role;
    // logical numbers print in hex ("a" for 10).
    std::string want = "\nIOM#   PNUM   ROLE   LOGICAL#   SCSIPORT#   PCI-BUS/SLOT/FUNC\n";
    want += fmt(" %u %6u %7s %7x", 0, 0, "BE", 10) + fmt("   %8u", 100) + fmt("%11u/ %3u/ %3u\n", 0x20, 7, 0);
    want += fmt(" %u %6u %7s %7x", 0, 1, "FE", 0) + fmt("   %8u", 101) + fmt("%11u/ %3u/ %3u\n", 0x21, 7, 1);
    want += fmt(" %u %6u %7s %7x", 0, 2, "BE", 1) + fmt("   %8u", 102) + fmt("%11u/ %3u/ %3u\n", 0x22, 7, 2);
    // The SAS port has no PCI location; the iSCSI port's map entry is empty.
    want += fmt(" %u %6u %7s %7x", 1, 0, "BE", 0) + fmt("   %8u", 104) + fmt("   %11s %6s %9s\n", "-", "-", "-");
    // The iSCSI port reads its own map at entry 8, which is left at zero here, so it shows 0/ 0/
    // 0.
    want += fmt(" %u %6u %7s %7x", 2, 0, "FE", 1) + fmt("   %8u", 108) + fmt("%11u/ %3u/ %3u\n", 0, 0, 0);
    EXPECT_EQ(testkit::run("ioportsmap"), want);
    // !ioportsmap rejects -physical with the ioports usage text after a blank line.
    EXPECT_EQ(testkit::run("ioportsmap", "-physical"), "\n" + kUsage);
}

// A port map that cannot be read prints nothing: every row prints whole, and what was not read of
// the map shows 0, not what an earlier command read.
TEST_F(IomViews, PortsMapRowsPrintWholeWhenAMapCannotBeRead)
{
    // One way to spoil a map, with the number of leading entries of each map that should still
    // show real values afterwards.
    struct Case {
        const char* name;
        // Applied after a good run, so any zeros in the second run cannot be left over from
        // earlier reads.
        void (*spoil)(testkit::FakeHost&, const testkit::TypedTarget&);
        // The entries of each map read: the rows of ports from there on show 0 for that map.
        std::uint32_t scsiRead, fcRead, iscsiRead;
    };
    const Case cases[] = {
        {"no SCSI-port map",
         [](testkit::FakeHost& h, const testkit::TypedTarget&) { h.resolve("VERIDADOR!DravelPortToScsiPort", 0); }, 0,
         24, 24},
        {"SCSI-port map unreadable",
         [](testkit::FakeHost& h, const testkit::TypedTarget& t) {
             // 96 bytes covers all 24 four-byte entries of the SCSI-port map.
             h.memory.failReads(t.symbol("VERIDADOR!DravelPortToScsiPort"), 96);
         },
         0, 24, 24},
        // The host hands back the entries before the failing byte.
        {"FC map read short at port 2",
         [](testkit::FakeHost& h, const testkit::TypedTarget& t) {
             // With partial reads on, failing the first byte of FC entry 2 lets entries 0 and 1
             // arrive, so ports 0 and 1 keep 0x20/0x21 and port 2 shows zeros (fcRead 2).
             h.partialReads = true;
             const std::uint32_t pciSize = t.module("veridador").typeSize("PCI_DATA");
             h.memory.failReads(t.symbol("VERIDADOR!FCPort2PCIMapping") + 2 * pciSize, 1);
         },
         24, 2, 24},
        {"no iSCSI map",
         [](testkit::FakeHost& h, const testkit::TypedTarget&) { h.resolve("VERIDADOR!ISCSIPort2PCIMapping", 0); }, 24,
         24, 0},
    };
    // The rows of setTable's ports, with the iSCSI port's map entry filled in.
    const auto rows = [](std::uint32_t scsiRead, std::uint32_t fcRead, std::uint32_t iscsiRead) {
        // A port past the readable part of the map shows SCSI port 0, e.g. with scsiRead 0 every
        // row shows 0 instead of 100 + p.
        auto scsi = [&](unsigned p) { return p < scsiRead ? 100 + p : 0; };
        auto pci = [](unsigned bus, unsigned slot, unsigned function) {
            return fmt("%11u/ %3u/ %3u\n", bus, slot, function);
        };
        auto fc = [&](unsigned p) { return p < fcRead ? pci(0x20 + p, 7, p) : pci(0, 0, 0); };
        std::string want = "\nIOM#   PNUM   ROLE   LOGICAL#   SCSIPORT#   PCI-BUS/SLOT/FUNC\n";
        want += fmt(" %u %6u %7s %7x", 0, 0, "BE", 10) + fmt("   %8u", scsi(0)) + fc(0);
        want += fmt(" %u %6u %7s %7x", 0, 1, "FE", 0) + fmt("   %8u", scsi(1)) + fc(1);
        want += fmt(" %u %6u %7s %7x", 0, 2, "BE", 1) + fmt("   %8u", scsi(2)) + fc(2);
        // The SAS port has no PCI column in any case; only its SCSI entry, at index 4, depends on
        // the map.
        want += fmt(" %u %6u %7s %7x", 1, 0, "BE", 0) + fmt("   %8u", scsi(4)) + fmt("   %11s %6s %9s\n", "-", "-", "-");
        // The iSCSI port reads ISCSIPort2PCIMapping entry 8, filled by the loop below with
        // 0x30/9/5.
        want += fmt(" %u %6u %7s %7x", 2, 0, "FE", 1) + fmt("   %8u", scsi(8)) +
                (8 < iscsiRead ? pci(0x30, 9, 5) : pci(0, 0, 0));
        return want;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so the fixture is rebuilt for each case to undo the previous
        // case's spoiling and host settings.
        TearDown();
        SetUp();
        setTable();
        const std::uint32_t pciSize = target->module("veridador").typeSize("PCI_DATA");
        // SetUp clears memory, so the iSCSI map entry 8 must be rewritten for every case.
        target->record("PCI_DATA", target->symbol("VERIDADOR!ISCSIPort2PCIMapping") + 8 * pciSize)
            .set("bus", 0x30)
            .set("function", 5)
            .set("slot", 9);
        // A baseline run first reads every map fully; the spoiled run must then show zeros, not
        // these values. ASSERT stops the case if the baseline is wrong.
        ASSERT_EQ(testkit::run("ioportsmap"), rows(24, 24, 24));
        c.spoil(host, *target);
        EXPECT_EQ(testkit::run("ioportsmap"), rows(c.scsiRead, c.fcRead, c.iscsiRead));
    }
}

// --- !ioports

TEST_F(IomViews, FullDisplayOfAZeroTable)
{
    // Without setTable every field is zero: each module row shows the not-present names, and each
    // slot lists all four port entries with logical 0 and the uninitialised names.
    std::string want;
    for (unsigned s = 0; s < 6; ++s) {
        want += fmt("\nLOCAL IOM: %2u\n", s) + kModuleHeader + moduleRow(s, "N", 0, "NA", "UNKNO", "UNINITI", "N_PRES", "N") +
                fmt("\nPORTS IN LOCAL IOM :%2u\n", s) + kPortHeader;
        for (unsigned n = 0; n < 4; ++n)
            want += portRow(s, n, 0, "UNINIT", "UNINITI", "UNINITI", "UNKNO", "UNIN");
    }
    // The peer section lists only module rows for the six slots, each followed by a blank line,
    // with no port lists.
    want += "\n******************* PEER IOM INFO *******************\n";
    for (unsigned s = 0; s < 6; ++s)
        want += fmt("PEER IOM: %2u\n", s) + kModuleHeader + moduleRow(s, "N", 0, "NA", "UNKNO", "UNINITI", "N_PRES", "N") + "\n";
    EXPECT_EQ(testkit::run("ioports"), want);
}

// Uses substring searches, so each expectation checks one block of the full output and not the
// whole text.
TEST_F(IomViews, FullDisplayShowsCountedPortsOfInsertedModules)
{
    setTable();
    const std::string out = testkit::run("ioports");
    // The expected text runs up to the next slot's header, which proves slot 0 lists only ports 0
    // and 1 (its port_count is 2) and not port 2.
    const std::string slot0 = fmt("\nLOCAL IOM: %2u\n", 0) + kModuleHeader +
                              moduleRow(0, "Y", 2, "ON", "FC", "ENABLED", "GOOD", "Y") + fmt("\nPORTS IN LOCAL IOM :%2u\n", 0) +
                              kPortHeader + portRow(0, 0, 10, "BE", "ENABLED", "GOOD", "FC", "NORM") +
                              portRow(0, 1, 0, "FE", "ENABLED", "GOOD", "FC", "NORM") + fmt("\nLOCAL IOM: %2u\n", 1);
    EXPECT_NE(out.find(slot0), std::string::npos) << out;
    // Slot 3: no module, all four entries, without a logical number.
    std::string slot3 = fmt("PORTS IN LOCAL IOM :%2u\n", 3) + kPortHeader;
    // Slot 3 has no module, yet all four entries print, each with "-" for the 0xFFFFFFFE logical
    // number.
    for (unsigned n = 0; n < 4; ++n)
        slot3 += portRow(3, n, -2, "UNINIT", "UNINITI", "UNINITI", "UNKNO", "UNIN");
    EXPECT_NE(out.find(slot3), std::string::npos) << out;
    // Codes outside the tables.
    EXPECT_NE(out.find(moduleRow(5, "N", 0, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "N")), std::string::npos) << out;
    // Slot 5's port 0 has out-of-table role, state, substate, protocol and subrole, all shown as
    // UNKNOWN, and still "-" for its logical number.
    EXPECT_NE(out.find(portRow(5, 0, -2, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN")), std::string::npos) << out;
    // Only the peer type of slot 5 was set (255); it shows UNSUP while the zero fields keep their
    // usual names.
    EXPECT_NE(out.find(fmt("PEER IOM: %2u\n", 5) + kModuleHeader + moduleRow(5, "N", 0, "NA", "UNSUP", "UNINITI", "N_PRES", "N")),
              std::string::npos)
        << out;
}

// The physical display prints module rows only: all six local slots, then all six peer slots.
TEST_F(IomViews, PhysicalDisplayAndAFailedTableRead)
{
    setTable();
    std::string local, peer, zero;
    const char* types[] = {"FC", "SAS", "ISCSI"};
    // Order follows the types setTable gave slots 0 to 2 (1, 3, 2).
    for (unsigned s = 0; s < 3; ++s)
        local += moduleRow(s, "Y", s == 0 ? 2 : 4, "ON", types[s], "ENABLED", "GOOD", "Y");
    for (unsigned s = 3; s < 5; ++s)
        local += moduleRow(s, "N", 0, "NA", "UNKNO", "UNINITI", "N_PRES", "N");
    // Slot 5 is not inserted, but its out-of-range power, type, state and substate still print as
    // UNKNOWN.
    local += moduleRow(5, "N", 0, "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "N");
    peer += moduleRow(0, "Y", 4, "ON", "ISCSI", "ENABLED", "GOOD", "Y");
    for (unsigned s = 1; s < 5; ++s)
        peer += moduleRow(s, "N", 0, "NA", "UNKNO", "UNINITI", "N_PRES", "N");
    peer += moduleRow(5, "N", 0, "NA", "UNSUP", "UNINITI", "N_PRES", "N");
    EXPECT_EQ(testkit::run("ioports", "-physical"),
              "LOCAL I/O Modules:\n" + kModuleHeader + local + "PEER I/O Modules:\n" + kModuleHeader + peer);

    // A table that cannot be read is reported and not shown from the earlier copy.
    host.resolve("VERIDADOR!GlobalIOM_info", views64::kUnmapped);
    // After the failed read every slot, local and peer, shows as zero, proving the earlier
    // successful read is not reused.
    for (unsigned s = 0; s < 6; ++s)
        zero += moduleRow(s, "N", 0, "NA", "UNKNO", "UNINITI", "N_PRES", "N");
    // The failure is reported once with the unmapped address, before both sections.
    EXPECT_EQ(testkit::run("ioports", "-physical"), "Read IOM_INFO @ 0x" + hex16(views64::kUnmapped) + " failed.\n" +
                                                       "LOCAL I/O Modules:\n" + kModuleHeader + zero +
                                                       "PEER I/O Modules:\n" + kModuleHeader + zero);
}

TEST_F(IomViews, LogicalDisplayByRoleAndNumber)
{
    setTable();
    // Sets the port-count limits the logical display reads from the fixture's limits record.
    limits().set("max_num_be_ports", 16).set("max_num_fc_ports", 1).set("max_num_iscsi_fe_ports", 1);
    // BE rows come in ascending logical number (SAS 0, FC port 2 with 1, FC port 0 with 10)
    // regardless of slot; FE rows are the FC port with 0, then the iSCSI port with 1.
    const std::string want =
        "\n*********************** BE PORTS ***********************\n\n" + kPortHeader +
        portRow(1, 0, 0, "BE", "ENABLED", "GOOD", "SAS", "NORM") + portRow(0, 2, 1, "BE", "ENABLED", "GOOD", "FC", "NORM") +
        portRow(0, 0, 10, "BE", "ENABLED", "GOOD", "FC", "NORM") +
        "\n*********************** FE PORTS ***********************\n\n" + kPortHeader +
        portRow(0, 1, 0, "FE", "ENABLED", "GOOD", "FC", "NORM") + portRow(2, 0, 1, "FE", "ENABLED", "GOOD", "ISCSI", "NORM");
    EXPECT_EQ(testkit::run("ioports", "-logical"), want);
    // Words after -logical are ignored.
    EXPECT_EQ(testkit::run("ioports", "-logical more words"), want);
    // Logical number 10 is not below a back-end count of 10.
    limits().set("max_num_be_ports", 10);
    // "a      BE" is logical 10 in its hex column followed by the BE role column; it is absent
    // once the back-end limit is 10.
    EXPECT_EQ(testkit::run("ioports", "-logical").find("a      BE"), std::string::npos);
}

TEST_F(IomViews, IncorrectOptions)
{
    // Options match only exactly: a leading blank, upper case, a prefix or an unknown word each
    // gives the usage text.
    for (const char* args : {" -physical", "-PHYSICAL", "-phys", "x"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("ioports", args), kUsage);
    }
}

TEST_F(IomViews, EnvironmentalStatusOfBothBlades)
{
    // Two modules per blade, so each blade section has two rows.
    limits().set("max_io_module_count_per_blade", 2);
    // Field path prefix of module i on the given blade in the environment summary.
    auto module = [](int blade, int i) {
        return "xpe_encl_environ.xpe_read_state.xpe_io_sum.ioSummary[" + std::to_string(blade) + "].ioModInfo[" +
               std::to_string(i) + "].";
    };
    // Blade 0's module 0 and blade 1's module 1 share the same transaction status and
    // stateReadFault. The expected output shows EMPTY for the first and UNKNOWN for the second,
    // the stale flag being their only difference.
    buses[0]
        .set(module(0, 0) + "ioStatus.transactionStatus", 0xA8000007)
        .set(module(0, 0) + "stateReadFault", 1)
        .set(module(0, 0) + "errorMask", 0x10)
        .set(module(0, 0) + "ioStatus.uniqueID", 0xABC)
        .set(module(0, 1) + "ioStatus.transactionStatus", 1)
        .set(module(0, 1) + "logicalFault", 1)
        .set(module(0, 1) + "ioStatus.uniqueID", 0x22)
        .set(module(1, 0) + "ioStatus.inserted", 0x100)
        .set(module(1, 1) + "ioStatus.transactionStatus", 0xA8000007)
        .set(module(1, 1) + "stateReadFault", 1)
        .set(module(1, 1) + "fruSpecificDataStale", 1);
    const std::string header = "IOM#   ENV STATE      EXT STATUS      UNIQUE ID\n";
    // Each row is tab-separated: number, status name padded to 8, then the error mask and unique
    // ID in hex.
    const std::string bladeA = header + fmt("%u\t%-8s\t0x%-8x\t0x%-8x\n", 0, "EMPTY", 0x10, 0xABC) +
                               fmt("%u\t%-8s\t0x%-8x\t0x%-8x\n", 1, "FLT", 0, 0x22);
    const std::string bladeB = header + fmt("%u\t%-8s\t0x%-8x\t0x%-8x\n", 0, "EMPTY", 0, 0) +
                               fmt("%u\t%-8s\t0x%-8x\t0x%-8x\n", 1, "UNKNOWN", 0, 0);
    EXPECT_EQ(testkit::run("ioports", "-iomenv"), "LOCAL I/O Modules:\n" + bladeA + "\nPEER I/O Modules:\n" + bladeB);
    // With the flag set, blade 1 becomes local and blade 0 the peer, so the two sections swap.
    brendl::sim_odd_flag_copy = 1;
    EXPECT_EQ(testkit::run("ioports", "-iomenv"), "LOCAL I/O Modules:\n" + bladeB + "\nPEER I/O Modules:\n" + bladeA);
}

// --- !cmbesfpinfo

TEST_F(IomViews, SfpBlocksOfTheFibreChannelModules)
{
    setTable();
    // Records are laid out one per port index, CM_SFP_INFO size apart from cm_sfp_info.
    const std::uint32_t sfpSize = target->module("veridador").typeSize("CM_SFP_INFO");
    const std::uint64_t sfp = target->symbol("VERIDADOR!cm_sfp_info");
    // Port 0's record uses non-zero values in every field the block prints; port 1 below keeps
    // zeros except its condition.
    target->record("CM_SFP_INFO", sfp)
        .set("sfp_condition", 4)
        .set("sfp_sub_condition", 0x2001)
        .set("cable_length", 5)
        .set("speeds_status", 1)
        .set("speeds", 0x54)
        .set("hw_type_status", 2)
        .set("hw_type", 0x1F)
        .set("frumon_notified", 1)
        .set("equalization", 3)
        .set("pre_emphasis", 4);
    // Condition 9 has no name and prints as its hex code with "Unknown SFP Condition".
    target->record("CM_SFP_INFO", sfp + sfpSize).set("sfp_condition", 9);
    // The iSCSI module's ports have records too; they are not shown.
    target->record("CM_SFP_INFO", sfp + 8 * sfpSize).set("sfp_condition", 1);
    // The role-logical line takes the port's role and logical number from the IOM table, the
    // number here in decimal (BE-10).
    const std::string blocks =
        "Port Address: 0 \n"
        "Port Role-logical number: BE-10\n"
        "    SFP condition\t: Faulted (unknown reason 0x2001)\n"
        "    SFP cable length\t: 5m\tStatus : VALID\n"
        "    SFP speeds\t\t: 0x54 - 8G 4G 2G\tStatus : INVALID\n"
        "    SFP HW type\t\t: 0x1fm\tStatus : UNSUPPORTED\n"
        "    FRUMON Setting\t: Status FRUMON Notified\n\t\tEqualization 3, PreEmphasis 4\n"
        "\n"
        "Port Address: 1 \n"
        "Port Role-logical number: FE-0\n"
        "    SFP condition\t: 0x9 - Unknown SFP Condition\n"
        "    SFP cable length\t: 0m\tStatus : VALID\n"
        "    SFP speeds\t\t: 0x0 -\tStatus : VALID\n"
        "    SFP HW type\t\t: 0x0m\tStatus : VALID\n"
        "    FRUMON Setting\t: Status FRUMON Not Notified\n\t\tEqualization 0, PreEmphasis 0\n"
        "\n";
    // The title names SPA while sim_odd_flag_copy is 0 and SPB when it is 1; the blocks themselves
    // do not change.
    EXPECT_EQ(testkit::run("cmbesfpinfo"), "Information on SFP for SPA\n\n" + blocks);
    brendl::sim_odd_flag_copy = 1;
    EXPECT_EQ(testkit::run("cmbesfpinfo"), "Information on SFP for SPB\n\n" + blocks);

    // A record that cannot be read is reported, not shown as a block of zeros.
    host.resolve("VERIDADOR!cm_sfp_info", views64::kUnmapped);
    // One failure line per shown port (addresses sfp and sfp + sfpSize), and no block follows
    // either.
    EXPECT_EQ(testkit::run("cmbesfpinfo"), "Information on SFP for SPB\n\nRead CM_SFP_INFO @ 0x" + hex16(views64::kUnmapped) +
                                               " failed.\nRead CM_SFP_INFO @ 0x" + hex16(views64::kUnmapped + sfpSize) +
                                               " failed.\n");
}

}  // namespace
