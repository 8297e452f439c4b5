// The registry of the target machine, kept as an INI-style text file.
//
// A key is a section named by its full path under the local-machine root, such as
// "SOFTWARE\Zentha\Tessan\trelvo"; its values are "name=text" lines below it. Key and value
// names compare without regard to letter case, as on the platform the programs came from.
// Values are texts (the programs keep numbers as decimal texts). Every change rewrites the
// whole file through a temporary file and a rename, under a lock beside the file, so a reader
// sees the old or the new file and no change of a concurrent writer is lost.
//
//   ; comment
//   [SOFTWARE\Zentha\Tessan\Global]
//   TessanDevicePath=/opt/tessan/drivers;/opt/tessan/symbols
#pragma once

#include <string>

namespace registry {

// The file used when nothing else is set.
constexpr const char* kDefaultPath = "/var/lib/tessan/registry.ini";
// Environment variable that names the file when setPath was not called.
constexpr const char* kPathVariable = "TESSAN_REGISTRY";

// The store's file: the one given to setPath, else $TESSAN_REGISTRY, else kDefaultPath.
std::string path();
// An empty text returns to the environment or default choice.
void setPath(const std::string& file);

// Both return 0 or an errno value: ENOENT when the key or the value does not exist, EINVAL
// for a name or text that the file cannot hold (line breaks, NUL, "=" or "]" in names), or
// the error of the file system.
int readValue(const std::string& key, const std::string& name, std::string* text);
// Creates the key (and the file and its folder) when they do not exist.
int writeValue(const std::string& key, const std::string& name, const std::string& text);

}  // namespace registry
