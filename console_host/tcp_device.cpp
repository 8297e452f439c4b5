/*
 * Carries framed messages over TCP between an observer and its server: each message is a 20-byte
 * little-endian header followed by dataLen bytes. The observer resolves the remote host and
 * connects, retrying refusals and timeouts until Ctrl-C. The server binds in openTcp, then listens
 * and accepts one client per call in acceptTcp, checking the peer against the server settings.
 * rcvTcp reads a header and then its data through receiveAll, whose MessageClock gives the server
 * a deadline per message and lets the observer stop on Ctrl-C. sendRcvTcp pairs one sendTcp with
 * one rcvTcp and records failures in linkLost; after an abandoned request it closes the socket, so
 * later calls return 0 at once.
 */
#include "tcp_device.h"

#include "diagnostics.h"
#include "dump_files.h"
#include "host_build.h"
#include "output.h"
#include "server_settings.h"
#include "startup.h"

#include "callbacks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <endian.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trelvo {

// Read afresh at each retry wait, so a change takes effect at the next wait.
TcpConnectRetry tcpConnectRetry;
// Read by clockFor for each message and by acceptTcp before each retry sleep.
TcpTimeLimits tcpTimeLimits;

namespace {

constexpr int kHeaderSize = sizeof(TcpMsgHeader);

// A device whose owner has consType 2 takes the server's side; a device without an owner takes the
// observer's.
bool isServer(const DevIntf* device) { return device->owner && device->owner->consType == 2; }

// waitUnlessCtrlC sleeps in steps of at most this long, so a Ctrl-C is noticed within about 100
// ms.
constexpr unsigned kCtrlCStepMs = 100;

// Errors that acceptTcp waits out instead of giving up on the listening socket.
bool isResourceShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// nanosleep writes the time still left back into ts, so an interrupted sleep resumes with the
// rest; 1500 ms becomes {1 s, 500000000 ns}.
void sleepMs(unsigned ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}


// The time stamp and gap in front of a link line; empty in a build whose link lines carry none.
std::string localStamp(const char* gap)
{
    if (!hostBuild().stampedLinkLines) return {};
    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dt%X", &local);
    return std::string(stamp) + gap;
}

// The option is set so each small request or reply leaves at once instead of waiting to be merged
// with later bytes. A failure is only reported; the connection is kept. The host build's own
// message, when it has one, replaces the caller's.
void noDelay(int socket, const char* failure)
{
    int on = 1;
    if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        jtPrintf(0, hostBuild().noDelayFailure ? hostBuild().noDelayFailure : failure, errno);
}

// The header travels little-endian whatever the host's byte order.
void encodeHeader(const TcpMsgHeader& h, unsigned char* out)
{
    // The status goes out as its two's-complement bits, so kTcpRefused (-1) travels as 0xFFFFFFFF
    // and decodeHeader turns it back into -1.
    const std::uint32_t words[5] = {htole32(h.kind), htole32(h.code), htole32(h.dataLen), htole32(h.maxReplyLen),
                                    htole32(static_cast<std::uint32_t>(h.status))};
    std::memcpy(out, words, sizeof words);
}

void decodeHeader(const unsigned char* in, TcpMsgHeader* h)
{
    std::uint32_t words[5];
    // Copied out rather than read in place, since the byte buffer need not be aligned for 32-bit
    // words.
    std::memcpy(words, in, sizeof words);
    h->kind = le32toh(words[0]);
    h->code = le32toh(words[1]);
    h->dataLen = le32toh(words[2]);
    h->maxReplyLen = le32toh(words[3]);
    h->status = static_cast<std::int32_t>(le32toh(words[4]));
}

// send may take fewer bytes than offered, so the loop advances past what went out until nothing is
// left. A return of 0 is treated as a failure, which also keeps the loop from spinning.
bool sendAll(int socket, const void* data, std::size_t length, int flags = 0)
{
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE
        // and ending the process.
        ssize_t n = ::send(socket, at, length, MSG_NOSIGNAL | flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// The outcome of receiveAll; rcvTcp turns it into a header status.
enum Received { kAllReceived, kPeerClosed, kReceiveFailed, kTimedOut, kInterrupted };

// How long one message may take. The server waits for a message without limit (an observer
// idle between commands keeps its connection) but ends one that has begun and does not come
// whole within messageMs, so a half-open connection cannot hold its thread for ever. The
// observer's wait for a reply ends with Ctrl-C.
struct MessageClock {
    unsigned messageMs = 0;  // 0: no limit
    bool interruptible = false;
    // Set by the first byte received; before that no deadline applies.
    bool begun = false;
    // The time of the first byte plus messageMs.
    std::chrono::steady_clock::time_point deadline{};
};

// Each call gives a fresh clock. rcvTcp uses one clock for both the header and the data, so the
// deadline covers the whole message.
MessageClock clockFor(const DevIntf* device)
{
    MessageClock clock;
    if (isServer(device)) clock.messageMs = tcpTimeLimits.messageMs;
    else clock.interruptible = true;
    return clock;
}

// The observer polls at most this long at a time, so it checks ctrlCFlag at least every 200 ms.
constexpr int kCtrlCPollMs = 200;

// Waits until the socket has data; false with the reason when the clock ran out first.
bool awaitData(int socket, MessageClock* clock, Received* why)
{
    for (;;) {
        // -1 means nothing limits the wait.
        int waitMs = -1;
        // Only a message that has begun has a deadline, so a server waiting for the next message
        // keeps waitMs at -1.
        if (clock->begun && clock->messageMs) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(clock->deadline -
                                                                              std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                *why = kTimedOut;
                return false;
            }
            waitMs = static_cast<int>(left.count());
        }
        if (clock->interruptible) {
            if (ctrlCFlag) {
                *why = kInterrupted;
                return false;
            }
            // For the observer, which has no deadline, -1 becomes 200. With 150 ms left, the wait
            // is 150.
            waitMs = waitMs < 0 ? kCtrlCPollMs : std::min(waitMs, kCtrlCPollMs);
        }
        // Held console output is written once it is due, also while the reply is awaited.
        const int dueMs = consoleFlushDueMs();
        if (dueMs == 0) flushConsole();
        else if (dueMs > 0 && (waitMs < 0 || dueMs < waitMs)) waitMs = dueMs;
        // Nothing limits the wait, so the caller's recv blocks.
        if (waitMs < 0) return true;  // a blocking receive
        pollfd p{socket, POLLIN, 0};
        int ready = ::poll(&p, 1, waitMs);
        if (ready > 0) return true;
        // EINTR goes round the loop again, recomputing the time left and the Ctrl-C check.
        if (ready < 0 && errno != EINTR) return true;  // the receive reports the error
    }
}

// Receives exactly count bytes; *received tells how many came before a close or a failure.
Received receiveAll(int socket, char* buffer, std::size_t count, std::size_t* received, MessageClock* clock)
{
    *received = 0;
    // The loop runs until count bytes are in or a close, failure, timeout or Ctrl-C ends it. On an
    // early end, *received keeps the partial count, which rcvTcp uses to tell a clean close from a
    // broken one.
    while (*received < count) {
        ssize_t n = -1;
        int error = EAGAIN;
        // Once a message has begun, the rest of it has mostly come with it: taken at once when
        // there, which spares the wait's system call.
        if (clock->begun) {
            n = ::recv(socket, buffer + *received, count - *received, MSG_DONTWAIT);
            error = n < 0 ? errno : 0;
        }
        // On the first bytes of a message n is still -1 with EAGAIN, so the wait path is taken. It
        // is also taken when the non-blocking recv found nothing yet.
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            Received why = kAllReceived;
            if (!awaitData(socket, clock, &why)) return why;
            n = ::recv(socket, buffer + *received, count - *received, 0);
            error = n < 0 ? errno : 0;
        }
        // A receive interrupted by a signal is simply repeated.
        if (n < 0 && error == EINTR) continue;
        // A build with its own failure text prints it for a failure and for a close (error 0).
        // Otherwise a close is logged only at debug level.
        if (const char* failure = hostBuild().receiveFailure; failure && n <= 0) jtPrintf(0, failure, n < 0 ? error : 0);
        if (n < 0) return kReceiveFailed;
        if (n == 0) {
            if (!hostBuild().receiveFailure) jtPrintf(kDebugInit, "Trelvo -- rcvTcpBytes: Socket closed gracefully \n");
            return kPeerClosed;
        }
        *received += static_cast<std::size_t>(n);
        // The deadline starts at the first byte and is never moved. With messageMs 30000, a header
        // starting at time t must be followed by all its data by t + 30 s.
        if (!clock->begun) {
            clock->begun = true;
            clock->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(clock->messageMs);
        }
    }
    return kAllReceived;
}

int newSocket()
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs the host starts.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) jtPrintf(0, "Trelvo -- socket() failed: Error=%d\n", errno);
    return s;
}

bool bindTo(int socket, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    local.sin_port = htons(port);
    jtPrintf(kDebugInit, "SIN port(%d)\n", local.sin_port);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
    jtPrintf(0, "Trelvo -- bind() failed: Error=%d\n", errno);
    return false;
}

// The server's address: a dotted address, or the first address of the name.
bool resolveHost(const char* host, in_addr* address)
{
    // inet_pton accepts a dotted IPv4 address. Anything else goes to getaddrinfo, limited to IPv4
    // stream addresses.
    if (inet_pton(AF_INET, host, address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc == 0 && found) {
        *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
        return true;
    }
    if (found) freeaddrinfo(found);
    // A lookup that succeeded without an address, or one with EAI_NODATA, reports a missing
    // address; other errors report the name as invalid.
    if (rc == EAI_NODATA || rc == 0) jtPrintf(0, "Trelvo -- No IP address was found for remote host(%s)\n", host);
    else jtPrintf(0, "Trelvo -- Invalid Remote Host Name/IP Address(%s)\n", host);
    return false;
}

// Connects for ever while the server refuses or does not answer; one message per run of equal
// failures.
bool connectToServer(DevIntf* device, const in_addr& address)
{
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr = address;
    remote.sin_port = htons(device->tcpPort);
    int previous = 0;
    for (;;) {
        // Each attempt takes a new socket, closed on failure. Binding to any address and port 0
        // lets the system choose the local end.
        int s = newSocket();
        if (s < 0) return false;
        if (!bindTo(s, INADDR_ANY, 0)) {
            ::close(s);
            return false;
        }
        jtPrintf(kDebugInit, "Connecting to Host(%s)::port(%d)...\n", device->remoteHost, device->tcpPort);
        int rc;
        // A connect interrupted by a signal is tried again on the same socket.
        while ((rc = ::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            device->dataSocket = s;
            jtPrintf(kDebugInit, "%sConnected.\n", localStamp("   ").c_str());
            noDelay(s, "Trelvo -- setsocopt: TCP_NODELAY could not be set: Error=%d\n");
            return true;
        }
        int error = errno;
        ::close(s);
        // Only a refusal or a timeout is retried; any other error ends the attempts.
        if (error != ECONNREFUSED && error != ETIMEDOUT) {
            jtPrintf(0, "Trelvo -- Connect To remote failed: Error=%d\n", error);
            return false;
        }
        // Refused, refused, timed out prints two lines: one for each change of error.
        if (error != previous)
            jtPrintf(0, error == ECONNREFUSED ? "%sConnection Refused...\n" : "%sConnection Timed Out...\n",
                     localStamp("  ").c_str());
        previous = error;
        // A Ctrl-C during the pause ends the attempts.
        if (!waitUnlessCtrlC(tcpConnectRetry.waitMs)) {
            jtPrintf(0, "Trelvo -- connecting to the server stopped by Ctrl-C\n");
            return false;
        }
    }
}

}  // namespace

// The console is flushed first, so held output shows during the wait. The flag is checked before
// each step, so a flag already set returns false at once, even for ms 0.
bool waitUnlessCtrlC(unsigned ms)
{
    flushConsole();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (ctrlCFlag) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        sleepMs(static_cast<unsigned>(std::min<long long>(left.count(), kCtrlCStepMs)));
    }
}

// Nothing to prepare; always succeeds.
bool initTcp(DevIntf*)
{
    jtPrintf(kDebugInit, "TCP Init done.");
    return true;
}

// Clears linkLost, so a reopened link counts as whole. The port comes from the host build's hook
// when it has one, else from tcpPort; a negative port fails the open.
bool openTcp(DevIntf* device)
{
    device->linkLost = 0;
    jtPrintf(kDebugInit, "openTcp-1");
    jtPrintf(kDebugInit, "Opening %s Device...\n", device->name);
    int port = hostBuild().openingPort ? hostBuild().openingPort() : tcpPort;
    if (port < 0) return false;
    device->tcpPort = static_cast<std::uint16_t>(port);
    if (!isServer(device)) {
        jtPrintf(kDebugInit, "openTcp-2");
        jtPrintf(kDebugInit, "TCP port(%d)\n", device->tcpPort);
        // The remote host is copied from RemoteHost, cut to the field's size.
        std::snprintf(device->remoteHost, sizeof device->remoteHost, "%s", RemoteHost);
        if (device->remoteHost[0] == '\0') {
            jtPrintf(0, "Supply Remote Host Name/Address through command line\n");
            return false;
        }
        in_addr address{};
        return resolveHost(device->remoteHost, &address) && connectToServer(device, address);
    }

    // The settings are loaded before the socket is made; the listen address here and the peer
    // check in acceptTcp both come from them.
    if (!loadServerSettings(&serverSettings)) return false;
    int s = newSocket();
    if (s < 0) return false;
    jtPrintf(kDebugInit, "openTcp-2");
    jtPrintf(kDebugInit, "TCP port(%d)\n", device->tcpPort);
    // A restarted server binds its port again while old connections linger.
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (!bindTo(s, serverSettings.listenAddress, device->tcpPort)) {
        ::close(s);
        return false;
    }
    jtPrintf(kDebugInit, "openTcp-3");
    // Listening starts in acceptTcp.
    device->listenSocket = s;
    return true;
}

bool acceptTcp(DevIntf* device)
{
    jtPrintf(kDebugInit, "Listening on port(%d).....\n", device->tcpPort);
    if (::listen(device->listenSocket, 1) != 0) {
        jtPrintf(0, "Trelvo -- Listen failed: Error=%d\n", errno);
        return false;
    }
    jtPrintf(kDebugInit, "Listen Passed\n");
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int s;
    int shortage = 0;  // the resource error of the current run of failed accepts
    for (;;) {
        // accept4 overwrites size with the peer address length, so it is reset before each try.
        size = sizeof peer;
        s = ::accept4(device->listenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (s >= 0) break;
        int error = errno;
        // An interrupted accept, or a client that left before it was accepted, is retried at once.
        if (error == EINTR || error == ECONNABORTED) continue;
        if (!isResourceShortage(error)) {
            jtPrintf(0, "Trelvo -- Accept failed: Error=%d\n", error);
            return false;
        }
        // Out of descriptors or memory for a moment: the connection waits in the queue until
        // a client goes. Said once per run.
        if (error != shortage) jtPrintf(0, "Trelvo -- Accept failed: Error=%d; waiting\n", error);
        shortage = error;
        sleepMs(tcpTimeLimits.acceptRetryMs);
    }
    // Taken into host order so the shifts print the most significant byte first: 0x0A000005 prints
    // as 10.0.0.5.
    std::uint32_t address = ntohl(peer.sin_addr.s_addr);
    char text[80];
    // A refused peer still returns true with dataSocket -1, so the caller can go on to accept the
    // next client.
    if (!peerAllowed(serverSettings, address)) {
        std::snprintf(text, sizeof text, "trelvo refused client IP Address:%u.%u.%u.%u\n", address >> 24,
                      (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
        jtPrintf(0, "Trelvo -- %s", text);
        writeToLogFile(text);
        ::close(s);
        device->dataSocket = -1;
        return true;
    }
    std::snprintf(text, sizeof text, "trelvo client IP Address:%u.%u.%u.%u\n", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    writeToLogFile(text);
    device->dataSocket = s;
    jtPrintf(kDebugInit, "Connected to remote\n");
    noDelay(s, "Trelvo -- setsockopt: TCP_NODELAY could not be set: Error=%d\n");
    return true;
}

bool closeTcp(DevIntf* device)
{
    // Only the data connection is closed; the listening socket stays. With dataSocket -1, a second
    // call does nothing.
    if (device->dataSocket >= 0) ::close(device->dataSocket);
    device->dataSocket = -1;
    return true;
}

int sendTcp(DevIntf* device, TcpMsgHeader* header, const char* buffer)
{
    unsigned char bytes[kHeaderSize];
    encodeHeader(*header, bytes);
    // Still two sends, but the header waits for its data, so the peer wakes once per message.
    if (!sendAll(device->dataSocket, bytes, sizeof bytes, header->dataLen > 0 ? MSG_MORE : 0)) {
        jtPrintf(0, "Trelvo -- sendTcp: sending Header: Error=%d\n", errno);
        return 0;
    }
    if (header->dataLen > 0 && !sendAll(device->dataSocket, buffer, header->dataLen)) {
        jtPrintf(0, "Trelvo -- sendTcp: sending Data: Error=%d\n", errno);
        return 0;
    }
    // sendRcvTcp compares this total with what it expected to decide whether the send succeeded.
    return kHeaderSize + static_cast<int>(header->dataLen);
}

int rcvTcp(DevIntf* device, TcpMsgHeader* header, char* buffer)
{
    // Saved before decodeHeader overwrites maxReplyLen with the sender's value.
    std::uint32_t capacity = header->maxReplyLen;
    unsigned char bytes[kHeaderSize];
    std::size_t received = 0;
    MessageClock clock = clockFor(device);
    Received r = receiveAll(device->dataSocket, reinterpret_cast<char*>(bytes), sizeof bytes, &received, &clock);
    if (r != kAllReceived) {
        // A close between two messages is the peer's normal end.
        header->dataLen = 0;
        // A close before any header byte gives status 0, the normal end. A close after 7 of the 20
        // bytes, a failure or a timeout gives kRcvHeaderIncomplete, and Ctrl-C gives
        // kRcvInterrupted.
        header->status = r == kPeerClosed && received == 0 ? 0 : r == kInterrupted ? kRcvInterrupted : kRcvHeaderIncomplete;
        if (r == kTimedOut) jtPrintf(0, "Trelvo -- message not complete within %u ms\n", clock.messageMs);
        return 0;
    }
    decodeHeader(bytes, header);
    // Checked before any data is read, so no more than capacity bytes are written into buffer.
    if (header->dataLen > capacity) {
        header->dataLen = 0;
        header->status = kRcvDataTooLong;
        return 0;
    }
    if (header->dataLen > 0) {
        r = receiveAll(device->dataSocket, buffer, header->dataLen, &received, &clock);
        if (r != kAllReceived) {
            header->dataLen = 0;
            header->status = r == kInterrupted ? kRcvInterrupted : kRcvDataIncomplete;
            if (r == kTimedOut) jtPrintf(0, "Trelvo -- message not complete within %u ms\n", clock.messageMs);
            return 0;
        }
    }
    return kHeaderSize + static_cast<int>(header->dataLen);
}

// A negative count returns 0. A count of 0 also returns 0, the same as a failure.
int rcvTcpBytes(DevIntf* device, char* buffer, int count)
{
    std::size_t received = 0;
    MessageClock clock = clockFor(device);
    if (count < 0 ||
        receiveAll(device->dataSocket, buffer, static_cast<std::size_t>(count), &received, &clock) != kAllReceived)
        return 0;
    return count;
}

// Returns the length of the reply's data, or 0 on any failure; an empty reply also gives 0.
std::uint32_t sendRcvTcp(DevIntf* device, std::uint32_t code, const void* request, std::uint32_t requestLength,
                         void* reply, std::uint32_t replyCapacity)
{
    // maxReplyLen tells the server how much reply data the asker can take.
    TcpMsgHeader header{kTcpRequest, code, requestLength, replyCapacity, 0};
    // After an abandoned request the connection is gone; it stays marked as the user left it.
    if (device->dataSocket < 0) {
        // max keeps kLinkAbandoned (2) instead of lowering it to 1.
        device->linkLost = std::max<std::uint32_t>(device->linkLost, 1);
        return 0;
    }
    startTime();
    if (sendTcp(device, &header, static_cast<const char*>(request)) != kHeaderSize + static_cast<int>(requestLength)) {
        device->linkLost = 1;
        return 0;
    }
    endTime("sendTcp");
    startTime();
    // rcvTcp takes the reply buffer's capacity from this field.
    header.maxReplyLen = replyCapacity;
    if (rcvTcp(device, &header, static_cast<char*>(reply)) == 0) {
        device->linkLost = 1;
        if (header.status == kRcvInterrupted) {
            device->linkLost = kLinkAbandoned;
            // The reply may still come: the connection is out of step and is not used again.
            jtPrintf(0, "Trelvo -- request abandoned (Ctrl-C); the link counts as lost\n");
            closeTcp(device);
            return 0;
        }
        // Other receive failures leave the socket open and linkLost at 1.
        jtPrintf(0, "Trelvo -- sendRcvTcp: rcvTcp: Error=%d\n", header.status);
        return 0;
    }
    endTime("rcvTcp");
    return header.dataLen;
}

}  // namespace trelvo
