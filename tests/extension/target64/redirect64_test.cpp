// The pointer-format rewrite, the redirect file of the 64-bit-target flavour, and !what.
#include "framework/abort.h"
#include "framework/output.h"
#include "t64_fixture.h"
#include "target64/redirect64.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using brendl::t64::rewritePtrFormat;
using t64test::T64Test;

// Each case pairs a source format with its expected rewrite. A %p becomes I64x, keeping any flags,
// width, precision or length letters before it, and a lone "0x" prefix stays in front. An escaped
// %%p, existing I64 conversions, a trailing lone "%", an unfinished "%08" and the empty format all
// come back unchanged.
TEST(RewritePtrFormat, TurnsEveryPointerConversionInto64BitHex) {
    const struct {
        const char* source;
        const char* want;
    } cases[] = {
        {"0x%p", "0x%I64x"},
        {"%08p", "%08I64x"},
        {"%-16p", "%-16I64x"},
        {"%#p", "%#I64x"},
        {"%.8p", "%.8I64x"},
        {"%lp", "%lI64x"},
        {"%%p", "%%p"},
        {"no conversions\n", "no conversions\n"},
        {"%s at %p, next %p (%d)\n", "%s at %I64x, next %I64x (%d)\n"},
        {"%I64x %I64X %16I64X", "%I64x %I64X %16I64X"},
        {"%+ 08.3Lp", "%+ 08.3LI64x"},
        {"%l#p", "%l#I64x"},
        {"100%", "100%"},
        {"%08", "%08"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Prefilled so that a match proves rewritePtrFormat replaces the output string rather than
        // appending to it.
        std::string out = "old";
        rewritePtrFormat(c.source, out);
        EXPECT_EQ(out, c.want);
    }
}

// A null format is not treated as empty. It prints its message with no newline on standard output
// and leaves the caller's string as it was.
TEST(RewritePtrFormat, ANullFormatIsReportedOnStandardOutput) {
    std::string out = "untouched";
    testing::internal::CaptureStdout();
    rewritePtrFormat(nullptr, out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Null input format string!");
    EXPECT_EQ(out, "untouched");
}

std::string slurp(const std::string& path) {
    // Binary mode keeps the "\r\n" line ends the redirect file is expected to hold, so they can be
    // compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Redirect64Test : public T64Test {
protected:
    void SetUp() override {
        T64Test::SetUp();
        // mkdtemp rewrites the XXXXXX of this writable array in place, so after the assert the
        // array holds the path of the directory it created.
        char pattern[] = "/tmp/redirect64-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/out.txt";
    }
    void TearDown() override {
        // The base teardown goes first so the redirect file is closed before it is removed and its
        // directory deleted.
        T64Test::TearDown();  // closes the file
        std::remove(file.c_str());
        ::rmdir(dir.c_str());
    }

    std::string dir;
    std::string file;
};

// Prints the same lines to the screen and, redirected, to the file.
void printSample() {
    // Each %p argument is passed as a 64-bit value. The expected text below shows it printed in
    // full, zero-padded or left-justified as its width asks.
    brendl::out("desc %p next 0x%p\n", std::uint64_t{0xFFFFF80000401000}, std::uint64_t{0x1000});
    brendl::out("[%016p] [%-8p] %I64X %%p\n", std::uint64_t{0xAB}, std::uint64_t{0xCD}, std::uint64_t{0xEF});
}

TEST_F(Redirect64Test, TheFileShowsWhatTheScreenShows) {
    // The expected screen and file text is the same whether the table reports 64-bit or 32-bit
    // pointers, so the rewrite does not depend on that answer.
    for (bool pointers64 : {true, false}) {
        SCOPED_TRACE(pointers64);
        table.pointers64 = pointers64;
        // Reloading makes the load-time pointer-width question see the new table setting.
        reload();
        host.clearLogs();
        printSample();
        std::string screen = host.output;
        EXPECT_EQ(screen, "desc fffff80000401000 next 0x1000\n[00000000000000ab] [cd      ] EF %p\n");

        // With a path, "redirect" confirms on screen, and printed lines then go only to the file.
        // With no argument it stops. The file holds "\r\n" where the screen had "\n".
        ASSERT_EQ(testkit::run("redirect", file), "Output now redirected to file " + file + ".\n");
        host.clearLogs();
        printSample();
        testkit::run("redirect");
        EXPECT_EQ(host.output, "");
        EXPECT_EQ(slurp(file), "desc fffff80000401000 next 0x1000\r\n[00000000000000ab] [cd      ] EF %p\r\n");
    }
}

TEST_F(Redirect64Test, ThePointerWidthIsAskedOncePerLoad) {
    testkit::run("redirect", file);
    table.requests.clear();
    for (std::uint64_t i = 0; i < 3; ++i)
        brendl::out("%p\n", i);
    // The run of %p lines sends no pointer-width request, because the load already asked.
    EXPECT_TRUE(table.sent(extapi::IG_IS_PTR64).empty()) << "the load asked already";

    table.ptr64Fails = true;
    reload();
    testkit::run("redirect", file);
    table.requests.clear();
    brendl::out("%p\n", std::uint64_t{1});
    brendl::out("%p\n", std::uint64_t{2});
    EXPECT_EQ(table.sent(extapi::IG_IS_PTR64).size(), 1u) << "a failed request is asked once per load";
    table.ptr64Fails = false;
    brendl::out("%p\n", std::uint64_t{3});
    brendl::out("%p\n", std::uint64_t{4});
    EXPECT_EQ(table.sent(extapi::IG_IS_PTR64).size(), 1u) << "not again until the next load";
    testkit::run("redirect");
    // The lines still reach the file in order, whether or not the width request failed.
    EXPECT_EQ(slurp(file), "1\r\n2\r\n3\r\n4\r\n");
}

// The argument is a hex address, either with a backtick between its halves or with a 0x prefix. An
// empty or unparsable argument gives 0, and "10" is read as hex 0xa. An address 0x10 past a
// registered symbol still names that symbol.
TEST_F(T64Test, WhatNamesTheWholeAddress) {
    host.symbolAt(0xFFFFF80000401000, "VERIDADOR!cm_environ_local");
    host.symbolAt(0, "zero_page");
    const struct {
        const char* args;
        const char* want;
    } cases[] = {
        {"fffff800`00401000", "0xfffff80000401000 = VERIDADOR!cm_environ_local\n"},
        {"0xfffff80000401010", "0xfffff80000401010 = VERIDADOR!cm_environ_local\n"},
        {"", "0x0 = zero_page\n"},
        {"xyz", "0x0 = zero_page\n"},
        {"10", "0xa = zero_page\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("what", c.args), c.want);
    }
}

TEST_F(T64Test, WhatWithoutASymbolPrintsNothingAfterTheEqualsSign) {
    // stickyAbort is set beforehand to show that !what clears it, even when no symbol is found.
    brendl::stickyAbort = 1;
    EXPECT_EQ(testkit::run("what", "fffff800`00000000", false), "0xfffff80000000000 = \n");
    EXPECT_EQ(brendl::stickyAbort, 0u);
    // Exactly one symbol query is made, and it is for the full 64-bit address.
    ASSERT_EQ(host.symbolQueries.size(), 1u);
    EXPECT_EQ(host.symbolQueries[0], 0xFFFFF80000000000u);
}

}  // namespace
