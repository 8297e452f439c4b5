// Load benchmark of the server (not a test): eight observers each read 64 MiB of target memory
// through one console server on loopback, beside a local console reading the same bytes from
// the image; then four observer consoles at once. Prints the throughput of each.
#include "net_support.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"

#include <cstdio>
#include <random>
#include <regex>
#include <thread>

namespace {

constexpr std::uint64_t kRegion = 0xFFFFF80010000000ULL;
constexpr std::uint64_t kBytes = 64ULL << 20;
constexpr int kObservers = 8;

struct Result {
    bool ok = false;
    double ms = 0;
    std::string sum;
};

Result parse(const std::string& out)
{
    std::smatch m;
    Result r;
    if (std::regex_search(out, m, std::regex(R"(readsum bytes=(\d+) ms=(\d+) sum=(\w+))")) &&
        std::stoull(m[1]) == kBytes) {
        r.ok = true;
        r.ms = std::stod(m[2]);
        r.sum = m[3];
    }
    return r;
}

std::string buildImage(const nettest::TempDir& dir)
{
    jtrace::ImageBuilder b;
    for (auto [file, base] : {std::pair{FIXTURE_DIR "/veridador.sys", hosttest::kVeridadorBase},
                              std::pair{FIXTURE_DIR "/nt.sys", hosttest::kNtBase}}) {
        jtrace::PeModule module;
        std::string error;
        if (jtrace::mapPeModule(file, base, &module, &error)) {
            b.addBytes(jtrace::kSpaceVirtual, base, std::move(module.memory));
            b.addDriver(file, base);
        }
    }
    std::vector<std::uint8_t> bytes(kBytes);
    std::mt19937_64 random(7);
    for (std::uint8_t& x : bytes) x = static_cast<std::uint8_t>(random());
    b.addBytes(jtrace::kSpaceVirtual, kRegion, std::move(bytes));
    std::string path = dir.file("bench.img");
    std::string error;
    if (!b.write(path, &error)) std::fprintf(stderr, "image: %s\n", error.c_str());
    return path;
}

double mibPerSecond(double bytes, double ms) { return ms > 0 ? bytes / (1 << 20) / (ms / 1000.0) : 0; }

// One observer's read as the observer's read callback does it: requests for 4096 bytes.
Result readThroughServer(std::uint16_t port, const char* from)
{
    nettest::RawClient c(port, from);
    Result r;
    if (!c.connected()) return r;
    std::uint64_t sum = 1469598103934665603ULL;
    auto start = std::chrono::steady_clock::now();
    for (std::uint64_t done = 0; done < kBytes; done += 4096) {
        nettest::Reply reply = c.request(0x73224, nettest::memoryRequest(jtrace::kSpaceVirtual, kRegion + done, 4096), 4096);
        if (!reply.ok || reply.dataLen != 4096) return r;
        for (std::uint8_t b : reply.data) sum = (sum ^ b) * 1099511628211ULL;
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(sum));
    r.sum = text;
    r.ok = true;
    return r;
}

void report(const char* what, const std::vector<Result>& results, const Result& local)
{
    double slowest = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        slowest = std::max(slowest, r.ms);
        std::printf("  %s %zu: %.0f ms = %.1f MiB/s%s\n", what, i + 1, r.ms, mibPerSecond(kBytes, r.ms),
                    r.ok && r.sum == local.sum ? "" : "  (read failed or bytes differ)");
    }
    std::printf("  together: %zu x 64 MiB in %.0f ms = %.1f MiB/s\n", results.size(), slowest,
                mibPerSecond(double(kBytes) * results.size(), slowest));
}

bool allGood(const std::vector<Result>& results, const Result& local)
{
    for (const Result& r : results)
        if (!r.ok || r.sum != local.sum) return false;
    return true;
}

}  // namespace

int main()
{
    nettest::TempDir dir;
    std::string image = buildImage(dir);
    std::vector<std::string> env = nettest::environmentFor(dir, image);
    char command[128];
    std::snprintf(command, sizeof command, "!readsum %llx %llu\n", static_cast<unsigned long long>(kRegion),
                  static_cast<unsigned long long>(kBytes));
    dir.write("commands.txt", std::string("!load ") + BENCH_EXTENSION + "\n" + command);

    nettest::Process localRun(TRELVO_PROGRAM, {TRELVO_PROGRAM, "-i", "l", "-f", "commands.txt"}, env, dir.path());
    localRun.wait(std::chrono::minutes(5));
    Result local = parse(localRun.out());
    if (!local.ok) {
        std::fprintf(stderr, "the local read failed:\n%s", localRun.out().c_str());
        return 1;
    }
    std::printf("local console: 64 MiB in %.0f ms = %.1f MiB/s\n", local.ms, mibPerSecond(kBytes, local.ms));

    // Eight observers at once, each from its own loopback address (the server keeps four
    // connections of one address), then four observer consoles from one address.
    std::uint16_t port = nettest::freePort();
    std::vector<std::string> serverEnv = env;
    serverEnv.push_back("TRELVO_ACCEPT_LIMIT=" + std::to_string(kObservers + 4));
    nettest::Process server(TRELVO_PROGRAM, {TRELVO_PROGRAM, "-i", "S", "-t", std::to_string(port)}, serverEnv,
                            dir.path());
    nettest::waitFor([&] { return nettest::listening(port); });

    std::vector<Result> raw(kObservers);
    std::vector<std::string> addresses;
    for (int i = 0; i < kObservers; ++i) addresses.push_back("127.0.0." + std::to_string(i + 2));
    std::vector<std::thread> threads;
    for (int i = 0; i < kObservers; ++i)
        threads.emplace_back([&, i] { raw[i] = readThroughServer(port, addresses[i].c_str()); });
    for (std::thread& t : threads) t.join();
    std::printf("%d observers through one server, 4096-byte requests:\n", kObservers);
    report("observer", raw, local);

    std::vector<std::unique_ptr<nettest::Process>> consoles;
    for (int i = 0; i < 4; ++i)
        consoles.push_back(std::make_unique<nettest::Process>(
            TRELVO_PROGRAM,
            std::vector<std::string>{TRELVO_PROGRAM, "-r", "127.0.0.1", "-t", std::to_string(port), "-f",
                                     "commands.txt"},
            env, dir.path()));
    std::vector<Result> viaConsoles;
    for (auto& c : consoles) {
        c->wait(std::chrono::minutes(10));
        viaConsoles.push_back(parse(c->out()));
    }
    std::printf("4 observer consoles at once (!readsum through the extension):\n");
    report("console", viaConsoles, local);
    server.wait(std::chrono::seconds(30));
    return allGood(raw, local) && allGood(viaConsoles, local) ? 0 : 1;
}
