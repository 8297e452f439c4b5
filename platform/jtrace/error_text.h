// The failure form the layer's functions share: the reason into *error, the result false.
#pragma once

#include <string>

namespace jtrace {

inline bool fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace jtrace
