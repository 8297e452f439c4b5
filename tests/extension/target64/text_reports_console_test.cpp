// A target text that cannot be read, end to end through both console hosts: the host reports the
// failed request once, for the byte where the text stops, as reads of the text byte by byte would;
// the larger request made ahead of them adds no report. trelvo runs the 64-bit-target library
// (!cmpbinfo), trelvo32 the first-platform 32-bit one (!genpool).
#include "typed_target.h"

#include "drvobj_trace/drvobj_newest_layouts.h"
#include "sparse_memory.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridador64 = 0xFFFFF80001000000ull;
constexpr std::uint64_t kVeridador32 = 0xF7A00000;
constexpr std::uint64_t kPools32 = 0x82000000;
// A page of text memory below 4 GiB; the page after it is not mapped.
constexpr std::uint64_t kTextPage = 0x00720000;
constexpr std::uint64_t kUnmappedPage = 0x00721000;
// Sixteen bytes without their end at the end of the mapped page.
constexpr std::uint64_t kRunsOff = kUnmappedPage - 16;

// The generic pool as the first-platform library reads it.
constexpr brendl::GenericPoolLayouts kPoolLayout = brendl::newest::kDrvObj.pools;

const char kReport[] = "Trelvo -- error from request to jtrace.sys\nBad address\n";

std::string hex8(std::uint64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
    return text;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// What the last command printed: the text between its prompt and the next one.
std::string commandOutput(const std::string& out)
{
    const std::size_t end = out.rfind("> ");
    if (end == std::string::npos || end == 0)
        return out;
    const std::size_t begin = out.rfind("> ", end - 1);
    return begin == std::string::npos ? out : out.substr(begin + 2, end - begin - 2);
}

// The text page, mapped and filled with a text that runs off its end.
void placeTextPage(testkit::TypedTarget& target, testkit::SparseMemory& memory)
{
    target.reserve(kTextPage, kUnmappedPage - kTextPage);
    for (std::uint64_t i = 0; i < 16; ++i)
        memory.put8(kRunsOff + i, static_cast<std::uint8_t>('a' + i));
}

struct Case {
    const char* name;
    const char* program;
    const char* library;
    const char* module;
    std::uint64_t base;
    const char* command;
    std::uint64_t text;  // where the text starts
    // Places the record that names the text.
    std::function<void(testkit::TypedTarget&, testkit::SparseMemory&, std::uint64_t text)> place;
    // The view's failure line for a text at this address.
    std::function<std::string(std::uint64_t text)> failure;
};

// The peer-boot block naming its description text, the local SP's id beside it.
void peerBoot(testkit::TypedTarget& t, testkit::SparseMemory& memory, std::uint64_t text)
{
    const std::uint64_t info = t.symbol("VERIDADOR!cm_peer_boot_info_global");
    t.reserve(info, 40);
    memory.put8(info, 0x2D);
    memory.put32(info + 4, static_cast<std::uint32_t>(text));
    const std::uint64_t environ = t.symbol("VERIDADOR!cm_be_environ");
    t.reserve(environ + 72, 4);
    memory.put32(environ + 72, 0x603);
}

// One generic pool on the queue, in the first-platform layout, naming its text.
void onePool(testkit::TypedTarget& t, testkit::SparseMemory& memory, std::uint64_t text)
{
    const brendl::GenericPoolLayouts& G = kPoolLayout;
    const std::uint64_t queue = t.symbol("VERIDADOR!genericPoolQueue") + G.poolQueueFirst.offset;
    t.reserve(queue, 4);
    memory.put32(queue, static_cast<std::uint32_t>(kPools32));
    t.reserve(kPools32, G.poolSize);
    memory.put32(kPools32 + G.name.offset, static_cast<std::uint32_t>(text));
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"trelvo, text in an unmapped page", TRELVO_PROGRAM, BRENDL_T64, BACKEND_BOOT_MODULE, kVeridador64,
         "!cmpbinfo", kUnmappedPage, peerBoot,
         [](std::uint64_t text) { return "Read description @ " + hex8(text) + " failed.\n"; }},
        {"trelvo, text running into an unmapped page", TRELVO_PROGRAM, BRENDL_T64, BACKEND_BOOT_MODULE, kVeridador64,
         "!cmpbinfo", kRunsOff, peerBoot,
         [](std::uint64_t text) { return "Read description @ " + hex8(text) + " failed.\n"; }},
        {"trelvo32, text in an unmapped page", TRELVO32_PROGRAM, BRENDL_N1, GENPOOL_X86_MODULE, kVeridador32,
         "!genpool", kUnmappedPage, onePool,
         [](std::uint64_t text) { return "Read GENERIC POOL NAME @ " + hex8(text) + " failed.\n"; }},
        {"trelvo32, text running into an unmapped page", TRELVO32_PROGRAM, BRENDL_N1, GENPOOL_X86_MODULE,
         kVeridador32, "!genpool", kRunsOff, onePool,
         [](std::uint64_t text) { return "Read GENERIC POOL NAME @ " + hex8(text) + " failed.\n"; }},
    };
    return table;
}

TEST(TextReportsConsole, AFailedTextIsReportedOnceWhereItStops)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        testkit::SparseMemory memory;
        testkit::TypedTarget target({{c.module, c.base}}, memory);
        placeTextPage(target, memory);
        c.place(target, memory, c.text);
        std::string error;
        const std::string image = dir.file("target.img");
        ASSERT_TRUE(target.writeImage(image, &error)) << error;
        const hosttest::Outcome r = hosttest::runProgram(
            c.program, {c.program, "-i", "l"}, std::string("!load ") + c.library + "\n" + c.command + "\nq\n",
            {"JTRACE_IMAGE=" + image, "TESSAN_REGISTRY=" + dir.file("registry.ini"), "TRELVO_JTRACE_OPEN_ATTEMPTS=1",
             "TRELVO_DUMP_DIR=" + dir.file("dumps"), "TRELVO_DUMP_LOG=", "NOTIFY_SOCKET="},
            dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string got = commandOutput(r.out);
        EXPECT_NE(got.find(kReport + c.failure(c.text)), std::string::npos) << got;
        EXPECT_EQ(count(got, kReport), 1u) << got;
    }
}

}  // namespace
