// Two environment views end to end: the fixture module's records written into a target image and
// read by the console host in the local role through the 64-bit-target library.
#include "environ_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture driver image that the target maps at kVeridadorBase. FIXTURE_DIR is a build-time
// prefix.
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

TEST(EnvironConsole, LocalEnvironmentAndEnclosure9ThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, environtest::kVeridadorBase}}, memory);
    const std::uint64_t environ = target.symbol("VERIDADOR!cm_environ_local");
    // The module's type size gives the stride between per-bus records, so bus 1 begins busSize
    // bytes after bus 0.
    const std::uint32_t busSize = target.module("veridador").typeSize("CM_ENVIRON_LOCAL");
    testkit::RecordBuilder bus0 = target.record("CM_ENVIRON_LOCAL", environ);
    testkit::RecordBuilder bus1 = target.record("CM_ENVIRON_LOCAL", environ + busSize);
    environtest::setBus0(bus0);
    // With 0xFFFFFFFF here, the view prints "No enclosure is unstable" for the bus, as kBus0Text
    // shows for bus 0.
    bus1.set("unstable_encl_address", 0xFFFFFFFF);
    environtest::setEnclosure9(bus1);
    std::string error;
    const std::string image = dir.file("target.img");
    // The console host reads memory only from this image file, so every record must be set before
    // it is written.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // Loads the 64-bit-target library, runs both views and quits. Each command is sent as its own
    // line.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!cmenvironlocal\n"
                                                        "!cmencldesc 9\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The console prints "> " before each command's output. The trailing "> " is the prompt for
    // "q".
    const std::string want = "> " + environtest::kBus0Text + "> New !cmencldesc, input 9\n" +
                             environtest::kEnclosure9Text + "> ";
    // A substring search, so output from !load and the console's own lines around the views does
    // not matter.
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
