// A test extension for the console-host test of the typed kit: the 64-bit-target flavour with one
// more command that reads a record's fields through the typed reads and prints them.
//
//     !typedprobe <type> <address or symbol> <field>...
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/typed_read.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace brendl::t64;

void probe(const brendl::Call& call)
{
    std::istringstream in(call.args ? call.args : "");
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 2) {
        brendl::out("usage: !typedprobe <type> <address> <field>...\n");
        return;
    }
    const std::string& type = words[0];
    const std::string& where = words[1];
    std::uint64_t address = where.rfind("0x", 0) == 0 ? std::strtoull(where.c_str(), nullptr, 16)
                                                      : brendl::host::getExpression(where.c_str());
    brendl::out("%s @ %p: %u bytes\n", type.c_str(), address, GetTypeSize(type.c_str()));
    if (std::uint64_t failed = GetShortField(address, type.c_str(), kShortRecord)) {
        brendl::out("record failed %u\n", static_cast<std::uint32_t>(failed));
        return;
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::uint32_t offset = 0;
        if (GetFieldOffset(type.c_str(), words[i].c_str(), &offset) != 0) {
            brendl::out("  %s: no such field\n", words[i].c_str());
            continue;
        }
        std::uint64_t value = GetShortField(0, words[i].c_str(), kShortField);
        brendl::out("  %s +0x%x: 0x%I64x\n", words[i].c_str(), offset, value);
    }
}

}  // namespace

extern "C" BRENDL_EXPORT void typedprobe(void* process, void* thread, std::uint64_t programCounter,
                                         std::uint32_t processor, const char* args)
{
    brendl::runCommand("typedprobe", &probe, {process, thread, programCounter, processor, args});
}
