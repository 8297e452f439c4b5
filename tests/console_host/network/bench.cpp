// Load benchmark of the target read paths (not a test): each path measured in the same run
// beside the limit of its medium, and the ratio printed.
//   local console (trelvo -i l, through the extension's read callback) against a plain pread
//     loop over the same image bytes, both in 4096-byte requests;
//   one and eight observers through one console server (trelvo -i S) against a plain loopback
//     request/response server of its own, both driven by the same small client with the
//     protocol's message sizes (a 20-byte header and a 24-byte read request, a 20-byte header and
//     4096 bytes back), and again with the largest request data the server accepts (256 bytes);
//   one observer console (trelvo -r, through the extension) against one plain client.
// Each measurement runs in rounds, host and plain side by side; the median of the rounds'
// ratios counts, which a machine busy with other work disturbs least.
// Usage: trelvo_net_bench [rounds, 5] [seconds per loopback measurement, 1.0]
#include "net_support.h"
#include "regex_text.h"

#include "jtrace/device.h"
#include "jtrace/image.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Virtual base of the random 64 MiB region that every path reads.
constexpr std::uint64_t kRegion = 0xFFFFF80010000000ULL;
constexpr std::uint64_t kBytes = 64ULL << 20;
constexpr std::uint32_t kPiece = 4096;           // the largest reply a server sends
constexpr std::uint32_t kReadRequest = 24;       // a read request record
constexpr std::uint32_t kLargestRequest = 256;   // the largest request data a server receives
// Sent as the second header word, which the plain server echoes back in its reply.
constexpr std::uint32_t kReadCode = 0x73224;
// Number of clients in the multi-observer cases.
constexpr int kObservers = 8;

// MiB per second, and 0 for a zero time. For example, 64 MiB in 0.5 s gives 128.
double mib(double bytes, double seconds) { return seconds > 0 ? bytes / (1 << 20) / seconds : 0; }

// Sums whole 8-byte words with wrap-around; trailing bytes that do not fill a word are left out,
// so 12 bytes add just one word. It checks that each path read the same bytes.
std::uint64_t wordSum(const std::uint8_t* bytes, std::size_t length)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        sum += word;
    }
    return sum;
}

std::string buildImage(const nettest::TempDir& dir, std::vector<std::uint8_t>* bytes)
{
    jtrace::ImageBuilder b;
    // A module that fails to map is left out without a message.
    for (auto [file, base] : {std::pair{FIXTURE_DIR "/veridador.sys", hosttest::kVeridadorBase},
                              std::pair{FIXTURE_DIR "/nt.sys", hosttest::kNtBase}}) {
        jtrace::PeModule module;
        std::string error;
        if (jtrace::mapPeModule(file, base, &module, &error)) {
            b.addBytes(jtrace::kSpaceVirtual, base, std::move(module.memory));
            b.addDriver(file, base);
        }
    }
    bytes->resize(kBytes);
    // The fixed seed gives the same bytes on every run. kBytes is a multiple of 8, so every word
    // fits.
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < kBytes; i += 8) {
        std::uint64_t word = random();
        std::memcpy(bytes->data() + i, &word, sizeof word);
    }
    // The region is copied into the image; the caller keeps bytes to serve replies and check them.
    b.addBytes(jtrace::kSpaceVirtual, kRegion, std::vector<std::uint8_t>(*bytes));
    std::string path = dir.file("bench.img");
    std::string error;
    // A failed write is printed but the path is still returned, and the reads that follow then
    // fail their checks.
    if (!b.write(path, &error)) std::fprintf(stderr, "image: %s\n", error.c_str());
    return path;
}

// ---- the local side ----

struct Timed {
    bool ok = false;
    double seconds = 0;
    // Rate is 0 unless the run was ok.
    double rate() const { return ok ? mib(double(kBytes), seconds) : 0; }
};

// The plain read loop: the region's bytes read from the image file in 4096-byte requests.
Timed plainReadLoop(const std::string& image, std::uint64_t expected)
{
    Timed t;
    std::string error;
    auto opened = jtrace::Image::open(image, false, &error);
    if (!opened) return t;
    std::uint64_t offset = 0;
    // Finds the region's offset in the image file; it stays 0 when no region starts at kRegion.
    for (const jtrace::Region& r : opened->regions())
        if (r.base == kRegion) offset = r.fileOffset;
    int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return t;
    std::vector<std::uint8_t> buffer(kPiece);
    std::uint64_t sum = 0;
    // Only the read loop is timed, not the opening of the image.
    auto start = Clock::now();
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < kBytes; done += kPiece) {
        // Every read must return the full 4096 bytes, and the final sum must equal expected, for
        // the run to count as ok.
        ok = ::pread(fd, buffer.data(), kPiece, static_cast<off_t>(offset + done)) == kPiece;
        sum += wordSum(buffer.data(), kPiece);
    }
    t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    t.ok = ok && sum == expected;
    return t;
}

// A trelvo console running "!readsum" over the region; its own timing of the reads.
Timed hostReadsum(const nettest::TempDir& dir, const std::vector<std::string>& env,
                  const std::vector<std::string>& roleArgs, std::uint64_t expected)
{
    std::vector<std::string> argv{TRELVO_PROGRAM};
    argv.insert(argv.end(), roleArgs.begin(), roleArgs.end());
    // The console reads its commands from commands.txt, relative to dir, which is its working
    // folder.
    argv.insert(argv.end(), {"-f", "commands.txt"});
    nettest::Process run(TRELVO_PROGRAM, argv, env, dir.path());
    // Waits up to five minutes for the console to end.
    run.wait(std::chrono::minutes(5));
    testkit::RegexMatch m;
    std::string out = run.out();
    Timed t;
    // The extension prints its byte count, its time in microseconds and a hex sum. The run counts
    // only if the count covers the whole region and the sum matches.
    if (testkit::regexSearch(out, R"(readsum bytes=(\d+) us=(\d+) sum=(\w+))", &m) &&
        std::stoull(m[1]) == kBytes) {
        t.seconds = std::stod(m[2]) / 1e6;
        t.ok = std::stoull(m[3], nullptr, 16) == expected;
    }
    if (!t.ok) std::fprintf(stderr, "the console's read failed:\n%s", out.c_str());
    return t;
}

// ---- the loopback side ----

bool receiveExactly(int fd, void* buffer, std::size_t count)
{
    auto* at = static_cast<char*>(buffer);
    while (count > 0) {
        // Interrupted calls are retried. An error, or the peer closing (a result of 0), ends with
        // false.
        ssize_t n = ::recv(fd, at, count, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sendExactly(int fd, const void* data, std::size_t count)
{
    const auto* at = static_cast<const char*>(data);
    while (count > 0) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send fails instead.
        ssize_t n = ::send(fd, at, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void noDelay(int fd)
{
    int on = 1;
    // Turns off send coalescing so each small request leaves at once. The result is not checked.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The plain server: one thread per connection, each request answered from memory with one send
// of the header and the 4096 bytes.
class PlainServer {
public:
    explicit PlainServer(const std::vector<std::uint8_t>& bytes) : bytes_(bytes)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Port 0 lets the system pick a free loopback port, and getsockname reads it back.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                // The loop ends once accept fails, which the destructor causes by shutting down
                // the listening socket.
                int s = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (s < 0) return;
                noDelay(s);
                connections_.emplace_back([this, s] { serve(s); });
            }
        });
    }
    ~PlainServer()
    {
        ::shutdown(listen_, SHUT_RDWR);
        // The acceptor is joined before connections_ is walked, since only the acceptor adds to
        // it. Each connection thread ends when its client closes.
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& t : connections_) t.join();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }

private:
    void serve(int s)
    {
        std::uint32_t header[5];
        std::uint8_t request[kLargestRequest];
        std::vector<std::uint8_t> reply(20 + kPiece);
        // A request is a 20-byte header whose third word gives the data length. A length above 256
        // or below the 24-byte read record ends the connection.
        while (receiveExactly(s, header, sizeof header) && header[2] <= sizeof request &&
               receiveExactly(s, request, header[2]) && header[2] >= kReadRequest) {
            std::uint64_t address;
            // The address is the 8 bytes at offset 8 of the read record.
            std::memcpy(&address, request + 8, sizeof address);
            // Any address is folded into the region; for example, kRegion + 4096 gives at = 4096.
            std::uint64_t at = (address - kRegion) % kBytes;
            // The reply length is the smallest of the asked length, 4096, and what is left of the
            // region.
            std::uint32_t length = std::min<std::uint64_t>({header[3], kPiece, kBytes - at});
            // In the reply header, the second word echoes the request's, the third is the length
            // and the fifth is 0, which the clients check.
            std::uint32_t answer[5] = {0, header[1], length, 0, 0};
            std::memcpy(reply.data(), answer, sizeof answer);
            std::memcpy(reply.data() + 20, bytes_.data() + at, length);
            // Header and data go out in a single send.
            if (!sendExactly(s, reply.data(), 20 + length)) break;
        }
        ::close(s);
    }

    const std::vector<std::uint8_t>& bytes_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // only the acceptor adds, before the destructor joins
};

// One client of the load: connected from its own loopback address, reading 4096-byte pieces
// one after the other and checking each against the image bytes.
int connectFrom(std::uint16_t port, int index)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(index));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        // Returns -1 when bind or connect fails; drive counts that client as failed.
        return -1;
    }
    noDelay(fd);
    return fd;
}

struct Load {
    bool ok = true;
    std::vector<double> rates;  // MiB/s of each client
    double total() const
    {
        double sum = 0;
        for (double r : rates) sum += r;
        return sum;
    }
    // The slowest client against the average of all.
    double fairness() const
    {
        // Slowest rate over the mean: rates 100, 100, 50 and 150 give 50 / 100 = 0.5. The result
        // is 0 when there are no rates or their total is 0.
        return rates.empty() || total() <= 0 ? 0 : *std::min_element(rates.begin(), rates.end()) / (total() / rates.size());
    }
};

Load drive(std::uint16_t port, int clients, std::uint32_t requestData, double seconds,
           const std::vector<std::uint8_t>& bytes)
{
    Load load;
    load.rates.assign(clients, 0);
    std::vector<int> fds;
    // All connections are made before any thread starts measuring.
    for (int i = 0; i < clients; ++i) fds.push_back(connectFrom(port, i));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, stop{false}, failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            int fd = fds[i];
            std::vector<std::uint8_t> request(20 + requestData, 0);
            std::uint32_t header[5] = {1, kReadCode, requestData, kPiece, 0};
            std::memcpy(request.data(), header, sizeof header);
            std::uint8_t reply[kPiece];
            std::uint64_t count = 0;
            // Each client starts in its own slice of the region, rounded down to a multiple of
            // 4096. With 8 clients, client 1 starts at 8 MiB.
            std::uint64_t at = static_cast<std::uint64_t>(i) * (kBytes / clients) / kPiece * kPiece;
            // Each thread counts itself ready, then spins until go, so all clients start their
            // clocks together.
            ++ready;
            while (!go) std::this_thread::yield();
            auto start = Clock::now();
            while (fd >= 0 && !stop) {
                jtrace::JtraceMemRequest r{jtrace::kSpaceVirtual, 0, kRegion + at, kPiece, 0};
                std::memcpy(request.data() + 20, &r, sizeof r);
                std::uint32_t answer[5];
                // A round trip counts only if the reply is a full piece, its fifth header word is
                // 0 and its bytes equal the image's at the same offset. Any other reply fails the
                // whole load.
                if (!sendExactly(fd, request.data(), request.size()) || !receiveExactly(fd, answer, sizeof answer) ||
                    answer[2] != kPiece || answer[4] != 0 || !receiveExactly(fd, reply, kPiece) ||
                    std::memcmp(reply, bytes.data() + at, kPiece) != 0) {
                    failed = true;
                    break;
                }
                ++count;
                // Wraps back to the start of the region when it reaches the end.
                at = (at + kPiece) % kBytes;
            }
            double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // Each thread writes only its own element of rates, and the elements are read only
            // after the join.
            load.rates[i] = mib(double(count) * kPiece, elapsed);
            if (fd < 0) failed = true;
        });
    while (ready < clients) std::this_thread::yield();
    go = true;
    // The measurement lasts the given seconds from go to stop. A client in the middle of a round
    // trip finishes it before it sees stop.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& t : threads) t.join();
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    load.ok = !failed;
    return load;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    // For example, {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The rounds of one path. Host and plain run side by side in each round, so a round's ratio
// sees the same load on the machine; the median over the rounds is what counts.
struct Rounds {
    std::vector<double> host, plain, ratios, fairness, plainFairness;
    bool ok = true;
    void add(double h, double p)
    {
        host.push_back(h);
        plain.push_back(p);
        // A plain rate of 0 records a ratio of 0 rather than dividing by zero.
        ratios.push_back(p > 0 ? h / p : 0);
    }
};

void verdict(const char* what, const Rounds& r, double goal)
{
    // Each printed figure is its own median over the rounds; the ratio shown is the median of the
    // rounds' ratios, not the ratio of the two medians.
    double ratio = median(r.ratios);
    std::printf("  => %s: trelvo %.1f MiB/s, plain %.1f MiB/s, ratio %.0f%% (goal %.0f%%: %s)%s\n", what,
                median(r.host), median(r.plain), 100 * ratio, 100 * goal, ratio >= goal ? "met" : "NOT met",
                r.ok ? "" : "  (some reads failed or differed)");
    // Fairness is recorded only for cases with more than one client.
    if (r.fairness.empty()) return;
    double fair = median(r.fairness);
    std::printf("     slowest observer against the average: trelvo %.2f, worst round %.2f (goal 0.50: %s); "
                "plain %.2f\n",
                fair, *std::min_element(r.fairness.begin(), r.fairness.end()), fair >= 0.5 ? "met" : "NOT met",
                median(r.plainFairness));
}

}  // namespace

int main(int argc, char** argv)
{
    // At least one round and at least 0.2 s per loopback measurement.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    double seconds = argc > 2 ? std::max(0.2, std::atof(argv[2])) : 1.0;

    nettest::TempDir dir;
    std::vector<std::uint8_t> bytes;
    std::string image = buildImage(dir, &bytes);
    // The sum that every path must reproduce.
    const std::uint64_t expected = wordSum(bytes.data(), bytes.size());
    std::vector<std::string> env = nettest::environmentFor(dir, image);
    char command[128];
    // The command gives the region base in hex, its length in bytes and the piece size. It runs
    // after the extension is loaded from the same file.
    std::snprintf(command, sizeof command, "!readsum %llx %llu %u\n", static_cast<unsigned long long>(kRegion),
                  static_cast<unsigned long long>(kBytes), kPiece);
    dir.write("commands.txt", std::string("!load ") + BENCH_EXTENSION + "\n" + command);

    std::uint16_t port = nettest::freePort();
    std::vector<std::string> serverEnv = env;
    // TRELVO_ACCEPT_LIMIT is added for the console server only.
    serverEnv.push_back("TRELVO_ACCEPT_LIMIT=100000");
    nettest::Process server(TRELVO_PROGRAM, {TRELVO_PROGRAM, "-i", "S", "-t", std::to_string(port)}, serverEnv,
                            dir.path());
    // The benchmark exits with 1 when the server's port never starts listening.
    if (!nettest::waitFor([&] { return nettest::listening(port); })) {
        std::fprintf(stderr, "the console server did not start:\n%s", server.out().c_str());
        return 1;
    }
    PlainServer plain(bytes);

    std::printf("64 MiB target region, 4096-byte reads; %d rounds, %.1f s per loopback measurement\n", rounds,
                seconds);
    Rounds local, console, one, eight, oneLargest, eightLargest;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        // Within a round, the plain path runs just before the host path, so both see much the same
        // load on the machine.
        Timed p = plainReadLoop(image, expected);
        Timed h = hostReadsum(dir, env, {"-i", "l"}, expected);
        local.add(h.rate(), p.rate());
        local.ok = local.ok && p.ok && h.ok;
        std::printf("  local console     %8.1f MiB/s   plain read loop   %8.1f MiB/s   %3.0f%%\n", h.rate(), p.rate(),
                    p.rate() > 0 ? 100 * h.rate() / p.rate() : 0);

        struct Case {
            const char* name;
            int clients;
            std::uint32_t requestData;
            Rounds* into;
        };
        for (const Case& c : {Case{"1 observer ", 1, kReadRequest, &one}, Case{"8 observers", kObservers, kReadRequest, &eight},
                              Case{"1 observer, 256-byte requests ", 1, kLargestRequest, &oneLargest},
                              Case{"8 observers, 256-byte requests", kObservers, kLargestRequest, &eightLargest}}) {
            // The plain server is driven first, then the console server with the same client count
            // and request size.
            Load pl = drive(plain.port(), c.clients, c.requestData, seconds, bytes);
            Load ho = drive(port, c.clients, c.requestData, seconds, bytes);
            c.into->add(ho.total(), pl.total());
            c.into->ok = c.into->ok && pl.ok && ho.ok;
            if (c.clients > 1) {
                c.into->fairness.push_back(ho.fairness());
                c.into->plainFairness.push_back(pl.fairness());
            }
            std::printf("  %s %8.1f MiB/s   plain loopback    %8.1f MiB/s   %3.0f%%", c.name, ho.total(), pl.total(),
                        pl.total() > 0 ? 100 * ho.total() / pl.total() : 0);
            if (c.clients > 1) {
                std::printf("   slowest/average: trelvo %.2f plain %.2f   trelvo per observer:", ho.fairness(),
                            pl.fairness());
                for (double r : ho.rates) std::printf(" %.0f", r);
            }
            std::printf("\n");
        }

        // The observer console is compared with one plain client making 24-byte requests.
        Load pl = drive(plain.port(), 1, kReadRequest, seconds, bytes);
        Timed oc = hostReadsum(dir, env, {"-r", "127.0.0.1", "-t", std::to_string(port)}, expected);
        console.add(oc.rate(), pl.total());
        console.ok = console.ok && pl.ok && oc.ok;
        std::printf("  observer console  %8.1f MiB/s   plain client      %8.1f MiB/s   %3.0f%%\n", oc.rate(), pl.total(),
                    pl.total() > 0 ? 100 * oc.rate() / pl.total() : 0);
    }

    std::printf("median of %d rounds:\n", rounds);
    verdict("local console against the plain read loop", local, 0.5);
    verdict("one observer against one plain client", one, 0.8);
    verdict("one observer console (trelvo -r) against one plain client", console, 0.8);
    verdict("eight observers against eight plain clients", eight, 0.7);
    verdict("one observer, largest request (256 bytes)", oneLargest, 0.8);
    verdict("eight observers, largest request (256 bytes)", eightLargest, 0.7);
    server.kill();
    // The exit code is 1 only when some read failed or differed. Ratios that miss their goals do
    // not change it.
    bool ok = local.ok && console.ok && one.ok && eight.ok && oneLargest.ok && eightLargest.ok;
    return ok ? 0 : 1;
}
