// Shared helpers of the console host's tests: a private folder, the fixture target image, and
// running a program with its input and environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// Where the fixture image puts things.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ULL;
constexpr std::uint64_t kNtBase = 0xFFFFF80000400000ULL;
constexpr std::uint64_t kSharedDataPage = 0xFFFFF78000000000ULL;
constexpr std::uint64_t kWindowPhysical = 0x40000000ULL;  // CacheMemVA + user_context_memory_offset
constexpr std::uint64_t kRawPhysical = 0x1000;
constexpr std::uint32_t kWindowLength = 0x10000;

// Byte i of the window region and of the raw physical region.
std::uint8_t windowByte(std::uint32_t i);
std::uint8_t rawByte(std::uint32_t i);

// The image of the fixture modules (veridador.sys and nt.sys in folder) and the regions above.
std::string buildFixtureImageFrom(const TempDir& dir, const std::string& folder);

#ifdef FIXTURE_DIR
// The image of the program's own fixture modules.
inline std::string buildFixtureImage(const TempDir& dir) { return buildFixtureImageFrom(dir, FIXTURE_DIR); }
#endif

struct Outcome {
    int status = -1;  // the exit code, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// This process's environment with these "NAME=value" variables added, each replacing an
// inherited one of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& environment);

// Runs program with argv[0] as given, input on standard input and these variables added to
// the environment; the working folder is dir.
Outcome runProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& input,
               const std::vector<std::string>& environment, const std::string& dir);

std::string slurp(const std::string& path);

// The program in the local role over image, with its registry in dir and one attempt to open the
// trace device; input on standard input, extra arguments after "-i l".
Outcome runLocalConsole(const std::string& program, const TempDir& dir, const std::string& image,
                        const std::string& input, const std::vector<std::string>& extraArgs = {});

// What the console prints first in a local or observer role, with its time stamp as "<stamp>".
extern const char kConsoleStart[];

// Time stamps as "<stamp>" and the extension's build date as "<built>": they differ from run
// to run.
std::string normalised(const std::string& out);

}  // namespace hosttest
