// Run settings of kablo: output switches, debug mask, own SP id and the standard streams.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kablo {

// printflags bits
constexpr uint32_t PF_INDENT = 0x8000;      // -i
constexpr uint32_t PF_REPORTS = 0x10000;    // -r, -R
constexpr uint32_t PF_PREFIX = 0x20000;     // -n: names keep the part before ':'
constexpr uint32_t PF_ATTRS_APART = 0x40000;  // -p
constexpr uint32_t PF_SHOW_FLAGS = 0x100000;  // -F

// debugf bits
constexpr uint32_t DBG_LINES = 0x01;
constexpr uint32_t DBG_CHARS = 0x04;
constexpr uint32_t DBG_HASH_RULE = 0x08;
constexpr uint32_t DBG_HASH_ADD = 0x20;
constexpr uint32_t DBG_TREE = 0x40;
constexpr uint32_t DBG_TIME = 0x100;

extern uint32_t printflags;
extern uint32_t debugf;
extern char spid_marker;  // ' ' when no SP id is known

// Standard output and error; tests point them at memory streams.
struct Streams {
    FILE* out = stdout;
    FILE* err = stderr;
};
extern Streams std_streams;

// perror form on the error stream: "name: system text".
void print_errno(const char* name, int err);

}  // namespace kablo
