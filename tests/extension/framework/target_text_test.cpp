// Target texts read in as few requests as the memory allows: one up to the room or the page's
// end, byte by byte only where a request fails, with the same result, failure line and break
// polls as a read of one byte at a time.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/target_text.h"

#include <functional>
#include <string>
#include <vector>

namespace target_text_test {
namespace {

using testkit::ExtensionTest;

struct TextCase {
    const char* what;
    std::function<void(testkit::SparseMemory&)> target;
    std::uint64_t address;
    std::uint32_t room;
    bool ok;
    const char* text;
    const char* output;
    std::vector<std::uint32_t> readSizes;  // the host's read calls, in order
};

TEST_F(ExtensionTest, ATargetTextTakesOneRequestPerPageAndBytesOnlyWhereARequestFails) {
    const TextCase cases[] = {
        {"a text well inside its page",
         [](auto& m) {
             m.map(0x1000, 0x1000);
             m.putText(0x1000, "abc");
         },
         0x1000, 16, true, "abc", "", {16}},
        {"a text cut at its room", [](auto& m) { m.putText(0x1000, "abcdef"); }, 0x1000, 4, true, "abcd", "", {4}},
        // The room reaches into the unmapped next page; the text ends before it.
        {"a text at the end of its region's last page",
         [](auto& m) {
             m.map(0x3000, 0x1000);
             m.putText(0x3FFC, "xyz");
         },
         0x3FFC, 96, true, "xyz", "", {4}},
        {"a text across a page boundary",
         [](auto& m) {
             m.map(0x4000, 0x2000);
             m.putText(0x4FFA, "abcdefghij");
         },
         0x4FFA, 96, true, "abcdefghij", "", {6, 90}},
        // The region ends inside the page: the request fails, the bytes up to the NUL do not.
        {"unreadable bytes past the NUL in the same page",
         [](auto& m) {
             m.map(0x7000, 3);
             m.putText(0x7000, "ab");
         },
         0x7000, 16, true, "ab", "", {16, 1, 1, 1}},
        {"a text running into a hole",
         [](auto& m) { m.put(0x8000, "abcd", 4); },
         0x8000, 16, false, "abcd", "Read name @ 0x00008000 failed.\n", {16, 1, 1, 1, 1, 1}},
        {"a text over a failing byte",
         [](auto& m) {
             m.map(0x9000, 0x1000);
             m.putText(0x9000, "abcdef");
             m.failReads(0x9003, 1);
         },
         0x9000, 16, false, "abc", "Read name @ 0x00009000 failed.\n", {16, 1, 1, 1, 1}},
        {"a failing request on the second page, past the NUL",
         [](auto& m) {
             m.map(0xA000, 0x2000);
             m.putText(0xAFFE, "abc");
             m.failReads(0xB002, 1);
         },
         0xAFFE, 8, true, "abc", "", {2, 6, 1, 1}},
    };
    for (const TextCase& c : cases) {
        host.reset();
        c.target(host.memory);
        brendl::clearAbort();
        std::string text;
        EXPECT_EQ(brendl::readTargetText(c.address, "name", c.room, text), c.ok) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(host.output, c.output) << c.what;
        std::vector<std::uint32_t> sizes;
        for (const testkit::MemoryRead& r : host.reads)
            sizes.push_back(r.size);
        EXPECT_EQ(sizes, c.readSizes) << c.what;
    }
}

// A break at the k-th poll: one poll per byte taken, the NUL included, so a text of n characters
// is whole only without a break in its first n + 1 polls; a break before the failing byte leaves
// the failure unsaid.
TEST_F(ExtensionTest, ATargetTextPollsForABreakOncePerByteTaken) {
    struct BreakCase {
        const char* what;
        std::function<void(testkit::SparseMemory&)> target;
        unsigned pollsBeforeBreak;
        bool ok;
        const char* output;
    };
    const BreakCase cases[] = {
        {"a break at the first byte", [](auto& m) { m.putText(0x1000, "abcdef"); }, 0, false, ""},
        {"a break at the NUL", [](auto& m) { m.putText(0x1000, "abcdef"); }, 6, false, ""},
        {"no break within the text", [](auto& m) { m.putText(0x1000, "abcdef"); }, 7, true, ""},
        {"a break before the failing byte", [](auto& m) { m.put(0x1000, "ab", 2); }, 2, false, ""},
        {"the failing byte before the break", [](auto& m) { m.put(0x1000, "ab", 2); }, 3, false,
         "Read name @ 0x00001000 failed.\n"},
    };
    for (const BreakCase& c : cases) {
        host.reset();
        c.target(host.memory);
        brendl::clearAbort();
        host.breakAfterPolls(c.pollsBeforeBreak);
        const unsigned pollsBefore = host.polls;
        std::string text;
        EXPECT_EQ(brendl::readTargetText(0x1000, "name", 16, text), c.ok) << c.what;
        EXPECT_EQ(host.output, c.output) << c.what;
        EXPECT_EQ(brendl::stickyAbort, c.ok || *c.output ? 0u : 1u) << c.what;
        if (c.ok) {
            EXPECT_EQ(host.polls - pollsBefore, 7u) << c.what;
        }
    }
}

}  // namespace
}  // namespace target_text_test
