#pragma once
// A file that replaces its target only when it is complete: written beside the target
// under a unique name, then renamed over it. Readers never see half a file.
#include <string>

namespace download {

struct temp_file {
    int fd = -1;
    std::string path;    // the temporary name beside the target
    std::string target;
};

// Creates the temporary file beside `target` with the permissions a plain create would
// give (0666 less the umask). Returns false with errno set when it cannot be made.
bool temp_open(temp_file& t, const std::string& target);

// Closes and renames over the target; false with errno set (the temporary is removed).
bool temp_commit(temp_file& t);

// Closes and removes the temporary; the target is left as it was.
void temp_discard(temp_file& t);

}  // namespace download
