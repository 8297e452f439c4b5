// The back end's SCB and I/O-context views under the older first-platform, second-platform and
// older second-platform flavours: each flavour's SCB, where its notify block lies, and how each
// context is read.
#include "../drvobj_trace/backend_fixture.h"

#include "framework/profile.h"
#include "framework/walk.h"
#include "frontend_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace scb_context_variants_test {
namespace {

using namespace backendtest;
namespace flavours = brendl::flavours;
using testkit::run;

// The regions are spaced 1 MiB apart, so the readsFrom windows (0x1000 from kScb, 0x10000 from
// kContexts) never take in another region's reads.
constexpr std::uint32_t kScb = 0x84000000, kContexts = 0x84100000, kPending = 0x84200000, kAll = 0x84300000,
                        kDone = 0x84400000, kScbHead = 0x84500000;

// These are the SCB size and the byte offsets of its notify function, both notify arguments and
// the TCB pointer. n2 puts each of them 4 bytes later than o1 and o2, and its SCB is 120 bytes
// instead of 116. Under o1 a context is read as 1024 bytes then 720; the others read it once.
struct BackEndRecords {
    const brendl::Profile* profile;
    std::uint32_t scbSize, notifyFunction, notifyArg1, notifyArg2, tcbPtr;
    std::vector<std::uint32_t> contextReads;  // the reads of one context, in order
};

const BackEndRecords kFlavours[] = {
    {&flavours::o1, 116, 80, 84, 88, 104, {1024, 720}},
    {&flavours::n2, 120, 84, 88, 92, 108, {208}},
    {&flavours::o2, 116, 80, 84, 88, 104, {200}},
};

class ScbContextVariantTest : public BackendViewTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        BackendViewTest::TearDown();
    }
    // Each iteration starts from an empty host. The pending array gets ten 128-byte slots, so bus
    // 2's queue is at kPending + 256. Naming 0x90000000 lets the notify function print as a
    // symbol.
    void use(const BackEndRecords& r) {
        brendl::useProfile(r.profile);
        host.memory.clear();
        host.reads.clear();
        host.resolve("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT", kPending);
        host.memory.map(kPending, 128 * 10);
        host.resolve("VERIDADOR!NTBEAllDmrbs", kAll);
        host.memory.map(kAll, 8);
        host.resolve("VERIDADOR!NTBEDoneScbs", kDone);
        host.memory.map(kDone, 128);
        host.symbolAt(0x90000000, "VERIDADOR!ntbeDone");
    }
    // The SCB at kScb with its words where the flavour lays them.
    void scb(const BackEndRecords& r, std::uint32_t next = 0) {
        // Only the flavour's SCB size is mapped. The bus, target, next, direction and bad-LBA
        // words sit at the same offsets under every flavour; the last four words move with the
        // flavour.
        host.memory.map(kScb, r.scbSize);
        auto put = [&](std::uint32_t offset, std::uint32_t value) { host.memory.put32(kScb + offset, value); };
        put(8, 1);
        put(12, 2);
        put(28, next);
        put(32, 1);
        put(76, 0x77);
        put(r.notifyFunction, 0x90000000);
        put(r.notifyArg1, 0xA1);
        put(r.notifyArg2, 0xA2);
        put(r.tcbPtr, 0x7C);
    }
    // Contexts are 0x1000 apart, so up to 16 fit inside the kContexts window that readsFrom
    // checks.
    static std::uint32_t contextAt(std::uint32_t i) { return kContexts + 0x1000 * i; }
    void context(std::uint32_t i, std::uint32_t pendingNext, std::uint32_t allNext, std::uint32_t inUse,
                 std::uint32_t pscb) {
        testkit::ntbeContextImage(pendingNext, allNext, inUse, pscb).place(host.memory, contextAt(i));
    }
    // The range is half-open, [first, end), and the sizes come back in the order the reads were
    // made.
    std::vector<std::uint32_t> readsFrom(std::uint32_t first, std::uint32_t end) const {
        std::vector<std::uint32_t> sizes;
        for (const auto& read : host.reads)
            if (read.address >= first && read.address < end)
                sizes.push_back(read.size);
        return sizes;
    }
    // This is the one-line SCB summary: address, bus 1, target 2, R, two zero fields and argument
    // 2 (0xa2). The done-queue and active-list outputs both expect it.
    static std::string brief() { return f("%08x %d %2d %s %8x %6x  %8x\n", kScb, 1, 2, "R", 0, 0, 0xA2); }
};

TEST_F(ScbContextVariantTest, AnScbInFullAndBrief) {
    for (const BackEndRecords& r : kFlavours) {
        use(r);
        scb(r);
        std::string full = run("ntbescb", f("0x%x", kScb));
        const std::string end = "    Bad LBA:          0x77\n"
                                "    Notify Function:  VERIDADOR!ntbeDone\n"
                                "        Argument 1:   0xa1\n"
                                "        Argument 2:   0xa2\n"
                                "    TCB Ptr:          0x7c\n"
                                "\n";
        // Without this assert, a short output would make the substr start below wrap around and
        // throw.
        ASSERT_GE(full.size(), end.size()) << r.profile->name;
        EXPECT_EQ(full.substr(full.size() - end.size()), end) << r.profile->name;
        EXPECT_EQ(readsFrom(kScb, kScb + 0x1000), std::vector<std::uint32_t>{r.scbSize}) << r.profile->name;
        // Putting kScb in this word of the dual-queue image makes the SCB the done queue's only
        // entry.
        testkit::dualQueueImage().set(brendl::u32(120), kScb).place(host.memory, kDone);
        EXPECT_EQ(run("ntbedonescbs", "-t"), "Pending Completion NTBE SCBs:\n" + brief() + "\n") << r.profile->name;
    }
}

TEST_F(ScbContextVariantTest, FreeScbsWithTheirNotifyWords) {
    for (const BackEndRecords& r : kFlavours) {
        use(r);
        scb(r);
        host.resolve("VERIDADOR!DH_scb_pool_head", kScbHead);
        host.memory.put32(kScbHead, kScb);
        EXPECT_EQ(run("dh_free_scbs"), f("SCB:   0x%x Bus: 0x1 Target: 0x2 CMIFlag: 0x0 SGAddr: 0x0\n", kScb) +
                                           "       tag_type: 0x0 Direction: 0x1 XferCt: 0x0 XferFlag: 0x0\n" +
                                           "       XferTimeout: 0x0 ErrorFlag: 0x0 ErrorCode: 0x0 bad_lba: 0x77\n" +
                                           "       Notify_Function: 0x90000000 Notify_Arg1: 0xa1 Notify_Arg2: 0xa2\n")
            << r.profile->name;
        EXPECT_EQ(readsFrom(kScb, kScb + 0x1000), std::vector<std::uint32_t>{r.scbSize}) << r.profile->name;
    }
}

// Context 0 leads to context 1, which owns the SCB. Bus 2's pending queue starts at context 0, and
// the all-contexts list holds only context 1. That makes three context visits, so under o1 six
// reads are expected: 1024, 720 three times.
TEST_F(ScbContextVariantTest, ActiveScbsReadEachContextAsTheFlavourDoes) {
    for (const BackEndRecords& r : kFlavours) {
        use(r);
        scb(r);
        // Bus 2's shared chain: a context without an SCB, then one with it. The list of all: the
        // second context only, in use.
        context(0, contextAt(1), 0, 1, 0);
        context(1, 0, 0, 1, kScb);
        testkit::dualQueueImage().set(brendl::u32(56), contextAt(0)).place(host.memory, kPending + 128 * 2);
        host.memory.put32(kAll, contextAt(1));
        EXPECT_EQ(run("ntbeactivescbs", "-t"),
                  f("Pending NTBE SCBs for bus = %x pointer = %x \n", 2, kPending + 128 * 2) +
                      "contextPtr = 0  i = 0 \n" + f("contextPtr = %x  i = 1 \n", contextAt(0)) +
                      "context.PScb = 0 \n" + f("context.PScb = %x \n", kScb) + brief() +
                      "Active NTBE Context/SCBs:\n" + brief() + "\n")
            << r.profile->name;
        std::vector<std::uint32_t> want;
        for (int i = 0; i < 3; ++i)
            want.insert(want.end(), r.contextReads.begin(), r.contextReads.end());
        // The reads are compared in order, so a flavour that splits a context read differently
        // fails even when its total size matches.
        EXPECT_EQ(readsFrom(kContexts, kContexts + 0x10000), want) << r.profile->name;
    }
}

// Two contexts that link to each other: the walk stops where it comes back to the first, once.
TEST_F(ScbContextVariantTest, ACyclicContextChainStopsWhereItComesBack) {
    // This uses bus 0's queue and a different queue-image word than the previous test. Both
    // contexts have no SCB, so each prints PScb 0 before the walk meets context 0 again and stops.
    for (const BackEndRecords& r : kFlavours) {
        use(r);
        context(0, contextAt(1), 0, 1, 0);
        context(1, contextAt(0), 0, 1, 0);
        testkit::dualQueueImage().set(brendl::u32(120), contextAt(0)).place(host.memory, kPending);
        EXPECT_EQ(run("ntbeactivescbs"), f("Pending NTBE SCBs for bus = %x pointer = %x \n", 0, kPending) +
                                             f("contextPtr = %x  i = 0 \n", contextAt(0)) +
                                             "context.PScb = 0 \ncontext.PScb = 0 \n" +
                                             f("List walk stopped: 0x%08X was already visited.\n", contextAt(0)) +
                                             "contextPtr = 0  i = 1 \n" + "Active NTBE Context/SCBs:\n\n")
            << r.profile->name;
    }
}

}  // namespace
}  // namespace scb_context_variants_test

namespace scb_context_variants_test {
namespace {

// The MCB chain runs from the ID word to the group, vector, MCB and SG list, each at its own
// address.
constexpr std::uint32_t kMcbId = 0x83000000, kMcbGroup = 0x83000100, kVector = 0x83100000, kMcb = 0x83200000,
                        kSg = 0x83400000;

class FindMcbVariantTest : public BackendViewTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        BackendViewTest::TearDown();
    }
};

TEST_F(FindMcbVariantTest, SecondPlatformSgElementsAreEightBytesApart) {
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        // The layouts are fetched after useProfile, because which drvObj layouts apply depends on
        // the profile in force.
        const brendl::DrvObjLayouts& L = *brendl::target32().drvObj;
        word("VERIDADOR!BM_MCB_ID", kMcbId, kMcbGroup);
        testkit::bmGroupImage().set(L.bm.groupList, kVector).place(host.memory, kMcbGroup);
        testkit::bmVectorImage().set(L.bm.memoryPtr, kMcb).place(host.memory, kVector);
        testkit::iopbImage().set(L.memMap.mcbPda, 0x1000).set(L.memMap.mcbBuff, kSg).set(L.iopb.direction, 1)
            .place(host.memory, kMcb);
        // Count, then address; the third element ends the list.
        host.memory.map(kSg, 24);
        // Counts are in bytes: 0x2000 / 512 = 16 sectors and 0x400 / 512 = 2. Bytes 16–23 are
        // mapped but stay zero, which ends the list.
        host.memory.put32(kSg + 0, 0x2000);
        host.memory.put32(kSg + 4, 0x9000);
        host.memory.put32(kSg + 8, 0x400);
        host.memory.put32(kSg + 12, 0x9100);
        EXPECT_EQ(run("findmcb", "-1"),
                  f("MCB[0]: 0x%x Dir 0x1 ErrorFlag 0x0 ErrorCode 0x0 PDA 0x1000 Buff 0x%x\n", kMcb, kSg) +
                      "[0] addr 0x9000 count 0x2000 (16 sectors)\n" + "[1] addr 0x9100 count 0x400 (2 sectors)\n" +
                      f("MCB[0]: 0x%x\n", kMcb))
            << p->name;
        // Every read inside the SG list must be 8 bytes, one element per read, under both
        // second-platform flavours.
        for (const auto& read : host.reads) {
            if (read.address >= kSg && read.address < kSg + 24) {
                EXPECT_EQ(read.size, 8u) << p->name;
            }
        }
    }
}

}  // namespace
}  // namespace scb_context_variants_test
