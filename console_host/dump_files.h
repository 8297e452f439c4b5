// The queue mode's files: the trace dumps with their rotation, and the dump status log.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace trelvo {

// The dumps folder: $TRELVO_DUMP_DIR, else this one (not created by the program).
constexpr const char* kDumpFolderVariable = "TRELVO_DUMP_DIR";
constexpr const char* kDefaultDumpFolder = "/var/lib/tessan/dumps";
// The dump status log: $TRELVO_DUMP_LOG, else "jtdump_log.txt" in the dumps folder.
constexpr const char* kDumpLogVariable = "TRELVO_DUMP_LOG";

constexpr int kMinDumpFileCount = 5;
constexpr int kMaxKeptDumpFiles = 16;
constexpr int kMaxSameSecondDumps = 99;

// With its trailing "/".
std::string dumpFolder();
std::string dumpStatusLog();

// Appends the text to the dump status log, creating it when needed; failures are ignored.
void writeToLogFile(const char* text);

// Keeps the keep greatest file names (letter case ignored) that match the pattern, a folder
// and a file pattern such as "/var/lib/tessan/dumps/jtdump*.txt", and deletes the others. The
// dump status log never takes part.
void deleteOlderDumpFiles(const char* pattern, int keep);

// Rotates the dumps (keeping room for the new one) and writes the ".logopen" line of the next
// dump, named by the UTC time (now), into out. A dump of a second that has one already is
// named with "_01" to "_99" after the time.
void getJtDumpLogOpenString(char* out, std::size_t size);
void getJtDumpLogOpenString(char* out, std::size_t size, std::time_t now);

}  // namespace trelvo
