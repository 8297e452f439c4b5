// The fixture of the environment views' tests: a fresh host and extension per test, records
// placed by the flavour's layouts, and the check that no view writes target memory.
#pragma once

#include "enclosure_records.h"
#include "extension_kit.h"

#include <cstdint>
#include <string>

namespace enclosuretest {

// Where the fixtures put the driver's globals.
constexpr std::uint64_t kEnvironLocal = 0x80100000;
constexpr std::uint64_t kBeEnviron = 0x80200000;

class EnclosureTest : public testkit::ExtensionTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }

    // The local environment of bus at VERIDADOR!cm_environ_local + bus x record size.
    void placeEnvironLocal(const testkit::RecordImage& env, std::uint32_t bus = 0) {
        host.resolve("VERIDADOR!cm_environ_local", kEnvironLocal);
        env.place(host.memory, kEnvironLocal + std::uint64_t{bus} * env.data().size());
    }
    void placeBeEnviron(const testkit::RecordImage& be) {
        host.resolve("VERIDADOR!cm_be_environ", kBeEnviron);
        be.place(host.memory, kBeEnviron);
    }
};

// n copies of text.
inline std::string repeat(const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += text;
    return all;
}

}  // namespace enclosuretest
