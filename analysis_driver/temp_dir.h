#pragma once
// Temporary directories, and the ramdisk steps this platform does not support.
#include <optional>
#include <string>

namespace hessel {

// A new directory from a template ending in "XXXXXX" under the temporary base
// (TEMPPATH, else VEDRIX_CACHE_DIR, TMP, TEMP, else /tmp).
std::optional<std::string> make_temp_dir(const char* templ);

// Fills the six X characters at the end of the path and makes the directory (mode 0700).
// None with errno EINVAL when the path does not end in "XXXXXX".
std::optional<std::string> mkdtemp_dir(std::string& path);

void create_ramdisk();
void destroy_ramdisk();

}  // namespace hessel
