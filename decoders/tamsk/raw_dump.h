// Hex and character dump of a block of bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

namespace tamsk {

void raw_dump(std::span<const uint8_t> bytes, const char* prefix, std::FILE* report);

}  // namespace tamsk
