// The log file of the console: everything the host prints goes to it while it is open, and
// to the console as .logto chooses (the routing itself is Jtdprintf's).
#pragma once

namespace trelvo {

constexpr const char* kDefaultLogFile = "Trelvo.log";

// Opens fileName (empty: "Trelvo.log") as the log, replacing its contents or appending to it.
// A log that is open already is closed first. True on success.
bool JtDotLogOpen(const char* fileName, bool append);
// Closes the log file; file logging goes off. Always true.
bool JtDotLogClose();
// No argument: shows where output goes. "both", "con|sole" or "file|": chooses it.
bool JtDotLogTo(const char* argument);

}  // namespace trelvo
