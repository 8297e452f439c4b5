// The fixture of the cache views under the older first-platform, second-platform and older
// second-platform profiles: the CAQE machinery, the page tables and the settings symbols laid out
// by the flavour in force, and the check that no view wrote target memory.
#pragma once

#include "../cache/cache_fixture.h"
#include "cache/cache_layouts.h"
#include "cache_page_records.h"
#include "cache_records.h"
#include "extension_kit.h"
#include "framework/profile.h"
#include "lu_raid_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cachevariants {

using brendl::RecordImage;
using testkit::CacheTarget;
using testkit::PageTarget;
using testkit::run;

using cachetest::f;
using cachetest::readFailed;

constexpr std::uint32_t kStateRoutine = 0x80700000;
constexpr std::uint32_t kVector = 0x88000000, kList = 0x88001000;
constexpr std::uint32_t kAdm = 0x8C000000, kUnitTable = 0x8D000000, kSymbols = 0x80560000;
constexpr std::uint32_t kMessage = 0x8A000000, kCmb = 0x8A001000, kMdb = 0x8A002000, kRecords = 0x8A003000;

class CacheVariantTest : public testkit::ExtensionTest {
protected:
    // Every builder lays its record out by the profile chosen here.
    void under(const brendl::Profile& profile, bool pageTables = true) {
        brendl::useProfile(&profile);
        cacheTarget.emplace(host);
        if (pageTables)
            pages.emplace(host);
        host.symbolAt(kStateRoutine, "VERIDADOR!ca_write_state");
    }
    void TearDown() override {
        if (expectNoWrites) {
            EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        }
        brendl::useProfile(nullptr);
        testkit::ExtensionTest::TearDown();
    }

    const brendl::CacheLayouts& L() const { return testkit::cacheLayouts(); }
    const brendl::CaqeLayout& C() const { return L().caqe; }
    const brendl::CachePageLayouts& P() const { return L().pages; }
    CacheTarget& target() { return *cacheTarget; }

    // Both free pools hold every element but those given, which are in use.
    void inUse(const std::vector<std::uint32_t>& internal, const std::vector<std::uint32_t>& hostCaqes) {
        auto freeList = [](std::uint32_t count, const std::vector<std::uint32_t>& used, auto address) {
            std::vector<std::uint32_t> list;
            for (std::uint32_t i = 0; i < count; ++i)
                if (std::find(used.begin(), used.end(), i) == used.end())
                    list.push_back(address(i));
            return list;
        };
        target().freePool(false, freeList(L().internalCaqes, internal, [&](std::uint32_t i) { return target().internal(i); }));
        target().freePool(true, freeList(L().hostCaqes, hostCaqes, [&](std::uint32_t i) { return target().hostCaqe(i); }));
    }

    // A CAQE with the fields the views show; the rest zero.
    RecordImage caqe(std::uint32_t opcode, std::uint32_t minor, std::uint32_t flags, std::uint32_t lu,
                     std::uint32_t hostXfer = 0, std::uint32_t requestId = 0) {
        RecordImage c = testkit::caqeImage();
        c.set(C().state, kStateRoutine).set(C().opcode, opcode).set(C().minorState, minor).set(C().flags, flags);
        c.set(C().lu, lu).set(C().hostXferId, hostXfer).set(C().requestId, requestId);
        return c;
    }

    // A memory vector at kVector whose list at kList holds the elements (count, address), then an
    // element with address 0.
    void sgList(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& elements) {
        const brendl::CacheSgLayouts& S = L().sg;
        testkit::bmMemoryVectorImage().set(S.vectorSgPtr, kList).place(host.memory, kVector);
        std::uint32_t at = kList;
        for (const auto& [count, address] : elements) {
            testkit::bmSgElementImage().set(S.elementCount, count).set(S.elementAddress, address).place(host.memory, at);
            at += S.elementSize;
        }
        testkit::bmSgElementImage().place(host.memory, at);
    }

    // The symbols of the settings views, each word 0 until set.
    void settingsSymbols() {
        std::uint32_t next = kSymbols;
        for (const char* name : {"adm_data_ptr", "SimOddFlag", "cm_local", "ca_read_cache_state",
                                 "ca_next_read_cache_state", "ca_peer_read_cache_state", "ca_cache_state",
                                 "ca_peer_state", "ca_hw_state", "ca_raid3_state", "ca_mirrored_cache",
                                 "ca_peer_channel_open", "ca_dump_needed", "ca_dump_status", "ca_peer_dump_status",
                                 "cm_SafeState", "ca_our_safe_status", "cm_PeerSafeState", "ca_peer_safe_status",
                                 "ca_allow_cache_to_enable", "SpsTestingInfo", "dirty_cache_unit",
                                 "caqe_running_count"}) {
            symbol[name] = next;
            host.resolve(std::string("VERIDADOR!") + name, next);
            host.memory.map(next, 0x4000);
            next += 0x4000;
        }
        word("adm_data_ptr", kAdm);
        host.memory.map(kAdm, 0x1000);
        host.memory.put32(kAdm + P().sysconfig.admGlutTable.offset, kUnitTable);
        host.memory.map(kUnitTable, std::uint64_t{2086} * testkit::luRaidLayouts().unit.size);
    }
    void word(const std::string& name, std::uint32_t value) { host.memory.put32(symbol[name], value); }
    // SYSCONFIG inside ADM_DATA.
    RecordImage sysconfig() { return RecordImage(P().sysconfig.size); }
    void placeSysconfig(const RecordImage& s) { s.place(host.memory, kAdm + P().sysconfig.offset); }
    // Logical unit n of the table behind ADM_DATA.
    std::uint32_t unitAddress(std::uint32_t n) { return kUnitTable + testkit::luRaidLayouts().unit.size * n; }

    bool expectNoWrites = true;
    std::optional<CacheTarget> cacheTarget;
    std::optional<PageTarget> pages;
    std::map<std::string, std::uint32_t> symbol;
};

}  // namespace cachevariants
