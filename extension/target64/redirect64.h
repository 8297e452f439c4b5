// The redirect file's Output routine of the 64-bit-target flavour rewrites "%p" for 64-bit targets.
#pragma once

#include <string>

namespace brendl::t64 {

// Copies a printf format into destination, turning every "%p" conversion (with its flags, width,
// precision and an "l"/"L" or "#" before the p) into "%I64x"; every other conversion ("%%"
// included) is copied unchanged. A null format prints "Null input format string!" on standard
// output and leaves destination alone.
void rewritePtrFormat(const char* source, std::string& destination);

}  // namespace brendl::t64
