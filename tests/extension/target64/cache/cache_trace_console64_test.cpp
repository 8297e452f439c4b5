// !ca_trace 20 and !pmsg end to end: a target image of the trace and message fixture module, read
// by the console host in the local role through the 64-bit-target library.
#include "trace_target64.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using namespace tracetest;

TEST(CacheTraceConsole, TraceWindowAndTwoMessagesThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kBase}}, memory);
    constexpr std::uint64_t kRing = 0xFFFFF80050000000ull, kMessage = 0xFFFFF80060000000ull;
    const std::uint32_t stride = target.module("veridador").typeSize("CA_TRACE_ENTRY");
    // A wrapped ring: slot 23 is written next, so slots 3-22 are the newest twenty.
    target.global("VERIDADOR!ca_trace_buffer", "CA_TRACE_BUFFER")
        .set("rtc_freq", 10000000)
        .set("trace_buffer", kRing)
        .set("next_free_index", 23);
    const std::uint32_t paths[] = {100, 8, 300};
    for (std::uint32_t s = 3; s < 23; ++s)
        target.record("CA_TRACE_ENTRY", kRing + std::uint64_t{stride} * s)
            .set("tstamp", 1000 + 2000ull * s)
            .set("caqe", 0xFFFFF800C0000000ull + s)
            .set("path_id", paths[s % 3])
            .set("data_pattern", 0xA0 + s)
            .set("lda", 0x500 + s)
            .set("len", 0x10)
            .set("lun", s);
    target.record("MESSAGE", kMessage)
        .set("sender", 3)
        .set("request_id", 0x77)
        .set("msg_type", 87)
        .set("m_tag.words[0]", 0x0000000200000001ull);
    // An MD_REQ message whose header alone the image holds: its payload cannot be read.
    constexpr std::uint64_t kHeaderOnly = kMessage + 0x1000;
    auto offset = [&](const char* field) { return target.module("veridador").place("MESSAGE", field).offset; };
    const std::uint64_t payload = kHeaderOnly + offset("m_tag");
    target.reserve(kHeaderOnly, payload - kHeaderOnly);
    memory.put16(kHeaderOnly + offset("sender"), 4);
    memory.put16(kHeaderOnly + offset("msg_type"), 1);
    memory.put64(kHeaderOnly + offset("request_id"), 0x78);

    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!ca_trace 20\n" +
                                                        fmt("!pmsg 0x%llx 1\n", ull(kMessage)) +
                                                        fmt("!pmsg 0x%llx\n", ull(kHeaderOnly)) + "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const char* names[] = {"CA_START_READ", "8", "CA_START_ZERO"};
    std::string want = "> " + fmt("%8s  %8s  %16s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu",
                                  "path_id");
    for (std::uint32_t s = 3; s < 23; ++s)
        want += fmt("%8d  %08x  0x%llx  %llx  ", s == 3 ? 0 : 200, 0xA0 + s, ull(0xFFFFF800C0000000ull + s),
                    ull(0x500 + s)) +
                fmt("%4x %4x %s\n", 0x10, s, names[s % 3]);
    want += "> " + fmt("Message at 0x%llx\n", ull(kMessage)) +
            "     Sender:  0x3\n     ReqID:   0x77\n     MsgType: 0x57\n     MsgType: MSG_AM_CMD\n"
            "              Command:    0x1\n"
            "              Parameter:  0x2\n"
            "> ";
    // The printer's own first line, then the console host's report and the failure line, and no
    // field line.
    want += fmt("Message at 0x%llx\n", ull(kHeaderOnly)) +
            "     Sender:  0x4\n     ReqID:   0x78\n     MsgType: 0x1\n     MsgType: MSG_MD_REQ\n"
            "MD_REQ\n"
            "Trelvo -- error from request to jtrace.sys\n" + std::string(std::strerror(EFAULT)) + "\n" +
            fmt("Read MESSAGE @ 0x%llx failed.\n", ull(payload)) + "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
