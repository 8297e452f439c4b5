// !cmdiplexpipedata.
#include "framework/walk.h"
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <cstdio>
#include <string>
#include <vector>

namespace diplex_view_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Fixed target addresses for the internal record, the three pipes and the three messages; the
// expected strings below hard-code values derived from them, such as 0x80a2000c for kMsg1's area,
// so moving one means editing those strings too.
constexpr std::uint64_t kInternal = 0x80A00000;
constexpr std::uint64_t kPipe = 0x80A10000, kOtherPipe = 0x80A11000, kSecondPipe = 0x80A12000;
constexpr std::uint64_t kMsg1 = 0x80A20000, kMsg2 = 0x80A21000, kMsg3 = 0x80A22000;

// Builds the expected data line of one message: each byte as " 0x%02x", " (" before the byte at
// offset, a line break and 28 spaces after every sixteenth byte, and " )" at the end only when
// offset lies inside the bytes. For {19, 0xAA, 0xBB} at offset 1 it gives " 0x13 ( 0xaa 0xbb )"
// after the label; an offset at or past the size, such as 0xFFFFFFFC against 256 bytes, marks
// nothing.
std::string dataBytes(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::string text = "\tData (pipe's data) :";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char item[8];
        std::snprintf(item, sizeof item, " 0x%02x", bytes[i]);
        text += (i == offset ? " (" : "") + std::string(item);
        // The break follows bytes 15, 31 and so on even when that byte is the last, so a 16-byte
        // area ends with a fresh row of spaces before the closing mark.
        if (i % 16 == 15)
            text += "\n" + std::string(28, ' ');
    }
    return text + (bytes.size() > offset ? " )" : "");
}

// n bytes counting up from first and wrapping past 255, so counting(256, 19) holds 19 to 255 and
// then 0 to 18.
std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Lays out an internal record whose minor entries point at pipe records, each pipe with a read and
// a write queue of chained messages; pipe() and message() write their records straight into host
// memory, but the internal record reaches memory only when place() is called.
class DiplexTest : public EnclosureTest {
protected:
    const brendl::DiplexLayout& L = testkit::lccLayouts().diplex;
    RecordImage internal = testkit::npInternalImage();

    // Pipe 3 is the one the expected text shows; pipe 7, named dplx_1, uses kMsg1 for both its
    // queues but appears in no expected output, so a view that showed it would fail every test.
    void SetUp() override {
        EnclosureTest::SetUp();
        pipe(3, kPipe, "DPLX_0", kMsg1, kMsg3);
        pipe(7, kOtherPipe, "dplx_1", kMsg1, kMsg1);
        // Read queue: a poll request with four bytes in front of its data, then a reply.
        message(kMsg1, kMsg2, 4, {0x00, 0x80, 0x00, 0x00, 0x00, 0x01, 0x02});
        // The reply's second byte is 18, the value the expected text pairs with LCC READ REPLY;
        // readQueue() builds the same bytes again.
        std::vector<std::uint8_t> reply = counting(20);
        reply[1] = 18;
        message(kMsg2, 0, 0, reply);
        // The write data starts one byte in, after the 19, so its data length is 2 while the
        // expected Data Length reads 3, counted from the area's start.
        std::vector<std::uint8_t> write = {19, 0xAA, 0xBB};
        message(kMsg3, 0, 1, write);
        // Written last, after both pipe() calls have filled the internal record's minor entries.
        place();
    }
    // Points entry minor of the internal record at at and writes a pipe record there whose
    // process, pending, IRP and device fields are the ones kPipeLine shows as hProc 00001234,
    // Pend: 2, rIRP: abc and Device :(3,80001234). A queue address of 0 prints as Queue is Empty.
    void pipe(std::uint32_t minor, std::uint64_t at, const char* name, std::uint64_t readQueue, std::uint64_t writeQueue) {
        internal.element(L.minors, minor).set(brendl::u32(0), at);
        RecordImage p = testkit::pipeImage();
        p.text(L.pipeName, name).set(L.process, 0x1234).set(L.processPending, 2).set(L.readIrp, 0xABC);
        p.set(L.devIndex, 3).set(L.deviceObject, 0x80001234).set(L.readQueue, readQueue).set(L.writeQueue, writeQueue);
        p.place(host.memory, at);
    }
    // A message whose data proper begins offset bytes into its embedded area.
    void message(std::uint64_t at, std::uint64_t next, std::uint32_t offset, const std::vector<std::uint8_t>& area,
                 std::uint32_t length = 0) {
        // The next pointer chains messages within a queue and 0 ends it; the data pointer is the
        // area's address plus offset. A length of 0 means the data runs to the end of area, so
        // kMsg1's seven bytes at offset 4 give length 3.
        RecordImage m = testkit::messageImage();
        std::uint64_t areaAt = at + L.messageArea;
        m.set(L.messageNext, next).set(L.messageData, areaAt + offset);
        m.set(L.messageLength, length ? length : static_cast<std::uint32_t>(area.size() - offset));
        m.place(host.memory, at);
        host.memory.put(areaAt, area.data(), area.size());
    }
    // Resolves the symbol the view starts from and writes the internal record at it; call it again
    // after pipe() changes the record, as EveryMatchingPipeIsShown does, or the new minor entry
    // never reaches memory.
    void place() {
        host.resolve("VERIDADOR!npInternalData", kInternal);
        internal.place(host.memory, kInternal);
    }
};

const std::string kPipeLine = "\n\nPipe Name: DPLX_0   Device :(3,80001234)  hProc 00001234  Pend: 2   rIRP: abc\n";
const std::string kReadHead = "\n\nQueue Type : Read (Diplex to CM)\n\n";
const std::string kWriteHead = "\n\nQueue Type : Write (CM to Diplex)\n\n";

// Expected read queue: the poll message then the reply. Each Data Address is the message's area
// start, not its data pointer, and Data Length counts from there: 4 bytes in front of the data
// plus 3 of data give 7.
std::string readQueue() {
    std::vector<std::uint8_t> reply = counting(20);
    reply[1] = 18;
    return kReadHead + "\tData Address       : 0x80a2000c\n\tData Length        : 7\n" +
           "\tCommand            : DIPLEX POLL REQUEST\n" +
           dataBytes({0x00, 0x80, 0x00, 0x00, 0x00, 0x01, 0x02}, 4) +
           "\tData Address       : 0x80a2100c\n\tData Length        : 20\n" +
           "\tCommand            : LCC READ REPLY\n" + dataBytes(reply, 0);
}

std::string writeQueue() {
    return kWriteHead + "\tData Address       : 0x80a2200c\n\tData Length        : 3\n" +
           "\tCommand            : LCC WRITE\n" + dataBytes({19, 0xAA, 0xBB}, 1);
}

// No argument and 0 both show the same single matching pipe, followed by two line breaks.
TEST_F(DiplexTest, PrintsThePipeAndBothQueues) {
    EXPECT_EQ(testkit::run("cmdiplexpipedata"), kPipeLine + readQueue() + writeQueue() + "\n\n");
    EXPECT_EQ(testkit::run("cmdiplexpipedata", "0"), kPipeLine + readQueue() + writeQueue() + "\n\n");
}

// Minor 9's pipe, named in lowercase, is shown too, after minor 3's, while dplx_1 at minor 7 still
// is not; its queue addresses of 0 each print Queue is Empty.
TEST_F(DiplexTest, EveryMatchingPipeIsShown) {
    pipe(9, kSecondPipe, "dplx_0", 0, 0);
    place();
    EXPECT_EQ(testkit::run("cmdiplexpipedata"),
              kPipeLine + readQueue() + writeQueue() +
                  "\n\nPipe Name: dplx_0   Device :(3,80001234)  hProc 00001234  Pend: 2   rIRP: abc\n" + kReadHead +
                  "\tQueue is Empty\n" + kWriteHead + "\tQueue is Empty\n\n\n");
}

TEST_F(DiplexTest, DataLengthsAndOffsets) {
    // Each case rewrites kMsg3, the only write message, with a fresh image holding just a data
    // pointer and a length over a 256-byte area counting from 19; the first byte stays 19, which
    // keeps LCC WRITE for every case with data. The first two cases run past the 256 placed bytes
    // (300, and 250 + 100 = 350) and both expect a Data Length of 256.
    struct Case {
        const char* what;
        std::uint32_t offset;
        std::uint32_t length;
        std::string lengthLine;
        std::string data;
        const char* command;
    } cases[] = {
        {"longer than the buffer", 0, 300, "256", dataBytes(counting(256, 19), 0), "LCC WRITE"},
        {"offset past the limit", 250, 100, "256", dataBytes(counting(256, 19), 250), "LCC WRITE"},
        // A data pointer in front of the area: nothing is marked as data.
        {"data before the area", 0xFFFFFFFC, 8, "256", dataBytes(counting(256, 19), 0xFFFFFFFC), "LCC WRITE"},
        {"no data", 0, 0, "0", "\tData (pipe's data) :", "Unknown Command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordImage m = testkit::messageImage();
        // The data pointer is cut to 32 bits, so offset 0xFFFFFFFC wraps to four bytes before the
        // area rather than far past it.
        m.set(L.messageData, static_cast<std::uint32_t>(kMsg3 + L.messageArea + c.offset)).set(L.messageLength, c.length);
        m.place(host.memory, kMsg3);
        host.memory.put(kMsg3 + L.messageArea, counting(256, 19).data(), 256);
        std::string want = kPipeLine + readQueue() + kWriteHead + "\tData Address       : 0x80a2200c\n" +
                           "\tData Length        : " + c.lengthLine + "\n\tCommand            : " + c.command +
                           "\n" + c.data + "\n\n";
        if (c.length == 0)
            host.memory.put8(kMsg3 + L.messageArea, 0x55);  // not read: no byte of a message of no bytes
        EXPECT_EQ(testkit::run("cmdiplexpipedata"), want);
    }
}

// Any pipe number other than 0 is refused with the range message, and the empty read log shows the
// argument is checked before any target memory is read.
TEST_F(DiplexTest, PipeNumberBeyondTheFlavoursPipes) {
    for (const char* args : {"1", "-1"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("cmdiplexpipedata", args), "\nEnter a value for diplex pipe between 0 and 0\n");
    }
    EXPECT_TRUE(host.reads.empty());
}

// Each failure ends the whole view with a single line: an unresolved symbol, a symbol whose
// address holds nothing, and a minor entry pointing at unplaced memory, named by its record and
// given in lowercase hex.
TEST_F(DiplexTest, FailuresOfThePipeRecords) {
    host.resolve("VERIDADOR!npInternalData", 0);
    EXPECT_EQ(testkit::run("cmdiplexpipedata"), "GetExpression(VERIDADOR!npInternalData) failed.\n");
    host.resolve("VERIDADOR!npInternalData", 0x80AF0000);
    EXPECT_EQ(testkit::run("cmdiplexpipedata"), "Read VERIDADOR!npInternalData @ 0x80af0000 failed.\n");
    internal.element(L.minors, 1).set(brendl::u32(0), 0x80AF1000);
    place();
    EXPECT_EQ(testkit::run("cmdiplexpipedata"), "Read NPIPE_CNTL @ 0x80af1000 failed.\n");
}

TEST_F(DiplexTest, FailuresInsideAQueueEndThatQueueOnly) {
    // A failed read of the second read message prints its error after the first message and drops
    // the rest of the read queue, but the write queue still follows.
    host.memory.failReads(kMsg2, 1);
    std::string first = kReadHead + "\tData Address       : 0x80a2000c\n\tData Length        : 7\n" +
                        "\tCommand            : DIPLEX POLL REQUEST\n" +
                        dataBytes({0x00, 0x80, 0x00, 0x00, 0x00, 0x01, 0x02}, 4);
    EXPECT_EQ(testkit::run("cmdiplexpipedata"),
              kPipeLine + first + "Read NP_INTERNAL_MSG @ 0x80a21000 failed.\n" + writeQueue() + "\n\n");

    // Clearing memory and rerunning SetUp rebuilds every record before the second failure is
    // planted.
    host.memory.clear();
    SetUp();
    // This is byte 6 of kMsg1's area, the last of its seven bytes; the expected text then holds no
    // line of that message at all, only Can't Read, and no line break before the write heading.
    host.memory.failReads(kMsg1 + L.messageArea + 6, 1);
    EXPECT_EQ(testkit::run("cmdiplexpipedata"),
              kPipeLine + kReadHead + "\nCan't Read CM Diplex Pipe Data" + writeQueue() + "\n\n");
}

TEST_F(DiplexTest, ALoopingQueueEndsWhereItComesBackOrAtABreak) {
    // Message 2 is rewritten with two bytes and a next pointer back to message 1, turning the read
    // queue into a loop.
    message(kMsg2, kMsg1, 0, {0, 18});
    std::string shown = testkit::run("cmdiplexpipedata");
    // The read queue stops where it comes back to its first message, its line starting a line of
    // its own after the open row of the last message's bytes; the write queue follows whole.
    const std::string stopped = "List walk stopped: 0x80A20000 was already visited.\n";
    const std::string read = kReadHead + "\tData Address       : 0x80a2000c\n\tData Length        : 7\n" +
                             "\tCommand            : DIPLEX POLL REQUEST\n" +
                             dataBytes({0x00, 0x80, 0x00, 0x00, 0x00, 0x01, 0x02}, 4) +
                             "\tData Address       : 0x80a2100c\n\tData Length        : 2\n" +
                             "\tCommand            : LCC READ REPLY\n" + dataBytes({0, 18}, 0);
    EXPECT_EQ(shown, kPipeLine + read + "\n" + stopped + writeQueue() + "\n\n");

    host.breakAfterPolls(6);  // the record, pipe entries 0 to 3, the first message
    shown = testkit::run("cmdiplexpipedata");
    // The break raises the sticky abort flag once and nothing more is printed after it.
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(shown.find(kWriteHead), std::string::npos) << "the break ends the whole view";
}

}  // namespace
}  // namespace diplex_view_test
