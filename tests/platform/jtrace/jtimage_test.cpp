// The jtimage tool, run as a program.
#include "jtrace/pe_module.h"
#include "program_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

using Result = testkit::Output;

Result jtimage(const std::vector<std::string>& args)
{
    // Each run gets a fresh scratch folder; the returned Output carries the exit status and both
    // output texts.
    testkit::ScratchDir d;
    return testkit::run_program(d, JTIMAGE, args);
}

// True when s begins with prefix; an empty prefix always matches.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST(Jtimage, HelpAndBadCommandLines)
{
    TempDir d;
    std::string text = d.write("text.bin", std::string(100, 't')), img = d.file("a.img");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;  // expected beginnings; the error text must contain err
    };
    // Status 2 marks a bad command line, 1 a failure on real input such as a missing file or
    // overlapping regions, and 0 help. 1048577 is one above the 1048576 limit, and
    // 18446744073709551616 is 2^64, too large for 64 bits.
    const Case cases[] = {
        {{}, 2, "", "Usage: jtimage COMMAND"},
        {{"--help"}, 0, "Usage: jtimage COMMAND [ARGUMENTS]\nBuilds, lists and reads target image files.", ""},
        {{"create", "--help"}, 0, "Usage: jtimage create OUTPUT", ""},
        {{"list", "-h"}, 0, "Usage: jtimage list IMAGE", ""},
        {{"read", "--help"}, 0, "Usage: jtimage read IMAGE SPACE ADDRESS LENGTH", ""},
        {{"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
        {{"create"}, 2, "", "OUTPUT is missing"},
        {{"create", img, "--module"}, 2, "", "--module needs a value"},
        {{"create", img, "--module", "nocolon"}, 2, "", "--module takes BASE:FILE"},
        {{"create", img, "--module", "0x1g:x.sys"}, 2, "", "--module takes BASE:FILE"},
        {{"create", img, "--module", "0x1000:/nonexistent/x.sys"}, 1, "", "no such file"},
        {{"create", img, "--module", "0x1000:" + text}, 1, "", "not a PE file"},
        {{"create", img, "--region", "disk:0:" + text}, 2, "", "SPACE virtual, physical or io"},
        {{"create", img, "--region", "virtual:0x10:" + text, "--region", "virtual:0x18:" + text}, 1, "", "regions overlap"},
        {{"create", img, "--bogus"}, 2, "", "unknown option --bogus"},
        {{"create", img, img}, 2, "", "more than one OUTPUT"},
        {{"list"}, 2, "", "IMAGE is missing"},
        {{"list", text}, 1, "", "not a target image"},
        {{"read", text, "virtual", "0"}, 2, "", "needs IMAGE SPACE ADDRESS LENGTH"},
        {{"read", text, "disk", "0", "1"}, 2, "", "SPACE must be virtual, physical or io"},
        {{"read", text, "virtual", "zz", "1"}, 2, "", "ADDRESS is not a number"},
        {{"read", text, "virtual", "0", "1048577"}, 2, "", "LENGTH must be a number up to 1048576"},
        {{"read", text, "virtual", "0", "18446744073709551616"}, 2, "", "LENGTH must be"},
    };
    for (const Case& c : cases) {
        std::string what;
        // Joins the arguments into text for failure messages.
        for (const std::string& a : c.args) what += a + " ";
        Result r = jtimage(c.args);
        EXPECT_EQ(r.status, c.status) << what << r.err;
        EXPECT_TRUE(startsWith(r.out, c.out)) << what << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << r.err;
        // Help must leave stderr empty.
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << what;
        }
    }
    // None of the failed create commands may have left a.img behind.
    EXPECT_FALSE(std::filesystem::exists(img));  // no failed create left an image behind
}

TEST(Jtimage, CreateListAndRead)
{
    TempDir d;
    char resolved[PATH_MAX];
    std::string module = std::string(FIXTURE_DIR) + "/x64/cell.sys";
    // The list command prints the driver's resolved path, so the expected text uses realpath's
    // result.
    ASSERT_TRUE(::realpath(module.c_str(), resolved));
    std::string phys = d.write("phys.bin", "hello, physical world"), img = d.file("t.img");
    Result r = jtimage({"create", img, "--module", "0xfffff80001000000:" + module, "--region", "physical:4096:" + phys});
    ASSERT_EQ(r.status, 0) << r.err;

    jtrace::PeModule m;
    std::string error;
    // Maps the module at the same base to learn its mapped size, which is the length of the
    // virtual region.
    ASSERT_TRUE(jtrace::mapPeModule(module, 0xfffff80001000000ull, &m, &error)) << error;
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "%016zx", m.memory.size());
    r = jtimage({"list", img});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "image version 1\n"
                     "regions (2):\n"
                     "  virtual   base 0xfffff80001000000  length 0x" + std::string(sizeText) + "  file offset 0x1000\n"
                     "  physical  base 0x0000000000001000  length 0x0000000000000015  file offset 0x" +
                         [&] {
                             char o[32];
                             // The physical region's data follows the module's, rounded up to
                             // 4096. A mapped size of 0x1800, for example, rounds to 0x2000,
                             // giving file offset 0x3000.
                             std::snprintf(o, sizeof o, "%zx", 0x1000 + (m.memory.size() + 4095) / 4096 * 4096);
                             return std::string(o);
                         }() + "\n"
                     "drivers (1):\n"
                     "  0xfffff80001000000  " + resolved + "\n");

    // 21 is the length of "hello, physical world", the whole physical region.
    r = jtimage({"read", img, "physical", "0x1000", "21"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each dump line holds up to 16 bytes: address, hex bytes padded to a fixed column, then the
    // text.
    EXPECT_EQ(r.out, "0000000000001000  68 65 6c 6c 6f 2c 20 70 68 79 73 69 63 61 6c 20  hello, physical \n"
                     "0000000000001010  77 6f 72 6c 64                                   world\n");
    r = jtimage({"read", img, "virtual", "0xfffff80001000000", "2"});
    // A mapped PE module starts with its "MZ" header.
    EXPECT_EQ(r.out, "fffff80001000000  4d 5a                                            MZ\n");
    // One byte past the 21-byte region: exit status 1 and a message naming the range.
    r = jtimage({"read", img, "physical", "0x1000", "22"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "jtimage read: 22 bytes at physical 0x1000 are not all in the image\n");
}

}  // namespace
