// !cm_rg_busy_log 5 end to end: the busy ring, its index and two source names written into a
// target image and read by the console host in the local role through the 64-bit-target library.
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kConsoleNames = 0xFFFFFFFF80004000ull;  // the 32-bit name address 0x80004000 widened
const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";

TEST(CmConsole, BusyLogThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kVeridador, kBase}}, memory);
    const std::uint64_t ring = target.symbol("VERIDADOR!CM_rg_busy_log");
    memory.put32(target.symbol("VERIDADOR!CM_rg_busy_index"), 3);
    const std::string name = "e:/src/dravel/cm/cm_rg.c";
    jtrace::ImageBuilder names;
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    // Target memory is mapped in whole pages: a text is read up to its room or its page's end.
    bytes.resize(0x1000, 0);
    names.addBytes(jtrace::kSpaceVirtual, kConsoleNames, bytes);
    target.record("CM_RG_BUSY_LOG_T", ring + 16 * 4094).set("line", 812).set("action", 0x100B).set("rg", 4)
        .set("unit", 9).set("file", 0x80004000);
    target.record("CM_RG_BUSY_LOG_T", ring + 16 * 1).set("line", 815).set("action", 0x000D).set("rg", 4)
        .set("unit", 10).set("file", 0x80004000);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error, names)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!cm_rg_busy_log 5\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Dump the CM_rg_busy_log.\n"
                         "--------------------------------------------------------\n"
                         "|  #   |        Action   |  Grp | Unit | Source Line    \n"
                         "--------------------------------------------------------\n"
                         "(Oldest record is CM_rg_busy_index = 3)\n"
                         "| 4094 |  Set Busy Group |    4 |    9 | dravel/cm/cm_rg.c:812\n"
                         "| 4095 |          Unused |    0 |    0 | invalid pathname:0\n"
                         "|    0 |          Unused |    0 |    0 | invalid pathname:0\n"
                         "|    1 |    Dequeue Unit |    4 |   10 | dravel/cm/cm_rg.c:815\n"
                         "|    2 |          Unused |    0 |    0 | invalid pathname:0\n"
                         "(Newest record)\n"),
              std::string::npos)
        << r.out << r.err;
}

}  // namespace
