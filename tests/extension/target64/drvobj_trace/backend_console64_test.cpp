// !nlmlockq end to end: the lock queues of the back-end fixture module written into a target image
// and listed by the console host in the local role through the 64-bit-target library.
#include "drvobj64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace drvobj64;

// Writes the three NLM lock-queue header arrays of the back-end module into sparse memory: 4134
// headers each, whose first field points at the header itself, which the expected text lists as
// empty. Two LOCK_REQUESTs are linked into unit 3 of the write queue, leading back to its header,
// and the memory is saved as a target image. The console program then runs in the local role,
// loads the 64-bit-target library, and issues !nlmlockq and q. The output must show the read and
// wait queues empty and, for the write queue, only LU 3 with both request addresses, between two
// console prompts.
TEST(BackendConsole64, LockQueuesThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kVeridadorBase}}, memory);
    const testkit::ModuleLayout& module = target.module("veridador");
    const std::uint64_t size = module.typeSize("QUEUE_HEADER");
    const std::uint64_t first = module.place("QUEUE_HEADER", "first").offset;
    for (const char* array : {"VERIDADOR!NLM_read_lock_hdr", "VERIDADOR!NLM_write_lock_hdr", "VERIDADOR!NLM_wait_lock_hdr"}) {
        std::vector<std::uint8_t> headers(4134 * size);
        for (std::uint64_t unit = 0; unit < 4134; ++unit) {
            const std::uint64_t header = target.symbol(array) + unit * size;
            std::memcpy(headers.data() + unit * size + first, &header, sizeof header);
        }
        memory.put(target.symbol(array), headers.data(), headers.size());
    }
    // Unit 3 of the write queues holds two requests.
    const std::uint64_t header = target.symbol("VERIDADOR!NLM_write_lock_hdr") + 3 * size;
    const std::uint64_t a = 0xFFFFE00000400000ULL, b = 0xFFFFE00000400100ULL;
    memory.put64(header + first, a);
    target.record("LOCK_REQUEST", a).set("q_element.next", b);
    target.record("LOCK_REQUEST", b).set("q_element.next", header);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!nlmlockq\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = "> NLM Read Lock Queue: \nNLM Write Lock Queue: \n    LU 3\n" +
                             printfText("        0x%llx, 0x%llx\n", ull(a), ull(b)) + "NLM Wait Lock Queue: \n> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
