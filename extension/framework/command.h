// One command as the host calls it, and the road every command export takes into the library.
#pragma once

#include <cstdint>
#include <span>

// Marks the few functions the library exports; everything else is hidden.
#define BRENDL_EXPORT __attribute__((visibility("default")))

namespace brendl {

// The five arguments of a command export. The program counter is widened to 64 bits here; the
// table form that received it hands it back unchanged when a command is forwarded.
struct Call {
    void* process;
    void* thread;
    std::uint64_t programCounter;
    std::uint32_t processor;
    const char* args;  // owned by the host for the duration of the call; never null here
};

using CommandFn = void (*)(const Call&);

struct CommandEntry {
    const char* name;
    CommandFn fn;
};

// What every export does around its command: a fresh option parser, an empty text for a null
// argument, and no exception past the export.
void runCommand(const char* name, CommandFn fn, const Call& call);

// The commands of this library's export list, in list order; generated per library.
std::span<const CommandEntry> commandTable();

}  // namespace brendl
