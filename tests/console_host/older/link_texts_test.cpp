// The older program's own texts of its link and its target side: a reply cut short by the server,
// and the cache window's symbol addresses under debug bit 8, in 32 bits.
#include "net_support.h"
#include "older_support.h"
#include "regex_text.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using oldertest::Outcome;
using oldertest::TempDir;

// Reads exactly count bytes; false when the peer closed first.
bool readExactly(int s, void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    for (std::size_t done = 0; done < count;) {
        ssize_t n = ::recv(s, bytes + done, count - done, 0);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A server on the port that takes the first whole request of its one observer and then closes the
// connection without an answer.
class ClosingServer {
public:
    explicit ClosingServer(std::uint16_t port) : listener_(nettest::listenOnLoopback(port, 1))
    {
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~ClosingServer()
    {
        if (listener_ < 0) return;
        // Unblocks an accept that never came.
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    bool bound() const { return listener_ >= 0; }
    bool tookRequest() const { return tookRequest_; }

private:
    void serve()
    {
        int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) return;
        std::uint8_t header[20];
        if (readExactly(s, header, sizeof header)) {
            // The header's words are little-endian; the data length is the third.
            std::uint32_t dataLen = header[8] | header[9] << 8 | header[10] << 16 | std::uint32_t{header[11]} << 24;
            std::vector<char> data(dataLen);
            tookRequest_ = readExactly(s, data.data(), data.size());
        }
        ::close(s);
    }
    int listener_;
    std::atomic<bool> tookRequest_{false};
    std::thread thread_;
};

TEST(OlderLink, AReplyCutShortByTheServerIsReportedWithTheSocketError)
{
    TempDir dir;
    std::string image = oldertest::buildImage(dir);
    std::uint16_t port = nettest::freePort();
    registry::setPath(dir.file("registry.ini"));
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "tcpPort", std::to_string(port)), 0);
    registry::setPath("");
    ClosingServer server(port);
    ASSERT_TRUE(server.bound());

    // -n: the observer does not connect again after the lost link.
    nettest::Process observer(TRELVO32_PROGRAM, {TRELVO32_PROGRAM, "-r", "127.0.0.1", "-n"},
                              oldertest::environmentFor(dir, image), dir.path(), true);
    observer.write("dd 0x10000000 L1\nq\n");
    observer.closeInput();
    EXPECT_NE(observer.wait(), -1) << observer.out();
    EXPECT_TRUE(server.tookRequest());
    // A close is a receive of no bytes, without a socket error.
    EXPECT_NE(observer.out().find("Trelvo -- rcvTcpBytes: Error=0\n"), std::string::npos) << observer.out();
    EXPECT_EQ(observer.out().find("Socket closed gracefully"), std::string::npos) << observer.out();
}

TEST(OlderTargetSide, TheCacheWindowsSymbolAddressesInThirtyTwoBits)
{
    TempDir dir;
    std::string image = oldertest::buildImage(dir);
    Outcome r = oldertest::runLocal(dir, image,
                                    "? veridador!CacheMemVA\n"
                                    "? veridador!CacheMemVAEnd\n"
                                    "? veridador!user_context_memory_offset\n"
                                    "dd 0x10000004 L1\n"
                                    "q\n",
                                    {"-d", "8"});
    EXPECT_EQ(r.status, 0) << r.out;
    testkit::RegexMatch m;
    ASSERT_TRUE(testkit::regexSearch(r.out, "> 0x([0-9A-F]{8})\n> 0x([0-9A-F]{8})\n> 0x([0-9A-F]{8})\n", &m))
        << r.out;
    char line[128];
    std::snprintf(line, sizeof line, "Addresses:Va=0x%x,VaEnd=0x%x,offset=0x%x\n",
                  static_cast<unsigned>(std::stoul(m[1], nullptr, 16)), static_cast<unsigned>(std::stoul(m[2], nullptr, 16)),
                  static_cast<unsigned>(std::stoul(m[3], nullptr, 16)));
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
}

}  // namespace
