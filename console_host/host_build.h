// What sets the two builds of the host apart, as data and hooks of one tree. Each program's
// entry chooses its build once, before anything else runs; the shared code reads the choice.
// A default value (or a null hook) is the newer build's behaviour.
#pragma once

#include "devices.h"

#include <cstddef>
#include <cstdint>

namespace trelvo {

// Letters after "d" or "e" and the format index each selects.
struct StdSuffix {
    const char* letters;
    int index;
};

struct HostBuild {
    // Start-up.
    const char* banner = "*** Trelvo for 64-bit targets.\n";  // null: none
    bool consoleServer = true;  // -i S serves from the console; else it starts the service like -i s
    // The port setting at start-up: -1 to go on, else the exit code. Null: the newer setting.
    int (*portSetting)(bool server) = nullptr;
    // The port at each opening of the TCP device: -1 fails the open. Null: the process copy.
    int (*openingPort)() = nullptr;

    // Devices and roles: the three device templates (null: the shared ones) and the server's
    // main loop (null: the row's).
    const DevIntf* deviceTemplates = nullptr;
    MainLoop serverLoop = nullptr;

    // Callbacks and extensions.
    std::uint16_t tableRevision = 6;
    void (*fillCallbacks)() = nullptr;                            // after the shared table is filled
    void (*initExtension)(void* entry) = nullptr;                 // WinDbgExtensionDllInit with our table
    void (*runCommand)(void* command, const char* args) = nullptr;
    // Memory of every target request that the host's own code makes (null: the shared readers).
    bool (*readMemory)(std::uint64_t address, void* buffer, std::uint32_t length, std::uint32_t* count,
                       std::uint32_t space) = nullptr;
    bool (*writeMemory)(std::uint64_t address, const void* buffer, std::uint32_t length, std::uint32_t* count,
                        std::uint32_t space) = nullptr;
    bool oneFaultText = false;    // every fault of a command reports "Trelvo -- failure running ..."
    bool narrowPointers = false;  // "%p" of the output routine takes 32 bits

    // Link and target-side texts.
    const char* noDelayFailure = nullptr;  // TCP_NODELAY refused, either role (null: the newer texts)
    // A message's bytes cut short by a close or a failed receive, with the socket error (mask 0);
    // null: the newer build's close line (debug bit 1) and nothing for a failure.
    const char* receiveFailure = nullptr;
    bool narrowWindowAddresses = false;  // the cache window's symbol addresses print in 32 bits

    // Console.
    bool stampedLinkLines = true;      // link lines get a time-stamped companion line
    bool commandEvents = true;         // commands while writes are enabled go to the event log
    bool writeEnableAnyRole = false;   // .write_enable in every role (else the local one only)
    bool quietQuit = false;            // "q" closes log and devices, ends without the closing line
    bool wideQueryLetters = true;      // ? D, I and X read and print 64-bit values
    bool dtCommand = true;
    int addressDigits = 16;            // of the display lines' addresses
    const StdSuffix* suffixes = nullptr;  // null: the shared table
    std::size_t suffixCount = 0;
    const char* const* stdHelp = nullptr;  // null: the shared summary
    std::size_t stdHelpCount = 0;
    const char* missingIniText = nullptr;  // null: the shared message
};

const HostBuild& hostBuild();
// Chosen by the program's entry (and by tests); null returns to the newer build.
void setHostBuild(const HostBuild* build);

}  // namespace trelvo
