// The write-cache summary and the page finders end to end: the fixture module's records written
// into a target image and read by the console host in the local role through the 64-bit-target
// library.
#include "cache64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cache64test;

// Runs the write-cache summary and a LUN/LDA lookup against an image built from scratch, then
// checks their output between the console prompts.
TEST(CacheConsole64, WriteCacheSummaryAndAPageFoundByLunAndLda)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kBase}}, memory);
    // Globals are written straight to their symbol addresses in the sparse memory that the image
    // is taken from.
    auto global64 = [&](const char* name, std::uint64_t value) { memory.put64(target.symbol(name), value); };
    auto global32 = [&](const char* name, std::uint32_t value) { memory.put32(target.symbol(name), value); };
    global64("VERIDADOR!ca_write_cache_table", kWriteTable);
    global32("VERIDADOR!ca_cache_page_size", 16);
    global32("VERIDADOR!ca_lda_shift_for_pagesize", 4);
    // These two values appear only in the summary's last line.
    global32("VERIDADOR!ca_max_fed_pages", 32);
    global32("VERIDADOR!ca_pipeline_pages", 6);
    auto table = target.record("CA_WRITE_CACHE_TABLE", kWriteTable);
    // Only unit 5 gets a page count, and Unit[5] is the one unit block in the expected summary.
    // Fields left unset print as 0.
    table.set("total_number_of_pages", 4).set("hash_table_size", 65536).set("unit[5].page_count", 1);
    // LUN 5 and LDA 40 (0x28) fall into set 0xa002 and the page at LDA 0x20 covers them.
    table.set("hash_table[40962]", page(0));
    // The page's flags are kSpB | kWritePageFlag, that is 0x02000000 | 0x00800000 = 0x2800000,
    // which the finder prints as Locks(0x2800000): SP-B.
    target.record("CA_CACHE_PAGE", page(0))
        .set("header.w.rec.page_number", 0x10)
        .set("header.w.rec.lun", 5)
        .set("header.w.rec.lda", 0x20)
        .set("header.w.flags", kSpB | kWritePageFlag)
        .set("block", data(0));
    std::string error;
    const std::string image = dir.file("target.img");
    // The console reads only this image, so every record must be placed before it is written.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // The script loads the 64-bit-target library, runs the two commands and quits. Each command's
    // output follows a > prompt.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!ca_printwcache\n"
                                                        "!ca_cfind 5 40\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Ends by echoing the four globals: page size 16, shift 4, max fed pages 32 and pipeline pages
    // 6.
    const std::string summary =
        "Total Number of pages = 4\nTotal Unassigned pages = 0\nMax Pages per SP = 0\nCaching LUNs per SP = 0\n"
        "Freelist LRU queue length = 0\nPrivate freelist LRU queue length = 0\nCache LRU queue length = 0\n"
        "Force Flushes needed flag = 0; watermark flush running count 0\n"
        "Flags bits\n\tWatermark flushes running = 0\n\tOK to enable cache flag = 0; cache initializing flag 0\n"
        "Restart CM flag/counter = 0\nHash table size = 65536\n"
        "Unit[5]\n\tUnit LRU queue length =\t0\n\tPage count = 1\n\ttotal flushes running =\t0\n\tFlush level\t= 0\n"
        "ca_cache_page_size 16, ca_lda_shift_for_pagesize 4\nca_max_fed_pages 32, ca_pipeline_pages 6\n";
    // The LDA asked for, 40, prints as 0x28, while the page found shows its own LDA, 0x20.
    // ca_read_cache_table is never written, so the read half ends after its heading.
    const std::string found =
        "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n"
        "WC Pg 0x00000010: Lun 0x0005  Lda 0x00000020  Locks(0x2800000): SP-B \n"
        "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n"
        "              : Dirty 0x0  Valid 0x0   N/PSet: 0x0/0x0\n"
        "              : N/PCLru: 0x0/0x0  N/PULru: 0x0/0x0\n"
        "              : N/PFrag: 0x0/0x0  CAQE: 0x0\n" +
        fmt("              : DataAddr %llx\n", static_cast<unsigned long long>(data(0))) +
        "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\n";
    // Matched with find, so output before the first prompt and after the last one is not checked.
    const std::string want = "> " + summary + "> " + found + "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

// LUN 5's unit LRU holds pages 0 to 2. Page 1 has a valid sector, but the configuration record
// that gives the sector count lies outside the image: its dump ends after the data address and
// page 2 follows. No read cache: the read half ends after its heading.
TEST(CacheConsole64, AUnitScanGoesOnAfterAPageWhoseDumpEnded)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kBase}}, memory);
    memory.put64(target.symbol("VERIDADOR!ca_write_cache_table"), kWriteTable);
    // adm_data_ptr points at kAdmData, but no ADM_DATA record is placed there, so the console's
    // read of it fails.
    memory.put64(target.symbol("VERIDADOR!adm_data_ptr"), kAdmData);
    // Unit 5's LRU starts at page 0 with length 3, which matches the three pages linked below.
    target.record("CA_WRITE_CACHE_TABLE", kWriteTable)
        .set("total_number_of_pages", 4)
        .set("unit[5].unit_lru.head", page(0))
        .set("unit[5].unit_lru.queue_length", 3);
    // Page i gets number 0x10 + i, LDA 0x20 + 0x10 * i, and a next_in_unit_lru of page i + 1, or 0
    // for page 2. Only page 1 gets valid_sectors 0x80000000.
    for (unsigned i = 0; i < 3; ++i)
        target.record("CA_CACHE_PAGE", page(i))
            .set("header.w.rec.page_number", 0x10 + i)
            .set("header.w.rec.lun", 5)
            .set("header.w.rec.lda", 0x20 + 0x10 * i)
            .set("header.w.flags", kSpB | kWritePageFlag)
            .set("header.w.next_in_unit_lru", i < 2 ? page(i + 1) : 0)
            .set("header.w.valid_sectors", i == 1 ? 0x80000000u : 0u)
            .set("block", data(i));
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!ca_cfindall 5\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    using ull = unsigned long long;
    // Builds page i's six lines. next is the unit-LRU link shown under N/PULru, and valid is the
    // Valid mask, so page 1 prints Valid 0x80000000.
    auto pageLines = [](unsigned i, std::uint32_t valid, std::uint64_t next) {
        return fmt("WC Pg 0x%08x: Lun 0x0005  Lda 0x%08x  Locks(0x2800000): SP-B \n", 0x10 + i, 0x20 + 0x10 * i) +
               "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n" +
               fmt("              : Dirty 0x0  Valid 0x%x   N/PSet: 0x0/0x0\n", valid) +
               fmt("              : N/PCLru: 0x0/0x0  N/PULru: 0x%llx/0x0\n", ull(next)) +
               "              : N/PFrag: 0x0/0x0  CAQE: 0x0\n" + fmt("              : DataAddr %llx\n", ull(data(i)));
    };
    // The jtrace.sys error and the ADM_DATA line come between page 1's data line and page 2's
    // lines. The read half prints only its heading.
    const std::string want = "> \nFinding all pages for LUN 0x5 in Write Cache...\n"
                             "Found 3 pages in the Write Cache.\n" +
                             pageLines(0, 0, page(1)) + pageLines(1, 0x80000000, page(2)) +
                             "Trelvo -- error from request to jtrace.sys\nBad address\n" +
                             fmt("Err reading ADM_DATA field:sys_config at %llx\n", ull(kAdmData)) +
                             pageLines(2, 0, 0) + "\nFinding all pages for LUN 0x5 in Read Cache...\n> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
