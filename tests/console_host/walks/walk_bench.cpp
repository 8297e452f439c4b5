// Walk benchmark of the target reads (not a test): one chain of generic pools, walked by !genpool
// through the real hosts in the same run:
//   trelvo with libbrendl_t64.so, every field of a pool read by type and field name;
//   trelvo32 with libbrendl_n1.so, each pool read raw as one record of the flavour's layout;
// each on two paths: a local console over the target image, and an observer console (-r) of a
// console server of its own build (-i S) on loopback, where every host read is a round trip.
// A walk's cost is that of a console walking the whole chain less that of one showing only its
// last pool (start, symbol loading and the end are in both), in processor time (of the console;
// on the observer path of the console and its server) and in wall-clock time. Rounds alternate
// the forms; the median counts. Printed: elements per second of each form on each path beside
// its goal, the ratios, the host reads per element of each (counted from the console's transfer
// trace), and where the 64-bit form's time goes: its typed requests per element and the symbol
// layer's time for one lookup.
// Usage: walk_bench [elements, 50000] [rounds, 3]
#include "net_support.h"
#include "support.h"
#include "typed_layout.h"

#include "drvobj_trace/drvobj_newest_layouts.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"
#include "registry/registry.h"
#include "symbols/symbols.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using hosttest::TempDir;

// Elements a command walks at most; a longer chain would end in the budget's stop line.
constexpr int kMostElements = 100000;
constexpr double kRatioGoal = 0.5;        // the 64-bit walk against the 32-bit raw walk, locally
constexpr double kRateGoal = 100000;      // elements per second of either form, locally
constexpr double kObserverGoal = 0.7;     // the 32-bit walk against the 64-bit one over the link
constexpr double kReadsGoal = 3;          // host reads per pool, either form, either path
constexpr int kTraceElements = 20;        // the chain the typed request counts come from
constexpr char kPoolName[] = "bench pool";
constexpr std::uint32_t kNameRoom = 128;  // more than either form reads of a name

constexpr std::uint64_t kPools64 = 0xFFFFF80020000000ULL;
constexpr std::uint32_t kVeridador32 = 0xF7A00000;
constexpr std::uint32_t kPools32 = 0x82000000;  // kernel space, as a driver's pools are

// The 32-bit flavour's layout of the records, as the first-platform library reads them.
constexpr brendl::GenericPoolLayouts kLayout32 = brendl::newest::kDrvObj.pools;

template <class T>
void put(std::vector<std::uint8_t>& bytes, std::uint64_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Values of pool i, the same in both forms.
std::uint32_t poolValue(int i, int field) { return static_cast<std::uint32_t>(i * 16 + field); }

struct Target {
    std::string image;
    std::uint64_t lastPool = 0;
};

void addModule(jtrace::ImageBuilder& b, const std::string& file, std::uint64_t base, std::vector<std::uint8_t> memory)
{
    b.addBytes(jtrace::kSpaceVirtual, base, std::move(memory));
    b.addDriver(file, base);
}

bool writeImage(const jtrace::ImageBuilder& b, const std::string& path)
{
    std::string error;
    if (b.write(path, &error)) return true;
    std::fprintf(stderr, "image %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// The 64-bit target: the pools module at its load base, the chain of elements pools placed by
// field name from the module's symbol file, and their one name after them.
bool buildTarget64(const TempDir& dir, int elements, Target* t)
{
    const std::string file = MODULE_X64 "/veridador.sys";
    testkit::ModuleLayout layout(file, hosttest::kVeridadorBase);
    jtrace::PeModule module;
    std::string error;
    if (!layout.loaded() || !jtrace::mapPeModule(file, hosttest::kVeridadorBase, &module, &error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    const std::uint32_t size = layout.typeSize("GENERIC_POOL");
    auto at = [&](const char* path) { return layout.place("GENERIC_POOL", path).offset; };
    const std::uint64_t nameAt = kPools64 + std::uint64_t(size) * elements;
    std::vector<std::uint8_t> pools(std::uint64_t(size) * elements + kNameRoom);
    std::memcpy(pools.data() + (nameAt - kPools64), kPoolName, sizeof kPoolName);
    const char* const counts[] = {"blackbox.numberOfEntries", "blackbox.currentAddlResources",
                                  "blackbox.maxAddlResources", "blackbox.queues.inuseQueue.queueEntries",
                                  "blackbox.queues.inuseQueue.watermark", "blackbox.queues.freeQueue.queueEntries",
                                  "blackbox.queues.freeQueue.watermark"};
    const char* const pointers[] = {"blackbox.queues.inuseQueue.headPtr", "blackbox.queues.inuseQueue.tailPtr",
                                    "blackbox.queues.freeQueue.headPtr", "blackbox.queues.freeQueue.tailPtr"};
    for (int i = 0; i < elements; ++i) {
        std::uint64_t pool = std::uint64_t(size) * i;
        put<std::uint64_t>(pools, pool + at("blackbox.name"), nameAt);
        for (int f = 0; f < 7; ++f) put<std::uint32_t>(pools, pool + at(counts[f]), poolValue(i, f));
        for (int f = 0; f < 4; ++f) put<std::uint64_t>(pools, pool + at(pointers[f]), poolValue(i, 7 + f));
        put<std::uint64_t>(pools, pool + at("blackbox.poolQueue.nextPtr"),
                           i + 1 < elements ? kPools64 + pool + size : 0);
    }
    std::uint64_t queue = layout.symbol("genericPoolQueue") + layout.place("GENERIC_POOL_QUEUE", "queue").offset;
    put<std::uint64_t>(module.memory, queue - hosttest::kVeridadorBase, kPools64);
    t->lastPool = kPools64 + std::uint64_t(size) * (elements - 1);

    jtrace::ImageBuilder b;
    addModule(b, file, hosttest::kVeridadorBase, std::move(module.memory));
    b.addBytes(jtrace::kSpaceVirtual, kPools64, std::move(pools));
    t->image = dir.file("target64.img");
    return writeImage(b, t->image);
}

// The 32-bit target: the queue head's module and the same chain in the flavour's record layout.
bool buildTarget32(const TempDir& dir, int elements, Target* t)
{
    const std::string file = MODULE_X86 "/veridador.sys";
    testkit::ModuleLayout layout(file, kVeridador32);
    jtrace::PeModule module;
    std::string error;
    if (!layout.loaded() || !jtrace::mapPeModule(file, kVeridador32, &module, &error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    const brendl::GenericPoolLayouts& G = kLayout32;
    const std::uint32_t nameAt = kPools32 + G.poolSize * elements;
    std::vector<std::uint8_t> pools(std::uint64_t(G.poolSize) * elements + kNameRoom);
    std::memcpy(pools.data() + (nameAt - kPools32), kPoolName, sizeof kPoolName);
    const brendl::Field counts[] = {G.entries,     G.currentAddl,    G.maxAddl,      G.inuseEntries,
                                    G.inuseWatermark, G.freeEntries, G.freeWatermark};
    const brendl::Field pointers[] = {G.inuseHead, G.inuseTail, G.freeHead, G.freeTail};
    for (int i = 0; i < elements; ++i) {
        std::uint32_t pool = G.poolSize * i;
        put<std::uint32_t>(pools, pool + G.name.offset, nameAt);
        for (int f = 0; f < 7; ++f) put<std::uint32_t>(pools, pool + counts[f].offset, poolValue(i, f));
        for (int f = 0; f < 4; ++f) put<std::uint32_t>(pools, pool + pointers[f].offset, poolValue(i, 7 + f));
        put<std::uint32_t>(pools, pool + G.next.offset, i + 1 < elements ? kPools32 + pool + G.poolSize : 0);
    }
    std::uint64_t queue = layout.symbol("genericPoolQueue") + G.poolQueueFirst.offset;
    put<std::uint32_t>(module.memory, queue - kVeridador32, kPools32);
    t->lastPool = kPools32 + G.poolSize * (elements - 1);

    jtrace::ImageBuilder b;
    addModule(b, file, kVeridador32, std::move(module.memory));
    b.addBytes(jtrace::kSpaceVirtual, kPools32, std::move(pools));
    t->image = dir.file("target32.img");
    return writeImage(b, t->image);
}

// What a console's processor time was: its own, and on the observer path its server's (read from
// the live server's /proc stat in clock ticks).
double processSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; user and system time are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

enum class Path { local, observer };

// One form of the walk: its host, library and target, and its console server on loopback for
// the observer path, which serves a fixed number of observers and then ends by itself.
struct Form {
    const char* label;
    const char* program;
    const char* library;
    bool older;  // trelvo32: its port in the registry, its server a service of a stand-in manager
    TempDir dir;
    Target target;
    std::uint16_t port = 0;
    int notify = -1;
    std::unique_ptr<nettest::Process> server;

    Form(const char* l, const char* p, const char* lib, bool o) : label(l), program(p), library(lib), older(o) {}
    ~Form()
    {
        if (server) {
            // Past its observers it ends by itself; a server that does not is stopped.
            if (server->wait(std::chrono::seconds(30)) < 0) server->kill();
        }
        if (notify >= 0) ::close(notify);
    }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> env = nettest::environmentFor(dir, target.image);
        if (older) {
            std::erase_if(env, [](const std::string& v) { return v.rfind("NOTIFY_SOCKET=", 0) == 0; });
            env.push_back("NOTIFY_SOCKET=" + dir.file("notify"));
        }
        return env;
    }

    // The server for that many observers; false when it does not come to listen.
    bool startServer(unsigned observers)
    {
        port = nettest::freePort();
        std::vector<std::string> env = environment();
        env.push_back("TRELVO_ACCEPT_LIMIT=" + std::to_string(observers));
        std::vector<std::string> argv{program, "-i", "S"};
        if (older) {
            // The older build's server is a service: a manager's notification socket, the port
            // from the registry.
            notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::string path = dir.file("notify");
            std::memcpy(a.sun_path, path.c_str(), std::min(path.size(), sizeof a.sun_path - 1));
            if (notify < 0 || ::bind(notify, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
            nettest::setRegistry(dir, {{"tcpPort", std::to_string(port)}, {"dbgMode", "0"}});
        } else {
            argv.insert(argv.end(), {"-t", std::to_string(port)});
        }
        server = std::make_unique<nettest::Process>(program, argv, env, dir.path());
        if (nettest::waitFor([&] { return nettest::listening(port) || !server->running(); }) && server->running())
            return true;
        std::fprintf(stderr, "%s: the console server did not start:\n%s%s", label, server->out().c_str(),
                     server->err().c_str());
        return false;
    }

    // The observer's arguments; the older build takes its port from the registry.
    std::vector<std::string> observerArgs() const
    {
        std::vector<std::string> argv{program, "-r", "127.0.0.1"};
        if (!older) argv.insert(argv.end(), {"-t", std::to_string(port)});
        return argv;
    }
};

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// How long a console ran: wall clock, and the processor time it took (user and system, with its
// server's on the observer path), which other work on a shared machine disturbs least.
struct Timed {
    double wall = 0, processor = 0;
};

double childSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One console of the form on the path running command; false when it did not show `pools` pools
// and end well.
bool runConsole(Form& form, Path path, const std::string& command, int pools, Timed* time,
                std::string* out = nullptr, const std::vector<std::string>& args = {})
{
    std::string input = std::string("!load ") + form.library + "\n" + command + "\nq\n";
    // The older server takes its next observer once it has closed the last one's link.
    if (path == Path::observer && !nettest::waitFor([&] { return nettest::listening(form.port); })) {
        std::fprintf(stderr, "%s: the console server does not listen\n", form.label);
        return false;
    }
    const double server = path == Path::observer ? processSeconds(form.server->pid()) : 0;
    double processor = childSeconds();
    auto start = Clock::now();
    hosttest::Outcome r;
    if (path == Path::local) {
        r = hosttest::runLocalConsole(form.program, form.dir, form.target.image, input, args);
    } else {
        std::vector<std::string> argv = form.observerArgs();
        argv.insert(argv.end(), args.begin(), args.end());
        r = hosttest::runProgram(form.program, argv, input, form.environment(), form.dir.path());
    }
    time->wall = std::chrono::duration<double>(Clock::now() - start).count();
    time->processor = childSeconds() - processor;
    if (path == Path::observer) time->processor += processSeconds(form.server->pid()) - server;
    // What the library says when it loads (a 32-bit flavour looks for globals this target lacks)
    // is not the walk's.
    std::string walk = r.out.substr(std::min(r.out.find("GENERIC POOL:"), r.out.size()));
    bool ok = r.status == 0 && count(walk, "GENERIC POOL: bench pool\n") == pools && count(walk, "failed") == 0 &&
              count(walk, "Err") == 0;
    if (!ok) std::fprintf(stderr, "%s: \"%s\" did not show %d pools:\n%.2000s\n", form.label, command.c_str(), pools,
                          r.out.c_str());
    if (out) *out = std::move(r.out);
    return ok;
}

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Elements per second of one round, by wall clock and by processor time: the whole walk less
// the last pool alone.
struct Rates {
    double wall = 0, processor = 0;
};
bool walkRates(Form& form, Path path, int elements, Rates* rates)
{
    Timed whole, one;
    if (!runConsole(form, path, "!genpool", elements, &whole) ||
        !runConsole(form, path, "!genpool " + hex(form.target.lastPool), 1, &one) || whole.wall <= one.wall ||
        whole.processor <= one.processor)
        return false;
    rates->wall = (elements - 1) / (whole.wall - one.wall);
    rates->processor = (elements - 1) / (whole.processor - one.processor);
    return true;
}

// The host reads per element of the form on the path: the ReadMemory lines of the console's
// transfer trace over the whole chain, less those of its last pool alone.
bool countReads(Form& form, Path path, int elements, double* perElement)
{
    std::string whole, one;
    Timed ignored;
    const std::vector<std::string> trace{"-d", "2"};
    if (!runConsole(form, path, "!genpool", elements, &ignored, &whole, trace) ||
        !runConsole(form, path, "!genpool " + hex(form.target.lastPool), 1, &ignored, &one, trace))
        return false;
    const char kRead[] = "ReadMemory: ";
    *perElement = double(count(whole, kRead) - count(one, kRead)) / (elements - 1);
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

// The 64-bit host's typed requests per element (type size, field offset, field data and short
// field): its transfer trace over a short chain, less one pool.
bool countRequests(double* perElement)
{
    Form form{"64-bit", TRELVO_PROGRAM, BRENDL_T64, false};
    if (!buildTarget64(form.dir, kTraceElements, &form.target)) return false;
    std::string whole, one;
    Timed ignored;
    const std::vector<std::string> trace{"-d", "2"};
    if (!runConsole(form, Path::local, "!genpool", kTraceElements, &ignored, &whole, trace) ||
        !runConsole(form, Path::local, "!genpool " + hex(form.target.lastPool), 1, &ignored, &one, trace))
        return false;
    const char kRequest[] = "DumpSymbolInfo: ";
    *perElement = double(count(whole, kRequest) - count(one, kRequest)) / (kTraceElements - 1);
    return true;
}

// Microseconds the symbol layer takes for one field lookup as a field request makes it: the
// record's type by name, then the member along its dotted path.
double symbolLookupUs()
{
    testkit::ModuleLayout layout(MODULE_X64 "/veridador.sys", hosttest::kVeridadorBase);
    const char* const paths[] = {"blackbox.numberOfEntries", "blackbox.queues.inuseQueue.headPtr",
                                 "blackbox.queues.freeQueue.watermark", "blackbox.poolQueue.nextPtr"};
    constexpr int kLookups = 20000;
    std::uint64_t sum = 0;
    auto start = Clock::now();
    for (int i = 0; i < kLookups; ++i) sum += layout.place("GENERIC_POOL", paths[i % 4]).offset;
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kLookups;
    return sum != 0 ? us : 0;
}

}  // namespace

struct Measured {
    std::vector<double> processor, wall;
    double reads = 0;
    double rate() const { return median(processor); }
};

int main(int argc, char** argv)
{
    int elements = argc > 1 ? std::atoi(argv[1]) : 50000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (elements < 2 || elements > kMostElements) {
        std::fprintf(stderr, "usage: walk_bench [elements, 2 to %d] [rounds]\n", kMostElements);
        return 2;
    }
    Form t64{"64-bit (trelvo, libbrendl_t64.so, typed reads)", TRELVO_PROGRAM, BRENDL_T64, false};
    Form n1{"32-bit (trelvo32, libbrendl_n1.so, raw reads)", TRELVO32_PROGRAM, BRENDL_N1, true};
    if (!buildTarget64(t64.dir, elements, &t64.target) || !buildTarget32(n1.dir, elements, &n1.target)) return 1;
    // Each round's two observers and the two of the read count.
    const unsigned observers = 2 * rounds + 2;
    if (!t64.startServer(observers) || !n1.startServer(observers)) return 1;

    std::printf("!genpool over a chain of %d generic pools (15 lines each), median of %d rounds\n", elements, rounds);
    std::fflush(stdout);
    Measured local64, local32, remote64, remote32;
    std::vector<double> localRatios, localWallRatios, remoteRatios, remoteWallRatios;
    for (int r = 0; r < rounds; ++r) {
        Rates a, b, c, d;
        if (!walkRates(t64, Path::local, elements, &a) || !walkRates(n1, Path::local, elements, &b) ||
            !walkRates(t64, Path::observer, elements, &c) || !walkRates(n1, Path::observer, elements, &d))
            return 1;
        local64.processor.push_back(a.processor);
        local64.wall.push_back(a.wall);
        local32.processor.push_back(b.processor);
        local32.wall.push_back(b.wall);
        remote64.processor.push_back(c.processor);
        remote64.wall.push_back(c.wall);
        remote32.processor.push_back(d.processor);
        remote32.wall.push_back(d.wall);
        localRatios.push_back(a.processor / b.processor);
        localWallRatios.push_back(a.wall / b.wall);
        remoteRatios.push_back(d.processor / c.processor);
        remoteWallRatios.push_back(d.wall / c.wall);
    }
    if (!countReads(t64, Path::local, elements, &local64.reads) || !countReads(n1, Path::local, elements, &local32.reads) ||
        !countReads(t64, Path::observer, elements, &remote64.reads) ||
        !countReads(n1, Path::observer, elements, &remote32.reads))
        return 1;

    auto line = [](const char* label, const Measured& m, bool rateGoal) {
        std::printf("    %-48s %9.0f  (wall %9.0f)  host reads/element %.2f (goal <= %.0f: %s)", label, m.rate(),
                    median(m.wall), m.reads, kReadsGoal, verdict(m.reads <= kReadsGoal));
        if (rateGoal) std::printf("   goal >= %.0f: %s", kRateGoal, verdict(m.rate() >= kRateGoal));
        std::printf("\n");
    };
    std::printf("elements/s by processor time (the console's; on the observer path the console's and its\n"
                "server's) and by wall clock:\n");
    std::printf("  local console (-i l):\n");
    line(t64.label, local64, true);
    line(n1.label, local32, true);
    const double localRatio = median(localRatios);
    std::printf("    %-48s %9.2f  (wall %9.2f)   goal >= %.2f: %s\n", "ratio 64-bit / 32-bit", localRatio,
                median(localWallRatios), kRatioGoal, verdict(localRatio >= kRatioGoal));
    std::printf("  observer console (-r 127.0.0.1) of a console server (-i S) on loopback:\n");
    line(t64.label, remote64, false);
    line(n1.label, remote32, false);
    const double remoteWall = median(remoteWallRatios);
    std::printf("    %-48s %9.2f  (wall %9.2f)   goal by wall clock >= %.2f: %s\n", "ratio 32-bit / 64-bit",
                median(remoteRatios), remoteWall, kObserverGoal, verdict(remoteWall >= kObserverGoal));

    double requests = 0;
    if (!countRequests(&requests)) return 1;
    std::printf("where the 64-bit time goes:\n");
    std::printf("  processor time per element: %.2f us (32-bit: %.2f us)\n", 1e6 / local64.rate(), 1e6 / local32.rate());
    std::printf("  typed requests to the host per element: %.1f\n", requests);
    std::printf("  symbol layer, one field lookup by type name and member path: %.2f us\n", symbolLookupUs());
    return 0;
}
