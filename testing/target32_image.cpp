/*
 * Builds a 32-bit target image file from the fake host's memory. global gives a listed global its
 * own page-padded place in fakeHost().memory and resolves "MODULE!name" there; word stores a value
 * in it. write loads each fixture module, copies each resolved global's bytes to its symbol in the
 * module's mapped copy, then writes the modules and every other mapped range through an
 * ImageBuilder. runLaidConsole32 chains reset, layout and write before running trelvo32, and
 * commandOutput cuts one command's text from the transcript.
 */
#include "target32_image.h"

#include "fake_host.h"
#include "typed_layout.h"

#include "framework/profile.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

namespace testkit {
namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string expressionOf(const TargetGlobal& g) { return upper(g.module) + "!" + g.name; }

}  // namespace

std::vector<TargetGlobal> readTargetGlobals(const std::string& path)
{
    std::vector<TargetGlobal> all;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TargetGlobal g;
        // A line whose three fields do not all parse, such as one with a non-numeric size, is
        // dropped without a test failure.
        if (fields >> g.module >> g.name >> g.bytes)
            all.push_back(g);
    }
    return all;
}

Target32Image::Target32Image(std::vector<TargetGlobal> globals, std::uint32_t firstGlobal)
    : globals_(std::move(globals)), next_(firstGlobal)
{
}

std::uint32_t Target32Image::global(const std::string& name)
{
    for (const TargetGlobal& g : globals_) {
        if (g.name != name)
            continue;
        // The size is rounded up to a 0x1000 multiple and one more page is added: a 0x10-byte
        // global at 0xA0000000 moves next_ to 0xA0002000. Only g.bytes of that span are mapped.
        const std::uint32_t at = next_;
        // A page left free after each, so that a record larger than its global shows.
        next_ += ((g.bytes + 0xFFF) & ~0xFFFu) + 0x1000;
        laidOut_.push_back(at);
        FakeHost& host = fakeHost();
        // Because the mapping covers exactly g.bytes, the first byte past the global stays a hole
        // unless a builder writes there, which is what write later checks.
        host.resolve(expressionOf(g), at);
        host.memory.map(at, g.bytes);
        return at;
    }
    ADD_FAILURE() << name << " is not in the globals list";
    return 0;
}

void Target32Image::word(const std::string& name, std::uint32_t value)
{
    // A name missing from the list answers 0 after failing the test, so nothing is stored.
    if (const std::uint32_t at = global(name))
        fakeHost().memory.put32(at, value);
}

bool Target32Image::write(const std::string& folder, const std::vector<TargetModule>& modules,
                          const std::string& imagePath, std::string* error) const
{
    FakeHost& host = fakeHost();
    jtrace::ImageBuilder image;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const TargetModule& m : modules) {
        const std::string path = folder + "/" + m.name + ".sys";
        // The layout gives the module's symbols relocated to m.base, and mapPeModule gives its
        // bytes as loaded there; a load error gets the module path in front.
        ModuleLayout layout(path, m.base);
        jtrace::PeModule pe;
        if (!jtrace::mapPeModule(path, m.base, &pe, error)) {
            *error = path + ": " + *error;
            return false;
        }
        for (const TargetGlobal& g : globals_) {
            if (g.module != m.name)
                continue;
            // from is where the builders put the global in fake memory (0 when nothing resolved
            // it); to is where the module's symbol lies at m.base.
            const std::uint64_t from = host.getExpression(expressionOf(g).c_str());
            const std::uint64_t to = layout.findSymbol(g.name);
            // to < m.base is tested first so the subtraction cannot wrap. The global's bytes must
            // then end within the module's mapped size.
            if (to < m.base || to - m.base + g.bytes > pe.memory.size()) {
                *error = m.name + "!" + g.name + " is not in its module";
                return false;
            }
            // Only places laid out by global() are checked. Since global() leaves the byte after
            // g.bytes unmapped, a mapped byte there means a record grew past its global.
            if (std::find(laidOut_.begin(), laidOut_.end(), from) != laidOut_.end() &&
                host.memory.mapped(from + g.bytes, 1)) {
                *error = m.name + "!" + g.name + " holds more than its " + std::to_string(g.bytes) + " bytes";
                return false;
            }
            // readPrefix stops at the first hole or failing byte, so only the written prefix of
            // the global overwrites the module's bytes at its symbol.
            if (from != 0)
                host.memory.readPrefix(from, pe.memory.data() + (to - m.base), g.bytes);
        }
        spans.emplace_back(m.base, m.base + pe.memory.size());
        image.addBytes(jtrace::kSpaceVirtual, m.base, pe.memory);
        image.addDriver(path, m.base);
    }
    // Every mapped range is also written at its own address, laid-out globals included. Any range
    // over a module's span is an error rather than being layered onto the module.
    for (const auto& [begin, end] : host.memory.ranges()) {
        for (const auto& [moduleBegin, moduleEnd] : spans) {
            if (begin < moduleEnd && moduleBegin < end) {
                std::ostringstream text;
                text << "records at 0x" << std::hex << begin << " overlap a module";
                *error = text.str();
                return false;
            }
        }
        image.addBytes(jtrace::kSpaceVirtual, begin, host.memory.bytes(begin, end - begin));
    }
    return image.write(imagePath, error);
}

Output runConsole32(const Console32& console, const ScratchDir& dir, const std::string& image,
                    const std::string& flavour, const std::string& commands)
{
    const std::string file = dir / "commands.txt";
    // The command file loads the flavour's library first, then runs the caller's commands; "q" on
    // standard input ends the console after the file.
    write_file(file, "!load " + console.libraryDir + "/libbrendl_" + flavour + ".so\n" + commands);
    const std::string quit = "q\n";
    RunExtras extras;
    // The image path, a registry file and a dump folder inside dir, and one open attempt;
    // TRELVO_DUMP_LOG and NOTIFY_SOCKET are set empty.
    extras.environment = {"JTRACE_IMAGE=" + image, "TESSAN_REGISTRY=" + (dir / "registry.ini"),
                          "TRELVO_JTRACE_OPEN_ATTEMPTS=1", "TRELVO_DUMP_DIR=" + (dir / "dumps"),
                          "TRELVO_DUMP_LOG=", "NOTIFY_SOCKET="};
    extras.input = &quit;
    return run_program(dir, console.program, {"-i", "l", "-f", file}, extras);
}

Output runLaidConsole32(const Console32Fixture& fixture, const ScratchDir& dir, const brendl::Profile& flavour,
                        const std::function<void(Target32Image&)>& lay, const std::string& commands)
{
    // Reset and profile come before lay runs, so builders lay records out under this flavour in
    // empty memory; the profile stays set after return.
    fakeHost().reset();
    brendl::useProfile(&flavour);
    Target32Image image(readTargetGlobals(fixture.globalsList));
    lay(image);
    const std::string path = dir / "target.img";
    std::string error;
    if (!image.write(fixture.moduleDir, fixture.modules, path, &error)) {
        ADD_FAILURE() << error;
        // The console is not run; the error goes into the output's third field.
        return {-1, "", error};
    }
    return runConsole32(fixture.console, dir, path, flavour.name, commands);
}

std::string commandOutput(const std::string& out, const std::string& command)
{
    const std::string echo = "> " + command + "\n";
    const std::size_t at = out.find(echo);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + echo.size();
    // Output ends at the next "> ", which is the following echo or a prompt, or at the end of out
    // when there is none. For example, "> a\nx\n> b\n" with command "a" gives "x\n".
    const std::size_t end = out.find("> ", begin);
    return out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string commandOutputBefore(const std::string& out, const std::string& command, const std::string& next)
{
    const std::string echo = "> " + command + "\n";
    const std::size_t at = out.find(echo);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + echo.size();
    // Searching for the next command's full echo keeps output that itself holds "> " whole; unlike
    // commandOutput, a missing next echo gives an empty result.
    const std::size_t end = out.find("> " + next + "\n", begin);
    return end == std::string::npos ? "" : out.substr(begin, end - begin);
}

}  // namespace testkit
