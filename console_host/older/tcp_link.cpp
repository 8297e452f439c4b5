// The older build's TCP device: its port, kept in the registry value "tcpPort" and read again
// at every opening; its open, where the server accepts its one observer and closes its
// listener; and its receive, whose statuses differ from the newer build's in one case.
#include "older/older_build.h"

#include "diagnostics.h"
#include "startup.h"
#include "tcp_device.h"
#include "util/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace trelvo::older {
namespace {

constexpr std::size_t kPortTextSize = 16;

// The registry's port; *invalid tells a value that is there but no port from one not there.
int readPort(bool* invalid)
{
    *invalid = false;
    char text[kPortTextSize] = "";
    if (!readTrelvoRegKeyVal(kTcpPortValue, text, sizeof text)) {
        ntErrorMsg("Trelvo -- Error reading tcpPort from the registry\n\t");
        return -1;
    }
    int port = parseTcpPort(text);
    if (port < 0) {
        *invalid = true;
        jtPrintf(0, "Trelvo -- invalid tcpPort value '%s'\n", text);
    }
    return port;
}

}  // namespace

int parseTcpPort(const char* text)
{
    std::size_t length = std::strlen(text);
    if (length == 0 || length > 5 || std::strspn(text, "0123456789") != length) return -1;
    long port = std::strtol(text, nullptr, 10);
    return port >= 1 && port <= 65535 ? static_cast<int>(port) : -1;
}

int getTcpPort()
{
    bool invalid = false;
    return readPort(&invalid);
}

// Without -t the registry's value stands (nothing written); without either the default is
// written. A value that is there but no port ends the start-up.
int updateTcpPortRegEntry(bool server)
{
    if (tcpPort == 0) {
        bool invalid = false;
        if (readPort(&invalid) != -1) return -1;
        if (invalid) return kExitUsage;
        jtPrintf(0, "Trelvo -- using default port number (%d)\n", static_cast<int>(TRELVO_DEF_TCP_PORT));
        tcpPort = TRELVO_DEF_TCP_PORT;
    }
    char text[kPortTextSize];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(tcpPort));
    if (writeTrelvoRegKeyVal(text, kTcpPortValue)) return -1;
    ntErrorMsg("Trelvo -- Error writing tcpPort to the registry\n\t");
    return server ? kExitRegistry : -1;
}

bool openTcp(DevIntf* device)
{
    // The shared open takes the port from the registry (the build's opening port), connects an
    // observer and binds a server to its listen address.
    if (!trelvo::openTcp(device)) return false;
    if (!device->owner || device->owner->consType != 2) return true;

    jtPrintf(kDebugInit, "openTcp-4");
    bool accepted = false;
    // A refused peer has been logged and closed: the next one is waited for.
    while ((accepted = acceptTcp(device)) && device->dataSocket < 0) {
    }
    ::close(device->listenSocket);
    device->listenSocket = -1;
    if (!accepted) return false;
    jtPrintf(kDebugInit, "openTcp-6");
    jtPrintf(kDebugInit, "%s Device Open succeeded.\n", device->name);
    return true;
}

int rcvTcp(DevIntf* device, TcpMsgHeader* header, char* buffer)
{
    int received = trelvo::rcvTcp(device, header, buffer);
    // A header that did not come whole is status 0 here, as a link closed between messages.
    if (received == 0 && header->status == kRcvHeaderIncomplete) header->status = 0;
    return received;
}

}  // namespace trelvo::older
