// !spstat and !lustat -c end to end: the array-database module's records written into a target
// image and read by the console host in the local role through the 64-bit-target library.
#include "status_target.h"

#include "sparse_memory.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace statustest;

TEST(StatusConsole, SpstatAndLustatThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, kVeridadorBase}}, memory);
    StatusTarget status(target);
    status.build();
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!spstat\n"
                                                        "!lustat -c\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The console host reports each read of a record the image does not hold (the units and
    // groups past the few placed); the views' own lines are what is compared.
    std::string out;
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = std::min(r.out.find('\n', at), r.out.size() - 1) + 1;
        const std::string line = r.out.substr(at, end - at);
        if (line != "Trelvo -- error from request to jtrace.sys\n" && line != "Bad address\n")
            out += line;
        at = end;
    }
    const std::string want = "> " + spstatText() + "> " + lustatHeader(true) + "   1. " + kUnit0Line + "   2. " +
                             kUnit1Line + "> ";
    EXPECT_NE(out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << out << r.err;
}

}  // namespace
