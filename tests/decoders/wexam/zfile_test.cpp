/*
 * Tests the wexam zfile reader on a log split into parts: `make_parts` writes each part into a
 * scratch folder and gzips the flagged ones. `read_lines` opens the base name with `zopen`, passes
 * the follow flag to `zuncompress` and collects each `zgets` line until it returns null. The
 * parameterised cases fix which numbered parts are read and in what order. The other two tests
 * cover long compressed text and lines longer than the caller's buffer, where `z->cut` marks a
 * line whose rest was skipped.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "zfile.h"

namespace {

using testkit::ScratchDir;

// A part on disk: its name, its text, and whether gzip compresses it (the name then gets ".gz").
struct Part {
    std::string name;
    std::string text;
    bool gzip = false;
};

void make_parts(const ScratchDir& dir, const std::vector<Part>& parts) {
    for (const Part& p : parts) {
        testkit::write_file(dir / p.name, p.text);
        if (p.gzip) {
            // `gzip -n` replaces the written file with name.gz and leaves the name and time stamp
            // out of its header. `ASSERT_EQ` here returns only from this void helper, so the
            // calling test goes on after a failure.
            ASSERT_EQ(testkit::run_shell(dir, "gzip -n " + testkit::quote(p.name)).status, 0);
        }
    }
}

// An empty result also covers a failed `zopen`, as in `MissingBaseSeeksNoRotation`, where no file
// `x` exists. `size` is passed to `zgets` as the room in `buf`, terminator included.
std::vector<std::string> read_lines(const std::string& base, bool follow, int size = 4096) {
    std::vector<std::string> lines;
    wexam::zfile* z = wexam::zopen(base.c_str());
    if (!z)
        return lines;
    wexam::zuncompress(z, follow ? 1 : 0);
    std::vector<char> buf(static_cast<size_t>(size));
    while (wexam::zgets(buf.data(), size, z))
        lines.emplace_back(buf.data());
    wexam::zclose(z);
    return lines;
}

struct RotationCase {
    const char* name;
    std::vector<Part> parts;
    bool follow;
    std::vector<std::string> lines;
};

// Lets gtest print a failing case by its name rather than as a dump of the struct's bytes.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class WexamRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(WexamRotation, ReadsPartsInOrder) {
    const RotationCase& c = GetParam();
    ScratchDir dir;
    make_parts(dir, c.parts);
    EXPECT_EQ(read_lines(dir / "x", c.follow), c.lines);
}

// The cases expect numbering to start at either .0 or .1 (`PlainThenCompressedThenPlain` has no
// x.0 yet reads x.2). The first absent index after that ends the walk, so x.2 is never read in
// `StopsAtMissingIndex`. An empty compressed part yields no line, and the walk still goes on to
// the next index.
INSTANTIATE_TEST_SUITE_P(
    Cases, WexamRotation,
    ::testing::Values(
        RotationCase{"PlainThenCompressedThenPlain",
                     {{"x", "x\n"}, {"x.1", "x.1\n", true}, {"x.2", "x.2\n"}},
                     true,
                     {"x\n", "x.1\n", "x.2\n"}},
        RotationCase{"StopsAtMissingIndex",
                     {{"x", "x\n"}, {"x.0", "x.0\n"}, {"x.2", "x.2\n"}},
                     true,
                     {"x\n", "x.0\n"}},
        RotationCase{"CompressedBaseThenPlain",
                     {{"x", "x-gz\n", true}, {"x.0", "x.0\n"}},
                     true,
                     {"x-gz\n", "x.0\n"}},
        RotationCase{"PlainFormFirstAtEachIndex",
                     {{"x", "x\n"}, {"x.0", "x.0 plain\n"}, {"x.1", "x.1\n", true}},
                     true,
                     {"x\n", "x.0 plain\n", "x.1\n"}},
        RotationCase{"WithoutFollowingOnlyFirstPart",
                     {{"x", "x\n"}, {"x.0", "x.0\n"}, {"x.1", "x.1\n", true}},
                     false,
                     {"x\n"}},
        RotationCase{"MissingBaseSeeksNoRotation", {{"x.0", "x.0\n"}, {"x.1", "x.1\n"}}, true, {}},
        RotationCase{"CompressedLastLineWithoutNewline",
                     {{"x", "one\ntwo", true}, {"x.0", "three\n"}},
                     true,
                     {"one\n", "two", "three\n"}},
        RotationCase{"EmptyCompressedPart",
                     {{"x", "x\n"}, {"x.0", "", true}, {"x.1", "x.1\n"}},
                     true,
                     {"x\n", "x.1\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WexamZfile, LinesAcrossCompressedBuffers) {
    ScratchDir dir;
    std::string text;
    std::vector<std::string> expected;
    // Line i carries i % 37 letters, so line lengths vary from 7 to about 47 characters. About 86
    // KB of decompressed text thus puts line ends at many different offsets, not at one repeating
    // position.
    for (int i = 0; i < 3000; ++i) {
        std::string line = "line " + std::to_string(i) + " " + std::string(i % 37, 'a') + "\n";
        text += line;
        expected.push_back(line);
    }
    make_parts(dir, {{"x", text, true}});
    EXPECT_EQ(read_lines(dir / "x", false), expected);
}

TEST(WexamZfile, LongLinesKeepTheirStartAndAreMarkedCut) {
    ScratchDir dir;
    const std::string longline = std::string(20, 'p') + std::string(30, 'q') + "\n";
    const std::string fits = std::string(31, 'f') + "\n"; // loses only its newline
    make_parts(dir, {{"x", longline + fits + "next\n"},
                     {"x.0", longline + fits + "after\n", true}});
    wexam::zfile* z = wexam::zopen((dir / "x").c_str());
    ASSERT_NE(z, nullptr);
    wexam::zuncompress(z, 1);
    std::vector<std::pair<std::string, bool>> lines;
    // Room for 31 characters plus the terminator. The 50-character long line comes back as its
    // first 31 characters with cut set, and its remaining 19 characters and newline are dropped
    // rather than returned as the next line.
    char buf[32];
    while (wexam::zgets(buf, sizeof buf, z))
        lines.emplace_back(buf, z->cut);
    wexam::zclose(z);
    // Plain and compressed parts alike: the first 31 characters, the rest of the line skipped.
    const std::string start = std::string(20, 'p') + std::string(11, 'q');
    const std::vector<std::pair<std::string, bool>> expected = {
        {start, true}, {std::string(31, 'f'), false}, {"next\n", false},
        {start, true}, {std::string(31, 'f'), false}, {"after\n", false}};
    EXPECT_EQ(lines, expected);
}

} // namespace
