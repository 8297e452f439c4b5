// Builders of the cache driver's page records and page tables, laid out by the active flavour's
// profile, and a page-table target for the fake host: the table, page-size and memory-table
// symbols at fixed addresses, every word 0 until a test sets it.
#pragma once

#include "cache/cache_layouts.h"
#include "fake_host.h"
#include "framework/profile.h"
#include "framework/record_image.h"

#include <cstdint>

namespace testkit {

inline const brendl::CachePageLayouts& cachePageLayouts() { return brendl::target32().cache->pages; }

inline brendl::RecordImage cachePageImage() { return brendl::RecordImage(cachePageLayouts().page.size); }
inline brendl::RecordImage caWriteTableImage() { return brendl::RecordImage(cachePageLayouts().writeTable.size); }
inline brendl::RecordImage caReadTableImage() { return brendl::RecordImage(cachePageLayouts().readTable.size); }
inline brendl::RecordImage caCacheLruImage() { return brendl::RecordImage(cachePageLayouts().lru.size); }
inline brendl::RecordImage emmTableImage() { return brendl::RecordImage(cachePageLayouts().emm.size); }
inline brendl::RecordImage emmEntryImage() { return brendl::RecordImage(cachePageLayouts().emm.entrySize); }
// SYSCONFIG, to be placed at ADM_DATA + sysconfig.offset.
inline brendl::RecordImage sysconfigImage() { return brendl::RecordImage(cachePageLayouts().sysconfig.size); }

// A page header: unit, LDA, page number, flags, the sector masks and the data address.
inline brendl::RecordImage cachePage(std::uint32_t lun, std::uint64_t lda, std::uint32_t number,
                                     std::uint32_t flags = 0, std::uint32_t valid = 0, std::uint32_t dirty = 0,
                                     std::uint32_t block = 0) {
    const brendl::CachePageLayout& P = cachePageLayouts().page;
    brendl::RecordImage page = cachePageImage();
    page.set(P.lun, lun).set(P.lda, lda).set(P.pageNumber, number).set(P.flags, flags);
    page.set(P.validSectors, valid).set(P.dirtySectors, dirty).set(P.block, block);
    return page;
}

// An LRU header embedded at offset of a table image.
inline void setLru(brendl::RecordImage& table, std::uint32_t offset, std::uint32_t first, std::uint32_t length,
                   std::uint32_t max = 0) {
    const brendl::CacheLruLayout& Q = cachePageLayouts().lru;
    brendl::RecordImage lru = table.part(offset);
    lru.set(Q.first, first).set(Q.queueLength, length).set(Q.maxQueueLength, max);
}

// A CA_EMM_TABLE at address whose entries start at the given first-header addresses and each
// cover perBlock headers of headerSize bytes.
inline void placeEmmTable(SparseMemory& memory, std::uint32_t address, std::uint32_t perBlock,
                          std::uint32_t headerSize, std::initializer_list<std::uint32_t> starts) {
    const brendl::EmmTableLayout& E = cachePageLayouts().emm;
    brendl::RecordImage table = emmTableImage();
    table.set(E.hdrsPerBlock, perBlock).set(E.hdrSize, headerSize);
    table.place(memory, address);
    std::uint32_t e = 0;
    for (std::uint32_t start : starts) {
        brendl::RecordImage entry = emmEntryImage();
        entry.set(E.entryStart, start).set(E.entryLast, start + perBlock * headerSize - 1);
        entry.place(memory, address + E.entries + E.entrySize * e++);
    }
}

struct PageTarget {
    static constexpr std::uint32_t kWriteTableSymbol = 0x80500000, kPeerWriteTableSymbol = 0x80500004,
                                   kReadTableSymbol = 0x80500008, kPageSizeSymbol = 0x8050000C,
                                   kShiftSymbol = 0x80500010, kFedSymbol = 0x80500014, kPipelineSymbol = 0x80500018,
                                   kWriteDataSymbol = 0x8050001C, kReadDataSymbol = 0x80500020,
                                   kDriverData = 0x80600000;
    static constexpr std::uint32_t kWriteTable = 0x84000000, kPeerWriteTable = 0x85000000,
                                   kReadTable = 0x86000000;

    explicit PageTarget(FakeHost& h) : host(h) {
        const struct {
            const char* name;
            std::uint32_t address;
        } symbols[] = {
            {"VERIDADOR!ca_write_cache_table", kWriteTableSymbol},
            {"VERIDADOR!ca_peer_write_cache_table", kPeerWriteTableSymbol},
            {"VERIDADOR!ca_read_cache_table", kReadTableSymbol},
            {"VERIDADOR!ca_cache_page_size", kPageSizeSymbol},
            {"VERIDADOR!ca_lda_shift_for_pagesize", kShiftSymbol},
            {"VERIDADOR!ca_max_fed_pages", kFedSymbol},
            {"VERIDADOR!ca_pipeline_pages", kPipelineSymbol},
            {"VERIDADOR!ca_write_data_tbl", kWriteDataSymbol},
            {"VERIDADOR!ca_read_data_tbl", kReadDataSymbol},
        };
        for (const auto& s : symbols) {
            host.resolve(s.name, s.address);
            host.memory.put32(s.address, 0);
        }
        host.resolve("VERIDADOR!ca_driver_data", kDriverData);
        host.memory.map(kDriverData, std::uint64_t{cacheLayouts().driverData.size} * cacheLayouts().units);
    }

    static const brendl::CacheLayouts& cacheLayouts() { return *brendl::target32().cache; }

    // The table image into memory at address and its symbol set to it.
    void writeTable(const brendl::RecordImage& table, std::uint32_t address = kWriteTable,
                    std::uint32_t symbol = kWriteTableSymbol) {
        table.place(host.memory, address);
        host.memory.put32(symbol, address);
    }
    void readTable(const brendl::RecordImage& table) {
        table.place(host.memory, kReadTable);
        host.memory.put32(kReadTableSymbol, kReadTable);
    }
    void word(std::uint32_t symbol, std::uint32_t value) { host.memory.put32(symbol, value); }

    FakeHost& host;
};

}  // namespace testkit
