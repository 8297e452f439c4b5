/*
 * Tests the updater's download checks. check_hash compares a buffer's MD5 digest and then its
 * length with expected values. It reports failures on stdout and stderr according to the global
 * flags. file_read loads a whole file into a vector and returns either nothing or an error text,
 * with its debug lines controlled by debugf.
 */
#include "updater/download.h"
#include "updater_fixture.h"

using namespace pavick;

namespace {

class PavickDownload : public UpdaterTest {};

// MD5 of "abc" and of no data, as RFC 1321 lists them.
constexpr const char* ABC_MD5 = "900150983cd24fb0d6963f7d28e17f72";
constexpr const char* EMPTY_MD5 = "d41d8cd98f00b204e9800998ecf8427e";

TEST_F(PavickDownload, DigestIsCheckedBeforeSize)
{
    struct row {
        const char* data;
        int expected_size;
        const char* expected_digest;
        uint32_t flags;
        int result;
        const char* out;
        const char* err;
    };
    // The digest comparison is exact text, so an upper-case expected digest fails. A wrong digest
    // stops the check before the size is compared. FLAG_QUIET drops both the failed mark on stdout
    // and the Should be and Is detail lines, leaving only the first error line.
    const row rows[] = {
        {"abc", 3, ABC_MD5, 0, 1, "", ""},
        {"", 0, EMPTY_MD5, 0, 1, "", ""},
        {"abd", 3, ABC_MD5, 0, 0, "failed.\n",
         "ERROR: MD5 hash for f.bin is incorrect, update aborted.\n"
         "ERROR:        Should be: 900150983cd24fb0d6963f7d28e17f72\n"
         "ERROR:        Is:        4911e516e5aa21d327512e0c8b197616\n"},
        // a wrong digest is not followed by the size test
        {"abd", 9, ABC_MD5, FLAG_QUIET, 0, "", "ERROR: MD5 hash for f.bin is incorrect, update aborted.\n"},
        {"abc", 3, "900150983CD24FB0D6963F7D28E17F72", FLAG_QUIET, 0, "",
         "ERROR: MD5 hash for f.bin is incorrect, update aborted.\n"},
        {"abc", 4, ABC_MD5, 0, 0, "failed.\n",
         "ERROR: File size for f.bin is incorrect, update aborted.\n"
         "ERROR:        Should be: 4\n"
         "ERROR:        Is:        3\n"},
        {"abc", 4, ABC_MD5, FLAG_QUIET, 0, "", "ERROR: File size for f.bin is incorrect, update aborted.\n"},
    };
    for (const row& r : rows) {
        flags = r.flags;
        int result = -1;
        std::string out;
        std::string err = stderr_of([&] {
            out = stdout_of([&] {
                result = check_hash(reinterpret_cast<const unsigned char*>(r.data), strlen(r.data), "f.bin",
                                    r.expected_size, r.expected_digest);
            });
        });
        EXPECT_EQ(result, r.result) << r.data << " " << r.expected_size;
        EXPECT_EQ(out, r.out) << r.data << " " << r.expected_size;
        EXPECT_EQ(err, r.err) << r.data << " " << r.expected_size;
    }
}

TEST_F(PavickDownload, FileReadGivesTheWholeFileOrWhyNot)
{
    // A NUL and a CR LF pair come back unchanged: the read neither stops at a zero byte nor
    // converts line ends.
    std::string bytes("a\0b\r\n", 5);
    write("f.bin", bytes);
    std::vector<unsigned char> data;
    EXPECT_EQ(file_read(file("f.bin").c_str(), data), std::nullopt);
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);

    // Reading the empty file replaces the five bytes left from the previous read, leaving data
    // empty rather than untouched.
    write("empty", "");
    EXPECT_EQ(file_read(file("empty").c_str(), data), std::nullopt);
    EXPECT_TRUE(data.empty());

    std::string missing = file("missing");
    EXPECT_EQ(file_read(missing.c_str(), data), "Can't stat '" + missing + "': No such file or directory");
}

TEST_F(PavickDownload, FileReadDiagnosticsFollowTheDebugLevel)
{
    write("f.bin", "abcd");
    std::vector<unsigned char> data;
    std::string path = file("f.bin");
    // Level 3 adds the stat size line and a per-chunk line that level 1 leaves out.
    debugf = 3;
    EXPECT_EQ(stderr_of([&] { file_read(path.c_str(), data); }),
              "DEBUG: Reading '" + path + "' ...\nDEBUG: [stat] File size is 4\n"
              "DEBUG: file_read] read 4 byte chunk\nDEBUG: [file_read] 4 bytes read\n");
    debugf = 1;
    EXPECT_EQ(stderr_of([&] { file_read(path.c_str(), data); }),
              "DEBUG: Reading '" + path + "' ...\nDEBUG: [file_read] 4 bytes read\n");
}

}  // namespace
