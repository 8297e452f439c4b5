// The names of the link-control cards' request codes and request states; constant texts.
#pragma once

#include <cstdint>

namespace brendl {

const char* lcc_cmd_name(std::uint32_t code);
const char* lcc_request_status_name(std::uint32_t status);

}  // namespace brendl
