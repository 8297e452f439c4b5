#pragma once

namespace pavick {

// -1 when the first version is older, 0 equal, 1 newer. Leading digit runs compare as
// numbers (a text without one counts as 0), everything else byte by byte.
int version_compare(const char* first, const char* second);

}  // namespace pavick
