// The front end's data-movement and unit views after a failed read, through the older console
// host in every flavour that has the command: the host tells the failed request, the view its
// failure line, and the record's lines follow with 0, never the values of the sound record before
// it; the list, chain or queue ends at the record it could not read.
#include "frontend_records.h"
#include "printf_text.h"
#include "target32_image.h"
#include "typed_layout.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testkit::printfText;

constexpr std::uint64_t kVeridadorBase = 0xF7A00000;
// Where the records lie, away from the globals (0xA0000000 on) and the module; the ones named
// "unmapped" are not in the image.
constexpr std::uint32_t kRequest = 0x81000000, kUnmappedRequest = 0x81000100;
constexpr std::uint32_t kArg = 0x82000000, kUnmappedArg = 0x82000100, kArgOfUnmappedIrp = 0x82000200;
constexpr std::uint32_t kIrp = 0x83000000, kUnmappedIrp = 0x83800000;
constexpr std::uint32_t kEntry = 0x85000000, kUnmappedEntry = 0x85000100;
// The sound request before the unmapped one: a multi-part destination with a source chain.
const testkit::DmRequestWords kSoundRequest{kUnmappedRequest, 0x81000F00, kArg, 0, 2, 0x10, 0x20, 0x30, 0x86000000, 0x77};
// A unit whose place (the table's address plus 44 times the number, in 32 bits) is not mapped.
constexpr std::uint32_t kFarUnit = 0x1000000;

const brendl::Profile* const n1 = &brendl::flavours::n1;
const brendl::Profile* const o1 = &brendl::flavours::o1;
const brendl::Profile* const n2 = &brendl::flavours::n2;
const brendl::Profile* const o2 = &brendl::flavours::o2;
const std::vector<const brendl::Profile*> kAll = {n1, o1, n2, o2};
// The newer drivers have the data-movement commands.
const std::vector<const brendl::Profile*> kNewer = {n1, n2};

// Where trelvo32 finds a global of the fixture module.
std::uint32_t symbol(const char* name) {
    static const testkit::ModuleLayout veridador(MODULE_DIR "/veridador.sys", kVeridadorBase);
    return static_cast<std::uint32_t>(veridador.symbol(name));
}

// The host tells each failed read request before the view's own line.
const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";
std::string readFailed(const char* name, std::uint32_t address) {
    return kHostReport + printfText("Read %s @ 0x%08x failed.\n", name, address);
}

// The active list: a sound request, then one that cannot be read. The ready queue: a block with a
// sound IRP, then one that cannot be read. A block whose IRP cannot be read. The wait queue: an
// entry with the sound IRP, then one that cannot be read.
void lay(testkit::Target32Image& image) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::DataMoveLayout& D = testkit::dataMoveLayouts();
    const brendl::IrpLayout& I = testkit::drvObjLayouts().irp;
    const brendl::GenericPoolLayouts& G = testkit::drvObjLayouts().pools;
    host.memory.put32(image.global("ntfe_lu_dmrq_active_list") + D.activeHead.offset, kRequest);
    testkit::dmRequestImage(kSoundRequest).place(host.memory, kRequest);
    host.memory.put32(image.global("ntfe_lu_dm_arg_ready_Q") + D.readyHead.offset, kArg);
    testkit::dmArgImage(kUnmappedArg, kIrp)
        .set(D.argTag, 5)
        .set(D.driver, 2)
        .set(D.argFlags, 1)
        .place(host.memory, kArg);
    testkit::dmArgImage(0, kUnmappedIrp).set(D.argTag, 7).set(D.driver, 3).place(host.memory, kArgOfUnmappedIrp);
    testkit::irpImage()
        .set(I.systemBuffer, 0x84000000)
        .set(I.status, 0xC0000001)
        .set(I.information, 0x1000)
        .set(I.currentStackLocation, kIrp + I.size)
        .place(host.memory, kIrp);
    testkit::ioStackImage()
        .set(I.minorFunction, 22)
        .set(I.readLength, 0x2000)
        .set(I.readByteOffset, 0x400)
        .place(host.memory, kIrp + I.size);
    host.memory.put32(image.global("ntfe_lu_dm_irp_wait_Q") + G.consumerHead.offset, kEntry);
    testkit::listEntryImage(kUnmappedEntry, kIrp).place(host.memory, kEntry);
    image.global("ntfeLuns");
}

// The older host's symbol text is the address in eight digits: the IRP's cancel routine and the
// blocks' handshake callbacks are 0.
const char* const kIrpLines =
    "DM Request IRP 0x83000000:\n"
    "\tMinor Function:\t\t\tDRAVEL_DM_DESTINATION\n"
    "\tRequest size (blocks): \t0x10\n"
    "\tLBA Offset:\t\t\t\t0x000000002\n"
    "\tCancelled:\t\t\t\tFALSE\n"
    "\tCancel Routine:\t\t\t<00000000>\n"
    "\tDM Request (library):\t0x84000000\n"
    "\tStatus:\t\t\t\t\tc0000001\n"
    "\tBlocks Transferred:\t\t0x8\n";

// A block's lines up to its handshake callback (none).
std::string blockHead(std::uint32_t address, int tag, int driver, bool prefetching) {
    return printfText("DM Request DRAVEL_DM_ARG 0x%x:\n", address) + printfText("\tDM Tag: %d\n", tag) +
           printfText("\tDriver: %d\n", driver) + "\tDM Flags: \n" +
           (prefetching ? "\t\tDM Cache Prefetching ENABLED\n" : "") + "\tHandshake Callback: <00000000>\n";
}

// An IRP that cannot be read, with its stack location read at 0.
std::string unreadIrp(std::uint32_t irp) {
    return readFailed("IRP", irp) + readFailed("IO_STACK_LOCATION", 0);
}

std::string activeList() {
    return testkit::dmRequestLines(kRequest, kSoundRequest) + "  *** MULTI-PART DESTINATION *** \n\n"
           "  SRC DRAVEL_DM_ARG (1): 0x82000000\n" +
           readFailed("NTFE_LU_DM_REQUEST", kUnmappedRequest) + testkit::dmRequestLines(kUnmappedRequest);
}

std::string readyQueue() {
    return "\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n" + blockHead(kArg, 5, 2, true) +
           "DM IRP: 0x83000000\n\tMinor Function: DRAVEL_DM_DESTINATION\n"
           "Next DRAVEL_DM_ARG: 0x82000100\n" +
           readFailed("DRAVEL_DM_ARG", kUnmappedArg);
}

std::string blockOfUnmappedIrp() {
    return blockHead(kArgOfUnmappedIrp, 7, 3, false) + unreadIrp(kUnmappedIrp) +
           "DM IRP: 0x83800000\n\tMinor Function: Unknown MINOR opcode\n";
}

std::string unmappedIrp() {
    return unreadIrp(kUnmappedIrp) +
           "IRP 0x83800000:\n"
           "    \tMinor Function:\tUnknown MINOR opcode\n"
           "NOT A DATA MOVEMENT IRP REQUEST!\n";
}

std::string waitQueue() {
    return "Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n" + std::string(kIrpLines) +
           readFailed("LIST_ENTRY", kUnmappedEntry) + "\nTotal DM IRP(s) found: 2\n";
}

std::string farUnit() {
    return readFailed("NTFE_LU_DATA_TYPE", symbol("ntfeLuns") + kFarUnit * 44) + testkit::zeroUnitLines(kFarUnit) +
           "\n";
}

// A command line, the flavours that have it and what it prints there.
struct ConsoleCase {
    const char* what;
    std::vector<const brendl::Profile*> flavours;
    std::string command;
    std::function<std::string()> want;
};

bool runsUnder(const ConsoleCase& c, const brendl::Profile* flavour) {
    for (const brendl::Profile* p : c.flavours)
        if (p == flavour)
            return true;
    return false;
}

TEST(FailedReadsFrontend32, TheLinesFollowWithZeroAndTheWalkEnds) {
    const std::vector<ConsoleCase> cases = {
        {"an unreadable request after a sound one", kNewer, "!ntfe_dmrq", activeList},
        {"an unreadable block after a sound one in the ready queue: its failure line only", kNewer, "!ntfe_dmarg",
         readyQueue},
        {"a block whose IRP cannot be read", kNewer, printfText("!ntfe_dmarg %x", kArgOfUnmappedIrp),
         blockOfUnmappedIrp},
        {"an unreadable IRP", kNewer, printfText("!ntfe_dmirp %x", kUnmappedIrp), unmappedIrp},
        {"an unreadable wait-queue entry after a sound one, counted", kNewer, "!ntfe_dmirp", waitQueue},
        {"an unreadable unit", kAll, printfText("!ntfelu %x", kFarUnit), farUnit},
    };
    // One image and one console run per flavour, with the commands it has.
    for (const brendl::Profile* flavour : kAll) {
        SCOPED_TRACE(flavour->name);
        std::string commands;
        for (const ConsoleCase& c : cases)
            if (runsUnder(c, flavour))
                commands += c.command + "\n";
        testkit::ScratchDir dir;
        const testkit::Output r = testkit::runLaidConsole32(
            {{TRELVO32_PROGRAM, BRENDL_DIR}, MODULE_DIR, SOURCE_DIR "/globals.txt"}, dir, *flavour, lay, commands);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const ConsoleCase& c : cases) {
            if (runsUnder(c, flavour)) {
                EXPECT_EQ(testkit::commandOutput(r.out, c.command), c.want()) << c.what << "\n" << r.out;
            }
        }
        brendl::useProfile(nullptr);
    }
}

}  // namespace
