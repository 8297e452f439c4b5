/*
 * Test helpers for the console host: a temporary folder that removes itself, a target image built
 * from the fixture modules plus known byte patterns, and a way to launch a program with a file as
 * standard input and files for its output. runProgram builds its environment through
 * environmentWith and keeps its input and output files in a TempDir of its own, read back before
 * that folder is removed. runLocalConsole supplies the arguments and variables of the local role.
 * normalised blanks the parts of console output that change from run to run, so the output can be
 * compared with texts such as kConsoleStart.
 */
#include "support.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"
#include "regex_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hosttest {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
    // null-terminated buffer. A folder that cannot be made ends the process.
    std::string pattern = (std::filesystem::temp_directory_path() / "trelvo-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) std::abort();
    path_ = name.data();
}

TempDir::~TempDir()
{
    // Errors while removing the folder are ignored, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    std::string path = file(name);
    // Binary mode writes the text byte for byte. The temporary stream is closed, and its file
    // flushed, before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// windowByte keeps the low eight bits of i * 7 + 1: i = 0x10 gives 0x71, and i = 4999 gives 34994
// mod 256 = 178. rawByte(2) is 0xA2.
std::uint8_t windowByte(std::uint32_t i) { return static_cast<std::uint8_t>(i * 7 + 1); }
std::uint8_t rawByte(std::uint32_t i) { return static_cast<std::uint8_t>(0xA0 + i); }

std::string buildFixtureImageFrom(const TempDir& dir, const std::string& folder)
{
    jtrace::ImageBuilder b;
    const struct {
        std::string file;
        std::uint64_t base;
    } modules[] = {{folder + "/veridador.sys", kVeridadorBase}, {folder + "/nt.sys", kNtBase}};
    for (const auto& m : modules) {
        jtrace::PeModule module;
        std::string error;
        // A module that fails to map is reported through EXPECT_TRUE, but building goes on and the
        // image is still written.
        EXPECT_TRUE(jtrace::mapPeModule(m.file, m.base, &module, &error)) << error;
        // The module's mapped bytes go into the virtual space at its base, and addDriver records
        // its file path at that same base.
        b.addBytes(jtrace::kSpaceVirtual, m.base, std::move(module.memory));
        b.addDriver(m.file, m.base);
    }
    // A zeroed 4096-byte page at kSharedDataPage, with one 8-byte value written at offset 0x320.
    std::vector<std::uint8_t> shared(4096, 0);
    const std::uint64_t ticks = 0x5000;
    std::memcpy(shared.data() + 0x320, &ticks, sizeof ticks);
    b.addBytes(jtrace::kSpaceVirtual, kSharedDataPage, shared);

    // The window region holds windowByte(i) at offset i, so a test can tell which byte a
    // translated read reached.
    std::vector<std::uint8_t> window(kWindowLength);
    for (std::uint32_t i = 0; i < kWindowLength; ++i) window[i] = windowByte(i);
    b.addBytes(jtrace::kSpacePhysical, kWindowPhysical, window);
    std::vector<std::uint8_t> raw(64);
    for (std::uint32_t i = 0; i < raw.size(); ++i) raw[i] = rawByte(i);
    // Both patterned regions go into the physical space, not the virtual one.
    b.addBytes(jtrace::kSpacePhysical, kRawPhysical, raw);

    std::string path = dir.file("target.img");
    std::string error;
    // As with a module failure, a failed write is reported but the path is still returned.
    EXPECT_TRUE(b.write(path, &error)) << error;
    return path;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> environmentWith(const std::vector<std::string>& environment)
{
    // A variable's name is the text before its first '='.
    auto nameOf = [](const std::string& v) { return v.substr(0, v.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        // An inherited variable is dropped when any given variable has the same name, and the
        // given ones are added after the rest. With A=1 and B=2 inherited and A=3 given, the
        // result is B=2 then A=3.
        for (const std::string& given : environment) replaced = replaced || nameOf(given) == nameOf(v);
        if (!replaced) env.push_back(v);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    return env;
}

Outcome runProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& input,
               const std::vector<std::string>& environment, const std::string& dir)
{
    TempDir io;
    // The input, output and error files live in a TempDir of this call. It is removed on return,
    // after both outputs have been read back.
    std::string in = io.write("in", input), out = io.file("out"), err = io.file("err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Only the child changes to the working folder, before it runs the program.
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());

    std::vector<std::string> env = environmentWith(environment);
    // posix_spawn takes char* arrays ending in a null pointer. These point into env and argCopy,
    // which outlive the spawn, and copying argv gives buffers that are not const.
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    Outcome r;
    pid_t pid;
    // If the spawn fails, status stays -1 and the outputs read back are empty, since the child
    // never created the files.
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal reports -1.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

Outcome runLocalConsole(const std::string& program, const TempDir& dir, const std::string& image,
                        const std::string& input, const std::vector<std::string>& extraArgs)
{
    // argv[0] is the program path, followed by "-i l" and then the extra arguments.
    std::vector<std::string> argv{program, "-i", "l"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    // Sets the registry file in dir and a single attempt to open the device; the child also runs
    // in dir.
    return runProgram(program, argv, input,
                      {"JTRACE_IMAGE=" + image, "TESSAN_REGISTRY=" + dir.file("registry.ini"),
                       "TRELVO_JTRACE_OPEN_ATTEMPTS=1"},
                      dir.path());
}

const char kConsoleStart[] =
    "*** Trelvo for 64-bit targets.\n"
    "\n"
    "Trelvo -- Connected to Trelvo Service \n"
    "<stamp>  Connected ....\n";

std::string normalised(const std::string& out)
{
    // The first pattern turns a date, a lowercase t and a time into "<stamp>". The second replaces
    // the build date after "brendl (free)" with "<built>".
    std::string s = testkit::regexReplace(out, R"(\d{4}-\d{2}-\d{2}t\d{2}:\d{2}:\d{2})", "<stamp>");
    return testkit::regexReplace(s, R"(brendl \(free\) \w{3} [ \d]\d \d{4} \d{2}:\d{2}:\d{2})",
                                 "brendl (free) <built>");
}

}  // namespace hosttest
