/*
 * Reads the command line into the start-up globals, picks a role from -i, -q or the image name,
 * applies that role's registry and port settings, then hands control to the console interface or
 * the service dispatcher. Main records argv[0] and the program folder, then runs readOptions,
 * which can end the program (-h, -s or a signalling -d), then prepareRole, then
 * initAndRunConsoleIntf. Each step helper returns -1 to mean "go on"; any other value becomes
 * Main's exit code. The getters read the globals back, and resetStartupSettings restores them for
 * a second run.
 */
#include "startup.h"

#include "devices.h"
#include "diagnostics.h"
#include "host_build.h"
#include "service.h"
#include "util/strings.h"

#include "events/events.h"
#include "registry/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo {

// Main sets 'r' when neither the options nor the image name chose a role.
char invokeType = 0;
std::uint32_t debugMode = 0;
std::uint16_t tcpPort = 0;
char RemoteHost[128] = "";
char sourceFile[256] = "_trelvo.ini";
bool sourceFileNamed = false;
bool sourceFileFailed = false;
// Holds the program folder with its trailing slash, taken from argv[0] or, for a bare name, from
// /proc/self/exe.
char parentFolder[260] = "";
bool NoReconnect = false;
char programImage[512] = "";

namespace {

// printUsage prints these lines in order; the empty last entry adds a blank line.
const char* const kUsageLines[] = {
    "USAGE: trelvo -h [-i <invocationType>] [-p tcpPort] [-r remoteHost]",
    "  [-d <bitMask>|s ] [-s <a|d>] [-n] ",
    "    where:",
    "    -h: Display Help",
    "                // display this text",
    "    -i: Invocation Type {l|L|r|R|s|S} // local/remote/service",
    "    -t: tcpPort                       // unused port number",
    "    -r: Remote_HostName               // name or IP address",
    "    -f: sourceFileName\t            // initial source file name",
    "    -d: Debug Level 1,2,4, s          // init/data transfer/timing mask bits;",
    "                                      // s - Signal trelvo to take a dump of jtrace buffer.",
    "    -s: Service {a|d}                 // add/delete service",
    "    -q: Queue Mode                    // trelvo starts and runs in queue mode.",
    "                                      // When signaled by TessanGovernor, it takes a dump of",
    "                                      // jtrace buffer.",
    "    -n:\t\t\t                    // Do not Reconnect, when connection is lost",
    "",
    " if -i omitted and running as trelvoService.exe -- run as service  (-s)",
    " if -i omitted and running as trelvo.exe -- run as remote observer (-r)",
    " if -il or -iL specified, run on target as server and observer",
    " -t is TCP/IP port number used by Trelvo. Server gets default from registry",
    "    Observer gets value from command line or uses TRELVO_DEF_TCP_PORT ",
    " -r is TCP/IP address of the server. No default",
    " -s valid if run as trelvoService.exe and add/deletes it as a service.",
    "",
};

// Invocation letters and the console-interface type each selects.
struct Role {
    char letter;
    int consType;
};
// initAndRunConsoleIntf looks up the interface type here; a letter with no entry is reported as
// unknown.
constexpr Role kRoles[] = {{'l', 0}, {'L', 0}, {'r', 1}, {'R', 1}, {'s', 2}, {'S', 2}, {'q', 3}};

// The named events of the queue mode, set by -d with a value starting with the letter.
struct Signal {
    char letter;
    const char* event;
};
// Only the first letter of the -d value is compared, so -d status sets the 's' event and ends the
// program instead of setting a mask.
constexpr Signal kSignals[] = {{'s', "TessanT_jtdump"}, {'t', "TessanT_tracedump"}};

// snprintf cuts overlong text to size - 1 characters and ends it with a NUL.
void copyCut(char* to, std::size_t size, const char* from) { std::snprintf(to, size, "%s", from); }

// What an option does to the settings; a result of -1 means the program goes on.
int serviceOption(const char* value, const char* imageName)
{
    // Install and removal are allowed only under the service image name, with or without .exe.
    if (!imageNameIs(imageName, kServiceImageName)) {
        std::printf("Trelvo --ImageName=%s\n", imageName);
        std::printf("trelvo service can only be added/deleted by trelvoService.exe\n");
        return kExitUsage;
    }
    switch (value[0]) {
    case 'a': CmdInstallService(); break;
    case 'd': CmdRemoveService(); break;
    default:
        std::printf("Trelvo -- invalid Option(%c) for the option:s\n", value[0]);
        printUsage();
    }
    // Both an action and a refusal end the program with kExitUsage; this option never goes on to
    // run a role.
    return kExitUsage;
}

int debugOption(const char* value)
{
    for (const Signal& s : kSignals)
        if (value[0] == s.letter) {
            sendSignalToTrelvo(s.event);
            return kExitNormal;
        }
    int mask = 0;
    // A value that is not a number leaves the mask as it was; -d 5 sets bits 1 and 4.
    if (std::sscanf(value, "%d", &mask) == 1) debugMode = static_cast<std::uint32_t>(mask);
    return -1;
}

// Reads the options; -1 when the program goes on, else its exit code.
int readOptions(int argc, char** argv, const char* imageName)
{
    // Unknown options come back as '?' and are reported below rather than by getopt.
    opterr = 0;
    optind = 0;  // a full restart of the parser for every run
    int c;
    // Options are handled in order. -h, -s or a signalling -d returns at once, so any options
    // after it are not read.
    while ((c = getopt(argc, argv, "hi:qt:r:f:d:s:n")) != -1) {
        switch (c) {
        case 'h': printUsage(); return kExitNormal;
        // Only the first letter counts; prepareRole checks it later.
        case 'i': invokeType = optarg[0]; break;
        case 'q': invokeType = 'q'; break;
        case 't': {
            unsigned port = 0;
            if (std::sscanf(optarg, "%u", &port) == 1) tcpPort = static_cast<std::uint16_t>(port);
            break;
        }
        case 'r': copyCut(RemoteHost, sizeof RemoteHost, optarg); break;
        case 'f':
            copyCut(sourceFile, sizeof sourceFile, optarg);
            sourceFileNamed = true;
            break;
        case 'd': {
            int result = debugOption(optarg);
            if (result >= 0) return result;
            break;
        }
        case 's': return serviceOption(optarg, imageName);
        case 'n': NoReconnect = true; break;
        default:
            std::printf("Option(%c) is Invalid\n", c);
            printUsage();
            return kExitUsage;
        }
    }
    return -1;
}

// The port's registry setting of the build; -1 when the program goes on, else its exit code.
int settlePort(bool server)
{
    // A build may supply its own port handling, and its -1 or exit code is passed on. Otherwise a
    // zero port takes the default.
    if (hostBuild().portSetting) return hostBuild().portSetting(server);
    updateTcpPortRegEntry();
    return -1;
}

// Applies the role's registry values; -1 when the program goes on, else its exit code.
int prepareRole()
{
    // 'S' runs the server in this process and ends there. The remote roles need a host, the local
    // and queue roles use the local-host marker, and 's' records the debug mask before the service
    // starts.
    switch (invokeType) {
    case 'S':
        if (!updateDebugModeRegEntry() || !updateTcpPortRegEntry()) return kExitRegistry;
        if (initAndRunConsIntfFromService() < 0) {
            printUsage();
            return kExitInterface;
        }
        return kExitNormal;
    case 'r':
    case 'R':
        if (int code = settlePort(false); code >= 0) return code;
        if (RemoteHost[0] == '\0') {
            std::printf("Remote IP address is required\n");
            printUsage();
            return kExitUsage;
        }
        return -1;
    case 'l':
    case 'L':
    case 'q':
    // Replaces any host given by -r with the local-host marker text.
    case 'Q': copyCut(RemoteHost, sizeof RemoteHost, kLocalHostText); return -1;
    case 's':
        if (!updateDebugModeRegEntry()) return kExitRegistry;
        if (int code = settlePort(true); code >= 0) return code;
        return -1;
    default:
        std::printf("Trelvo -- supply valid Invocation Type\n");
        printUsage();
        return kExitUsage;
    }
}

}  // namespace

bool runningImageFolder(char* folder, std::size_t size)
{
    // Started through PATH the name has no folder; the current folder is not ours (a library
    // or command file planted there would run), so the folder comes from the running image.
    folder[0] = '\0';
    char image[4096];
    // readlink adds no NUL, so one byte is kept free for it.
    ssize_t length = ::readlink("/proc/self/exe", image, sizeof image - 1);
    if (length <= 0) return false;
    image[length] = '\0';
    const char* slash = std::strrchr(image, '/');
    // The folder needs slash - image + 1 characters plus a NUL. For /opt/bin/prog that is 9
    // characters and the NUL.
    if (!slash || static_cast<std::size_t>(slash - image) + 1 >= size) return false;
    std::snprintf(folder, size, "%.*s", static_cast<int>(slash - image) + 1, image);
    return true;
}

StartupFileCheck checkStartupFile(const char* path)
{
    struct stat st;
    // stat follows links, so the checks apply to the file a link points at.
    if (::stat(path, &st) != 0) return kStartupFileMissing;
    if (!S_ISREG(st.st_mode)) return kStartupFileNotRegular;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return kStartupFileForeignOwner;
    // Group or other write permission is refused even when this user owns the file.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return kStartupFileWritableByOthers;
    return kStartupFileSafe;
}

void printUsage()
{
    for (const char* line : kUsageLines) std::printf("%s\n", line);
    std::fflush(stdout);
}

void resetStartupSettings()
{
    invokeType = 0;
    debugMode = 0;
    tcpPort = 0;
    RemoteHost[0] = '\0';
    // Restored to the default name so that a later run without -f reads the same file as the
    // first.
    copyCut(sourceFile, sizeof sourceFile, kDefaultSourceFile);
    sourceFileNamed = false;
    sourceFileFailed = false;
    parentFolder[0] = '\0';
    NoReconnect = false;
    programImage[0] = '\0';
    effectiveDebugMode = 0;
}

bool imageNameIs(const char* imageName, const char* wanted)
{
    std::size_t n = std::strlen(wanted);
    if (strncasecmp(imageName, wanted, n) != 0) return false;
    // trelvoservice.EXE matches trelvoService, but trelvoServiceX or any other suffix does not.
    return imageName[n] == '\0' || strcasecmp(imageName + n, ".exe") == 0;
}

int Main(int argc, char** argv)
{
    // With no argv[0], the empty image name matches no role image, so the role comes from the
    // options.
    const char* imagePath = argc > 0 && argv[0] ? argv[0] : "";
    copyCut(programImage, sizeof programImage, imagePath);
    const char* slash = std::strrchr(imagePath, '/');
    const char* imageName = slash ? slash + 1 : imagePath;
    // A path with a folder keeps that folder as written, slash included. A bare name takes the
    // running image's folder rather than the current folder.
    if (slash) {
        std::size_t folder = static_cast<std::size_t>(slash - imagePath) + 1;
        std::snprintf(parentFolder, sizeof parentFolder, "%.*s", static_cast<int>(folder), imagePath);
    } else {
        runningImageFolder(parentFolder, sizeof parentFolder);
    }

    int code = readOptions(argc, argv, imageName);
    if (code >= 0) return code;
    effectiveDebugMode = debugMode;

    // The image name overrides both -i and -q.
    if (imageNameIs(imageName, kServiceImageName)) invokeType = 's';
    else if (imageNameIs(imageName, kQueueImageName)) invokeType = 'q';
    if (invokeType == 0) invokeType = 'r';
    // Without a console server, -i S starts the service as -i s does.
    if (invokeType == 'S' && !hostBuild().consoleServer) invokeType = 's';

    code = prepareRole();
    if (code >= 0) return code;

    if (hostBuild().banner) {
        std::printf("%s\n", hostBuild().banner);
        std::fflush(stdout);
    }
    // A negative result prints the usage and ends with kExitInterface.
    if (initAndRunConsoleIntf() < 0) {
        printUsage();
        return kExitInterface;
    }
    std::printf("Trelvo -- Exiting...\n");
    // A normal end still exits with kExitCommandFile when sourceFileFailed is set.
    return sessionExitCode();
}

int sessionExitCode() { return sourceFileFailed ? kExitCommandFile : kExitNormal; }

bool readTrelvoRegKeyVal(const char* valueName, char* buffer, std::size_t bufferSize)
{
    std::string text;
    // errno tells why for the caller's message.
    if (int error = registry::readValue(kTrelvoRegKey, valueName, &text); error != 0) {
        errno = error;
        return false;
    }
    // The value is cut to fit the buffer.
    copyCut(buffer, bufferSize, text.c_str());
    return true;
}

bool writeTrelvoRegKeyVal(const char* text, const char* valueName)
{
    int error = registry::writeValue(kTrelvoRegKey, valueName, text);
    // errno is set even on success, to 0.
    errno = error;
    return error == 0;
}

bool updateDebugModeRegEntry()
{
    char value[32];
    // A zero mask keeps a value already in the registry. A nonzero mask, or a missing value,
    // writes the mask.
    if (debugMode == 0 && readTrelvoRegKeyVal("dbgMode", value, sizeof value)) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%u", debugMode);
    if (writeTrelvoRegKeyVal(text, "dbgMode")) return true;
    ntErrorMsg("Trelvo -- Error writing dbgMode to the registry\n\t");
    return false;
}

bool updateTcpPortRegEntry()
{
    // Only the in-memory port changes: a port that is still 0 after the options becomes
    // TRELVO_DEF_TCP_PORT.
    if (tcpPort == 0) tcpPort = TRELVO_DEF_TCP_PORT;
    return true;
}

std::uint32_t getDebugMode() { return debugMode; }
char getInvocationType() { return invokeType; }
std::uint16_t getTcpPort() { return tcpPort; }
const char* getRemoteIPAddress() { return RemoteHost; }
const char* getSourceFile() { return sourceFile; }

void sendSignalToTrelvo(const char* eventName)
{
    std::unique_ptr<events::Event> event = events::Event::openExisting(eventName, nullptr);
    // Failures are only printed, and debugOption still ends the program with kExitNormal.
    if (!event) {
        jtPrintf(0, "Error in Opening trelvo Event Handle(%s). \n Exiting...\n", eventName);
        return;
    }
    if (event->set() != 0) {
        jtPrintf(0, "Error in SetEvent.\n Exiting...\n");
        return;
    }
    jtPrintf(0, "Setting the Event succeeded.\n Exiting...\n");
}

int initAndRunConsoleIntf()
{
    int consType = -1;
    // The last matching entry wins; each letter appears once in kRoles.
    for (const Role& r : kRoles)
        if (r.letter == invokeType) consType = r.consType;
    if (consType < 0) {
        std::printf("Trelvo -- unknown value for -i (%c)\n", invokeType);
        printUsage();
        return -1;
    }
    effectiveDebugMode = debugMode;
    // The service role runs under the dispatcher, and its result comes from serviceServerFailed,
    // which ServiceStart sets.
    if (consType == 2) {
        service_entry_func();
        return serviceServerFailed ? -1 : 0;
    }
    return initAndRunConsoleIntf_internal(consType);
}

// ServiceStart and -i S both run the server with interface type 2, the type the 's' letters
// select.
int initAndRunConsIntfFromService() { return initAndRunConsoleIntf_internal(2); }

}  // namespace trelvo
