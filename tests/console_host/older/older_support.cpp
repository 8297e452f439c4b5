/*
 * Builds the x86 fixture image and runs the older program and jtimage as child processes for the
 * older build's tests. buildImage writes the windowByte pattern to window.bin and has jtimage
 * create target.img with both modules at their bases and that file as a physical region.
 * environmentFor points the program at the image, a registry file and a dump folder inside the
 * test's folder, and runLocal starts it in the local role with that environment. imageWord reads a
 * word back from the image with jtimage, so buildImage must have run first.
 */
#include "older_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace oldertest {

// Truncated to 8 bits, the pattern changes from byte to byte, so a misplaced read shows: i = 1
// gives 8, and i = 51 gives 258, kept as 2.
std::uint8_t windowByte(std::uint32_t i) { return static_cast<std::uint8_t>(i * 5 + 3); }

std::string buildImage(const TempDir& dir)
{
    std::vector<std::uint8_t> window(kWindowLength);
    for (std::uint32_t i = 0; i < kWindowLength; ++i) window[i] = windowByte(i);
    std::string windowFile = dir.write("window.bin", std::string(window.begin(), window.end()));
    std::string image = dir.file("target.img");
    char veridador[64], nt[64], region[64];
    // jtimage takes each module and region as "prefix:path", so these build prefixes such as
    // "0xF7A00000:" to which the file paths are appended.
    std::snprintf(veridador, sizeof veridador, "0x%X:", kVeridadorBase);
    std::snprintf(nt, sizeof nt, "0x%X:", kNtBase);
    std::snprintf(region, sizeof region, "physical:0x%llX:", static_cast<unsigned long long>(kWindowPhysical));
    // No input and no extra environment; run in the test's folder.
    Outcome r = hosttest::runProgram(JTIMAGE_PROGRAM,
                                     {JTIMAGE_PROGRAM, "create", image, "--module",
                                      veridador + std::string(FIXTURE_DIR "/veridador.sys"), "--module",
                                      nt + std::string(FIXTURE_DIR "/nt.sys"), "--region", region + windowFile},
                                     "", {}, dir.path());
    // EXPECT rather than ASSERT so the image path is still returned; a failure prints jtimage's
    // output.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return image;
}

std::string brendl(const std::string& flavour) { return BRENDL_DIR "/libbrendl_" + flavour + ".so"; }

std::vector<std::string> environmentFor(const TempDir& dir, const std::string& image)
{
    // The dump log and notification socket are set to empty values rather than left to whatever
    // the test runner's environment holds.
    return {"JTRACE_IMAGE=" + image, "TESSAN_REGISTRY=" + dir.file("registry.ini"), "TRELVO_JTRACE_OPEN_ATTEMPTS=1",
            "TRELVO_DUMP_DIR=" + dir.file("dumps"), "TRELVO_DUMP_LOG=", "NOTIFY_SOCKET="};
}

Outcome runLocal(const TempDir& dir, const std::string& image, const std::string& input,
                 const std::vector<std::string>& extraArgs)
{
    // "-i l" selects the local role; extraArgs follow it.
    std::vector<std::string> argv{TRELVO32_PROGRAM, "-i", "l"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    return hosttest::runProgram(TRELVO32_PROGRAM, argv, input, environmentFor(dir, image), dir.path());
}

std::uint32_t imageWord(const std::string& image, std::uint32_t address)
{
    // A separate scratch folder as working folder keeps jtimage from leaving files in the test's
    // folder.
    TempDir scratch;
    Outcome r = hosttest::runProgram(JTIMAGE_PROGRAM, {JTIMAGE_PROGRAM, "read", image, "virtual",
                                                       std::to_string(address), "4"},
                                     "", {}, scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // "address  b0 b1 b2 b3  text": the bytes, lowest first.
    std::istringstream line(r.out);
    // The first column is the address; it is skipped.
    std::string address;
    line >> address;
    std::uint32_t word = 0;
    // Byte i is shifted by 8 * i, so the printed bytes "CD AB 34 12" give 0x1234ABCD.
    for (int i = 0; i < 4; ++i) {
        std::string byte;
        line >> byte;
        word |= static_cast<std::uint32_t>(std::strtoul(byte.c_str(), nullptr, 16)) << (8 * i);
    }
    return word;
}

}  // namespace oldertest
