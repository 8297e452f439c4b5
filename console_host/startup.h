// Start-up of the program: the command line, the role, the registry values and the exit codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelvo {

constexpr std::uint16_t TRELVO_DEF_TCP_PORT = 13456;
constexpr const char* kTrelvoRegKey = "SOFTWARE\\Zentha\\Tessan\\trelvo";
constexpr const char* kServiceImageName = "trelvoService";
constexpr const char* kQueueImageName = "jtdump";
constexpr const char* kDefaultSourceFile = "_trelvo.ini";
constexpr const char* kLocalHostText = "**Local**";

// Exit codes of Main.
enum ExitCode {
    kExitNormal = 0,
    kExitUsage = 1,
    kExitCommandFile = 1,  // the session ran, but the command file named by -f did not
    kExitRegistry = 3,
    kExitInterface = 6,
};

// Start-up settings, written while the command line is read.
extern char invokeType;              // 0 until -i, -q or the image name chooses a role
extern std::uint32_t debugMode;      // the command line's mask
extern std::uint16_t tcpPort;
extern char RemoteHost[128];
extern char sourceFile[256];
extern bool sourceFileNamed;         // -f gave sourceFile: it is no longer optional
extern bool sourceFileFailed;        // ... and it could not be opened or was refused
extern char parentFolder[260];
extern bool NoReconnect;
extern char programImage[512];       // the image path as the program was started (its argv[0])

int Main(int argc, char** argv);

// The folder of the running program image, with its trailing "/"; empty and false when it
// cannot be found.
bool runningImageFolder(char* folder, std::size_t size);

// Whether the start-up command file may run: it is read from the current folder, where a log
// collection may have been unpacked, so only a regular file of this user (or root) that
// nobody else can write is run.
enum StartupFileCheck {
    kStartupFileSafe,
    kStartupFileMissing,  // left to the command-file reader, which reports it
    kStartupFileNotRegular,
    kStartupFileForeignOwner,
    kStartupFileWritableByOthers,
};
StartupFileCheck checkStartupFile(const char* path);
void printUsage();

// The exit code of a session that ends normally (at "q" or at the end of its input).
int sessionExitCode();

// Back to the start-up values (for a second run in one process, as the tests do).
void resetStartupSettings();

// The image name compared without letter case, with or without ".exe".
bool imageNameIs(const char* imageName, const char* wanted);

bool readTrelvoRegKeyVal(const char* valueName, char* buffer, std::size_t bufferSize);
bool writeTrelvoRegKeyVal(const char* text, const char* valueName);
bool updateDebugModeRegEntry();
bool updateTcpPortRegEntry();

std::uint32_t getDebugMode();
char getInvocationType();
std::uint16_t getTcpPort();
const char* getRemoteIPAddress();
const char* getSourceFile();

void sendSignalToTrelvo(const char* eventName);

int initAndRunConsoleIntf();
int initAndRunConsIntfFromService();

}  // namespace trelvo
