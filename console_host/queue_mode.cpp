/*
 * Runs queue mode. It reads two dump settings from the registry, sets the startup event, then
 * blocks until the terminate or trace-dump event is set. Each trace-dump signal opens the devices
 * and hands the console device a log-open line and a ".source" of the dump command file. Console
 * input is then processed until a receive fails, both devices are closed, and the wait starts
 * again. A terminate signal returns at once unless jtDumpAtShutdown is set; in that case one dump
 * runs first. The three event handles live in file-scope unique_ptrs, so each is opened once and
 * reused by every later wait.
 */
#include "queue_mode.h"

#include "callbacks.h"
#include "console_device.h"
#include "diagnostics.h"
#include "dump_files.h"
#include "output.h"
#include "startup.h"

#include "events/events.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace trelvo {

// These initial values match the fallbacks that readDumpSettings writes back when a registry value
// cannot be read.
int jtDumpAtShutdown = 0;
int jtDumpFileCount = 8;

namespace {

// Held for the life of queue mode, so the governor and "-d" find the events.
std::unique_ptr<events::Event> startupSignalHandle;
// Filled by holdEvent on the first wait and kept, so later waits reuse the same event instead of
// opening it again.
std::unique_ptr<events::Event> terminateHandle;
std::unique_ptr<events::Event> traceDumpHandle;

// One registry value: its name, the int it is parsed into, the value stored on failure, and the
// message prefix printed before the system's reason.
struct DumpSetting {
    const char* value;
    int* setting;
    int fallback;
    const char* missing;
};

// Where the event lives, or nothing when it cannot be created or opened.
bool holdEvent(std::unique_ptr<events::Event>* handle, const char* name)
{
    // An event already held is reused as it is; only the first call creates or opens it.
    if (*handle) return true;
    int error = 0;
    *handle = events::Event::createOrOpen(name, &error);
    // createOrOpen's error is copied into errno so a caller such as sendStartupCompleteSignal can
    // print its reason with strerrordesc_np.
    errno = error;
    return *handle != nullptr;
}

bool failWait(const char* message)
{
    // Reports to the console under kDebugInit and to the log file, then returns false so callers
    // can return its result directly.
    jtPrintf(kDebugInit, "%s", message);
    writeToLogFile(message);
    return false;
}

// Hands one line to the console device as if it had been typed; false on a quit.
bool processLine(DevIntf* front, char* line)
{
    // Only maxReplyLen is set, to the line's length; every other header field stays zero.
    TcpMsgHeader header{};
    header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(line));
    return front->process(front, &header, line) != 0;
}

}  // namespace

void readDumpSettings()
{
    const DumpSetting settings[] = {
        {"JtDumpAtShutdown", &jtDumpAtShutdown, 0,
         "JtDump -- Error reading JtDumpAtShutdown from the registry. Defaulting to No Dump at shutdown.\n\t"},
        {"JtDumpFileCount", &jtDumpFileCount, 8,
         "JtDump -- Error reading JtDumpFileCount from the registry. Defaulting to 8\n\t"},
    };
    for (const DumpSetting& s : settings) {
        char text[32];
        // errno is cleared first so a failure that sets none is reported as EINVAL. For example, a
        // value read as "abc" makes sscanf match nothing and leaves errno at 0.
        errno = 0;
        if (readTrelvoRegKeyVal(s.value, text, sizeof text) && std::sscanf(text, "%d", s.setting) == 1) continue;
        int error = errno ? errno : EINVAL;
        *s.setting = s.fallback;
        // strerrordesc_np gives null for an unknown error number, and then only the prefix is
        // printed.
        const char* system = strerrordesc_np(error);
        jtPrintf(0, "%s%s\n", s.missing, system ? system : "");
    }
}

bool sendStartupCompleteSignal()
{
    if (!holdEvent(&startupSignalHandle, kStartupEvent) || startupSignalHandle->set() != 0) {
        // errno is saved before jtPrintf runs, so the reason printed is the one from the failed
        // open or set.
        int error = errno;
        jtPrintf(kDebugInit, "Error in opening  trelvo start Event Handle. Exiting...\n");
        // Queue mode cannot start: said on the console too, whatever the debug mask.
        const char* reason = strerrordesc_np(error);
        std::printf("JtDump -- cannot create the event %s in '%s': %s\n", kStartupEvent, events::directory().c_str(),
                    reason ? reason : "unknown error");
        // printf goes around Jtdprintf's held-output handling, so standard output is flushed here
        // before queue mode gives up.
        std::fflush(stdout);
        return false;
    }
    return true;
}

bool waitForSignalToGoAhead(int* what)
{
    if (!holdEvent(&terminateHandle, kTerminateEvent))
        return failWait("Error in creating Terminate trelvo Event Handle. Exiting...\n");
    if (!holdEvent(&traceDumpHandle, kTraceDumpEvent))
        return failWait("Error in creating traceDump trelvo Event Handle. Exiting...\n");
    writeToLogFile("Waiting for signal...\n");
    jtPrintf(0, "Waiting for signal from the Governor to take jtrace dump.\n");
    int error = 0;
    // The terminate event comes first, so it wins when both are set.
    int result = events::waitForAny({terminateHandle.get(), traceDumpHandle.get()}, -1, &error);
    writeToLogFile("Returned from WaitFor....\n");
    if (result == 0) {
        *what = kSignalTerminate;
        return true;
    }
    if (result == 1) {
        // Only the trace-dump event is reset, so the next wait blocks until it is set again; the
        // terminate event is left set.
        traceDumpHandle->reset();
        *what = kSignalTraceDump;
        return true;
    }
    // Any result other than 0 or 1 means the wait itself failed, and queue mode ends.
    jtPrintf(0, "Error return By WaitForMultipleObjects=%d(0x%x)\n", result, result);
    return false;
}

// Returns -1 only when the startup event could not be set; every other exit returns 0.
int consMainLoopQueue(ConsIntf* row)
{
    readDumpSettings();
    if (!sendStartupCompleteSignal()) return -1;  // the role could not start
    writeToLogFile("Entering waiting for signal\n");
    int what = 0;
    if (!waitForSignalToGoAhead(&what)) {
        writeToLogFile("Wait For Signal Falied\n");
        return 0;
    }
    DevIntf* front = row->front;
    DevIntf* back = row->back;
    // Holds up to kWorkBufLen received bytes, plus four spare bytes.
    char line[kWorkBufLen + 4];
    for (;;) {
        writeToLogFile("Got out of Wait For...\n");
        // With jtDumpAtShutdown 0, a terminate signal returns here. With any other value, one dump
        // runs and the check after the dump then returns.
        if (what == kSignalTerminate && !jtDumpAtShutdown) return 0;
        if (!openDevices()) return 0;

        getJtDumpLogOpenString(line, sizeof line);
        if (!processLine(front, line)) {
            jtPrintf(0, "JtDump -- Error in reading Console4\n");
            return 0;
        }
        // The command file name is parentFolder with "_jtdump.ini" appended; for example, "/opt/t"
        // gives ".source /opt/t_jtdump.ini". snprintf cuts it to the buffer.
        std::snprintf(line, sizeof line, ".source %s_jtdump.ini", parentFolder);
        if (!processLine(front, line)) {
            jtPrintf(0, "JtDump -- Error in reading Console2\n");
            return 0;
        }
        // The dump: the command file's lines, then console input until none can be read.
        for (;;) {
            // The prompt is "# " while writes are enabled, otherwise "> ".
            Jtdprintf(Jt_writeEnabled ? "# " : "> ");
            TcpMsgHeader header{};
            header.maxReplyLen = kWorkBufLen;
            if (!front->rcv(front, &header, line)) break;
            if (!front->process(front, &header, line)) {
                jtPrintf(0, "JtDump -- Error in reading Console2\n");
                return 0;
            }
            // The trace device's link is checked after every line, so a lost service connection
            // ends queue mode instead of going on with the dump.
            if (back->linkLost) {
                jtPrintf(0, "JtDump -- Disconnected from Trelvo Service. Exiting ....\n");
                return 0;
            }
        }
        // Only a trace-dump signal goes on to wait again; a dump made on terminate ends the loop
        // here.
        if (what != kSignalTraceDump) {
            jtPrintf(0, "JtDump -- Error in reading Console\n");
            return 0;
        }
        // Both devices are closed between dumps; openDevices at the top of the loop opens them
        // again for the next signal.
        back->close(back);
        front->close(front);
        // Cleared after every trace dump, so a terminate that arrives later returns without
        // dumping.
        jtDumpAtShutdown = 0;
        writeToLogFile("Entering waiting for signal\n");
        if (!waitForSignalToGoAhead(&what)) {
            writeToLogFile("Wait For Signal Falied\n");
            return 0;
        }
    }
}

}  // namespace trelvo
