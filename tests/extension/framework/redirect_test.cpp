// !redirect: output to a file and back to the screen.
#include "extension_kit.h"
#include "framework/output.h"
#include "framework/printers.h"

#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redirect_test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RedirectTest : public testkit::ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, and dir
        // is copied from it only after the call succeeds.
        char pattern[] = "/tmp/redirect-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The base TearDown runs before the removals, so the files are released first. rmdir
        // succeeds only once a.txt, b.txt and any FIFO a test made are gone.
        ExtensionTest::TearDown();  // closes the file
        std::remove(path("a.txt").c_str());
        std::remove(path("b.txt").c_str());
        ::rmdir(dir.c_str());
    }
    std::string path(const char* name) const { return dir + "/" + name; }

    std::string dir;
};

// With no file name, redirect prints nothing and later output stays on the screen with a bare
// newline.
TEST_F(RedirectTest, WithoutAFileItDoesNothing) {
    EXPECT_EQ(testkit::run("redirect"), "");
    EXPECT_EQ(testkit::run("what", "10"), "0xa = \n");
}

TEST_F(RedirectTest, OutputGoesToTheFileAndTheConfirmationToTheScreen) {
    std::string a = path("a.txt");
    EXPECT_EQ(testkit::run("redirect", a), "Output now redirected to file " + a + ".\n");
    EXPECT_EQ(testkit::run("what", "10"), "");
    // The file gets CR LF where the screen gets a bare newline.
    EXPECT_EQ(slurp(a), "0xa = \r\n");
}

TEST_F(RedirectTest, OnlyTheFinalLineEndOfEachCallGainsACarriageReturn) {
    std::string a = path("a.txt");
    testkit::run("redirect", a);
    // The host log is cleared here, so the empty output checked at the end covers only the calls
    // below.
    host.clearLogs();
    brendl::out("x\n");
    brendl::out("\n");
    brendl::out("two\nlines\n");
    brendl::out("no end");
    brendl::printFlagBits(2, [](std::uint32_t) { return "FLAG"; }, 1);
    brendl::out("%p|%s\n", 0x1234u, "arg");
    // Traced per call: "x\n" gains a CR, a call that is only "\n" stays as it is, and
    // "two\nlines\n" gains one only at its end. "no end" gains nothing, and the %p of 0x1234
    // prints as eight digits without 0x.
    EXPECT_EQ(slurp(a), "x\r\n\ntwo\nlines\r\nno end  FLAG\r\n00001234|arg\r\n");
    EXPECT_EQ(host.output, "");
}

TEST_F(RedirectTest, ALongCallIsWrittenWhole) {
    std::string a = path("a.txt");
    testkit::run("redirect", a);
    // A 3000-character line must reach the file in one piece, followed by its CR LF.
    std::string longText(3000, 'q');
    brendl::out("%s\n", longText.c_str());
    EXPECT_EQ(slurp(a), longText + "\r\n");
}

TEST_F(RedirectTest, ASecondFileClosesTheFirst) {
    std::string a = path("a.txt"), b = path("b.txt");
    testkit::run("redirect", a);
    testkit::run("what", "1");
    // Switching to b must close a: a keeps only the line written before the switch, and b only the
    // line after it.
    EXPECT_EQ(testkit::run("redirect", b), "Output now redirected to file " + b + ".\n");
    testkit::run("what", "2");
    EXPECT_EQ(slurp(a), "0x1 = \r\n");
    EXPECT_EQ(slurp(b), "0x2 = \r\n");
}

TEST_F(RedirectTest, NoNameReturnsToTheScreenSilently) {
    std::string a = path("a.txt");
    testkit::run("redirect", a);
    EXPECT_EQ(testkit::run("redirect"), "");
    EXPECT_EQ(testkit::run("what", "3"), "0x3 = \n");
    // The confirmation line went to the screen, so a is empty because nothing was printed while
    // output went to it.
    EXPECT_EQ(slurp(a), "");
}

TEST_F(RedirectTest, AFileThatCannotBeCreatedEndsTheRedirection) {
    std::string a = path("a.txt");
    std::string bad = path("missing/c.txt");
    testkit::run("redirect", a);
    EXPECT_EQ(testkit::run("redirect", bad),
              "Unable to open destination file " + bad + ". Output redirection aborted.\n");
    EXPECT_EQ(testkit::run("what", "4"), "0x4 = \n");
    // A failed open also ends the redirection to a that was active; a stays empty and later output
    // is back on the screen.
    EXPECT_EQ(slurp(a), "");
}

TEST_F(RedirectTest, AnExistingFileIsEmptied) {
    std::string a = path("a.txt");
    // Pre-existing contents must not survive: opening for redirection truncates.
    std::ofstream(a) << "old contents\n";
    testkit::run("redirect", a);
    testkit::run("what", "5");
    testkit::run("redirect");
    EXPECT_EQ(slurp(a), "0x5 = \r\n");
}

TEST_F(RedirectTest, ANewFileIsReadableByOthers) {
    std::string b = path("b.txt");
    // The umask is forced to 022 only around the redirect call and restored before the check. A
    // resulting 0644 shows that the creation mode grants read to group and others.
    mode_t old = ::umask(022);
    testkit::run("redirect", b);
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(b.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Only a regular file is taken; anything else is refused at once, without waiting for a reader.
TEST_F(RedirectTest, AnythingButARegularFileIsRefusedWithoutBlocking) {
    std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string a = path("a.txt");
    // Each round first redirects to a, so each refusal is seen ending an active redirection.
    for (const std::string& target : {fifo, dir, std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        testkit::run("redirect", a);
        EXPECT_EQ(testkit::run("redirect", target),
                  "Unable to open destination file " + target + ". Output redirection aborted.\n");
        EXPECT_EQ(testkit::run("what", "6"), "0x6 = \n") << "output is back on the screen";
    }
    // A FIFO with a reader is refused too.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // With a reader open, opening the FIFO for writing would not block, yet it is still refused.
    ASSERT_GE(reader, 0);
    EXPECT_EQ(testkit::run("redirect", fifo),
              "Unable to open destination file " + fifo + ". Output redirection aborted.\n");
    char byte;
    // A nonblocking read of an empty FIFO returns 0 or -1, so any result above 0 would mean a byte
    // reached it.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written to the FIFO";
    ::close(reader);
    // The FIFO is removed here so that TearDown's rmdir finds the directory empty.
    std::remove(fifo.c_str());
}

}  // namespace
}  // namespace redirect_test
