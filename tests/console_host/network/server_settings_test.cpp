// The server's listening address and the peers it serves.
#include "server_settings.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// One row of the peer-list table: the text given to parsePeerList, whether parsing must succeed,
// and addresses that must then be let in or kept out.
struct PeerCase {
    const char* list;
    bool valid;
    std::vector<const char*> allowed;
    std::vector<const char*> refused;
};

// Turns dotted text into the number form that peerAllowed takes; if parsing fails, the test fails
// with the text named and 0 is returned.
std::uint32_t address(const char* text)
{
    std::uint32_t a = 0;
    EXPECT_TRUE(trelvo::parseAddress(text, &a)) << text;
    return a;
}

TEST(ServerSettings, PeerLists)
{
    // The valid rows cover a /8 network, a single host, a comma list mixing both, and /0 matching
    // every address. Blanks, tabs and empty items are skipped. Lists are refused when empty, when
    // a prefix is over 32, missing or not a number, when an entry is a name, or when an octet is
    // over 255.
    const PeerCase cases[] = {
        {"127.0.0.0/8", true, {"127.0.0.1", "127.255.0.9"}, {"128.0.0.1", "10.0.0.1"}},
        {"10.1.2.3", true, {"10.1.2.3"}, {"10.1.2.4"}},
        {"10.1.0.0/16, 192.168.7.9", true, {"10.1.200.1", "192.168.7.9"}, {"10.2.0.1", "192.168.7.8"}},
        {"10.1.2.3/0", true, {"1.2.3.4", "255.255.255.255"}, {}},
        {" \t10.0.0.1\t,, 10.0.0.2 ", true, {"10.0.0.1", "10.0.0.2"}, {"10.0.0.3"}},
        {"", false, {}, {}},
        {", ,", false, {}, {}},
        {"10.0.0.0/33", false, {}, {}},
        {"10.0.0.0/", false, {}, {}},
        {"10.0.0.0/x", false, {}, {}},
        {"sp-a", false, {}, {}},
        {"127.0.0.1, 300.0.0.1", false, {}, {}},
    };
    for (const PeerCase& c : cases) {
        // A fresh ServerSettings per row, so ranges from one row never carry into the next;
        // invalid rows have empty address lists, so only the return value is checked for them.
        trelvo::ServerSettings s;
        std::string bad;
        EXPECT_EQ(trelvo::parsePeerList(c.list, &s.allowed, &bad), c.valid) << c.list;
        for (const char* a : c.allowed) EXPECT_TRUE(trelvo::peerAllowed(s, address(a))) << c.list << " " << a;
        for (const char* a : c.refused) EXPECT_FALSE(trelvo::peerAllowed(s, address(a))) << c.list << " " << a;
    }
}

TEST(ServerSettings, TheBadEntryIsNamed)
{
    std::vector<trelvo::PeerRange> ranges;
    std::string bad;
    EXPECT_FALSE(trelvo::parsePeerList("127.0.0.1, 10.0.0.0/40 10.0.0.1", &ranges, &bad));
    EXPECT_EQ(bad, "10.0.0.0/40");
}

TEST(ServerSettings, DefaultsServeThisMachineOnly)
{
    // The registry lives in a folder named after this process's id, so runs don't share values;
    // nothing is written yet, so loading gives the defaults.
    std::string folder = std::filesystem::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    registry::setPath(folder + "/registry.ini");
    trelvo::ServerSettings s;
    ASSERT_TRUE(trelvo::loadServerSettings(&s));
    EXPECT_EQ(s.listenAddress, address("127.0.0.1"));
    EXPECT_TRUE(trelvo::peerAllowed(s, address("127.0.0.1")));
    EXPECT_TRUE(trelvo::peerAllowed(s, address("127.0.0.2")));
    EXPECT_FALSE(trelvo::peerAllowed(s, address("192.168.0.1")));

    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "ListenAddress", "0.0.0.0"), 0);
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "AllowedPeers", "192.168.0.0/24"), 0);
    ASSERT_TRUE(trelvo::loadServerSettings(&s));
    EXPECT_EQ(s.listenAddress, 0u);
    EXPECT_TRUE(trelvo::peerAllowed(s, address("192.168.0.1")));
    EXPECT_FALSE(trelvo::peerAllowed(s, address("127.0.0.1")));
    // Clears the registry path set above before its folder is removed.
    registry::setPath("");
    std::filesystem::remove_all(folder);
}

}  // namespace
