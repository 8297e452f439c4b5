// The older build as data for the shared code: what its start-up, devices, callbacks and
// console do differently from the newer build.
#include "older/older_build.h"

#include "callbacks.h"
#include "std_commands.h"

#include <iterator>

namespace trelvo::older {
namespace {

// Formats of d and e: ASCII, byte, word and 16-bit word; every other letter is unknown.
const StdSuffix kSuffixes[] = {{" d", kFormatInt}, {"a", kFormatAscii}, {"b", kFormatByte}, {"w", kFormatShort}};

const char* const kStdHelp[] = {
    "? <SYMBOL>      -- display SYMBOL value",
    ".<CMD> [<ARGS>] -- execute dot command",
    "!<CMD> {<ARGS>} -- execute extension command",
    "d<X> <RANGE>    -- display memory contents",
    "e<X> <RANGE>    -- enter memory contents",
    "help            -- help",
    "q               -- quit debugger",
};

int openingPort() { return getTcpPort(); }

// The shared templates with this build's TCP open and receive, and its target side.
const DevIntf* deviceTemplates()
{
    static DevIntf templates[3];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 3; ++i) {
            templates[i] = com_intf[i];
            if (templates[i].type == kTcpDevice) {
                templates[i].open = openTcp;
                templates[i].rcv = rcvTcp;
            }
            if (templates[i].type == kJtraceDevice) templates[i].sendRcv = sendRcvJtraceDevice;
        }
        made = true;
    }
    return templates;
}

HostBuild makeBuild()
{
    HostBuild b;
    b.banner = nullptr;
    b.consoleServer = false;
    b.portSetting = updateTcpPortRegEntry;
    b.openingPort = openingPort;
    b.deviceTemplates = deviceTemplates();
    b.serverLoop = redirectMainLoop;
    b.tableRevision = extapi::kRevision32;
    b.fillCallbacks = fillCallbacks;
    b.initExtension = initExtension;
    b.runCommand = runCommand;
    b.readMemory = JtReadMem;
    b.writeMemory = JtWriteMem;
    b.oneFaultText = true;
    b.narrowPointers = true;
    b.noDelayFailure = "Trelvo -- setsocket: TCP_NODELAY could not be set: Error=%d\n";
    b.receiveFailure = "Trelvo -- rcvTcpBytes: Error=%d\n";
    b.narrowWindowAddresses = true;
    b.stampedLinkLines = false;
    b.commandEvents = false;
    b.writeEnableAnyRole = true;
    b.quietQuit = true;
    b.wideQueryLetters = false;
    b.dtCommand = false;
    b.addressDigits = 8;
    b.suffixes = kSuffixes;
    b.suffixCount = std::size(kSuffixes);
    b.stdHelp = kStdHelp;
    b.stdHelpCount = std::size(kStdHelp);
    b.missingIniText = "Trelvo -- warning: unable to find initialization file '_trelvo.ini'\n"
                       "    Trelvo is A-OK otherwise\n";
    return b;
}

}  // namespace

const HostBuild& olderBuild()
{
    static const HostBuild build = makeBuild();
    return build;
}

}  // namespace trelvo::older
