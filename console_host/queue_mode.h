// Queue mode: waits for named events and writes a trace dump on each, through the console
// device, the trace device and the dump command file "_jtdump.ini" beside the program.
#pragma once

#include "devices.h"

namespace trelvo {

// Set once by queue mode when it has started; set by the governor (or "-d s") to end queue mode;
// set by the governor (or "-d t") for one dump.
constexpr const char* kStartupEvent = "TessanS_jtdump";
constexpr const char* kTerminateEvent = "TessanT_jtdump";
constexpr const char* kTraceDumpEvent = "TessanT_tracedump";

// What a wait returned.
enum QueueSignal { kSignalTerminate = 1, kSignalTraceDump = 2 };

// Read from the registry when queue mode starts.
extern int jtDumpAtShutdown;
extern int jtDumpFileCount;

int consMainLoopQueue(ConsIntf* row);
void readDumpSettings();
bool sendStartupCompleteSignal();
// True with kSignalTerminate or kSignalTraceDump in *what (the trace-dump event reset).
bool waitForSignalToGoAhead(int* what);

}  // namespace trelvo
