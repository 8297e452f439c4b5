// The 32-bit console kit end to end: records laid out by the builders under each 32-bit flavour,
// the global the command looks up resolved by trelvo32 through its fixture module, and the text
// the command printed through the flavour's library.
#include "frontend_records.h"
#include "printf_text.h"
#include "target32_image.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::printfText;

const brendl::Profile* const kFlavours[] = {&brendl::flavours::n1, &brendl::flavours::o1, &brendl::flavours::n2,
                                            &brendl::flavours::o2};

TEST(Console32Kit, HostCommandQueueThroughTrelvo32InEachFlavour)
{
    constexpr std::uint32_t kHiqe = 0x87000000;
    for (const brendl::Profile* flavour : kFlavours) {
        SCOPED_TRACE(flavour->name);
        testkit::FakeHost& host = testkit::fakeHost();
        host.reset();
        brendl::useProfile(flavour);
        testkit::Target32Image image(testkit::readTargetGlobals(SOURCE_DIR "/globals.txt"));
        testkit::FrontEndTarget target(host);
        // The database pointer in a global of the kit's own laying out.
        image.word("sfe_itlq_db", testkit::FrontEndTarget::kItlqBase);
        const brendl::SfeItlqLayout& Q = testkit::drvObjLayouts().itlq;
        const brendl::HiqeLayout& H = testkit::cacheLayouts().hiqe;
        brendl::RecordImage entry = testkit::sfeItlqImage();
        entry.set(Q.cmdqHead, kHiqe).set(Q.cmdqLength, 1).set(Q.cmdqMax, 4);
        target.itlq(4, entry);
        brendl::RecordImage hiqe = testkit::hiqeImage();
        hiqe.set(H.iopbPtr, 0x8600AB00).set(H.luNum, 4).set(H.sfeOpcode, 0x40000001).set(H.sfeFlags, 0x2);
        hiqe.set(H.sfeStartingLda, 0x1234).set(H.sfeTransferCount, 0x10);
        hiqe.place(host.memory, kHiqe);

        testkit::ScratchDir dir;
        std::string error;
        ASSERT_TRUE(image.write(MODULE_DIR, {{"veridador", 0xF7A00000}}, dir / "target.img", &error)) << error;
        const testkit::Output r =
            testkit::runConsole32({TRELVO32_PROGRAM, BRENDL_DIR}, dir, dir / "target.img", flavour->name, "!hostcmds 0 4\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testkit::commandOutput(r.out, "!hostcmds 0 4"),
                  "I-T-L Database for Init 0x0, Target 0x4:\n"
                  "\nCMDQ:\n\tCt:  0x1\n\tMax: 0x4\n" +
                      printfText("\nHIQE at 0x%x:\n", kHiqe) +
                      "\tIOPB: 0x8600ab00\n"
                      "\tInit: 0x0 Lun: 0x4\n"
                      "\tError: 0x0\t Status Sent: 0x0\n"
                      "\tOpcode: 0x40000001\tREAD ReadOp "
                      "\n\tFlags: 0x2\tSIMPLE_TAG "
                      "\n\tLDA: 0x1234\tXferCt: 0x10\n"
                      "\nEXECQ:\n\tCt:  0x0\n\tMax: 0x0\n")
            << r.out;
    }
}

}  // namespace
