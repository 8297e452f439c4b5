// The fixture of the kernel-trace views' tests: a control record JTRACE!Jtrace_info with rings
// placed by the trace layouts, records with stamps in microseconds after a reference moment, a
// sleep that never waits, and the check that no view writes target memory.
#pragma once

#include "drvobj_trace/trace_layouts.h"
#include "drvobj_trace/trace_settings.h"
#include "extension_kit.h"
#include "framework/record_image.h"
#include "framework/time_fields.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tracetest {

using brendl::RecordImage;
namespace trace = brendl::trace;

constexpr std::uint32_t kJtrace = 0x80100000;
constexpr std::uint32_t kNames = 0x80200000;    // ring r's name text at kNames + 0x100 r
constexpr std::uint32_t kRings = 0x80300000;    // ring r's records at kRings + 0x10000 r
constexpr std::uint32_t kAltRings = 0x80600000;
constexpr std::uint32_t kTexts = 0x80900000;    // format texts and text arguments
constexpr std::int64_t kFrequency = 10000000;   // 10 ticks per microsecond
constexpr std::int64_t kReference = 0x12345678;  // the reference stamp
constexpr std::uint32_t kThread = 0x8123450B;    // process thread 0x81234508 on CPU 3
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

inline const char* const kStoredNames[] = {"std", "start", "io", "user", "traffic", "hcfg", "redir", "eventlog", "psm"};

// 2024-03-05 12:00:00.000 UTC as a file time.
inline std::uint64_t referenceTime() {
    return static_cast<std::uint64_t>(brendl::timeFieldsToTime({2024, 3, 5, 12, 0, 0, 0, 0}));
}

// A counter stamp us microseconds after the reference moment.
inline std::int64_t at(std::int64_t us) { return kReference + us * (kFrequency / 1000000); }

inline std::uint32_t ringAddress(std::uint32_t ring) { return kRings + 0x10000 * ring; }
inline std::uint32_t recordAddress(std::uint32_t ring, std::uint32_t slot) { return ringAddress(ring) + 32 * slot; }
inline std::uint32_t infoAddress(std::uint32_t ring) { return kJtrace + 48 + 88 * ring; }

struct Rec {
    std::int64_t stamp;
    std::uint32_t format;
    std::uint32_t args[4] = {};
    std::uint32_t thread = kThread;
};

class TraceTest : public testkit::ExtensionTest {
protected:
    RecordImage info{trace::kJtraceInfo.size};
    std::uint32_t textAt = kTexts;
    // Called by each sleep with its number (1, 2, ...); null: nothing happens.
    std::function<void(int)> onSleep;
    int sleeps = 0;
    std::uint32_t sleptMs = 0;

    void SetUp() override {
        testkit::ExtensionTest::SetUp();
        current = this;
        trace::traceSleepHook = [](std::uint32_t ms) {
            TraceTest* t = current;
            t->sleptMs += ms;
            ++t->sleeps;
            if (t->onSleep)
                t->onSleep(t->sleeps);
        };
        host.resolve("JTRACE!Jtrace_info", kJtrace);
        setClock(kFrequency);
        host.memory.map(kNames, 0x1000);  // room for the 96-byte name reads
        for (std::uint32_t r = 0; r < 10; ++r) {
            ring(r).set(trace::kJtraceInfo.ring.slot, kEmpty);
            if (r < 9) {
                host.memory.putText(kNames + 0x100 * r, kStoredNames[r]);
                ring(r).set(trace::kJtraceInfo.ring.name, kNames + 0x100 * r);
            }
        }
        place();
    }
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a trace view wrote target memory";
        current = nullptr;
        testkit::ExtensionTest::TearDown();
    }

    RecordImage ring(std::uint32_t r) { return info.element(trace::kJtraceInfo.rings, r); }
    void setClock(std::int64_t frequency) {
        info.set(trace::kJtraceInfo.rtcFreq, static_cast<std::uint64_t>(frequency))
            .set(trace::kJtraceInfo.stamp, kReference)
            .set(trace::kJtraceInfo.systemTime, referenceTime());
    }
    void place() { info.place(host.memory, kJtrace); }

    // A ring of size slots with its newest slot, mapped (zero records) and described.
    void makeRing(std::uint32_t r, std::uint32_t size, std::uint32_t newest) {
        host.memory.map(ringAddress(r), 32 * size);
        ring(r)
            .set(trace::kJtraceInfo.ring.cirbuf, ringAddress(r))
            .set(trace::kJtraceInfo.ring.altbuf, kAltRings + 0x10000 * r)
            .set(trace::kJtraceInfo.ring.size, size)
            .set(trace::kJtraceInfo.ring.slot, newest)
            .set(trace::kJtraceInfo.ring.flags, 0x0102)
            .set(trace::kJtraceInfo.ring.tflag, 0x0304);
        place();
    }
    void putRecord(std::uint32_t r, std::uint32_t slot, const Rec& rec, std::uint32_t base = 0) {
        const trace::TraceRecordLayout& L = trace::kTraceRecord;
        RecordImage image(L.size);
        image.set(L.stamp, static_cast<std::uint64_t>(rec.stamp)).set(L.thread, rec.thread).set(L.format, rec.format);
        for (int i = 0; i < 4; ++i)
            image.set(L.args[i], rec.args[i]);
        image.place(host.memory, (base ? base : ringAddress(r)) + 32 * slot);
    }
    // A target text; returns its address.
    std::uint32_t text(const std::string& t) {
        std::uint32_t a = textAt;
        host.memory.putText(a, t);
        host.memory.map(a, 0x100);  // room for the 96-byte reads behind a short text
        host.memory.putText(a, t);
        textAt += 0x100;
        return a;
    }

    static inline TraceTest* current = nullptr;
};

// The ring header of a single-ring display, from its documented lines.
inline std::string header(std::uint32_t ring, std::uint32_t slot, std::uint32_t size,
                          std::uint32_t cirbuf = 0, const std::string& mhz = "10.000000") {
    char text[512];
    std::uint32_t info = infoAddress(ring);
    std::snprintf(text, sizeof text,
                  "0x%08x: &flags %08x (0102); &tflag %08x (0304)\n"
                  "rtc_freq %s MHz ti_slot %d; ti_size %d; ti_cirbuf 0x%08x; ti_altbuf 0x%08x\n"
                  "Boot 2024/03/05 12:00:00.000 stamp 0012345678\n",
                  info, info + 16, info + 18, mhz.c_str(), static_cast<int>(slot), static_cast<int>(size),
                  cirbuf ? cirbuf : ringAddress(ring), kAltRings + 0x10000 * ring);
    return text;
}

}  // namespace tracetest
