// Physical memory and I/O space through the host's Ioctl. Each transfer hands back the bytes
// moved: 0 when the host refused the request, never more than was asked.
#pragma once

#include <cstdint>

namespace brendl {

std::uint32_t ReadPhysical(std::uint64_t address, void* data, std::uint32_t count);
std::uint32_t WritePhysical(std::uint64_t address, const void* data, std::uint32_t count);
std::uint32_t ReadIoSpace(std::uint32_t port, std::uint32_t size, std::uint32_t* value);
std::uint32_t WriteIoSpace(std::uint32_t port, std::uint32_t size, std::uint32_t value);

}  // namespace brendl
