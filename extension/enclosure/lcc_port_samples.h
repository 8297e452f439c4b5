// One sample line of !cmlccenclstats, for the flavours' bodies that read the samples.
#pragma once

#include <cstdint>

namespace brendl {

// The sample's time (100-ns units) is shown five hours earlier.
void lcc_port_sample_line(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, std::int64_t recorded,
                          std::uint32_t lcv, std::uint32_t crc, std::uint32_t lip);

}  // namespace brendl
