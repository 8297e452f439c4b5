// Helpers of the network tests: programs running beside the test, a free loopback port, a raw
// client that speaks the message format, and waiting for a condition.
#pragma once

#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nettest {

using hosttest::TempDir;

// A program started in the background; killed (by its id) if still running at destruction.
class Process {
public:
    // Standard input is a pipe when withInput is set, else empty; output goes to files.
    Process(const std::string& program, const std::vector<std::string>& argv,
            const std::vector<std::string>& environment, const std::string& dir, bool withInput = false);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void write(const std::string& text);
    void closeInput();
    // The exit status, or -1 when it did not end in time (it is then killed) or ended by a signal.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // The signal that ended it (once wait returned), 0 when none did.
    int endSignal() const { return signal_; }
    void kill();
    void signal(int number);
    bool running();
    pid_t pid() const { return pid_; }
    std::string out() const;
    std::string err() const;

private:
    TempDir io_;
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
    int signal_ = 0;
};

// True when the condition held within the limit, polled every 20 ms.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

// A port that was free on 127.0.0.1 a moment ago.
std::uint16_t freePort();
// Some socket listens on that port (the kernel's table of TCP sockets says so).
bool listening(std::uint16_t port);
// A socket listening on 127.0.0.1 at port with backlog (the address reusable at once); -1 when it
// cannot bind or listen.
int listenOnLoopback(std::uint16_t port, int backlog);

// The environment every test program gets: its registry, image, events and dump files in dir.
std::vector<std::string> environmentFor(const TempDir& dir, const std::string& image);

// Writes name=value lines into the registry file under the program's key.
void setRegistry(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& values);

struct Reply {
    bool ok = false;  // a whole header (and its data) came
    std::uint32_t kind = 0, code = 0, dataLen = 0, maxReplyLen = 0;
    std::int32_t status = 0;
    std::vector<std::uint8_t> data;
};

// A raw connection to the server, optionally from another loopback address.
class RawClient {
public:
    explicit RawClient(std::uint16_t port, const char* from = nullptr, const char* to = "127.0.0.1");
    ~RawClient();
    bool connected() const { return fd_ >= 0; }
    void close();
    bool send(std::uint32_t kind, std::uint32_t code, const std::vector<std::uint8_t>& data, std::uint32_t maxReply);
    // Bytes as they are, such as part of a message.
    bool sendBytes(const void* bytes, std::size_t count);
    Reply receive();
    Reply request(std::uint32_t code, const std::vector<std::uint8_t>& data, std::uint32_t maxReply);
    // True when the server ended the connection (end of stream or reset) within the limit.
    bool closedByServer(std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    int fd_ = -1;
};

// Request data of the device requests.
std::vector<std::uint8_t> expressionRequest(const std::string& text);
std::vector<std::uint8_t> memoryRequest(std::uint32_t space, std::uint64_t address, std::uint32_t length);

using hosttest::normalised;

// A private folder with the fixture image, a free port and the programs' environment.
class Roles : public ::testing::Test {
protected:
    void SetUp() override;
    // The console server (-i S) on the port, stopping after that many accepted connections;
    // returns once it listens.
    std::unique_ptr<Process> startServer(unsigned clients, const std::vector<std::string>& moreEnvironment = {});
    // The program with these arguments after its name, input on standard input.
    hosttest::Outcome run(const std::vector<std::string>& args, const std::string& input = "");
    // Replaces the variable in env, or adds it.
    void setVariable(const std::string& name, const std::string& value);
    std::vector<std::string> observerArgs() const { return {"-r", "127.0.0.1", "-t", std::to_string(port)}; }

    TempDir dir;
    std::string image;
    std::uint16_t port = 0;
    std::vector<std::string> env;
};

}  // namespace nettest
