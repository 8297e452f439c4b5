// !cmrq end to end: the request queue with one request and the driver clock written into a target
// image and read by the console host in the local role through the 64-bit-target library.
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kConsoleRequest = 0xFFFFF80020051000ull;
const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";

TEST(CmRequestsConsole, RequestQueueThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kVeridador, kBase}}, memory);
    memory.put32(target.symbol("VERIDADOR!the_clock"), 500);
    target.global("VERIDADOR!cm_request_queue", "QUEUE_HEADER").set("first", kConsoleRequest).set("qcnt", 1);
    target.record("CM_REQUEST", kConsoleRequest).set("state", 0x2300).set("creation_timestamp", 123).set("lun", 9)
        .set("fru", 4).set("sub_request_count", 1).set("failure_count", 0).set("ext_id", 0x77)
        .set("xaction.sender_info", 0x5);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r =
        hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n!cmrq\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Count: 1\n"
                         "cm_p                | state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   "
                         "| sender \n"
                         "0xfffff80020051000  | 0x2300 |    9 |   4 |   37.7    |     1  |    0 |0x0|0x77|0x5|"
                         "DB_PROCESS_ENABLE\r\n"),
              std::string::npos)
        << r.out << r.err;
}

}  // namespace
