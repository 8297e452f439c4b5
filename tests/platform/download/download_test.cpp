#include "platform/download/download.h"
#include "test_server.h"

#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>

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

const std::vector<std::string> server_files = {"port", "requests.log", "cert.pem", "key.pem"};

std::vector<std::string> with(std::vector<std::string> v, const std::string& extra)
{
    v.push_back(extra);
    return v;
}

class DownloadTest : public ::testing::Test {
protected:
    void TearDown() override { download::set_ca_file(""); }
    scratch_dir dir;
};

TEST_F(DownloadTest, AnswerReplacesFileOnlyWhenWhole)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
    std::string out = dir.file("out.txt");
    write_text(out, "old contents");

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
    EXPECT_EQ(download::fetch(server.base() + "/ok", nullptr, {}), 0u);
    EXPECT_EQ(download::fetch(server.base() + "/missing", nullptr, {}), 404u);
    EXPECT_EQ(server.requests(), "/ok\n/missing\n");
}

TEST_F(DownloadTest, StalledServerTimesOut)
{
    test_server server(dir, nullptr, 15);
    ASSERT_TRUE(server.running());
    download::options opts;
    opts.connect_timeout = 2;
    opts.stall_timeout = 2;
    auto start = std::chrono::steady_clock::now();
    unsigned rc = download::fetch(server.base() + "/stall", dir.file("out").c_str(), opts);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(rc, download::timed_out);
    EXPECT_LT(seconds, 8);
    EXPECT_TRUE(leftovers(dir, server_files).empty());
}

TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetched)
{
    std::string target = dir.file("hostname");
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
    EXPECT_NE(rc, 0u);
    EXPECT_TRUE(rc & download::failure_bit);
    EXPECT_TRUE(leftovers(dir, server_files).empty());
}

TEST_F(DownloadTest, UnwritableDestinationFails)
{
    test_server server(dir);
    ASSERT_TRUE(server.running());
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
    EXPECT_EQ(untrusted, download::failure_bit | 60u) << "the certificate check must be what refuses it";
    EXPECT_TRUE(leftovers(dir, server_files).empty());

    download::set_ca_file(cert.cert);
    EXPECT_EQ(download::fetch(server.base() + "/ok", out.c_str(), {}), 0u);
    EXPECT_EQ(read_text(out), ok_body);
}

}  // namespace
