/*
 * Runs get_url against a local test server serving from the scratch directory: the address it
 * requests, the text of its failures, the refusal of file: addresses, a time-out, trust through a
 * CA file named in the configuration, and the size limit set by network.maxsize. get_url gives no
 * value on success and a message naming the output file otherwise.
 */
#include "analysis_driver/config.h"
#include "analysis_driver/url.h"
#include "platform/download/download.h"
#include "driver_fixture.h"

using namespace hessel;

namespace {

class GetUrlTest : public DriverTest {};

// The time-out of fetches that should succeed: long enough for a loaded machine.
constexpr int kPatient = 60;

TEST_F(GetUrlTest, AddressIsBasePathAndQuery)
{
    testing_download::test_server server(dir);
    ASSERT_TRUE(server.running());
    // The echo path makes the server answer with the path and query it received, so the answer
    // file shows the address get_url built.
    std::string base = server.base() + "/echo";
    struct row {
        const char* path;
        const char* query;
        const char* seen;
    };
    // A path is added after a slash and a query after a question mark; a null part adds neither.
    const row rows[] = {
        {"p", "q=1", "/echo/p?q=1"},
        {nullptr, "q=1", "/echo?q=1"},
        {"p", nullptr, "/echo/p"},
        {nullptr, nullptr, "/echo"},
        // bytes that would end the address or start a fragment are escaped
        {"a b", "un=x y#z&v=\"1\"", "/echo/a%20b?un=x%20y%23z&v=%221%22"},
    };
    for (const row& r : rows) {
        std::string out = file("answer");
        EXPECT_EQ(get_url(base.c_str(), r.path, r.query, kPatient, out.c_str()), std::nullopt) << r.seen;
        EXPECT_EQ(read("answer"), r.seen);
    }
}

TEST_F(GetUrlTest, FailureTextNamesFileAndCode)
{
    testing_download::test_server server(dir);
    ASSERT_TRUE(server.running());
    std::string out = file("answer");
    EXPECT_EQ(get_url(server.base().c_str(), "missing", nullptr, kPatient, out.c_str()),
              "Can't download '" + out + "': Error 0x00000194");
    // With no output file the message names 'NUL'.
    EXPECT_EQ(get_url(server.base().c_str(), "missing", nullptr, kPatient, nullptr), "Can't download 'NUL': Error 0x00000194");
    // A time-out of 0 does not make a quick fetch fail.
    EXPECT_EQ(get_url(server.base().c_str(), "ok", nullptr, 0, nullptr), std::nullopt);
}

TEST_F(GetUrlTest, FileAddressIsRefused)
{
    // The file: scheme fails with an error code even though the file exists, and a null base fails
    // the same way.
    EXPECT_EQ(get_url("file:///etc", "hostname", nullptr, kPatient, file("copy").c_str()),
              "Can't download '" + file("copy") + "': Error 0x80000001");
    EXPECT_EQ(get_url(nullptr, nullptr, nullptr, kPatient, nullptr), "Can't download 'NUL': Error 0x80000001");
}

TEST_F(GetUrlTest, StalledServerTimesOut)
{
    // The server stalls for its whole minute; the 2-second time-out ends the wait long before.
    testing_download::test_server server(dir, nullptr, 60);
    ASSERT_TRUE(server.running());
    time_t start = time(nullptr);
    EXPECT_EQ(get_url(server.base().c_str(), "stall", nullptr, 2, nullptr), "Can't download 'NUL': Error 0x8000001C");
    // 30 seconds leaves room on a slow machine while staying well under the server's 60-second
    // stall.
    EXPECT_LT(time(nullptr) - start, 30);
}

TEST_F(GetUrlTest, PrivateServerTrustedThroughConfiguredCaFile)
{
    testing_download::test_certificate cert;
    ASSERT_TRUE(cert.make(dir));
    testing_download::test_server server(dir, &cert);
    ASSERT_TRUE(server.running());
    std::string out = file("answer");
    std::optional<std::string> untrusted = get_url(server.base().c_str(), "ok", nullptr, kPatient, out.c_str());
    // The server's certificate is made by the test, so without the CA file the fetch fails.
    EXPECT_EQ(untrusted, "Can't download '" + out + "': Error 0x8000003C");

    write("net.cfg", "network.cafile::" + cert.cert + ":\n");
    // config_read sets the CA file for later downloads, so the same fetch now succeeds.
    config_read(file("net.cfg").c_str());
    EXPECT_EQ(get_url(server.base().c_str(), "ok", nullptr, kPatient, out.c_str()), std::nullopt);
    EXPECT_EQ(read("answer"), "hello from the fixture\n");
}

// network.maxsize bounds every download, and a bad value keeps the default.
TEST_F(GetUrlTest, ConfiguredSizeLimitEndsALargerDownload)
{
    testing_download::test_server server(dir);
    ASSERT_TRUE(server.running());
    write("net.cfg", "network.maxsize::100:\n");
    config_read(file("net.cfg").c_str());
    std::string out = file("answer");
    EXPECT_EQ(get_url(server.base().c_str(), "stream/100", nullptr, kPatient, out.c_str()), std::nullopt);
    EXPECT_EQ(get_url(server.base().c_str(), "stream/101", nullptr, kPatient, out.c_str()),
              "Can't download '" + out + "': the answer is larger than 100 bytes (network.maxsize).");
    // The refused 101-byte answer leaves the file from the 100-byte one in place.
    EXPECT_EQ(read("answer"), std::string(100, 's')) << "the earlier answer stays";

    download::set_max_size(0);
    write("bad.cfg", "network.maxsize::lots:\n");
    EXPECT_EQ(stdout_of([&] { config_read(file("bad.cfg").c_str()); }),
              "ERROR: Bad network.maxsize value 'lots': a size in bytes is expected.\n");
    // After set_max_size(0) and the rejected value, the limit reads default_max_size, and the
    // 101-byte answer passes again.
    EXPECT_EQ(download::max_size(), download::default_max_size);
    EXPECT_EQ(get_url(server.base().c_str(), "stream/101", nullptr, kPatient, out.c_str()), std::nullopt);
}

}  // namespace
