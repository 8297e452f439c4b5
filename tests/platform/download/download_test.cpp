/*
 * Drives download::fetch against a local fixture server and checks both its result and what it
 * leaves on disk. A whole answer gives 0 and an error answer gives its HTTP status. Refused
 * schemes, time-outs, write failures and oversize answers each give a named code. Each test works
 * in its own scratch directory, where leftovers() proves that no partial or temporary file
 * survives. TearDown puts back the CA file and size limit, which stay in force across fetches, so
 * every test starts from the defaults.
 */
#include "platform/download/download.h"
#include "test_server.h"

#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_download;

namespace {

const char ok_body[] = "hello from the fixture\n";

// Names in the directory other than the ones a test made on purpose.
std::vector<std::string> leftovers(const scratch_dir& dir, const std::vector<std::string>& expected)
{
    std::vector<std::string> out;
    DIR* d = opendir(dir.path.c_str());
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != ".." && std::find(expected.begin(), expected.end(), n) == expected.end())
            out.push_back(n);
    }
    closedir(d);
    return out;
}

// The names that test_server and test_certificate::make write into the directory they are given;
// tests expect these beside their own files.
const std::vector<std::string> server_files = {"port", "requests.log", "cert.pem", "key.pem"};

std::vector<std::string> with(std::vector<std::string> v, const std::string& extra)
{
    v.push_back(extra);
    return v;
}

class DownloadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // An empty CA path and a zero size restore the defaults, as SizeLimitStopsTheDownload
        // checks for the size.
        download::set_ca_file("");
        download::set_max_size(0);
    }
    scratch_dir dir;
};

TEST_F(DownloadTest, AnswerReplacesFileOnlyWhenWhole)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
    std::string out = dir.file("out.txt");
    write_text(out, "old contents");

    // The pre-written file proves the fetch replaced it. After the 404 the body of /ok must still
    // be there, with no temporary name beside out.txt.
    EXPECT_EQ(download::fetch(server.base() + "/ok", out.c_str(), {}), 0u);
    EXPECT_EQ(read_text(out), ok_body);

    EXPECT_EQ(download::fetch(server.base() + "/missing", out.c_str(), {}), 404u);
    EXPECT_EQ(read_text(out), ok_body) << "a failed download must leave the earlier file";
    EXPECT_TRUE(leftovers(dir, with(server_files, "out.txt")).empty());
}

TEST_F(DownloadTest, AnswerWithoutFileIsDropped)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
    // With a null destination each request is still sent, as the log shows, and the result codes
    // match those of a fetch into a file.
    EXPECT_EQ(download::fetch(server.base() + "/ok", nullptr, {}), 0u);
    EXPECT_EQ(download::fetch(server.base() + "/missing", nullptr, {}), 404u);
    EXPECT_EQ(server.requests(), "/ok\n/missing\n");
}

TEST_F(DownloadTest, StalledServerTimesOut)
{
    // The server stalls for its whole minute; the 2-second time-outs end the wait long before.
    test_server server(dir, nullptr, 60);
    ASSERT_TRUE(server.running());
    // Both limits are in seconds; the 30-second bound allows for a slow machine yet stays far
    // below the server's 60-second stall.
    download::options opts;
    opts.connect_timeout = 2;
    opts.stall_timeout = 2;
    auto start = std::chrono::steady_clock::now();
    unsigned rc = download::fetch(server.base() + "/stall", dir.file("out").c_str(), opts);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(rc, download::timed_out);
    EXPECT_LT(seconds, 30);
    EXPECT_TRUE(leftovers(dir, server_files).empty());
}

TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetched)
{
    std::string target = dir.file("hostname");
    // FILE in upper case shows the scheme check ignores case. A bare path and the empty string
    // carry no scheme and are refused the same way, and no destination file is made.
    for (const char* url : {"file:///etc/hostname", "FILE:///etc/hostname", "ftp://127.0.0.1/x", "/etc/hostname",
                            "gopher://127.0.0.1/", ""}) {
        EXPECT_EQ(download::fetch(url, target.c_str(), {}), download::refused_scheme) << url;
    }
    EXPECT_TRUE(leftovers(dir, {}).empty());
}

TEST_F(DownloadTest, RedirectToFileAddressIsRefused)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
    std::string out = dir.file("out");
    unsigned rc = download::fetch(server.base() + "/to-file", out.c_str(), {});
    // Only the failure bit is pinned here, not which code the refused redirect gives.
    EXPECT_NE(rc, 0u);
    EXPECT_TRUE(rc & download::failure_bit);
    EXPECT_TRUE(leftovers(dir, server_files).empty());
}

TEST_F(DownloadTest, UnwritableDestinationFails)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
    // The parent directories do not exist, so the file cannot be created and the result must be
    // write_failed rather than an HTTP code.
    EXPECT_EQ(download::fetch(server.base() + "/ok", dir.file("no/such/dir/out").c_str(), {}), download::write_failed);
}

TEST_F(DownloadTest, TlsPeerIsVerifiedAgainstConfiguredCaFile)
{
    test_certificate cert;
    ASSERT_TRUE(cert.make(dir));
    test_server server(dir, &cert);
    ASSERT_TRUE(server.running());
    std::string out = dir.file("out.txt");

    unsigned untrusted = download::fetch(server.base() + "/ok", out.c_str(), {});
    // Pinning the exact code keeps a failure for some other reason from passing as the refused
    // self-signed peer.
    EXPECT_EQ(untrusted, download::failure_bit | 60u) << "the certificate check must be what refuses it";
    EXPECT_TRUE(leftovers(dir, server_files).empty());

    // The CA file stays in force for later fetches until TearDown clears it.
    download::set_ca_file(cert.cert);
    EXPECT_EQ(download::fetch(server.base() + "/ok", out.c_str(), {}), 0u);
    EXPECT_EQ(read_text(out), ok_body);
}

// A redirect keeps the protection of the first address: from https only to https; a
// plain address may be sent on to plain http.
TEST_F(DownloadTest, RedirectFromHttpsStaysOnHttps)
{
    test_certificate cert;
    ASSERT_TRUE(cert.make(dir));
    download::set_ca_file(cert.cert);
    test_server secure(dir, &cert);
    // The plain server needs its own directory because every server writes its port file and
    // request log under fixed names in the one it gets.
    scratch_dir plain_dir;
    test_server plain(plain_dir);
    ASSERT_TRUE(secure.running());
    ASSERT_TRUE(plain.running());
    struct row {
        std::string from;
        std::string to;
        unsigned result;
    };
    const row rows[] = {
        {secure.base(), plain.base(), download::refused_scheme},
        {secure.base(), secure.base(), 0u},
        {plain.base(), plain.base(), 0u},
    };
    for (const row& r : rows) {
        std::string out = dir.file("out.txt");
        // read_text gives an empty string for a missing file, so the file is removed first and a
        // refused row must leave nothing.
        unlink(out.c_str());
        // The fixture's /go is asked to send the client on to the address in its query, here the
        // second server's /ok.
        std::string url = r.from + "/go?" + r.to + "/ok";
        EXPECT_EQ(download::fetch(url, out.c_str(), {}), r.result) << url;
        EXPECT_EQ(read_text(out), r.result == 0 ? ok_body : "") << url;
    }
    // The secure server saw both /go requests and the /ok of the second row. The plain server saw
    // only its own row, so the refused redirect was never followed.
    EXPECT_EQ(secure.requests(), "/go?" + plain.base() + "/ok\n/go?" + secure.base() + "/ok\n/ok\n")
        << "nothing is asked of the plain server on behalf of the secure one";
    EXPECT_EQ(plain.requests(), "/go?" + plain.base() + "/ok\n/ok\n");
    unlink(dir.file("out.txt").c_str());
    EXPECT_TRUE(leftovers(dir, server_files).empty());
}

// An answer over the limit is given up whether its size is announced or not, and the
// earlier file stays.
TEST_F(DownloadTest, SizeLimitStopsTheDownload)
{
    // The file fits is exactly the 1000-byte limit, and over is one byte past it.
    ASSERT_EQ(mkdir(dir.file("files").c_str(), 0755), 0);
    write_text(dir.file("files/fits"), std::string(1000, 'f'));
    write_text(dir.file("files/over"), std::string(1001, 'o'));
    test_server server(dir);
    ASSERT_TRUE(server.running());
    EXPECT_EQ(download::max_size(), download::default_max_size);
    download::set_max_size(1000);
    struct row {
        const char* path;
        unsigned result;
        size_t size;
    };
    // By the expected results, each /stream/N path answers N bytes: 1000 fits and 50000 is
    // refused.
    const row rows[] = {
        {"/fits", 0u, 1000}, {"/over", download::too_large, 0},
        {"/stream/1000", 0u, 1000}, {"/stream/50000", download::too_large, 0},
    };
    std::string out = dir.file("out.txt");
    for (const row& r : rows) {
        write_text(out, "earlier");
        EXPECT_EQ(download::fetch(server.base() + r.path, out.c_str(), {}), r.result) << r.path;
        // Seven is the length of "earlier", so a refused answer must leave the earlier file as it
        // was.
        EXPECT_EQ(read_text(out).size(), r.result == 0 ? r.size : 7u) << r.path;
        EXPECT_EQ(download::fetch(server.base() + r.path, nullptr, {}), r.result) << r.path << " (dropped)";
    }
    EXPECT_TRUE(leftovers(dir, with(with(server_files, "out.txt"), "files")).empty());
    // Zero is not a size but the way back to default_max_size.
    download::set_max_size(0);
    EXPECT_EQ(download::max_size(), download::default_max_size);
}

TEST(DownloadSize, ParseSize)
{
    struct row {
        const char* text;
        bool ok;
        uint64_t bytes;
    };
    // Sizes past 32 bits are accepted. Zero, a sign, a suffix, a leading blank and a value past
    // the 64-bit range are refused.
    const row rows[] = {
        {"1", true, 1},          {"2147483647", true, 2147483647u}, {"10000000000", true, 10000000000u},
        {"0", false, 7},         {"", false, 7},                    {"-5", false, 7},
        {"12k", false, 7},       {" 12", false, 7},                 {"99999999999999999999", false, 7},
    };
    for (const row& r : rows) {
        // Seven is a marker: a refused text must leave bytes unchanged.
        uint64_t bytes = 7;
        EXPECT_EQ(download::parse_size(r.text, bytes), r.ok) << r.text;
        EXPECT_EQ(bytes, r.bytes) << r.text;
    }
}

}  // namespace
