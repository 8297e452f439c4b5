// The lines of one diplex pipe message that both target widths print: its command and its bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace brendl {

constexpr std::uint32_t kDiplexReadQueue = 4, kDiplexWriteQueue = 3;

// The request the message carries: byte 0 of a write-queue message, byte 1 of a read-queue one
// (0x80: a request of the diplex side, byte 5 its kind). data holds at least 8 bytes.
void diplex_print_command(const std::vector<std::uint8_t>& data, std::uint32_t kind);
// count bytes, sixteen to a line; " (" opens the data proper at offset, " )" closes it.
void diplex_print_data(const std::vector<std::uint8_t>& data, std::uint32_t count, std::uint32_t offset);

}  // namespace brendl
