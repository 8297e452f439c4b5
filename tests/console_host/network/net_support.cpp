/*
 * Runs test programs as child processes through posix_spawn, writing their standard output and
 * error into files of a private TempDir and, on request, feeding standard input through a pipe.
 * running, wait and kill reap the child and record its exit status and ending signal. Loopback
 * socket helpers sit beside it: freePort picks a port, listening reads /proc/net/tcp,
 * listenOnLoopback opens a listener, and RawClient frames requests with a five-word header and
 * reads replies of the same shape. The Roles fixture ties these together: SetUp builds the image,
 * picks a port and derives the environment, which startServer and run hand to every program they
 * spawn.
 */
#include "net_support.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nettest {

Process::Process(const std::string& program, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment, const std::string& dir, bool withInput)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int pipeFds[2] = {-1, -1};
    // The read end becomes the child's descriptor 0 through dup2, and the copy dup2 makes does not
    // carry O_CLOEXEC. O_CLOEXEC keeps the pipe's own descriptors out of the child. If pipe2
    // fails, the child reads /dev/null, as it does without input.
    if (withInput && ::pipe2(pipeFds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&fa, pipeFds[0], 0);
        input_ = pipeFds[1];
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    // Both files are truncated at each start and live in this object's own io_ folder, so out()
    // and err() show only this child's output.
    posix_spawn_file_actions_addopen(&fa, 1, io_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, io_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // addchdir_np is a glibc extension; only the child starts in dir, and the test's own working
    // folder stays unchanged.
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());

    // The char* arrays point into env and argCopy, which must stay alive until posix_spawn
    // returns. argCopy exists because argv is const, while posix_spawn takes non-const char*.
    std::vector<std::string> env = hosttest::environmentWith(environment);
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    // When the spawn fails, pid_ stays -1, so running() is false at once and wait() returns
    // status_, which is still -1.
    if (posix_spawn(&pid_, program.c_str(), &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops its copy of the read end, so the child sees end of file once closeInput
    // closes the write end.
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
}

Process::~Process()
{
    // Input is closed first. A child still running after that is sent SIGKILL and reaped in
    // kill(), so none is left behind.
    closeInput();
    if (running()) kill();
}

void Process::write(const std::string& text)
{
    const char* at = text.data();
    std::size_t left = text.size();
    // Loops over partial writes. It stops quietly on an error or a zero return and leaves the rest
    // unwritten; after closeInput it writes nothing.
    while (input_ >= 0 && left > 0) {
        ssize_t n = ::write(input_, at, left);
        if (n <= 0) break;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

void Process::closeInput()
{
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

bool Process::running()
{
    if (pid_ < 0) return false;
    int status = 0;
    // WNOHANG makes this a check rather than a wait, and r == 0 means the child has not ended yet.
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) {
        // An exit gives its code (exit(3) gives 3); a signal gives -1 here and the signal number
        // in signal_ (SIGTERM gives 15).
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // Reached after a reap or a waitpid error; either way pid_ becomes -1, so later calls return
    // false without asking the kernel again.
    pid_ = -1;
    return false;
}

int Process::wait(std::chrono::milliseconds limit)
{
    // Polls running() every 20 ms through waitFor. On timeout the child is killed and -1 is
    // returned whatever status it might have had.
    if (!waitFor([this] { return !running(); }, limit)) {
        kill();
        return -1;
    }
    return status_;
}

void Process::signal(int number)
{
    if (pid_ >= 0) ::kill(pid_, number);
}

void Process::kill()
{
    // After SIGKILL the blocking waitpid reaps the child. status_ becomes -1 and signal_ keeps its
    // previous value.
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = -1;
    pid_ = -1;
}

std::string Process::out() const { return hosttest::slurp(io_.file("out")); }
std::string Process::err() const { return hosttest::slurp(io_.file("err")); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The condition is checked before the deadline, so it runs at least once, and it succeeds
        // even with a zero limit when it already holds.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::uint16_t freePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t size = sizeof a;
    std::uint16_t port = 0;
    // Binding port 0 lets the kernel choose an unused port, which getsockname reads back. The
    // socket is closed before returning, so the port is only known to have been free. The result
    // is 0 when bind or getsockname fails.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool listening(std::uint16_t port)
{
    // Lines "sl local rem st ...": local as HEXADDR:HEXPORT, state 0A is LISTEN.
    std::istringstream table(hosttest::slurp("/proc/net/tcp"));
    std::string line;
    char wanted[16];
    // The table shows ports as four upper-case hex digits, so 8080 becomes ":1F90", matched
    // against the last five characters of the local field. Only the IPv4 table is read.
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The size check keeps the five-character compare in range for short or empty fields, such
        // as a blank line.
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0 && state == "0A") return true;
    }
    return false;
}

int listenOnLoopback(std::uint16_t port, int backlog)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(s, backlog) == 0) return s;
    ::close(s);
    return -1;
}

std::vector<std::string> environmentFor(const TempDir& dir, const std::string& image)
{
    // Every file path points into dir, so each test's registry, events, dumps and units stay in
    // its own folder.
    return {"JTRACE_IMAGE=" + image,
            "TESSAN_REGISTRY=" + dir.file("registry.ini"),
            "TESSAN_EVENTS=" + dir.file("events"),
            "TRELVO_DUMP_DIR=" + dir.file("dumps"),
            "TRELVO_DUMP_LOG=",
            "TRELVO_JTRACE_OPEN_ATTEMPTS=1",
            "TESSAN_UNIT_DIR=" + dir.file("units"),
            "TESSAN_SYSTEMCTL=" + dir.file("no-systemctl"),
            "NOTIFY_SOCKET="};
}

void setRegistry(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& values)
{
    // The registry library is pointed at the test's file only during the writes and is reset
    // afterwards. A failed write is reported with its name, and the remaining values are still
    // written.
    registry::setPath(dir.file("registry.ini"));
    for (const auto& [name, text] : values)
        EXPECT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", name, text), 0) << name;
    registry::setPath("");
}

RawClient::RawClient(std::uint16_t port, const char* from, const char* to)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to from with port 0 gives the connection that source address on loopback and a port
    // the kernel chooses.
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, to, &a.sin_addr);
    a.sin_port = htons(port);
    // After any failed bind or connect, fd_ is -1 and connected() is false. send then fails on the
    // closed descriptor.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() { close(); }

void RawClient::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RawClient::send(std::uint32_t kind, std::uint32_t code, const std::vector<std::uint8_t>& data,
                     std::uint32_t maxReply)
{
    // x86 order: the test runs on a little-endian host, as the programs do.
    std::uint32_t header[5] = {kind, code, static_cast<std::uint32_t>(data.size()), maxReply, 0};
    // The 20 header bytes are five 32-bit words in host order, the last one a zero status. For
    // example, request(7, {1,2}, 64) sends the words 1,7,2,64,0 followed by 2 data bytes, 22 bytes
    // in one send.
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(header), reinterpret_cast<std::uint8_t*>(header) + 20);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // MSG_NOSIGNAL turns a closed peer into a failed return instead of SIGPIPE. A short send
    // counts as failure and is not retried.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RawClient::sendBytes(const void* bytes, std::size_t count)
{
    return ::send(fd_, bytes, count, MSG_NOSIGNAL) == static_cast<ssize_t>(count);
}

namespace {

bool receiveExactly(int fd, void* buffer, std::size_t count)
{
    std::size_t got = 0;
    pollfd p{fd, POLLIN, 0};
    while (got < count) {
        // Each poll waits up to 20 seconds for more bytes. A timeout, an error or an end of stream
        // returns false and leaves the buffer partly filled.
        if (::poll(&p, 1, 20000) <= 0) return false;
        ssize_t n = ::recv(fd, static_cast<char*>(buffer) + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Reply RawClient::receive()
{
    Reply r;
    std::uint32_t header[5];
    // An incomplete header returns a default Reply, whose ok is false.
    if (!receiveExactly(fd_, header, sizeof header)) return r;
    r.kind = header[0];
    r.code = header[1];
    r.dataLen = header[2];
    r.maxReplyLen = header[3];
    r.status = static_cast<std::int32_t>(header[4]);
    r.data.resize(r.dataLen);
    // A dataLen above 65536 makes ok false without reading the data; otherwise ok needs every data
    // byte.
    r.ok = r.dataLen <= 65536 && receiveExactly(fd_, r.data.data(), r.dataLen);
    return r;
}

Reply RawClient::request(std::uint32_t code, const std::vector<std::uint8_t>& data, std::uint32_t maxReply)
{
    // Requests always use kind 1. A failed send returns a default Reply without waiting for an
    // answer.
    if (!send(1, code, data, maxReply)) return {};
    return receive();
}

bool RawClient::closedByServer(std::chrono::milliseconds limit)
{
    pollfd p{fd_, POLLIN, 0};
    // Only a readable socket within the limit is examined further. An end of stream (recv returns
    // 0) or a reset counts as closed. A data byte instead gives false, and that byte is consumed.
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char c;
    ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

std::vector<std::uint8_t> expressionRequest(const std::string& text)
{
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // The text is sent with a terminating zero byte, so "x" becomes {'x', 0}.
    data.push_back(0);
    return data;
}

std::vector<std::uint8_t> memoryRequest(std::uint32_t space, std::uint64_t address, std::uint32_t length)
{
    // Layout in host order: space at offset 0, zeros at 4–7, address at 8, length at 16, and zeros
    // at 20–23.
    std::uint8_t bytes[24] = {};
    std::memcpy(bytes, &space, 4);
    std::memcpy(bytes + 8, &address, 8);
    std::memcpy(bytes + 16, &length, 4);
    return {bytes, bytes + 24};
}


void Roles::SetUp()
{
    // The image is built before env because environmentFor puts the image path into the
    // environment.
    image = hosttest::buildFixtureImage(dir);
    port = freePort();
    env = environmentFor(dir, image);
}

void Roles::setVariable(const std::string& name, const std::string& value)
{
    // The match includes the "=", so setting "A" does not remove "AB=...". Every earlier entry for
    // the name is dropped, and the new one is appended.
    std::erase_if(env, [&](const std::string& v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
    env.push_back(name + "=" + value);
}

std::unique_ptr<Process> Roles::startServer(unsigned clients, const std::vector<std::string>& moreEnvironment)
{
    std::vector<std::string> e = env;
    // The accept limit and moreEnvironment come after env. moreEnvironment therefore follows any
    // entry it repeats.
    e.push_back("TRELVO_ACCEPT_LIMIT=" + std::to_string(clients));
    e.insert(e.end(), moreEnvironment.begin(), moreEnvironment.end());
    auto server = std::make_unique<Process>(TRELVO_PROGRAM,
                                            std::vector<std::string>{TRELVO_PROGRAM, "-i", "S", "-t", std::to_string(port)},
                                            e, dir.path());
    // Waiting ends as soon as the server listens or has exited, so a server that fails at start
    // does not use up the whole 60 seconds. The caller still receives the Process and can read its
    // status.
    EXPECT_TRUE(waitFor([&] { return listening(port) || !server->running(); })) << server->out();
    return server;
}

hosttest::Outcome Roles::run(const std::vector<std::string>& args, const std::string& input)
{
    std::vector<std::string> argv{TRELVO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p(TRELVO_PROGRAM, argv, env, dir.path(), true);
    // All input is written and then closed before waiting, so the program sees end of input. A run
    // longer than 60 seconds is killed and reports status -1.
    p.write(input);
    p.closeInput();
    hosttest::Outcome r;
    r.status = p.wait(std::chrono::seconds(60));
    r.out = p.out();
    r.err = p.err();
    return r;
}

}  // namespace nettest
