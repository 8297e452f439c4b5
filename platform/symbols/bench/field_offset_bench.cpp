// Times 100,000 field-offset lookups in a module of a few thousand types, the way a field
// request makes them: type by name, its typedef's target, the member by name, its offset.
// Usage: symbols_field_bench FOLDER-WITH-bench_types.sys
#include "symbols/symbols.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kHandler = 0;
constexpr int kTypes = 3000;
constexpr int kRequests = 100000;
const char* const kMembers[] = {"f0", "f1", "f2", "f3", "f4"};
const std::uint32_t kOffsets[] = {0, 4, 8, 16, 24};  // x86-64 layout of the generated records

bool fieldOffset(std::uint64_t base, const std::string& type, const char* member, std::uint32_t* offset)
{
    symbols::TypeFound t;
    if (!symbols::typeFromName(kHandler, base, type.c_str(), &t)) return false;
    std::uint32_t id = t.id;
    if (t.tag == symbols::SymTagTypedef && !symbols::typeTypeId(kHandler, base, id, &id)) return false;
    std::vector<std::uint32_t> children;
    if (!symbols::typeChildren(kHandler, base, id, &children)) return false;
    std::string name;
    for (std::uint32_t c : children)
        if (symbols::typeName(kHandler, base, c, &name) && name == member) return symbols::typeOffset(kHandler, base, c, offset);
    return false;
}

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Average microseconds per lookup over the given type numbers, every member of each.
double averageUs(std::uint64_t base, int first, int count, int rounds)
{
    auto t = std::chrono::steady_clock::now();
    std::uint32_t offset = 0;
    for (int r = 0; r < rounds; ++r)
        for (int i = first; i < first + count; ++i)
            for (const char* m : kMembers) fieldOffset(base, "BENCH_" + std::to_string(i), m, &offset);
    return msSince(t) * 1000.0 / (rounds * count * 5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: symbols_field_bench FOLDER\n");
        return 2;
    }
    symbols::initialize(kHandler, argv[1]);
    auto t0 = std::chrono::steady_clock::now();
    std::uint64_t base = symbols::loadModule(kHandler, "bench_types.sys");
    if (!base) {
        std::fprintf(stderr, "cannot load bench_types.sys from %s (error %d)\n", argv[1], symbols::lastError());
        return 1;
    }
    double loadMs = msSince(t0);

    auto t1 = std::chrono::steady_clock::now();
    int wrong = 0;
    for (int k = 0; k < kRequests; ++k) {
        int type = (k * 7919) % kTypes, member = k % 5;
        std::uint32_t offset = 0;
        if (!fieldOffset(base, "BENCH_" + std::to_string(type), kMembers[member], &offset) || offset != kOffsets[member]) ++wrong;
    }
    double runMs = msSince(t1);
    std::printf("module of %d records loaded and indexed in %.1f ms\n", kTypes, loadMs);
    std::printf("%d field-offset lookups in %.1f ms (%.2f us each), %d wrong\n", kRequests, runMs, runMs * 1000.0 / kRequests, wrong);
    // A lookup that scanned the records would cost more for the later types.
    std::printf("first 100 types: %.2f us a lookup, last 100 types: %.2f us a lookup\n", averageUs(base, 0, 100, 20),
                averageUs(base, kTypes - 100, 100, 20));
    symbols::cleanup(kHandler);
    return wrong == 0 ? 0 : 1;
}
