// Walk benchmark of the typed reads (not a test): one chain of generic pools, walked by !genpool
// through the real hosts in the same run:
//   trelvo with libbrendl_t64.so, every field of a pool read by type and field name;
//   trelvo32 with libbrendl_n1.so, each pool read raw as one record of the flavour's layout.
// A walk's cost is that of a console walking the whole chain less that of one showing only its
// last pool (start, symbol loading and the end are in both), in processor time of the console
// (which other work on a shared machine disturbs least) and in wall-clock time. Rounds alternate
// the two forms; the median counts. Printed: elements per second of each form, their ratio, each
// beside its goal, and where the 64-bit form's time goes: its typed requests to the host per
// element, counted from the host's transfer trace, and the symbol layer's time for one lookup.
// Usage: walk_bench [elements, 50000] [rounds, 3]
#include "support.h"
#include "typed_layout.h"

#include "drvobj_trace/drvobj_newest_layouts.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"
#include "symbols/symbols.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using hosttest::TempDir;

// Elements a command walks at most; a longer chain would end in the budget's stop line.
constexpr int kMostElements = 100000;
constexpr double kRatioGoal = 0.5;        // the 64-bit walk against the 32-bit raw walk
constexpr double kRateGoal = 100000;      // 64-bit elements per second
constexpr int kTraceElements = 20;        // the chain the request counts come from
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

struct Form {
    const char* label;
    const char* program;
    const char* library;
    Target target;
};

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// How long a console ran: wall clock, and the processor time it took (user and system), which
// other work on a shared machine disturbs least.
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

// One console over the form's target running command; false when it did not show `pools` pools
// and end well.
bool runConsole(const Form& form, const TempDir& dir, const std::string& command, int pools, Timed* time,
                std::string* out = nullptr, const std::vector<std::string>& args = {})
{
    std::string input = std::string("!load ") + form.library + "\n" + command + "\nq\n";
    double processor = childSeconds();
    auto start = Clock::now();
    hosttest::Outcome r = hosttest::runLocalConsole(form.program, dir, form.target.image, input, args);
    time->wall = std::chrono::duration<double>(Clock::now() - start).count();
    time->processor = childSeconds() - processor;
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
bool walkRates(const Form& form, const TempDir& dir, int elements, Rates* rates)
{
    Timed whole, one;
    if (!runConsole(form, dir, "!genpool", elements, &whole) ||
        !runConsole(form, dir, "!genpool " + hex(form.target.lastPool), 1, &one) || whole.wall <= one.wall ||
        whole.processor <= one.processor)
        return false;
    rates->wall = (elements - 1) / (whole.wall - one.wall);
    rates->processor = (elements - 1) / (whole.processor - one.processor);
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
bool countRequests(const TempDir& dir, double* perElement)
{
    Form form{"64-bit", TRELVO_PROGRAM, BRENDL_T64, {}};
    if (!buildTarget64(dir, kTraceElements, &form.target)) return false;
    std::string whole, one;
    Timed ignored;
    const std::vector<std::string> trace{"-d", "2"};
    if (!runConsole(form, dir, "!genpool", kTraceElements, &ignored, &whole, trace) ||
        !runConsole(form, dir, "!genpool " + hex(form.target.lastPool), 1, &ignored, &one, trace))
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

int main(int argc, char** argv)
{
    int elements = argc > 1 ? std::atoi(argv[1]) : 50000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (elements < 2 || elements > kMostElements) {
        std::fprintf(stderr, "usage: walk_bench [elements, 2 to %d] [rounds]\n", kMostElements);
        return 2;
    }
    TempDir dir;
    Form t64{"64-bit (trelvo, libbrendl_t64.so, typed reads)", TRELVO_PROGRAM, BRENDL_T64, {}};
    Form n1{"32-bit (trelvo32, libbrendl_n1.so, raw reads)", TRELVO32_PROGRAM, BRENDL_N1, {}};
    if (!buildTarget64(dir, elements, &t64.target) || !buildTarget32(dir, elements, &n1.target)) return 1;

    std::printf("!genpool over a chain of %d generic pools (15 lines each), median of %d rounds\n", elements, rounds);
    std::printf("elements/s by the console's processor time (the goals) and by wall clock:\n");
    std::fflush(stdout);
    std::vector<double> cpu64, cpu32, wall64, wall32, ratios, wallRatios;
    for (int r = 0; r < rounds; ++r) {
        Rates a, b;
        if (!walkRates(t64, dir, elements, &a) || !walkRates(n1, dir, elements, &b)) return 1;
        cpu64.push_back(a.processor);
        cpu32.push_back(b.processor);
        wall64.push_back(a.wall);
        wall32.push_back(b.wall);
        ratios.push_back(a.processor / b.processor);
        wallRatios.push_back(a.wall / b.wall);
    }
    const double r64 = median(cpu64), r32 = median(cpu32), ratio = median(ratios);
    std::printf("  %-48s %9.0f  (wall %9.0f)   goal >= %.0f: %s\n", t64.label, r64, median(wall64), kRateGoal,
                verdict(r64 >= kRateGoal));
    std::printf("  %-48s %9.0f  (wall %9.0f)\n", n1.label, r32, median(wall32));
    std::printf("  %-48s %9.2f  (wall %9.2f)   goal >= %.2f: %s\n", "ratio 64-bit / 32-bit", ratio,
                median(wallRatios), kRatioGoal, verdict(ratio >= kRatioGoal));

    double requests = 0;
    if (!countRequests(dir, &requests)) return 1;
    const double elementUs = 1e6 / r64;
    std::printf("where the 64-bit time goes:\n");
    std::printf("  processor time per element: %.2f us (32-bit: %.2f us)\n", elementUs, 1e6 / r32);
    std::printf("  typed requests to the host per element: %.1f\n", requests);
    std::printf("  symbol layer, one field lookup by type name and member path: %.2f us\n", symbolLookupUs());
    return 0;
}
