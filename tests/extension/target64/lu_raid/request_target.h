// The target of the request printers' tests: the module of the RAID-group, LUN and bind drivers'
// request records mapped at its load base, typed reads answered from its symbol file, eight state
// functions with symbols, and the LUN driver's units and the device table placed by helpers.
#pragma once

#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "target64/lu_raid/raid_requests64.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace t64 = brendl::t64;

// The module is mapped at this load base, so the symbols the fixtures use resolve to addresses
// above it: lun_gb, lungb_ptr, global_device_table and rg_debug_ptrs.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;   // where each case places its records
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;
constexpr std::uint64_t kStates = 0xFFFFF80005000000ull;    // state functions, 0x100 apart
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// Gives hex digits with no 0x and no leading zeros, and the expected texts below add their own
// "0x". For example, hex(0x4037) is "4037" and hex(0xab, true) is "AB". The 24-byte buffer holds
// the 16 digits of any 64-bit value and the terminator.
inline std::string hex(std::uint64_t value, bool upper = false)
{
    char text[24];
    std::snprintf(text, sizeof text, upper ? "%llX" : "%llx", static_cast<unsigned long long>(value));
    return text;
}
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }
// stateName(3) is "VERIDADOR!rg_state3". SetUp gives that symbol the address kStates + 0x300, so a
// test can name the state function at any of the eight addresses by its index.
inline std::string stateName(int i) { return "VERIDADOR!rg_state" + std::to_string(i); }

// Each test gets its own TypedTarget over host.memory, with reads answered as typed by the
// module's symbol file. The builders place records straight into that memory.
class RequestRecords : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the target is built over host.memory, and the typed
        // answers and expressions are installed on that host.
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        // Eight functions at kStates, kStates + 0x100 and so on up to kStates + 0x700, each named
        // by stateName(i).
        for (int i = 0; i < 8; ++i)
            host.symbolAt(kStates + 0x100 * i, stateName(i));
        // Taken from the symbol file, so the tests follow whatever size RAID_COMMON_STATE has in
        // the fixture module.
        stateSize = target->module("veridador").typeSize("RAID_COMMON_STATE");
        // The records and symbols placed above leave nothing in the logs a test reads.
        host.clearLogs();
    }
    void TearDown() override
    {
        // Checked after the test body: the printers may only read the target, whatever the
        // builders put into memory beforehand.
        EXPECT_TRUE(host.writes.empty()) << "the request lines never write the target";
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    // Runs f the way a command would start. The logs are emptied, an abort left by an earlier call
    // is cleared and the command's walks are started, so the string returned is only what f
    // printed.
    template <class F>
    std::string printed(F f)
    {
        host.clearLogs();
        brendl::clearAbort();
        brendl::startCommandWalks();  // as a command starts
        f();
        return host.output;
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint32_t stateSize = 0;
};

// The LUN driver's global block at lun_gb with unit u's LUN_DB at kRecords + 0x1000 u, and devices
// at kDevices + 0x100 vid.
constexpr std::uint64_t kDevices = 0xFFFFF80021000000ull;

class LunRecords : public RequestRecords {
protected:
    void SetUp() override
    {
        RequestRecords::SetUp();
        // Points the driver's lungb_ptr global at the lun_gb symbol, so code that starts from the
        // pointer reaches the LUN_GB that lundb fills in.
        target->global("VERIDADOR!lungb_ptr", "LUN_GB_POINTER").set("gb", target->symbol("VERIDADOR!lun_gb"));
        host.clearLogs();
    }
    static std::uint64_t lundbAt(std::uint32_t unit) { return kRecords + 0x1000 * unit; }
    // Enters the unit's LUN_DB in lun_gb's open_ldb_ptr[unit] and returns its builder with
    // signature 0xFFFFFFFF and the unit already set. Unit 3 lands at kRecords + 0x3000.
    testkit::RecordBuilder lundb(std::uint32_t unit)
    {
        target->global("VERIDADOR!lun_gb", "LUN_GB").set("open_ldb_ptr[" + std::to_string(unit) + "]", lundbAt(unit));
        testkit::RecordBuilder r = target->record("LUN_DB", lundbAt(unit));
        r.set("signature", 0xFFFFFFFF).set("unit", unit);
        return r;
    }
    // Enters the DEVICE at kDevices + 0x100 * vid in entries[vid] of the device table; vid 0x20
    // lands at kDevices + 0x2000. A name of exactly 32 characters is written as its raw bytes, so
    // this helper adds no terminating zero for it. Names of any other length go through text.
    testkit::RecordBuilder device(std::uint32_t vid, std::uint32_t minor, const std::string& name)
    {
        const std::uint64_t at = kDevices + 0x100 * vid;
        target->global("VERIDADOR!global_device_table", "DEVICE_TABLE")
            .set("entries[" + std::to_string(vid) + "]", at);
        testkit::RecordBuilder r = target->record("DEVICE", at);
        // after_name gets a nonzero pattern rather than the zero the other unset fields keep.
        r.set("minor", minor).set("after_name", 0x41414141);
        if (name.size() == 32)
            r.bytes("name", std::vector<std::uint8_t>(name.begin(), name.end()));
        else
            r.text("name", name);
        return r;
    }
};

// The request records of the printers' tests, an RGDB table by minor and the RGDBs it points at,
// and the texts the printers write for records whose fields are 0 but a few.
constexpr std::uint64_t kRequests = 0xFFFFF80040000000ull;  // request records, 0x1000 apart
constexpr std::uint64_t kRgdbTable = 0xFFFFF80050000000ull;  // the driver's RGDB pointers by minor
constexpr std::uint64_t kRgdbs = 0xFFFFF80051000000ull;      // RGDBs, 0x1000 apart
constexpr std::uint32_t kSender = 0x20;                      // the vid every IORB names

// req(2) is kRequests + 0x2000.
inline std::uint64_t req(int i) { return kRequests + 0x1000ull * i; }
// Two spaces per level, and none from level 20 on. indent(3) is six spaces; indent(20) is empty.
inline std::string indent(std::uint32_t level) { return level < 20 ? blanks(2 * level) : ""; }
// Overlapping matches count too, because each search resumes one character after the last hit:
// "aa" occurs 3 times in "aaaa".
inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What an IOTS prints whose fields are 0 but those named here.
struct IotsView {
    std::uint32_t unit = 0, group = 0, siots = 0;
    std::string state;
    // The default matches an IORB whose flags are 0. A test that sets flags puts their expected
    // text here.
    std::string iorbFlags = "fl:0x0 ";
    std::uint64_t requestId = 0;
};
// What a SIOTS prints whose fields are 0 but its flags; chains and tail follow the history line.
struct SiotsView {
    std::uint32_t flags = 0;
    std::string state, notes;
    bool retried = false;
    // The default tail is the single line end that closes a SIOTS with nothing printed after its
    // history.
    std::string chains, tail = "\n";
};
// withSiots(2) gives an IotsView whose only nonzero value is a SIOTS count of 2. The two helpers
// below likewise set just chains or just tail.
inline IotsView withSiots(std::uint32_t count)
{
    IotsView v;
    v.siots = count;
    return v;
}
inline SiotsView withChains(std::string chains)
{
    SiotsView v;
    v.chains = std::move(chains);
    return v;
}
inline SiotsView withTail(std::string tail)
{
    SiotsView v;
    v.tail = std::move(tail);
    return v;
}

// Adds the sender's DEVICE (vid kSender = 0x20, minor 0x40, name pipe.sfe), which iotsText writes
// into its sender line. Also adds the RGDB pointer table of rg_debug_ptrs at kRgdbTable.
class RequestPrinters : public LunRecords {
protected:
    void SetUp() override
    {
        LunRecords::SetUp();
        device(kSender, 0x40, "pipe.sfe");
        target->global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").set("open_rgdb_ptr", kRgdbTable);
        // iotsText expects the IOTS's siots field at the record's address plus this offset, as the
        // symbol file lays it out.
        siotsOffset = target->module("veridador").place("RAID_IOTS", "siots").offset;
        host.clearLogs();
    }
    void TearDown() override
    {
        // walkStepLimit is a global. Setting it to 100000 here keeps a limit one test lowered from
        // reaching the next test.
        brendl::walkStepLimit = 100000;
        LunRecords::TearDown();
    }

    // Each request builder sets common.flags to its kind. The two kinds that carry an IORB (IOTS
    // and LUN_TS) also name kSender as sender_id.
    testkit::RecordBuilder iots(std::uint64_t at)
    {
        testkit::RecordBuilder r = target->record("RAID_IOTS", at);
        r.set("common.flags", brendl::kKindIots).set("iorb.sender_id", kSender);
        return r;
    }
    // kind defaults to the SIOTS kind. A test can pass another value to lay a differently flagged
    // record out as a RAID_SUB_IOTS.
    testkit::RecordBuilder siots(std::uint64_t at, std::uint32_t kind = brendl::kKindSiots)
    {
        testkit::RecordBuilder r = target->record("RAID_SUB_IOTS", at);
        r.set("common.flags", kind);
        return r;
    }
    testkit::RecordBuilder fruts(std::uint64_t at)
    {
        testkit::RecordBuilder r = target->record("RAID_FRU_TS", at);
        r.set("common.flags", brendl::kKindFruts);
        return r;
    }
    testkit::RecordBuilder lunts(std::uint64_t at)
    {
        testkit::RecordBuilder r = target->record("LUN_TS", at);
        r.set("common.flags", brendl::kKindLunTs).set("iorb.sender_id", kSender);
        return r;
    }
    // A bare RAID_COMMON linked on by next_ptr; the default next of 0 leaves it last.
    testkit::RecordBuilder common(std::uint64_t at, std::uint32_t flags, std::uint64_t next = 0)
    {
        testkit::RecordBuilder r = target->record("RAID_COMMON", at);
        r.set("flags", flags).set("next_ptr", next);
        return r;
    }
    testkit::RecordBuilder rgdb(std::uint32_t minor, std::uint64_t at)
    {
        // Writes the table entry straight into memory at kRgdbTable + 8 * minor, so minor 3 is at
        // kRgdbTable + 0x18. The RGDB builder comes back with signature and minor set.
        host.memory.put64(kRgdbTable + 8ull * minor, at);
        testkit::RecordBuilder r = target->record("RAID_GROUP_DB", at);
        r.set("signature", 0xFFFFFFFF).set("minor", minor);
        return r;
    }

    // Expected IOTS text for a record whose fields are all 0 except those in v. q indents each
    // continuation line six spaces past the header, and the sender line is fixed to the device
    // SetUp placed.
    std::string iotsText(std::uint64_t at, std::uint32_t level, const IotsView& v = {}) const
    {
        const std::string p = indent(level), q = p + blanks(6);
        return p + "IOTS: 0x" + hex(at) + " unit:0x" + hex(v.unit) + " group:0x" + hex(v.group) + " state: " + v.state +
               " fl:0x0 err:0x0\n" + q + "outst:0x0 siots cnt:0x" + hex(v.siots) +
               " cur lba:0x0 rem:0x0 xferred:0x0 siots:0x" + hex(at + siotsOffset) + " \n" + q + "IORB: op:0x0 " +
               v.iorbFlags + "\n" + q + "      lba:0x0 blks:0x0 buffer:0x0 \n" + q + "      req_id:0x" +
               hex(v.requestId) + " sender vid: 0x20 name: pipe.sfe minor: 0x40\n" + q + "TIMING: \n";
    }
    // Expected SIOTS text. Continuation lines sit seven spaces past p, and v.chains then v.tail
    // follow the "History: " line in that order.
    static std::string siotsText(std::uint64_t at, std::uint32_t level, const SiotsView& v = {})
    {
        const std::string p = indent(level), b = p + blanks(7);
        return p + "SIOTS: 0x" + hex(at) + " state:" + v.state + "  lba:0x0 blks:0x0 fl:0x" + hex(v.flags) +
               " wt:0x0 alg:0x0 err:0x0" + v.notes + "\n" + b +
               "pa_st:0x0 pa_ct:0x0 ppos:0x0 spos:0x0 dpos:0x0 dpos1:0x0 dsks:0x0 dops:0x0 buf_id:0x0 retried:" +
               (v.retried ? "YES" : "NO") + "\n" + b +
               "fedts: status:0x0 fed_code:0x0 flags:0x0 cxts: status:0x0 req_status:0x0\n" + b +
               "continue_bitmask: 0x0  needs_continue_bitmask:0x0       TIMING: \n" + b + "History: \n" + v.chains +
               v.tail;
    }
    static std::string frutsText(std::uint64_t at, std::uint32_t level)
    {
        const std::string p = indent(level);
        return p + "FRUTS: 0x" + hex(at) + " state:  pos:0x0 lba:0x0 blks:0x0 op:0x0 xfer_count:0x0 dh_code:0x0\n" + p +
               blanks(7) + "fl:0x0iorb_flags:0x0 st:0x0 retried: NO sgid: 0x0 \n";
    }
    // The unit is printed in decimal, then in hex: unit 10 gives "unit: 10 (0xa)".
    static std::string luntsText(std::uint64_t at, std::uint32_t level, std::uint32_t unit = 0)
    {
        const std::string p = indent(level), c = p + blanks(7);
        return p + "LUNTS: 0x" + hex(at) + " unit: " + std::to_string(unit) + " (0x" + hex(unit) + ") state:\n" + c +
               "IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0 req_id:0x0 \n" + c + "flags: 0x0 \n" + c +
               "error: 0x0 buf_id: 0x0\n" + c + "History: \n\n";
    }

    std::uint64_t siotsOffset = 0;
};

}  // namespace
