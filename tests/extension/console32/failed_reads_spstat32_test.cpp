// !spstat through the older console host in each 32-bit flavour, over a local write-cache table
// whose copy fails: the load goes on with the table present, the pieces read keep their values
// and the rest reads 0.
#include "fake_host.h"
#include "lu_raid_records.h"
#include "printf_text.h"
#include "target32_image.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testkit::printfText;

namespace flavours = brendl::flavours;
const brendl::Profile* const kFlavours[] = {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2};

// Where the records lie, away from the globals (0xA0000000 on) and the module.
constexpr std::uint32_t kAdm = 0x84000000, kWriteCache = 0x82000000, kPeerWriteCache = 0x82200000;
constexpr std::uint32_t kPage = 4096;

// SP A with its peer present, both caches enabled; the local table counts 2000 pages, 150 dirty
// and 100 unassigned, the peer's 1800. readable: the bytes of the local table that are mapped.
void laySnapshot(testkit::Target32Image& image, std::uint32_t readable) {
    testkit::FakeHost& host = testkit::fakeHost();
    const brendl::LuRaidLayouts& L = testkit::luRaidLayouts();
    testkit::AdmDataImage adm(kAdm);
    adm.record().set(L.adm.systemConfig, 3);
    adm.place(host.memory);
    image.word("adm_data_ptr", kAdm);
    for (const char* word : {"log_enabled", "cm_WriteCacheAllowed", "ca_allow_caching"})
        image.word(word, 1);
    image.word("ca_cache_state", 3);
    image.word("ca_read_cache_state", 3);
    testkit::cmLocalImage().set(L.snapshot.peerState, 1).place(host.memory, image.global("cm_local"));
    testkit::hostInfoImage().set(L.snapshot.requestsComplete, 7).place(host.memory, image.global("host_info"));

    image.word("ca_write_cache_table", kWriteCache);
    if (readable) {
        brendl::RecordImage(readable)
            .set(L.snapshot.totalPages, 2000)
            .set(L.snapshot.dirtyPages, 150)
            .set(L.snapshot.unassignedPages, 100)
            .place(host.memory, kWriteCache);
    }
    image.word("ca_peer_write_cache_table", kPeerWriteCache);
    testkit::writeCacheTableImage().set(L.snapshot.totalPages, 1800).place(host.memory, kPeerWriteCache);
}

struct Case {
    const char* what;
    std::uint32_t readable;
    std::string cacheLines;
};

TEST(FailedReadsSpstat32, AFailedLocalTableCopyGoesOnWithThePiecesRead) {
    const std::string failed = "Trelvo -- error from request to jtrace.sys\nBad address\n" +
                               printfText("Read %s @ 0x%08x failed.\n", "CA_WRITE_CACHE_TABLE", kWriteCache);
    const Case cases[] = {
        {"a later piece: the counts of the first piece", kPage,
         "A: DP 07% TOTAL 2000 DIRTY 0150\nB: TOTAL 1800\nU: DP 100% TOTAL 0100\n"},
        {"the first piece: every local count 0", 0, "A: DP 00% TOTAL 0000 DIRTY 0000\nB: TOTAL 1800\nU: DP 00% TOTAL 0000\n"},
    };
    for (const Case& c : cases) {
        for (const brendl::Profile* flavour : kFlavours) {
            SCOPED_TRACE(std::string(c.what) + " in " + flavour->name);
            testkit::ScratchDir dir;
            const testkit::Output r = testkit::runLaidConsole32(
                {{TRELVO32_PROGRAM, BRENDL_DIR}, MODULE_DIR, SOURCE_DIR "/globals.txt"}, dir, *flavour,
                [&c](testkit::Target32Image& image) { laySnapshot(image, c.readable); }, "!spstat\n");
            EXPECT_EQ(r.status, 0) << r.err;
            // Up to the SPS lines; what follows is the flavour's enclosure section.
            const std::string want = "About to start transfering DRAVEL globals\n" + failed +
                                     "SP A\n"
                                     "Statistics Logging: ENABLED\t PEER SP: PRESENT\n"
                                     "WRITE CACHE: ENABLED\t\t READ CACHE: ENABLED\n" +
                                     c.cacheLines + "Requests Complete: 7\n";
            EXPECT_EQ(testkit::commandOutput(r.out, "!spstat").substr(0, want.size()), want) << r.out;
        }
    }
    brendl::useProfile(nullptr);
}

}  // namespace
