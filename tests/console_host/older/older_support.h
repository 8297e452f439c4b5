// Shared pieces of the older build's program tests: the x86 fixture image made with jtimage, and
// the program in the local role over it.
#pragma once

#include "support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oldertest {

using hosttest::Outcome;
using hosttest::TempDir;

// Where the image puts things: the modules at their load bases, the cache window's physical
// memory and a raw physical region.
constexpr std::uint32_t kVeridadorBase = 0xF7A00000;
constexpr std::uint32_t kNtBase = 0x80400000;
constexpr std::uint32_t kWindowVirtual = 0x10000000;
constexpr std::uint64_t kWindowPhysical = 0x40000000;
constexpr std::uint32_t kWindowLength = 0x10000;

// Byte i of the window region.
std::uint8_t windowByte(std::uint32_t i);

// Builds dir/target.img with jtimage from the i686 veridador and nt modules; its path.
std::string buildImage(const TempDir& dir);

// The library file of a flavour ("n1", "t64", ...).
std::string brendl(const std::string& flavour);

// The older program with its registry and image in dir, one attempt to open the trace device.
std::vector<std::string> environmentFor(const TempDir& dir, const std::string& image);
Outcome runLocal(const TempDir& dir, const std::string& image, const std::string& input,
                 const std::vector<std::string>& extraArgs = {});

// The 32-bit word at a virtual address of the image, read with jtimage.
std::uint32_t imageWord(const std::string& image, std::uint32_t address);

}  // namespace oldertest
