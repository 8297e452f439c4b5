// The front-end request views under the older first-platform, second-platform and older
// second-platform flavours: the HIQE and IOPB each flavour reads, the older drivers' one LU line,
// and the command-queue scan over every unit of the second platform.
#include "../drvobj_trace/frontend_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

namespace request_variants_test {
namespace {

using namespace frontendtest;
namespace flavours = brendl::flavours;
using brendl::u32;
using testkit::run;

// The HIQE and IOPB regions are far enough apart that the 0x100 and 0x200 byte mappings never
// overlap. The HIQE's first word always points at kIopb.
constexpr std::uint32_t kHiqe = 0x87000000, kIopb = 0x86000000;

// Each entry holds the byte size of one HIQE read and one IOPB read under that flavour. dataMove
// marks the flavour whose HIQE view names the data-move opcode and prints separate SRC and DST LUN
// lines.
struct RequestRecords {
    const brendl::Profile* profile;
    std::uint32_t hiqeSize, iopbSize;
    bool dataMove;  // the data-move opcode and its source and destination LU lines
};

// The command-queue test picks entries 1 and 2 as the second-platform flavours, so reordering this
// table changes which flavours that test covers.
const RequestRecords kFlavours[] = {
    {&flavours::o1, 152, 376, false},
    {&flavours::n2, 160, 392, true},
    {&flavours::o2, 152, 376, false},
};

class RequestVariantTest : public FrontEndTest {
protected:
    // The profile is reset before the base teardown, so a flavour chosen inside a test's loop is
    // not still in force for the next test, even when an expectation fails partway.
    void TearDown() override {
        brendl::useProfile(nullptr);
        FrontEndTest::TearDown();
    }
    // The sizes of the reads the last command made at address.
    std::vector<std::uint32_t> readsAt(std::uint32_t address) const {
        // Only reads that start exactly at address are counted, so a read starting inside the
        // record is missed. Callers clear host.reads first, so the result covers just the last
        // command.
        std::vector<std::uint32_t> sizes;
        for (const auto& read : host.reads)
            if (read.address == address)
                sizes.push_back(read.size);
        return sizes;
    }
};

TEST_F(RequestVariantTest, AHiqeOfTheDataMoveOpcode) {
    // 0x100 bytes covers the largest HIQE read, which is 160 bytes.
    host.memory.map(kHiqe, 0x100);
    // IOPB, LU, opcode, AEP state, status IOPB and the newest drivers' destination LU.
    host.memory.put32(kHiqe + 0, kIopb);
    host.memory.put32(kHiqe + 12, 3);
    host.memory.put32(kHiqe + 24, 0xD0000080);
    host.memory.put32(kHiqe + 124, 1);
    host.memory.put32(kHiqe + 148, 0x86000200);
    // Offset 152 is the first byte past the 152-byte HIQE of o1 and o2, so DST LUN 9 can only come
    // from n2's 160-byte read.
    host.memory.put32(kHiqe + 152, 9);
    // These lines are the same under every flavour. Only the LUN lines and the opcode name between
    // them differ.
    const std::string rest = "    SCSI Error Info:       0x0\n"
                             "    Auto Status Sent:      FALSE\n"
                             "    SFE Specific Information:\n";
    const std::string tail = "        Flags:             0x00000000\n"
                             "        Starting LDA:      0x0\n"
                             "        Current LDA:       0x0\n"
                             "        Transfer Count:    0x0\n"
                             "        Block Remaining:   0x0\n"
                             "        MIN LDA:           0x0\n"
                             "        MAX LDA:           0x0\n"
                             "    AEP Specific Information:\n"
                             "        State:             0x1 (AEP_ST_INIT_ASSIGN)\n"
                             "        Add'l CC Info:     0x0\n"
                             "        CC Byte offset:    0x0\n"
                             "        Flags:             0x00000000\n"
                             "    Status IOPB Ptr:       0x86000200\n"
                             "\n";
    for (const RequestRecords& r : kFlavours) {
        brendl::useProfile(r.profile);
        host.reads.clear();
        std::string lun = r.dataMove ? "    SRC LUN:                   3\n    DST LUN:                   9\n"
                                     : "    LUN:                   3\n";
        std::string opcode = r.dataMove ? "SFE_DATAMOVE_OPCODE" : "Unknown HIQE SFE Opcode";
        EXPECT_EQ(run("hiqe", "87000000"), "HIQE 0x87000000\n    IOPB Ptr:              0x86000000\n" + lun + rest +
                                               "        Opcode:            " + opcode + "\n" + tail)
            << r.profile->name;
        // The whole HIQE is fetched in one read of its flavour's size: 152 bytes for o1 and o2,
        // 160 for n2.
        EXPECT_EQ(readsAt(kHiqe), std::vector<std::uint32_t>{r.hiqeSize}) << r.profile->name;
    }
}

TEST_F(RequestVariantTest, AnIopbIsReadAtTheFlavoursSize) {
    // 0x200 bytes covers the largest IOPB, n2's 392 bytes. The IOPB is left zeroed because only
    // the size of its read is checked.
    host.memory.map(kIopb, 0x200);
    for (const RequestRecords& r : kFlavours) {
        brendl::useProfile(r.profile);
        host.reads.clear();
        run("iopb", "86000000");
        EXPECT_EQ(readsAt(kIopb), std::vector<std::uint32_t>{r.iopbSize}) << r.profile->name;
    }
}

TEST_F(RequestVariantTest, TheCommandQueueScanReportsUnit1500) {
    const std::string queue = "HIQEs on SFE command queue for initiator 0 and LU 1500:\n"
                              "    0x87000000 (SFE_WRITE_OPCODE, 0.0) Lba: 0x123 Blks: 0x8 Irp: 0x0\n";
    // The second platform's flavours: the first platform passes over units 1024-2047.
    for (const RequestRecords& r : {kFlavours[1], kFlavours[2]}) {
        brendl::useProfile(r.profile);
        host.memory.map(kHiqe, 0x100);
        host.memory.map(kIopb, 0x200);
        host.memory.put32(kHiqe + 0, kIopb);
        // The words at offsets 32 and 48 appear in the expected line as Lba 0x123 and Blks 0x8.
        host.memory.put32(kHiqe + 24, 0xB0000002);
        host.memory.put32(kHiqe + 32, 0x123);
        host.memory.put32(kHiqe + 48, 8);
        RecordImage entry = testkit::sfeItlqImage();
        entry.set(u32(0), kHiqe);
        // The ITLQ entry's first word points at the HIQE, and the entry is filed under unit 1500,
        // which lies above 1023.
        target().itlq(1500, entry);
        host.reads.clear();
        std::string shown = run("sfecmdq");
        EXPECT_NE(shown.find(queue), std::string::npos) << r.profile->name << shown;
        // The IOPB read sizes are summed, so the check holds whether the scan fetches the IOPB in
        // one read or in several.
        std::uint32_t read = 0;
        for (std::uint32_t size : readsAt(kIopb))
            read += size;
        EXPECT_EQ(read, r.iopbSize) << r.profile->name;
    }
}

}  // namespace
}  // namespace request_variants_test
