// A 64-bit target for the on-disk database service views: the module of their records mapped at
// its load base, its symbol file answering the typed reads, the service record behind
// odb_dd_services and four FRUs' info records (FRU 1 with every line, FRU 2 dead, FRU 0
// disabled with no management table). Requests: an active set of four IoReqs (the first with
// three SubIoReqs, the first of these with two FruIoReqs; the second with none) and a busy queue
// of three FruIoReqs.
#pragma once

#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace odbstest {

// Load base at which SetUp maps the fixture module for the typed target.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
// Start of the FRU info array: FRU n lies at kFruInfos + n * fruSize, and SetUp maps all kFrus
// records here as one range before placeFrus fills them.
constexpr std::uint64_t kFruInfos = 0xFFFFF80020000000ull;
// Bases of the two DDE arrays that every FRU points at. An entry sits at base + type * ddeSize, so
// type 0x200004 lies 0x200004 entries in, and dde() maps only the entries it places.
constexpr std::uint64_t kUserDdes = 0xFFFFF80030000000ull, kExtDdes = 0xFFFFF80040000000ull;
// Regions for the list nodes and requests. Record k of a kind sits at its base + (k - 1) *
// kRecordStride.
constexpr std::uint64_t kNodes = 0xFFFFF80050000000ull, kQueueNodes = 0xFFFFF80050100000ull;
// kArrays holds the pointer arrays that sub_req_ptr fields point at: array(1) for IoReq 1's three
// SubIoReqs and array(2) for SubIoReq 1's two FruIoReqs.
constexpr std::uint64_t kIoReqs = 0xFFFFF80060000000ull, kSubIoReqs = 0xFFFFF80061000000ull,
                        kFruIoReqs = 0xFFFFF80062000000ull, kArrays = 0xFFFFF80063000000ull;
constexpr std::uint64_t kRecordStride = 0x1000;  // room for any of the records
// kFrus is both the service's num_frus and the configured FRU count. kSetEntries and kQueueEntries
// are the lengths stored in the set and queue headers, and the number of nodes linked after each.
constexpr std::uint32_t kFrus = 4, kSetEntries = 4, kQueueEntries = 3;
// All bits set; used for IoReq 1's addr and for the start_addr of ext DDE 0x400000.
constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);
inline const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// A value as "%I64X" prints it.
inline std::string hexUpper(std::uint64_t value)
{
    // Twenty-four bytes hold the sixteen hex digits of any 64-bit value plus the terminator. There
    // is no 0x prefix and no padding, so 0xABCDEF012345 gives ABCDEF012345.
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}
// A value as "%p" prints it.
inline std::string hexLower(std::uint64_t value)
{
    // Same as hexUpper but with lower-case digits, so 0xABCDEF012345 gives abcdef012345.
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

class OdbsTarget : public testkit::ExtensionTest {
protected:
    // Order matters here. The typed target and its answers must exist before any size, symbol or
    // record is asked for. The sizes must be known before placeFrus computes FRU addresses, and
    // the FRU array must be mapped before fru() writes into it.
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        answers = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        host.typedReads = answers;
        target->answerExpressions(host);
        fruSize = typeSize("_c_OdbsFruInfo");
        ddeSize = typeSize("DataDirectoryEntryData");
        tableEntrySize = typeSize("DD_MAN_DATA_TBL_ENTRY");
        // odb_dd_services is a DRIVER_POINTER whose value field holds the address of odbs_service,
        // the record that service() builds.
        global("odb_dd_services", "DRIVER_POINTER").set("value", symbol("odbs_service"));
        // num_frus equals the count setFruCount writes. fru_info points at the mapped FRU array,
        // and active_set and busy_queue point at the globals that placeActiveSet and
        // placeBusyQueue fill.
        service().set("vid", 40).set("state", 2).set("open_count", 3).set("xor_vid", 41).set("num_frus", kFrus)
            .set("num_requests_sent", 1234).set("num_frus_initing", 1).set("fru_info", kFruInfos)
            .set("active_set", symbol("odbs_active_set")).set("busy_queue", symbol("odbs_busy_queue"));
        setFruCount(kFrus);
        // A single mapping covers FRUs 0 to 3, because fru() only addresses records and, unlike
        // record() and dde(), maps nothing itself.
        host.memory.map(kFruInfos, kFrus * fruSize);
        placeFrus();
        placeActiveSet();
        placeBusyQueue();
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "these views never write the target";
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    std::uint32_t typeSize(const char* type) const { return target->module("veridador").typeSize(type); }
    std::uint32_t offsetOf(const char* type, const char* path) const
    {
        return static_cast<std::uint32_t>(target->module("veridador").place(type, path).offset);
    }
    // Symbols are looked up in the module as VERIDADOR!name.
    std::uint64_t symbol(const std::string& name) const { return target->symbol("VERIDADOR!" + name); }
    testkit::RecordBuilder global(const std::string& name, const char* type)
    {
        return target->global("VERIDADOR!" + name, type);
    }
    testkit::RecordBuilder service() { return global("odbs_service", "OdbsShouldNotBeUsed_TAG"); }
    void setFruCount(std::uint32_t count)
    {
        // The FRU count is stored in word 20 of CoreConfigRuntime_Global.
        global("CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", count);
    }
    // FRUs are indexed from 0 and packed fruSize apart, so FRU 2 lies at kFruInfos + 2 * fruSize.
    std::uint64_t fruAddress(std::uint32_t n) const { return kFruInfos + std::uint64_t(n) * fruSize; }
    testkit::RecordBuilder fru(std::uint32_t n) { return target->record("_c_OdbsFruInfo", fruAddress(n)); }
    // A DDE array is indexed by the entry's type value, not by its position.
    std::uint64_t ddeAddress(std::uint64_t array, std::uint32_t type) const { return array + std::uint64_t(type) * ddeSize; }
    testkit::RecordBuilder dde(std::uint64_t array, std::uint32_t type)
    {
        // Maps only this one entry. An array indexed by types as large as 0x400000 would span far
        // more memory than the few entries placed in it.
        host.memory.map(ddeAddress(array, type), ddeSize);
        return target->record("DataDirectoryEntryData", ddeAddress(array, type));
    }
    testkit::RecordBuilder record(const char* type, std::uint64_t address)
    {
        // Maps typeSize(type) bytes at the address before the builder writes fields into it.
        host.memory.map(address, typeSize(type));
        return target->record(type, address);
    }
    // Indices start at 1: node(1) is kNodes and node(3) is kNodes + 0x2000. The other address
    // helpers below work the same way.
    static std::uint64_t node(std::uint32_t k) { return kNodes + (k - 1) * kRecordStride; }
    static std::uint64_t queueNode(std::uint32_t k) { return kQueueNodes + (k - 1) * kRecordStride; }
    static std::uint64_t ioReq(std::uint32_t k) { return kIoReqs + (k - 1) * kRecordStride; }
    static std::uint64_t subIoReq(std::uint32_t k) { return kSubIoReqs + (k - 1) * kRecordStride; }
    static std::uint64_t fruIoReq(std::uint32_t k) { return kFruIoReqs + (k - 1) * kRecordStride; }
    static std::uint64_t array(std::uint32_t k) { return kArrays + (k - 1) * kRecordStride; }
    // Writes each value as eight bytes in turn, which fills a pointer array such as the one at
    // array(1).
    void pointers(std::uint64_t at, const std::vector<std::uint64_t>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            host.memory.put64(at + 8 * i, values[i]);
    }

    std::unique_ptr<testkit::TypedTarget> target;
    testkit::TypedAnswers answers;
    // Read from the symbol file in SetUp; each is 0 until then.
    std::uint32_t fruSize = 0, ddeSize = 0, tableEntrySize = 0;

private:
    void placeFrus()
    {
        // FRU 0 has state 0xFFFFFFFF and no mdde_data fields set, but it shares the DDE arrays
        // with the other FRUs.
        fru(0).set("handle", 16).set("state", 0xFFFFFFFF).set("user_dde_data", kUserDdes).set("ext_use_dde_data", kExtDdes);
        // FRU 1 sets every line. It has three counted mtbl entries, a region_addr in mtbl[5] (past
        // that count of three), and a lock from sender 3.
        fru(1).set("handle", 17).set("state", 3).set("mdde_data.rev_num", 2).set("mdde_data.update_count", 9)
            .set("mdde_data.logical_id", 5).set("mdde_data.mtbl_quota", 8).set("mdde_data.mtbl_num_entries", 3)
            .set("mdde_data.mtbl[0].type", 0x200000).set("mdde_data.mtbl[0].prim_copy", 0x100000000ull)
            .set("mdde_data.mtbl[0].sec_copy", 0x200000000ull).set("mdde_data.mtbl[0].num_entries", 1)
            .set("mdde_data.mtbl[0].bpe", 0x200).set("mdde_data.mtbl[1].type", 0x200001)
            .set("mdde_data.mtbl[2].type", 0x400000).set("mdde_data.mtbl[2].num_entries", 7)
            .set("mdde_data.mtbl[5].region_addr", 0xABCDEF012345ull)
            .set("user_dde_data", kUserDdes).set("ext_use_dde_data", kExtDdes).set("flags", 0x30001)
            .set("lock_info.sender", 3).set("lock_info.request", 0xFFFFF80000ABC000ull).set("lock_info.msg_code", 12);
        fru(2).set("handle", 18).set("state", 2).set("user_dde_data", kUserDdes).set("ext_use_dde_data", kExtDdes);
        fru(3).set("handle", 19).set("state", 1).set("user_dde_data", kUserDdes).set("ext_use_dde_data", kExtDdes);
        // Three entries go in the user array and two in the ext array, each stored at the index of
        // its own type.
        dde(kUserDdes, 0x200004).set("rev_num", 1).set("update_count", 2).set("type", 0x200004).set("algorithm", 1)
            .set("num_entries", 4).set("info_rev", 3).set("info_bpe", 512).set("start_addr", 0x10000)
            .set("num_disks", 3).set("disk_set[0]", 0).set("disk_set[1]", 1).set("disk_set[2]", 2);
        dde(kUserDdes, 0x200003).set("rev_num", 7).set("type", 0x200003).set("algorithm", 2).set("start_addr", 0x30000)
            .set("num_disks", 1).set("disk_set[0]", 9);
        dde(kExtDdes, 0x40000D).set("type", 0x40000D).set("start_addr", 0x20000).set("num_disks", 0);
        dde(kExtDdes, 0x400000).set("type", 0x400000).set("start_addr", kAllOnes);
        // Forty disks in a record of sixteen: the count says more than the entry holds.
        testkit::RecordBuilder wide = dde(kUserDdes, 0x200005);
        wide.set("type", 0x200005).set("start_addr", 0x40000).set("num_disks", 40);
        // Fills all sixteen slots the record holds, with the values 100 to 115.
        for (std::uint32_t i = 0; i < 16; ++i)
            wide.set("disk_set[" + std::to_string(i) + "]", 100 + i);
        // Maps 4 * 40 = 160 bytes after the entry. A view that follows num_disks past the end of
        // the record then reads mapped memory instead of failing.
        host.memory.map(ddeAddress(kUserDdes, 0x200005) + ddeSize, 4 * 40);
    }

    void placeActiveSet()
    {
        // The set header gives four entries and the first node. Node k has key 0x1000 + k and data
        // pointing at IoReq k, and the last node's next is 0.
        global("odbs_active_set", "SetShouldNotBeUsed_TAG").set("size", kSetEntries).set("head", node(1));
        for (std::uint32_t k = 1; k <= kSetEntries; ++k)
            record("_c_SetNode", node(k)).set("key", 0x1000 + k).set("data", ioReq(k))
                .set("next", k < kSetEntries ? node(k + 1) : 0);
        // IoReq 1: every line, three SubIoReqs of which two are outstanding.
        record("IoReqShouldNotBeUsed_TAG", ioReq(1)).set("id", 0x11).set("op", 2).set("flags", 0x1001)
            .set("status.code_1", 0).set("status.code_2", 0x10).set("num_errors", 1).set("num_out_subreqs", 2)
            .set("num_subreqs", 3).set("buf_id", 0x22).set("sub_req_ptr", array(1)).set("addr", kAllOnes)
            .set("size", 512).set("dde.type", 0x200002).set("dde.rev_num", 6).set("dde.start_addr", 0x3000)
            .set("dde.num_disks", 2).set("dde.disk_set[0]", 4).set("dde.disk_set[1]", 5)
            .set("iorb.opcode", 1).set("iorb.lba", 0x100000800ull).set("iorb.blocks", 0x10)
            .set("iorb.flags", 0x10001).set("iorb.sender_id", 7).set("iorb.request_id", 0xFFFFF800AAAA0000ull)
            .set("iorb.buffer", 0xFFFFF800BBBB0000ull).set("iorb.priority", 2).set("iorb.age_threshold", 30)
            .set("iorb.status", 0).set("iorb.extra_req_info", 0);
        // IoReq 1's sub_req_ptr array holds three pointers, to SubIoReqs 1 to 3, which matches its
        // num_subreqs of 3.
        pointers(array(1), {subIoReq(1), subIoReq(2), subIoReq(3)});
        // IoReq 2: no sub-requests.
        record("IoReqShouldNotBeUsed_TAG", ioReq(2)).set("id", 0x12).set("op", 3).set("addr", 0x5);
        record("IoReqShouldNotBeUsed_TAG", ioReq(3)).set("id", 0x13).set("op", 4);
        record("IoReqShouldNotBeUsed_TAG", ioReq(4)).set("id", 0x14).set("op", 5).set("dde.type", 0x400032);
        // SubIoReq k gets id 0x100 + k, op and physical_id k, dbo_type 0x200012 + k and xfer_size
        // 4096 * k. For example, SubIoReq 2 has id 0x102 and 8192 bytes.
        for (std::uint32_t k = 1; k <= 3; ++k)
            record("SubIoReqShouldNotBeUsed_TAG", subIoReq(k)).set("id", 0x100 + k).set("op", k).set("physical_id", k)
                .set("dbo_type", 0x200012 + k).set("xfer_size", 4096 * k);
        // Sets more fields of SubIoReq 1 after the loop, giving it two FruIoReqs through array(2).
        record("SubIoReqShouldNotBeUsed_TAG", subIoReq(1)).set("flags", 0x1003).set("num_subreqs", 2)
            .set("sub_req_ptr", array(2));
        pointers(array(2), {fruIoReq(1), fruIoReq(2)});
        // Three FruIoReqs with ids 0x201 to 0x203 and ops 7 to 9. SubIoReq 1 reaches the first
        // two; the busy queue reaches all three.
        for (std::uint32_t k = 1; k <= 3; ++k)
            record("FruIoReqShouldNotBeUsed_TAG", fruIoReq(k)).set("id", 0x200 + k).set("op", 6 + k)
                .set("flags", 0x8000);
    }

    void placeBusyQueue()
    {
        // Queue node k holds FruIoReq k, and the third node's next is 0.
        global("odbs_busy_queue", "DQueueShouldNotBeUsed_TAG").set("size", kQueueEntries).set("head", queueNode(1));
        for (std::uint32_t k = 1; k <= kQueueEntries; ++k)
            record("_c_DQueueNode", queueNode(k)).set("data", fruIoReq(k))
                .set("next", k < kQueueEntries ? queueNode(k + 1) : 0);
    }
};

}  // namespace odbstest
