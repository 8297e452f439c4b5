// The console's own commands in the program itself, in the local role over the fixture
// image: what the console shows and what the log file keeps.
#include "../host/support.h"
#include "regex_text.h"

#include "jtrace/image.h"
#include "jtrace/image_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace program_test {
namespace {

using hosttest::TempDir;

// Formats an address as the console prints it, 0x and 16 upper-case digits: 0x1000 gives
// 0x0000000000001000.
std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

// Where the image file keeps the byte of a virtual address.
std::uint64_t fileOffsetOf(const std::string& image, std::uint64_t address)
{
    std::string error;
    auto opened = jtrace::Image::open(image, false, &error);
    EXPECT_TRUE(opened) << error;
    if (!opened) return 0;
    // Searches the virtual-space regions for one holding the address; with base B and file offset
    // F, the byte at B + 0x10 is at F + 0x10. A miss or an image that fails to open records a test
    // failure and returns 0.
    for (const jtrace::Region& r : opened->regions())
        if (r.space == jtrace::kSpaceVirtual && address >= r.base && address - r.base < r.length)
            return r.fileOffset + (address - r.base);
    ADD_FAILURE() << "address not in the image";
    return 0;
}

TEST(Program, CommandsAtThePromptAndTheirLog)
{
    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    // From .logopen until .logto both, output goes to the log alone; .logclose ends the log, so
    // the refused eb shows on the console only.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
        ".logopen session.log\n"
        "? VERIDADOR!banner\n"
        "db VERIDADOR!banner L14\n"
        "da VERIDADOR!banner\n"
        ".logto both\n"
        "dt VERIDADOR!_SLOT_FLAGS\n"
        ".logclose\n"
        "eb VERIDADOR!scratch 1\n"
        "q\n");
    EXPECT_EQ(r.status, 0);
    const std::string flags =
        "\n+0x000 present            : Pos 0, 1 Bit(s)"
        "\n+0x000 speed              : Pos 1, 3 Bit(s)"
        "\n+0x000 lane               : Pos 4, 4 Bit(s)"
        "\n";
    std::string out = hosttest::normalised(r.out);
    // While only the file hears the output, the console shows nothing, not even the prompt.
    EXPECT_EQ(out, std::string(hosttest::kConsoleStart) +
                   "Trelvo -- no initialization file '_trelvo.ini'\n"
                   "> > " + flags +
                   "> > Trelvo -- Write not enabled\n"
                   "> Trelvo -- Exiting...\n");

    std::string log = hosttest::slurp(dir.file("session.log"));
    testkit::RegexMatch m;
    // The address '?' prints is captured once and reused for the db and da lines, which start with
    // the same address.
    ASSERT_TRUE(testkit::regexSearch(log, R"(^> \? VERIDADOR!banner\r\n(0x[0-9A-F]{16})\r\n)", &m))
        << log;
    const std::string at = m[1];
    // The log ends its lines with CR LF, so the expected dt text is converted before comparing.
    std::string crlfFlags = testkit::regexReplace(flags, "\n", "\r\n");
    // The log holds each command after its prompt with its output, from the first command after
    // .logopen through .logclose itself.
    EXPECT_EQ(log, "> ? VERIDADOR!banner\r\n" + at + "\r\n"
                   "> db VERIDADOR!banner L14\r\n" +
                       at + " 53 48 45 4C 46 20 54 41 42 4C 45 09 76 32        \"SHELF TABLE.v2\"\r\n"
                   "> da VERIDADOR!banner\r\n" +
                       at + "  \"SHELF TABLE.v2\"\r\n"
                   "> .logto both\r\n"
                   "> dt VERIDADOR!_SLOT_FLAGS\r\n" +
                       crlfFlags + "> .logclose\r\n");
}

}  // namespace
}  // namespace program_test

namespace program_test {
namespace {

// In the local role every e* form writes the target image after .write_enable, and the image
// file changes there and nowhere else.
TEST(Program, EnterCommandsWriteTheImage)
{
    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    // A first run only asks for the scratch address, so the second run can name every target as a
    // number.
    hosttest::Outcome where = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, "? VERIDADOR!scratch\nq\n");
    testkit::RegexMatch m;
    std::string shown = where.out;
    ASSERT_TRUE(testkit::regexSearch(shown, R"(> (0x[0-9A-F]{16})\n)", &m)) << shown;
    const std::uint64_t scratch = std::stoull(m[1], nullptr, 16);
    const std::string before = hosttest::slurp(image);
    auto at = [&](std::uint64_t offset) { return hex(scratch + offset); };

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
        "eb " + at(0) + " 9\n"  // refused before .write_enable
        ".write_enable\n"
        "eb " + at(0) + " 1 2 0x41\n"
        "ew " + at(8) + " 0x12345\n"
        "ed " + at(16) + " 0x11223344\n"
        "e " + at(20) + " 0x55\n"
        "eq " + at(24) + " 0x1122334455667788\n"
        "ea " + at(32) + " \"AB\"\n"
        "ea " + at(40) + " 'CD'\n"
        "db " + at(0) + " L48\n"
        "q\n");
    EXPECT_EQ(r.status, 0);

    // Bytes not written are expected to be 0, so the dump check needs the fixture's 48 scratch
    // bytes zeroed before the run. ew keeps the low 16 bits of 0x12345, and e writes four bytes as
    // ed does.
    std::vector<std::uint8_t> expected(48, 0);
    const struct {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    } writes[] = {
        {0, {0x01, 0x02, 0x41}},
        {8, {0x45, 0x23}},
        {16, {0x44, 0x33, 0x22, 0x11}},
        {20, {0x55, 0x00, 0x00, 0x00}},
        {24, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {32, {0x41, 0x42, 0x00}},
        {40, {0x43, 0x44}},
    };
    for (const auto& w : writes) std::copy(w.bytes.begin(), w.bytes.end(), expected.begin() + w.offset);

    // The bytes read back through the console.
    std::string lines;
    // Builds the three 16-byte lines db prints: address, each byte as two hex digits and a space,
    // then the bytes as text with '.' for anything outside 0x20 to 0x7E.
    for (std::size_t line = 0; line < 3; ++line) {
        lines += at(line * 16) + " ";
        std::string text;
        for (std::size_t i = 0; i < 16; ++i) {
            char piece[4];
            std::uint8_t b = expected[line * 16 + i];
            std::snprintf(piece, sizeof piece, "%02X ", b);
            lines += piece;
            text += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        lines += " \"" + text + "\"\n";
    }
    // The prompt changes from '> ' to '# ' once writes are enabled; the seven enters print
    // nothing, so eight prompts come before the dump and one before q.
    EXPECT_EQ(hosttest::normalised(r.out), std::string(hosttest::kConsoleStart) +
                                               "Trelvo -- no initialization file '_trelvo.ini'\n"
                                               "> Trelvo -- Write not enabled\n"
                                               "> # # # # # # # # " + lines + "# Trelvo -- Exiting...\n");

    // The image file: the 48 bytes at scratch changed, nothing else did.
    std::string after = hosttest::slurp(image);
    // The file must keep its size and equal the old contents with only the 48 bytes at scratch's
    // file offset replaced.
    ASSERT_EQ(after.size(), before.size());
    std::string wanted = before;
    std::uint64_t offset = fileOffsetOf(image, scratch);
    std::memcpy(wanted.data() + offset, expected.data(), expected.size());
    EXPECT_TRUE(after == wanted);
}

}  // namespace
}  // namespace program_test
