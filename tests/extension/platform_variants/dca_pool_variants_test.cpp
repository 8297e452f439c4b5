// !ntfedcapool and !ntfedca per flavour: the older source level shows the front end's default DCA
// request pool for pool 0, the other flavours the notice with the usage.
#include "extension_kit.h"
#include "frontend_records.h"
#include "printf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::printfText;

// kPoolWord is where VERIDADOR!ntfeLuDcaRequestPool resolves and holds the pool's address, kPool
// is the pool record itself, and kPoolName holds the name text that the record's name field points
// to.
constexpr std::uint32_t kPoolWord = 0x80840000, kPool = 0x86000000, kPoolName = 0x86001000;
// dcaCallbackFromHostQueue resolves here, and each flavour maps it with its own irpQueueSize so
// that !ntfedca can read the completed-request list before it reaches the pool.
constexpr std::uint32_t kCompletedQueue = 0x80800000;

using testkit::kDcaNotices;
const char* const kPoolNotice = testkit::kDcaPoolNotice;

struct FlavourCase {
    const brendl::Profile* profile;
    bool defaultPool;
};
// Only o1 and o2 show the default pool for no argument or "0"; n1 and n2 print kPoolNotice in its
// place.
const FlavourCase kFlavours[] = {
    {&brendl::flavours::n1, false},
    {&brendl::flavours::o1, true},
    {&brendl::flavours::n2, false},
    {&brendl::flavours::o2, true},
};

class DcaPoolVariantsTest : public testkit::ExtensionTest {
public:
    // Every view here may only read target memory, so any recorded write fails the test.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty()) << "a view wrote target memory";
        testkit::ExtensionTest::TearDown();
    }
    // The pool as the flavour lays it out; returns its view's first lines.
    std::string placePool(const brendl::Profile& p) {
        // drvObjLayouts follows the current profile, so p is set only while the image is built and
        // then cleared, leaving runUnder to choose the profile for the view.
        brendl::useProfile(&p);
        const brendl::GenericPoolLayouts& G = testkit::drvObjLayouts().pools;
        testkit::genericPoolImage().set(G.name, kPoolName).set(G.entries, 12).place(host.memory, kPool);
        brendl::useProfile(nullptr);
        host.memory.putText(kPoolName, "dca pool");
        // The expected head of the view: the pool's address, the name read through kPoolName, and
        // the 12 entries set above.
        return "NTFE DCA Pool 0x86000000\nGENERIC POOL: dca pool\n    Total   Entries:              12\n";
    }
    void placeDefaultPoolWord() {
        host.resolve("VERIDADOR!ntfeLuDcaRequestPool", kPoolWord);
        host.memory.put32(kPoolWord, kPool);
    }
};

TEST_F(DcaPoolVariantsTest, PoolZeroShowsTheDefaultPoolOnlyAtTheOlderSourceLevel) {
    placeDefaultPoolWord();
    for (const FlavourCase& f : kFlavours) {
        std::string head = placePool(*f.profile);
        for (const char* args : {"", "0"}) {
            std::string shown = testkit::runUnder(*f.profile, "ntfedcapool", args);
            // rfind(head, 0) returns 0 only when the output starts with head.
            if (f.defaultPool)
                EXPECT_EQ(shown.rfind(head, 0), 0u) << f.profile->name << " [" << args << "]\n" << shown;
            else
                EXPECT_EQ(shown, kPoolNotice) << f.profile->name << " [" << args << "]";
        }
        // A given pool is shown by every flavour.
        std::string given = testkit::runUnder(*f.profile, "ntfedcapool", "0x86000000");
        EXPECT_EQ(given.rfind(head, 0), 0u) << f.profile->name << "\n" << given;
    }
}

TEST_F(DcaPoolVariantsTest, NtfedcaEndsWithTheDefaultPool) {
    placeDefaultPoolWord();
    host.resolve("VERIDADOR!dcaCallbackFromHostQueue", kCompletedQueue);
    for (const FlavourCase& f : kFlavours) {
        brendl::useProfile(f.profile);
        host.memory.map(kCompletedQueue, testkit::drvObjLayouts().pools.irpQueueSize);
        brendl::useProfile(nullptr);
        std::string head = placePool(*f.profile);
        std::string shown = testkit::runUnder(*f.profile, "ntfedca");
        // A flavour without the default pool prints the DCA notices followed by the pool notice
        // and shows no pool.
        if (!f.defaultPool) {
            EXPECT_EQ(shown, std::string(kDcaNotices) + kPoolNotice) << f.profile->name;
            continue;
        }
        // The completed-request lists, then the default pool's whole view.
        std::string pool = testkit::runUnder(*f.profile, "ntfedcapool", "0x86000000");
        EXPECT_EQ(pool.rfind(head, 0), 0u) << f.profile->name << "\n" << pool;
        // For o1 and o2, the whole of !ntfedca is the notices followed by exactly the view that
        // !ntfedcapool prints for the pool's address.
        EXPECT_EQ(shown, kDcaNotices + pool) << f.profile->name;
    }
}

TEST_F(DcaPoolVariantsTest, AFailedDefaultPoolReadNamesTheWordAndStops) {
    struct Case {
        bool resolves;
        std::uint32_t address;
    };
    // The pool word is never placed in this test, so reading it at kPoolWord fails. Resolving the
    // symbol to 0 moves the failing read to address 0. In both cases, the whole output is the one
    // failure line that names the address.
    for (const Case& c : {Case{true, kPoolWord}, Case{false, 0}}) {
        host.resolve("VERIDADOR!ntfeLuDcaRequestPool", c.resolves ? kPoolWord : 0);
        for (const brendl::Profile* p : {&brendl::flavours::o1, &brendl::flavours::o2})
            EXPECT_EQ(testkit::runUnder(*p, "ntfedcapool", ""),
                      printfText("Read NTFE LU DCA REQUEST POOL @ 0x%08x failed.\n", c.address))
                << p->name << " resolves " << c.resolves;
    }
}

}  // namespace
