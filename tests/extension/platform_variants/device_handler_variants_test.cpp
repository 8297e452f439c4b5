// The device handler's disk views under the older first-platform, second-platform and older
// second-platform flavours: each flavour's disk record, its drive count and the lines the older
// drivers leave out.
#include "../drvobj_trace/backend_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <vector>

namespace device_handler_variants_test {
namespace {

using namespace backendtest;
namespace flavours = brendl::flavours;
using brendl::u16;
using brendl::u32;
using testkit::run;

// The only DDRB's address; use() maps 0x1000 bytes there for each flavour.
constexpr std::uint32_t kDdrbs = 0x81800000;

// Where a flavour's disk record keeps what the views show.
struct DiskRecord {
    const brendl::Profile* profile;
    // size is the byte length of one DD_DEV_INFO entry, and drives is how many entries a full scan
    // reads.
    std::uint32_t size, drives;
    // These are byte offsets inside an entry. runningCount is read as 16 bits and the rest as 32
    // bits.
    std::uint32_t logPtr, runningQ, waitingQ, reservedQ, suspendedQ, runningCount, depth;
    // deadDdrb and deadOpcode are where the dead information lies, and firstCounter is the first
    // of 19 consecutive 16-bit error counters.
    std::uint32_t deadDdrb, deadOpcode, firstCounter;
    // hardReadLine adds the hard-read count to the sparing block, and emptyLines makes dh_ios
    // report FRUs that have no DDRBs.
    bool hardReadLine, emptyLines;
};

// o1 and o2 differ only in drive count. In n2, the fields up to runningCount lie 4 bytes later and
// those from deadDdrb on lie 16 bytes later, which makes the entry 296 bytes instead of 280.
const DiskRecord kFlavours[] = {
    {&flavours::o1, 280, 120, 36, 48, 52, 68, 72, 128, 260, 144, 216, 220, false, false},
    {&flavours::n2, 296, 480, 40, 52, 56, 72, 76, 132, 276, 160, 232, 236, true, true},
    {&flavours::o2, 280, 480, 36, 48, 52, 68, 72, 128, 260, 144, 216, 220, false, false},
};

class DhVariantTest : public BackendViewTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        BackendViewTest::TearDown();
    }
    // Each flavour's table in a place of its own.
    void use(const DiskRecord& r) {
        brendl::useProfile(r.profile);
        // The flavour's index gives each table its own 1 MiB slot: o1 at 0x82000000, n2 at
        // 0x82100000, o2 at 0x82200000.
        infoBase = 0x82000000 + 0x100000 * static_cast<std::uint32_t>(&r - kFlavours);
        // Reads are cleared so that infoReads counts only what this flavour's commands read.
        host.reads.clear();
        host.resolve("VERIDADOR!dd_dev_info", infoBase);
        // One entry beyond the scan is mapped (o1: 280 × 121 = 33880 bytes), so a read past the
        // last drive would succeed and show up in infoReads rather than fail.
        host.memory.map(infoBase, std::uint64_t{r.size} * (r.drives + 1));
        host.memory.map(kDdrbs, 0x1000);
    }
    // For example, o1's entry 3 lies at 0x82000000 + 280 × 3 = 0x82000348.
    std::uint32_t entry(const DiskRecord& r, std::uint32_t n) const { return infoBase + r.size * n; }
    // A DDRB at kDdrbs that ends its ring, FRU 7.
    void ddrb() {
        const brendl::DdrbLayout& R = brendl::target32().drvObj->ddrb;
        // A next link of 0 ends the ring, so each view prints this DDRB exactly once.
        testkit::ddrbImage().set(R.fru, 7).set(R.opcode, 2).set(R.next, 0).place(host.memory, kDdrbs);
    }
    static std::string ddrbLines() {
        return f("DDRB:  0x%x Fru: 0x7 iorb Opcode 0x2 Next 0x0\n", kDdrbs) +
               "       Scb: 0x0  last dh code: 0x0\n" + "       Sg ptr: 0x0  Timer_id: 0x0  Timer_id2: 0x0\n" +
               "       Next state: 0x0 ()\n" + "       IORB:  ReqId: 0x0  Buffer: 0x0  Lba: 0x0  Blocks: 0x0 \n" +
               "       IORB:  Flags: 0x0  Sender: 0x0  Priority: 0x0  Age: 0x0  ExtraReqInfo: 0x0\n" +
               "       REQ TIMING: \n" + "       SCB TIMING: \n";
    }
    // Disk 3's proactive-sparing block, not suggested; the older drivers have no hard-read count.
    static std::string sparing(const DiskRecord& r, std::uint32_t vid) {
        // vid echoes offset 0 of the entry, which is 9 in the dead test and 5 in the alive test.
        return "\n-------------------- Proactive Sparing Information -----------------\n" +
               f("\nDH[3] Proactive Sparing not suggested. VID 0x%x", vid) +
               "\nWrite fault threshold health \t\t\t0 out of 7833000" +
               (r.hardReadLine ? "\nHard Read Error Count Field: 0x0" : "") +
               "\n--------------- End Of Proactive Sparing Information ---------------\n";
    }
    std::uint32_t infoBase = 0;
    // The DD_DEV_INFO reads the last command made.
    std::vector<testkit::MemoryRead> infoReads(const DiskRecord& r) const {
        // Only reads that start inside the table, including the extra entry, are kept.
        std::vector<testkit::MemoryRead> reads;
        for (const auto& read : host.reads)
            if (read.address >= infoBase && read.address < infoBase + std::uint64_t{r.size} * (r.drives + 1))
                reads.push_back(read);
        return reads;
    }
};

TEST_F(DhVariantTest, ADeadDiskFromItsFlavoursPositions) {
    // The counters as laid out, then as shown: "other" has no limit, remaps before modify.
    const char* const kCounterLines[] = {
        "\nDev busy count \t\t\t%d out of 30",           "\nDev reserved count \t\t%d out of 100",
        "\nNot ready count \t\t%d out of 5",             "\nBecoming ready count \t\t%d out of 140",
        "\nAborted command error count \t\t%d out of 10", "\nGen firmware error count \t\t%d out of 2",
        "\nHardware error no spare count \t\t%d out of 1", "\nMedia error write error count \t\t%d out of 1",
        "\nInvalid request error count \t\t%d out of 2", "\nDev detected error count \t%d out of 5",
        "\nhardware write fault count \t%d out of 5",    "\ninternal target failure count \t%d out of 5",
        "\nScsi timeout count \t\t%d out of 10",         "\nBus reset count \t\t%d out of 10",
        "\nScsi protocol count \t\t%d out of 4",         "\nScsi selection count \t\t%d out of 4",
        "\nOther count \t\t\t%d",                        "\nModify disk cache retry count \t%d out of 10",
        "\nRemaps this request count \t%d out of 8",
    };
    // Counter i is stored at firstCounter + 2i with the value 100 + i, but the view prints counter
    // 18 (remaps) before counter 17 (modify retry).
    const int kShownOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 17};
    for (const DiskRecord& r : kFlavours) {
        use(r);
        RecordImage info = testkit::ddDevInfoImage();
        // Offset 0 holds the VID, and offset 24 holds 0 here and 1 in the alive test, which the
        // views show as dead and alive.
        info.set(u32(0), 9).set(u32(24), 0).set(u32(r.logPtr), 0x44).set(u32(r.deadDdrb), 0xD0)
            .set(u32(r.deadOpcode), 40);
        for (std::uint32_t i = 0; i < 19; ++i)
            info.set(u16(r.firstCounter + 2 * i), 100 + i);
        info.place(host.memory, entry(r, 3));
        std::string counters;
        for (int i : kShownOrder)
            counters += f(kCounterLines[i], 100 + i);
        std::string want = "\nDH[3] is dead. VID 0x9\nCapacity 0x0\nQueue is open\nLog ptr 0x44" +
                           std::string("\nRunning queue empty\nReserved queue empty\nSuspend queue empty") +
                           "\n\tDead Info" + "\nddrb ptr that took dead: 0xd0" + "\nState 0, Opcode 40" +
                           "\nextended status 0x0" + "\nQueue was open" + counters +
                           "\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \n"
                           "Suspended queue has 0x0 \nReserved queue has 0x0 \n" +
                           sparing(r, 0x9);
        EXPECT_EQ(run("dh", "3"), want) << r.profile->name;
        auto reads = infoReads(r);
        // dh fetches drive 3's entry in one read of exactly the flavour's record size.
        ASSERT_EQ(reads.size(), 1u) << r.profile->name;
        EXPECT_EQ(reads[0].address, entry(r, 3)) << r.profile->name;
        EXPECT_EQ(reads[0].size, r.size) << r.profile->name;
    }
}

TEST_F(DhVariantTest, AnAliveDiskWithItsQueuesAndRunningDepth) {
    for (const DiskRecord& r : kFlavours) {
        use(r);
        ddrb();
        // The running queue points at the DDRB, with a count of 1 and a depth of 6, which the view
        // prints as 0x1 and 0x6 followed by the DDRB's lines.
        testkit::ddDevInfoImage().set(u32(0), 5).set(u32(24), 1).set(u32(r.runningQ), kDdrbs)
            .set(u16(r.runningCount), 1).set(u32(r.depth), 6).set(u32(r.suspendedQ), 0).set(u32(r.reservedQ), 0)
            .place(host.memory, entry(r, 3));
        std::string want = "\nDH[3] is alive. VID 0x5\nCapacity 0x0\nQueue is open\nLog ptr 0x0" +
                           std::string("\nRunning queue head 0x0\nReserved queue empty\nSuspend queue empty") +
                           "\nRunning queue has 0x1 (Queue depth = 0x6)\n" + ddrbLines() +
                           "Waiting queue has 0x0 \nSuspended queue has 0x0 \nReserved queue has 0x0 \n" +
                           sparing(r, 0x5);
        EXPECT_EQ(run("dh", "3"), want) << r.profile->name;
    }
}

TEST_F(DhVariantTest, DhIosOneDriveAndEveryDrive) {
    for (const DiskRecord& r : kFlavours) {
        use(r);
        // This is 119 for o1 and 479 for n2 and o2.
        std::uint32_t last = r.drives - 1;
        // Only n2 prints a line for an empty FRU; the older flavours print nothing.
        EXPECT_EQ(run("dh_ios", "5"), r.emptyLines ? "\nFru 0x5(5) has no ddrbs\n" : "") << r.profile->name;
        host.reads.clear();
        EXPECT_EQ(run("dh_ios"), r.emptyLines ? f("\nNo ddrbs found for FRUs 0x0 (0) - 0x%x (%d)\n", last, last) : "")
            << r.profile->name;
        auto reads = infoReads(r);
        // A full scan reads each drive's entry once, whole, ending at entry last and never
        // touching the extra entry.
        ASSERT_EQ(reads.size(), r.drives) << r.profile->name;
        EXPECT_EQ(reads.back().address, infoBase + r.size * last) << r.profile->name;
        for (const auto& read : reads)
            EXPECT_EQ(read.size, r.size) << r.profile->name;
        // The last drive's third waiting ring, and one beyond the scan.
        ddrb();
        // waitingQ + 8 is the third 32-bit waiting-ring head, and the expected text lists its DDRB
        // under the waiting queue.
        testkit::ddDevInfoImage().set(u32(r.waitingQ + 8), kDdrbs).place(host.memory, entry(r, last));
        // The entry past the scan also holds a DDRB, yet the expected output names only drive
        // last, which shows that the scan stops at drives − 1.
        testkit::ddDevInfoImage().set(u32(r.runningQ), kDdrbs).place(host.memory, entry(r, r.drives));
        EXPECT_EQ(run("dh_ios"), f("\nFru 0x%x(%d) has ddrbs\n", last, last) +
                                     "\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \n" +
                                     ddrbLines() + "Suspended queue has 0x0 \nReserved queue has 0x0 \n")
            << r.profile->name;
        testkit::ddDevInfoImage().place(host.memory, entry(r, last));
    }
}

}  // namespace
}  // namespace device_handler_variants_test
