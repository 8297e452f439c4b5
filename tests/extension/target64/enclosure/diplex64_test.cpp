// The diplex pipe view of the 64-bit-target flavour (!cmdiplexpipedata) over the fixture module's
// pipe table and message queues.
#include "views64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <string>
#include <vector>

namespace {

using views64::fmt;
using views64::hex16;

constexpr std::uint64_t kPipe = 0xFFFFF80000700000ull;
constexpr std::uint64_t kMessages = 0xFFFFF80000710000ull;

std::uint64_t message(unsigned i) { return kMessages + 0x400 * i; }

class DiplexView : public views64::Views64 {
protected:
    testkit::RecordBuilder internal() { return target->global("VERIDADOR!npInternalData", "NP_INTERNAL_DATA"); }
    std::uint64_t payload(unsigned i) { return target->record("NP_INTERNAL_MSG", message(i)).at("area"); }
    // Message i with its data at header bytes into the payload, bytes 0, 1, 2, ... of the payload.
    void setMessage(unsigned i, std::uint32_t length, std::uint32_t header, std::uint64_t next,
                    std::vector<std::uint8_t> first = {})
    {
        auto m = target->record("NP_INTERNAL_MSG", message(i));
        m.set("length", length).set("dataPtr", payload(i) + header).set("flink", next);
        for (unsigned j = 0; j < 300; ++j)
            host.memory.put8(payload(i) + j, static_cast<std::uint8_t>(j < first.size() ? first[j] : j));
    }
    void setPipe(const char* name, std::uint64_t readHead, std::uint64_t writeHead)
    {
        internal().set("np_minor[7]", kPipe);
        target->record("NPIPE_CTRL", kPipe)
            .text("pipeName", name)
            .set("npDevIndex", 3)
            .set("deviceObject_p", 0xFFFFFA8000001000ull)
            .set("process", 0x44)
            .set("processPending", 2)
            .set("readIrp_p", 0)
            .set("readQueue.head", readHead)
            .set("writeQueue.head", writeHead);
    }
    std::string pipeLine(const char* name)
    {
        return fmt("\n\nPipe Name: %s   Device :(%d,", name, 3) + hex16(0xFFFFFA8000001000ull) + ")  hProc 44" +
               fmt("  Pend: %d   rIRP: ", 2) + "0\n";
    }
    std::string messageHead(unsigned i, unsigned count, const std::string& command)
    {
        return "\tData Address       : 0x" + hex16(payload(i)) + "\n" + fmt("\tData Length        : %d\n", count) +
               "\tCommand            : " + command + "\n";
    }
};

TEST_F(DiplexView, PipeNumberOutsideZeroToTwentyThreeIsRefused)
{
    for (const char* args : {"24", "-1"})
        EXPECT_EQ(testkit::run("cmdiplexpipedata", args), "\nEnter a value for diplex pipe between 0 and 23\n") << args;
}

TEST_F(DiplexView, NoMatchingPipePrintsOnlyTheClosingLineEnds)
{
    setPipe("dplx_1", 0, 0);
    EXPECT_EQ(testkit::run("cmdiplexpipedata", ""), "\n\n");
}

// Pipe 17 is "dplx_A", matched without regard to case; both queues empty.
TEST_F(DiplexView, PipeSeventeenMatchesItsNameInAnyCase)
{
    setPipe("DPLX_a", 0, 0);
    const std::string empty = "\n\nQueue Type : Read (Diplex to CM)\n\n\tQueue is Empty\n"
                              "\n\nQueue Type : Write (CM to Diplex)\n\n\tQueue is Empty\n";
    EXPECT_EQ(testkit::run("cmdiplexpipedata", "17"), pipeLine("DPLX_a") + empty + "\n\n");
}

TEST_F(DiplexView, MessagesWithAHeaderAndALongOne)
{
    // Read queue: a poll request of the diplex side, then a reply to an LCC read.
    setMessage(0, 6, 0, message(1), {0, 0x80, 0, 0, 0, 1});
    setMessage(1, 2, 0, 0, {0, 18});
    // Write queue: 18 data bytes behind a header of 2, then a message of 300 bytes.
    setMessage(2, 18, 2, message(3), {98});
    setMessage(3, 300, 0, 0, {17});
    setPipe("dplx_0", message(0), message(2));
    std::string twenty = "\tData (pipe's data) : 0x62 0x01 ( 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0a 0x0b 0x0c 0x0d 0x0e 0x0f\n" +
                         std::string(28, ' ') + " 0x10 0x11 0x12 0x13 )";
    std::string shown = testkit::run("cmdiplexpipedata", "0");
    const std::string want =
        pipeLine("dplx_0") + "\n\nQueue Type : Read (Diplex to CM)\n\n" + messageHead(0, 6, "DIPLEX POLL REQUEST") +
        "\tData (pipe's data) : ( 0x00 0x80 0x00 0x00 0x00 0x01 )" + messageHead(1, 2, "LCC READ REPLY") +
        "\tData (pipe's data) : ( 0x00 0x12 )" + "\n\nQueue Type : Write (CM to Diplex)\n\n" +
        messageHead(2, 20, "XPE POLL") + twenty + messageHead(3, 256, "LCC POLL ");
    EXPECT_EQ(shown.substr(0, want.size()), want);
    const std::string tail = " 0xfc 0xfd 0xfe 0xff\n" + std::string(28, ' ') + " )" + "\n\n";
    ASSERT_GT(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
}

// A read queue that comes back to its first message ends there: its stop line starts a line of its
// own after the open row of the last message's bytes, and the write queue follows whole. A spent
// walk budget ends the command after its line.
TEST_F(DiplexView, AQueueThatComesBackEndsOnlyItself)
{
    setMessage(0, 2, 0, message(1), {0, 18});
    setMessage(1, 2, 0, message(0), {0, 18});
    setMessage(2, 1, 0, 0, {19});
    setPipe("dplx_0", message(0), message(2));
    const std::string read = pipeLine("dplx_0") + "\n\nQueue Type : Read (Diplex to CM)\n\n" +
                             messageHead(0, 2, "LCC READ REPLY") + "\tData (pipe's data) : ( 0x00 0x12 )";
    const std::string second = messageHead(1, 2, "LCC READ REPLY") + "\tData (pipe's data) : ( 0x00 0x12 )";
    EXPECT_EQ(testkit::run("cmdiplexpipedata", "0"),
              read + second + "\nList walk stopped: 0x" + hex16(message(0)) + " was already visited.\n" +
                  "\n\nQueue Type : Write (CM to Diplex)\n\n" + messageHead(2, 1, "LCC WRITE") +
                  "\tData (pipe's data) : ( 0x13 )" + "\n\n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("cmdiplexpipedata", "0"), read + "\nList walk stopped after 1 elements.\n");
}

TEST_F(DiplexView, ABreakEndsTheDumpAndTheCommand)
{
    setMessage(0, 4, 0, message(0), {0, 0x80, 0, 0, 0, 2});
    setPipe("dplx_0", message(0), 0);
    host.breakAfterPolls(9);  // the table's first eight entries, then the first message
    std::string shown = testkit::run("cmdiplexpipedata", "0");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_NE(shown.find("DIPLEX UNKNOWN REQUEST"), std::string::npos);
    EXPECT_EQ(shown.find("Write (CM to Diplex)"), std::string::npos) << shown;
}

}  // namespace
