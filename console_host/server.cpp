#include "server.h"

#include "diagnostics.h"
#include "dump_files.h"
#include "server_settings.h"
#include "tcp_device.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trelvo {

ServerLimits serverLimits;

namespace {

// One observer's connection. The thread owns the socket: the listener may only shut it down
// (which ends the thread's receive), and only while the thread still holds it, so it never
// touches a descriptor that has been closed and handed out again.
struct Client {
    int socket = -1;
    std::uint32_t peer = 0;
    bool owned = true;      // guarded by clientsMutex
    bool finished = false;  // guarded by clientsMutex
    DevIntf front{};        // copies of the live records
    DevIntf back{};
    std::thread thread;
};

std::mutex clientsMutex;


void releaseSocket(Client* c)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    if (c->owned) ::close(c->socket);
    c->owned = false;
}

// True when the connection was still open and has been ended.
bool endConnection(Client* c)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    if (!c->owned) return false;
    jtPrintf(kDebugInit, "PREV: close socket %d\n", c->socket);
    ::shutdown(c->socket, SHUT_RDWR);
    return true;
}

bool finished(const Client* c)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    return c->finished;
}

bool isReceiveError(std::int32_t status)
{
    return status == kRcvHeaderIncomplete || status == kRcvDataTooLong || status == kRcvDataIncomplete;
}

// Answers requests until the client goes or a transfer fails.
void serveRequests(DevIntf* front, DevIntf* back, char* reply)
{
    char request[kMaxRequestData];
    TcpMsgHeader header{};
    for (;;) {
        header.maxReplyLen = kMaxRequestData;
        if (!front->rcv(front, &header, request)) {
            if (isReceiveError(header.status)) jtPrintf(0, "Error in reading TCP pipe\n");
            return;
        }
        std::uint32_t count = 0;
        std::int32_t status = 0;
        if (header.kind != kTcpRequest) {
            jtPrintf(0, "Trelvo: message kind %u is not a request\n", header.kind);
            status = kTcpRefused;
        } else if (header.maxReplyLen <= kMaxReplyData) {
            jtPrintf(kDebugTransfer, "Ioctl Rcvd from Remote:ioctl=%d(0x%x), sendLen=%d(0x%x), rcvLen=%d(0x%x)\n",
                     header.code, header.code, header.dataLen, header.dataLen, header.maxReplyLen, header.maxReplyLen);
            startTime();
            count = back->sendRcv(back, header.code, request, header.dataLen, reply, header.maxReplyLen);
            count = std::min(count, header.maxReplyLen);
            endTime("Reading From jtrace driver");
            jtPrintf(kDebugTransfer, "rcvLen from Jtrace Driver=%d(%x)\n", count, count);
        } else {
            jtPrintf(0, "Trelvo: rcvLen %d exceeds maximum\n", header.maxReplyLen);
            status = kTcpRefused;
        }
        TcpMsgHeader answer{kTcpReply, header.code, count, 0, status};
        startTime();
        if (!front->send(front, &answer, reply)) {
            jtPrintf(0, "Error in Sending through TCP pipe\n");
            return;
        }
        endTime("Send time");
        jtPrintf(kDebugTransfer, "Response sent(len=%d).\n", count);
    }
}

void redirectThread(Client* c)
{
    jtPrintf(kDebugInit, "redirectThread - socket %d\n", c->socket);
    DevIntf* front = &c->front;
    DevIntf* back = &c->back;
    front->dataSocket = c->socket;
    front->self = front;
    back->self = back;
    front->peer = back;
    back->peer = front;
    if (back->open(back)) {
        std::unique_ptr<char[]> reply(new (std::nothrow) char[kMaxReplyData]);
        if (reply) serveRequests(front, back, reply.get());
        else jtPrintf(0, "Trelvo: Out of memory error when allocating space for rspBuf_p in redirectThread().\n");
        jtPrintf(kDebugInit, "Exit: close socket %d\n", c->socket);
        releaseSocket(c);
        back->close(back);
    } else {
        releaseSocket(c);
    }
    std::lock_guard<std::mutex> lock(clientsMutex);
    c->finished = true;
}

using ClientList = std::vector<std::shared_ptr<Client>>;

// Joins the threads that have ended and forgets their clients.
void reap(ClientList* clients, std::map<std::uint32_t, std::deque<std::shared_ptr<Client>>>* remembered)
{
    for (auto it = clients->begin(); it != clients->end();) {
        if (!finished(it->get())) {
            ++it;
            continue;
        }
        (*it)->thread.join();
        it = clients->erase(it);
    }
    for (auto it = remembered->begin(); it != remembered->end();) {
        std::erase_if(it->second, [](const std::shared_ptr<Client>& c) { return finished(c.get()); });
        it = it->second.empty() ? remembered->erase(it) : std::next(it);
    }
}

std::uint32_t peerOf(int socket)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return 0;
    return ntohl(peer.sin_addr.s_addr);
}

// One client more than the server serves at once: logged like a refused peer, and closed.
void refuseOverLimit(int socket)
{
    std::uint32_t address = peerOf(socket);
    char text[128];
    std::snprintf(text, sizeof text, "trelvo refused client IP Address:%u.%u.%u.%u (%u clients served at once)\n",
                  address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF,
                  serverSettings.maxClients);
    jtPrintf(0, "Trelvo -- %s", text);
    writeToLogFile(text);
    ::close(socket);
}

}  // namespace

int redirectMainLoop(ConsIntf* row)
{
    DevIntf* front = row->front;
    if (!front->open(front)) return -1;  // the role could not start: the reason has been printed
    ClientList clients;
    // The live clients of each peer address, oldest first.
    std::map<std::uint32_t, std::deque<std::shared_ptr<Client>>> remembered;
    bool failed = false;
    for (unsigned accepted = 0; serverLimits.clients == 0 || accepted < serverLimits.clients; ++accepted) {
        reap(&clients, &remembered);
        if (!acceptTcp(front)) {
            failed = true;
            break;
        }
        int socket = front->dataSocket;
        front->dataSocket = -1;
        if (socket < 0) continue;  // a refused peer
        reap(&clients, &remembered);
        if (clients.size() >= serverSettings.maxClients) {
            refuseOverLimit(socket);
            continue;
        }

        auto client = std::make_shared<Client>();
        client->socket = socket;
        client->peer = peerOf(socket);
        client->front = *front;
        client->back = *row->back;
        std::deque<std::shared_ptr<Client>>& mine = remembered[client->peer];
        // The oldest connection of this peer is ended, not waited for: its thread goes when
        // its receive fails, and nobody else waits meanwhile.
        if (mine.size() >= static_cast<std::size_t>(kRememberedClients)) {
            endConnection(mine.front().get());
            mine.pop_front();
        }
        try {
            client->thread = std::thread(redirectThread, client.get());
            clients.push_back(client);
            mine.push_back(client);
        } catch (const std::system_error&) {
            releaseSocket(client.get());
        }
    }
    ::close(front->listenSocket);
    front->listenSocket = -1;
    // The listener is gone; clients are served to their end, unless it failed.
    if (failed)
        for (auto& c : clients) endConnection(c.get());
    for (auto& c : clients) c->thread.join();
    return 0;
}

}  // namespace trelvo
