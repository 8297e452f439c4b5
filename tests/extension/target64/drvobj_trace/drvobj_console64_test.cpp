// !monitor end to end: the fixture module's counters written into a target image and read by the
// console host in the local role through the 64-bit-target library.
#include "drvobj64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace drvobj64;

TEST(DrvObjConsole64, MonitorThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kVeridadorBase}}, memory);
    memory.put32(target.symbol("VERIDADOR!Monitor_Yields"), 5);
    target.global("VERIDADOR!Monitor_Ticks", "LARGE_INTEGER").set("HighPart", 1).set("LowPart", 255);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!monitor\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = "> Monitor_Yields 5, Ticks 00000001000000ff\n> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
