// The callback table's routines against a recording back device.
#include "callbacks.h"
#include "diagnostics.h"
#include "fake_back.h"
#include "guard.h"

#include "jtrace/device.h"
#include "target/type_records.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

using hosttest::FakeBack;
using hosttest::Request;

// Reads the head of a recorded request as a memory request. It copies no more than the data holds,
// so a shorter request leaves the rest zero.
jtrace::JtraceMemRequest memRequest(const Request& r)
{
    jtrace::JtraceMemRequest m{};
    std::memcpy(&m, r.data.data(), std::min(sizeof m, r.data.size()));
    return m;
}

// Runs the call and returns the code of a RaisedException it throws, or 0 when it returns
// normally. Tests use 0 to show that a callback answered instead of throwing. Other exception
// types pass through.
std::uint32_t raisedCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const trelvo::RaisedException& e) {
        return e.code;
    }
    return 0;
}

// Every test starts with the callback table filled, writes off and debug mode 0; TearDown restores
// these and removes the console control handler. The FakeBack records each request's code, data
// and capacity, and back.answer decides the reply bytes and the count returned.
class Callbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filling the table also clears a pending Ctrl-C, as the Ctrl-C test shows.
        trelvo::JtWinDbgExtensionDllInit();
        trelvo::Jt_writeEnabled = false;
        trelvo::effectiveDebugMode = 0;
    }
    void TearDown() override
    {
        console::setControlHandler(nullptr);
        trelvo::Jt_writeEnabled = false;
        trelvo::effectiveDebugMode = 0;
    }
    void startCapture() { ::testing::internal::CaptureStdout(); }
    std::string captured() { return ::testing::internal::GetCapturedStdout(); }
    FakeBack back;
};

// The table's size slot holds the table's own size. Each slot checked here is the host routine
// itself.
TEST_F(Callbacks, TableSlotsAreTheHostRoutines)
{
    const extapi::Apis64& t = trelvo::ExtensionApis;
    EXPECT_EQ(t.size, sizeof(extapi::Apis64));
    EXPECT_EQ(t.Output, &trelvo::Jtdprintf);
    EXPECT_EQ(t.GetExpression, &trelvo::JtGetExpression);
    EXPECT_EQ(t.ReadProcessMemory, &trelvo::JtReadMemory);
    EXPECT_EQ(t.WriteProcessMemory, &trelvo::JtWriteMemory);
    EXPECT_EQ(t.Ioctl, &trelvo::JtIoctl);
    EXPECT_EQ(t.CheckControlC, &trelvo::JtCheckControlC);
}

struct ReadCase {
    const char* title;
    std::uint32_t length;
    // Counting from 0 in the order the pieces are sent.
    int shortPiece;  // index of the piece answered one byte short; -1 none
    std::vector<std::uint32_t> pieces;
    bool ok;
    // The byte count the read must report back.
    std::uint32_t count;
};

TEST_F(Callbacks, ReadsGoOutInPiecesOf4096)
{
    // 10000 = 4096 + 4096 + 1808. A zero-length read still sends one request, of 0 bytes. A short
    // piece ends the read: it fails, no further piece is sent, and the count covers only the full
    // pieces before the short one (4096).
    const ReadCase cases[] = {
        {"10000 bytes", 10000, -1, {4096, 4096, 1808}, true, 10000},
        {"exactly one piece", 4096, -1, {4096}, true, 4096},
        {"nothing", 0, -1, {0}, true, 0},
        {"one more than a piece", 4097, -1, {4096, 1}, true, 4097},
        {"short second piece", 10000, 1, {4096, 4096}, false, 4096},
        {"short last piece", 5000, 1, {4096, 904}, false, 4096},
    };
    for (const ReadCase& c : cases) {
        // Requests from the previous case are cleared, so request indices start at 0 for each
        // case.
        back.requests.clear();
        int piece = 0;
        // Fills exactly the requested length with 0x5A and answers one byte short for the chosen
        // piece.
        back.answer = [&](const Request& r, std::uint8_t* reply) {
            std::uint32_t n = memRequest(r).length;
            std::memset(reply, 0x5A, n);
            return piece++ == c.shortPiece ? n - 1 : n;
        };
        // One spare byte, so even the zero-length case passes a non-empty buffer.
        std::vector<std::uint8_t> buffer(c.length + 1);
        // Preset to a value no case expects, so the test sees that every case writes the count, 0
        // included.
        std::uint32_t count = 12345;
        bool ok = trelvo::JtReadMemory(0x10000, buffer.data(), c.length, &count) != 0;
        EXPECT_EQ(ok, c.ok) << c.title;
        EXPECT_EQ(count, c.count) << c.title;
        ASSERT_EQ(back.requests.size(), c.pieces.size()) << c.title;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const Request& r = back.requests[i];
            jtrace::JtraceMemRequest m = memRequest(r);
            EXPECT_EQ(r.code, jtrace::IOCTL_JTRACE_READ_MEMORY);
            // Each read request is a 24-byte header. The reply capacity equals that piece's
            // length.
            EXPECT_EQ(r.data.size(), 24u);
            EXPECT_EQ(m.space, trelvo::kSpaceVirtual);
            // Each piece's address is 4096 above the one before.
            EXPECT_EQ(m.address, 0x10000 + 4096 * i) << c.title;
            EXPECT_EQ(m.length, c.pieces[i]) << c.title;
            EXPECT_EQ(r.capacity, c.pieces[i]) << c.title;
        }
    }
}

// The second piece lands at 0xFFFFFFFFFFFFF000, exactly 4096 above the first, so addresses are
// kept in 64 bits. A null count pointer is accepted.
TEST_F(Callbacks, ReadAddressesAdvanceIn64Bits)
{
    back.answer = [](const Request& r, std::uint8_t*) { return memRequest(r).length; };
    std::vector<std::uint8_t> buffer(8192);
    EXPECT_TRUE(trelvo::JtReadMemory(0xFFFFFFFFFFFFF000ULL - 4096, buffer.data(), 8192, nullptr));
    ASSERT_EQ(back.requests.size(), 2u);
    EXPECT_EQ(memRequest(back.requests[1]).address, 0xFFFFFFFFFFFFF000ULL);
}

TEST_F(Callbacks, WritesAreOneRequestOfAtMost2048Bytes)
{
    trelvo::Jt_writeEnabled = true;
    back.answer = [](const Request&, std::uint8_t*) { return 4u; };
    // 2049 bytes, one more than a single write may carry.
    std::vector<std::uint8_t> data(2049, 0x77);
    std::uint32_t written = 99;

    // The oversize write is refused silently, sends no request and reports 0 written.
    startCapture();
    EXPECT_FALSE(trelvo::JtWriteMemory(0x2000, data.data(), 2049, &written));
    EXPECT_EQ(captured(), "");
    EXPECT_TRUE(back.requests.empty());
    EXPECT_EQ(written, 0u);

    // 2048 bytes go out in one request: a 24-byte header plus the data, 2072 bytes in total. The
    // data runs from byte 24 to byte 2071.
    EXPECT_TRUE(trelvo::JtWriteMemory(0x2000, data.data(), 2048, &written));
    EXPECT_EQ(written, 2048u);
    ASSERT_EQ(back.requests.size(), 1u);
    const Request& r = back.requests[0];
    EXPECT_EQ(r.code, jtrace::IOCTL_JTRACE_WRITE_MEMORY);
    EXPECT_EQ(r.data.size(), 2072u);
    EXPECT_EQ(r.capacity, 4u);
    jtrace::JtraceMemRequest m = memRequest(r);
    EXPECT_EQ(m.space, trelvo::kSpaceVirtual);
    EXPECT_EQ(m.address, 0x2000u);
    EXPECT_EQ(m.length, 2048u);
    EXPECT_EQ(r.data[24], 0x77);
    EXPECT_EQ(r.data[2071], 0x77);

    // A device that answers 0 bytes makes the write fail with 0 written.
    back.answer = [](const Request&, std::uint8_t*) { return 0u; };
    EXPECT_FALSE(trelvo::JtWriteMemory(0x2000, data.data(), 16, &written));
    EXPECT_EQ(written, 0u);
}

TEST_F(Callbacks, WriteGateRefusesEveryWriteWithItsMessage)
{
    // Record laid out with an 8-byte address, the length at offset 8, and room for the data after
    // it; the length is 4 here.
    std::uint8_t physical[16 + 4] = {};
    std::uint32_t length = 4;
    std::memcpy(physical + 8, &length, 4);
    // Port 0x80, 4 bytes, data 0x1234; the read test below reads these fields back as address,
    // Length and Data.
    extapi::IoSpace io{0x80, 4, 0x1234};
    std::uint32_t value = 1;
    // Each write goes through its table slot. WriteProcessMemory's message names the command that
    // enables writes, while the Ioctl forms print a shorter line. All return 0.
    const struct {
        const char* title;
        std::function<std::uint32_t()> write;
        const char* message;
    } cases[] = {
        {"WriteProcessMemory", [&] { return trelvo::ExtensionApis.WriteProcessMemory(0x1000, &value, 4, nullptr); },
         "Trelvo -- Writing to memory not enabled.  Use '.write_enable'\n"},
        {"IG_WRITE_PHYSICAL", [&] { return trelvo::ExtensionApis.Ioctl(extapi::IG_WRITE_PHYSICAL, physical, sizeof physical); },
         "Trelvo -- Writing to memory not enabled.\n"},
        {"IG_WRITE_IO_SPACE", [&] { return trelvo::ExtensionApis.Ioctl(extapi::IG_WRITE_IO_SPACE, &io, sizeof io); },
         "Trelvo -- Writing to memory not enabled.\n"},
    };
    for (const auto& c : cases) {
        startCapture();
        EXPECT_EQ(c.write(), 0u) << c.title;
        EXPECT_EQ(captured(), c.message) << c.title;
    }
    // No refused write reached the device.
    EXPECT_TRUE(back.requests.empty());

    // With writes on, both Ioctl writes reach the device, one in physical space and one in I/O
    // space at port 0x80.
    trelvo::Jt_writeEnabled = true;
    back.answer = [](const Request&, std::uint8_t*) { return 4u; };
    EXPECT_NE(trelvo::ExtensionApis.Ioctl(extapi::IG_WRITE_PHYSICAL, physical, sizeof physical), 0u);
    EXPECT_NE(trelvo::ExtensionApis.Ioctl(extapi::IG_WRITE_IO_SPACE, &io, sizeof io), 0u);
    ASSERT_EQ(back.requests.size(), 2u);
    EXPECT_EQ(memRequest(back.requests[0]).space, trelvo::kSpacePhysical);
    EXPECT_EQ(memRequest(back.requests[1]).space, trelvo::kSpaceIo);
    EXPECT_EQ(memRequest(back.requests[1]).address, 0x80u);
}

TEST_F(Callbacks, ExpressionsUpTo255Characters)
{
    // Every request is answered with this 8-byte value.
    back.answer = [](const Request&, std::uint8_t* reply) {
        std::uint64_t value = 0xFFFFF80001000040ULL;
        std::memcpy(reply, &value, 8);
        return 8u;
    };
    // Transfer debug mode is on for the captured call below, whose message this test checks.
    trelvo::effectiveDebugMode = trelvo::kDebugTransfer;
    // 255 characters plus the NUL fill the 256-byte request; 256 characters are one too many.
    std::string fits(255, 'a'), tooLong(256, 'a');
    EXPECT_EQ(trelvo::JtGetExpression(fits.c_str()), 0xFFFFF80001000040ULL);
    ASSERT_EQ(back.requests.size(), 1u);
    EXPECT_EQ(back.requests[0].code, jtrace::IOCTL_JTRACE_GET_EXPRESSION);
    // The request carries the whole 256-byte name field, ending in NUL. The capacity of 8 holds
    // the 64-bit answer.
    EXPECT_EQ(back.requests[0].data.size(), 256u);
    EXPECT_EQ(back.requests[0].data.back(), 0);
    EXPECT_EQ(back.requests[0].capacity, 8u);

    startCapture();
    // The oversize expression returns 0, prints its length and sends nothing: the request count
    // stays at 1.
    EXPECT_EQ(trelvo::JtGetExpression(tooLong.c_str()), 0u);
    EXPECT_EQ(captured(), "GetExpression:len(256) > 255!\n");
    EXPECT_EQ(back.requests.size(), 1u);
}

TEST_F(Callbacks, ExpressionReplies)
{
    // Sets how many bytes the device answers; the first call gets 0.
    std::uint32_t replyLength = 0;
    back.answer = [&](const Request&, std::uint8_t* reply) {
        std::memset(reply, 0x11, replyLength);
        return replyLength;
    };
    // No answer at all: 0 and the failed-lookup flag, nothing thrown.
    trelvo::symbolLookupFailed = false;
    // An empty answer gives 0 and throws nothing; it sets the lookup-failure flag instead.
    // takeSymbolLookupFailure reports the flag once and clears it, so the second call returns
    // false.
    EXPECT_EQ(raisedCode([] { EXPECT_EQ(trelvo::JtGetExpression("VERIDADOR!nothing"), 0u); }), 0u);
    EXPECT_TRUE(trelvo::takeSymbolLookupFailure());
    EXPECT_FALSE(trelvo::takeSymbolLookupFailure());

    // 4 bytes fall short of the 8 the value needs, so the result is 0, and transfer mode prints
    // the mismatch.
    replyLength = 4;
    trelvo::effectiveDebugMode = trelvo::kDebugTransfer;
    startCapture();
    EXPECT_EQ(trelvo::JtGetExpression("VERIDADOR!odd"), 0u);
    EXPECT_EQ(captured(), "devIoctl:GetExpression:VERIDADOR!odd:bytesreturned(4) != 8\n");
}

TEST_F(Callbacks, NoBackDeviceNoRequest)
{
    trelvo::ConsIntf* saved = trelvo::cons_p;
    // With no back device, both calls return 0.
    trelvo::cons_p = nullptr;
    std::uint8_t buffer[8];
    EXPECT_EQ(trelvo::JtGetExpression("VERIDADOR!x"), 0u);
    EXPECT_EQ(trelvo::JtReadMemory(0x1000, buffer, 8, nullptr), 0u);
    // The global console pointer is restored for the tests that follow.
    trelvo::cons_p = saved;
}

TEST_F(Callbacks, GetSymbolWritesTheAddressItself)
{
    const struct {
        std::uint64_t address;
        const char* text;
    } cases[] = {{0x1234, "<1234>"}, {0xFFFFF80001000000ULL, "<FFFFF80001000000>"}, {0, "<0>"}};
    for (const auto& c : cases) {
        // Preset text, so the test sees the buffer overwritten.
        char buffer[64] = "junk";
        std::uint64_t displacement = 0;
        trelvo::ExtensionApis.GetSymbol(c.address, buffer, &displacement);
        EXPECT_STREQ(buffer, c.text);
        // The displacement is always set to this fixed value, and no request goes to the device.
        EXPECT_EQ(displacement, 0xdeadbeefULL);
    }
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks, CtrlCIsReportedOnceAndBreakIsNotHandled)
{
    // Nothing is pending at first. A Ctrl-C event is handled (true) and reported once, after which
    // it reads 0 again. A Ctrl-Break event is left unhandled (false).
    EXPECT_EQ(trelvo::JtCheckControlC(), 0u);
    EXPECT_TRUE(trelvo::_JtHandlerRoutine(console::CTRL_C_EVENT));
    EXPECT_EQ(trelvo::JtCheckControlC(), 1u);
    EXPECT_EQ(trelvo::JtCheckControlC(), 0u);
    EXPECT_FALSE(trelvo::_JtHandlerRoutine(console::CTRL_BREAK_EVENT));

    // SIGINT also leaves a Ctrl-C pending, seen here through the table's slot.
    std::raise(SIGINT);
    EXPECT_EQ(trelvo::ExtensionApis.CheckControlC(), 1u);
    // A second SIGINT leaves one pending, which filling the table then clears.
    std::raise(SIGINT);
    trelvo::JtWinDbgExtensionDllInit();  // filling the table clears it
    EXPECT_EQ(trelvo::JtCheckControlC(), 0u);
}

TEST_F(Callbacks, CtrlBreakEndsTheProgram)
{
    // The threadsafe style runs the death test in a freshly started child process. Raising SIGQUIT
    // after filling the table must end that process by the signal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            trelvo::JtWinDbgExtensionDllInit();
            std::raise(SIGQUIT);
        },
        ::testing::KilledBySignal(SIGQUIT), "");
}

// Each unsupported routine prints its line and returns 0 without throwing.
TEST_F(Callbacks, UnsupportedRoutinesPrintAndFail)
{
    std::uint64_t address = 0;
    char text[16];
    const struct {
        std::function<std::uint64_t()> call;
        const char* message;
    } cases[] = {
        {[&] { return trelvo::ExtensionApis.Disasm(&address, text, 0); },
         "?duvazizar-E-unsupported extension API: JtDisasm\n"},
        {[&] { return trelvo::ExtensionApis.GetThreadContext(0, text, 0); },
         "?duvazizar-E-unsupported extension API: JtGetThreadContext\n"},
        {[&] { return trelvo::ExtensionApis.SetThreadContext(0, text, 0); },
         "?duvazizar-E-unsupported extension API: JtSetThreadContext\n"},
        {[&] { return trelvo::ExtensionApis.StackTrace(0, 0, 0, text, 0); },
         "?duvazizar-E-unsupported extension API: JtStacktrace\n"},
    };
    for (const auto& c : cases) {
        startCapture();
        // Preset to 1, so a 0 shows the routine's own return value.
        std::uint64_t result = 1;
        EXPECT_EQ(raisedCode([&] { result = c.call(); }), 0u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(captured(), c.message);
    }
}

TEST_F(Callbacks, IoctlRequestsTheHostDoesNotServe)
{
    // Each named code prints an "unsupported" line with its name. Code 99 is unknown and prints
    // two lines. All return 0 without throwing.
    const struct {
        std::uint16_t code;
        const char* message;
    } cases[] = {
        {1, "TRELVO -- unsupported extension API: IG_KD_CONTEXT\n"},
        {2, "TRELVO -- unsupported extension API: IG_READ_CONTROL_SPACE\n"},
        {8, "TRELVO -- unsupported extension API: IG_READ_IO_SPACE_EX\n"},
        {12, "TRELVO -- unsupported extension API: IG_READ_MSR\n"},
        {14, "TRELVO -- unsupported extension API: GET_DEBUGGER_DATA\n"},
        {18, "TRELVO -- unsupported extension API: IG_GET_EXCEPTION_RECORD\n"},
        {128, "TRELVO -- unsupported extension API: IG_GET_TEB_ADDRESS\n"},
        {99, "?duvazizar-E-unexpected Ioctl code -- 99\n?duvazizar-E-logic error -- Ioctl code -- 99\n"},
    };
    for (const auto& c : cases) {
        std::uint8_t data[64] = {};
        startCapture();
        std::uint32_t result = 1;
        EXPECT_EQ(raisedCode([&] { result = trelvo::JtIoctl(c.code, data, sizeof data); }), 0u);
        EXPECT_EQ(result, 0u) << c.code;
        EXPECT_EQ(captured(), c.message) << c.code;
    }
    // The writing ones are stopped by the gate first; with writes on they are unsupported.
    std::uint8_t data[64] = {};
    // Code 13 writes, so with writes off the gate's message comes first; with writes on it is
    // reported as unsupported. Neither case reaches the device.
    startCapture();
    EXPECT_EQ(trelvo::JtIoctl(13, data, sizeof data), 0u);
    EXPECT_EQ(captured(), "Trelvo -- Writing to memory not enabled.\n");
    trelvo::Jt_writeEnabled = true;
    startCapture();
    EXPECT_EQ(trelvo::JtIoctl(13, data, sizeof data), 0u);
    EXPECT_EQ(captured(), "TRELVO -- unsupported extension API: (IG_WRITE_MSR\n");
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks, PhysicalAndIoReadsReportTheBytesTransferred)
{
    // Reply bytes are 0xC0, 0xC1 and so on. The count returned is the smaller of replyLength and
    // the requested length.
    std::uint32_t replyLength = 8;
    back.answer = [&](const Request& r, std::uint8_t* reply) {
        for (std::uint32_t i = 0; i < replyLength; ++i) reply[i] = static_cast<std::uint8_t>(0xC0 + i);
        return std::min(replyLength, memRequest(r).length);
    };
    // Physical read record: 8-byte address, 4-byte length at offset 8, and data from offset 12. An
    // 8-byte read fills offsets 12 to 19, and the length field receives the count transferred.
    std::uint8_t record[16 + 8] = {};
    const std::uint64_t address = 0x40000000;
    std::uint32_t length = 8;
    std::memcpy(record, &address, 8);
    std::memcpy(record + 8, &length, 4);
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_READ_PHYSICAL, record, sizeof record), 1u);
    std::uint32_t transferred = 0;
    std::memcpy(&transferred, record + 8, 4);
    EXPECT_EQ(transferred, 8u);
    EXPECT_EQ(record[12], 0xC0);
    EXPECT_EQ(record[19], 0xC7);
    ASSERT_EQ(back.requests.size(), 1u);
    EXPECT_EQ(memRequest(back.requests[0]).space, trelvo::kSpacePhysical);
    EXPECT_EQ(memRequest(back.requests[0]).address, address);

    // 3 of 8 bytes is a short read: the result is 0 and the transferred count is 0.
    replyLength = 3;  // a short read is no data
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_READ_PHYSICAL, record, sizeof record), 0u);
    std::memcpy(&transferred, record + 8, 4);
    EXPECT_EQ(transferred, 0u);

    // 100 bytes do not fit after the header of this 24-byte record, so the read is refused before
    // any request.
    length = 100;  // more than the record holds: refused
    std::memcpy(record + 8, &length, 4);
    back.requests.clear();
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_READ_PHYSICAL, record, sizeof record), 0u);
    EXPECT_TRUE(back.requests.empty());

    replyLength = 2;
    // A 2-byte I/O read of 0xC0, 0xC1 gives Data 0xC1C0 (little-endian), and Length stays 2.
    extapi::IoSpace io{0x3F8, 2, 0};
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_READ_IO_SPACE, &io, sizeof io), 1u);
    EXPECT_EQ(io.Length, 2u);
    EXPECT_EQ(io.Data, 0xC1C0u);
    EXPECT_EQ(memRequest(back.requests[0]).space, trelvo::kSpaceIo);
    // An 8-byte I/O read is refused without a request: the request count stays 1.
    extapi::IoSpace wide{0x3F8, 8, 0};
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_READ_IO_SPACE, &wide, sizeof wide), 0u);
    EXPECT_EQ(back.requests.size(), 1u);
}

TEST_F(Callbacks, PointerWidthFromTheTypeSizeOfUlongPtr)
{
    std::uint32_t size = 8;
    // IG_IS_PTR64 asks the device for the size of the ULONG_PTR type; 8 answers 1 and 4 answers 0.
    back.answer = [&](const Request& r, std::uint8_t* reply) {
        EXPECT_EQ(r.code, jtrace::IOCTL_JTRACE_GET_TYPE_SIZE);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data.data())), "ULONG_PTR");
        std::memcpy(reply, &size, 4);
        return 4u;
    };
    // Preset to 7, so both outcomes show that the answer is written.
    std::uint32_t answer = 7;
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_IS_PTR64, &answer, sizeof answer), 1u);
    EXPECT_EQ(answer, 1u);
    size = 4;
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_IS_PTR64, &answer, sizeof answer), 1u);
    EXPECT_EQ(answer, 0u);

    // A 256-character type name is refused with a length message, as expressions are.
    trelvo::effectiveDebugMode = trelvo::kDebugTransfer;
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    std::string tooLong(256, 't');
    param.sName = tooLong.c_str();
    startCapture();
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_GET_TYPE_SIZE, &param, sizeof param), 0u);
    EXPECT_EQ(captured(), "GetTypeSize:len(256) > 255!\n");
}

// The same copy as memRequest, for the field-request layout.
trelvo::JtFieldRequest fieldRequest(const Request& r)
{
    trelvo::JtFieldRequest f{};
    std::memcpy(&f, r.data.data(), std::min(sizeof f, r.data.size()));
    return f;
}

TEST_F(Callbacks, FieldRequestsByTheirOptions)
{
    // Answers every memory read with this word.
    std::uint32_t target = 0xA1B2C3D4;
    back.answer = [&](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) {
            std::memcpy(reply, &target, memRequest(r).length);
            return memRequest(r).length;
        }
        // Reply fields: the field's address, its size (4), and the offset word 0x18.
        trelvo::JtFieldReply a{0xFFFFF80001000120ULL, 4, 0x18};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    struct Case {
        std::uint32_t options;
        bool names;
        std::uint64_t address;  // the field's address member afterwards
        std::size_t reads;      // memory reads that follow
    };
    // 0x1008 puts the offset 0x18 into the field's address member without a read. 0x1028 reads 4
    // bytes at the reply's address into the buffer and resets the address member to 0. 0x8 reads
    // and puts the value in the address member. 0x20 sends neither names nor options.
    const Case cases[] = {
        {0x1008, true, 0x18, 0},                     // GetFieldOffset: the offset
        {0x1028, true, 0, 1},                        // GetFieldData: the data into the buffer
        {0x8, true, 0xA1B2C3D4, 1},                  // GetShortField: the value
        {0x20, false, 0, 0},                         // copy without address: names not sent
    };
    for (const Case& c : cases) {
        back.requests.clear();
        std::uint32_t data = 0;
        extapi::FieldInfo field{};
        field.fName = "raid_group_tabl";
        field.fOptions = c.options;
        field.pBuffer = &data;
        field.BufferSize = sizeof data;
        extapi::SymDumpParam param{};
        param.size = extapi::kSymDumpParamSize;
        param.sName = "VERIDADOR!ADM_DATA";
        param.Options = extapi::DBG_DUMP_NO_PRINT;
        param.addr = 0xFFFFF80001000100ULL;
        param.nFields = 1;
        param.Fields = &field;
        // A success returns 0. The request is 152 bytes with 16 bytes of reply capacity, and it
        // carries the parameter size 72.
        EXPECT_EQ(trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 0u) << c.options;
        ASSERT_EQ(back.requests.size(), 1 + c.reads) << c.options;
        const Request& r = back.requests[0];
        EXPECT_EQ(r.code, jtrace::IOCTL_JTRACE_DUMP_SYMBOL_INFO);
        EXPECT_EQ(r.data.size(), 152u);
        EXPECT_EQ(r.capacity, 16u);
        trelvo::JtFieldRequest f = fieldRequest(r);
        EXPECT_EQ(f.paramSize, 72u);
        EXPECT_EQ(f.dumpOptions, extapi::DBG_DUMP_NO_PRINT);
        EXPECT_EQ(f.address, param.addr);
        EXPECT_EQ(f.fieldCount, 1u);
        EXPECT_STREQ(f.typeName, c.names ? "VERIDADOR!ADM_DATA" : "") << c.options;
        EXPECT_STREQ(f.fieldName, c.names ? "raid_group_tabl" : "") << c.options;
        EXPECT_EQ(f.fieldOptions, c.names ? c.options : 0u) << c.options;
        EXPECT_EQ(field.address, c.address) << c.options;
        if (c.options == 0x1028) {
            EXPECT_EQ(data, target);
            EXPECT_EQ(field.size, 4u);
        }
        // The follow-up read goes to the address from the reply, not to param.addr.
        if (c.reads) {
            EXPECT_EQ(memRequest(back.requests[1]).address, 0xFFFFF80001000120ULL);
        }
    }

    // A field with option 0x40 and neither type nor field name returns 87 and sends nothing.
    extapi::FieldInfo none{};
    none.fOptions = 0x40;
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    param.nFields = 1;
    param.Fields = &none;
    back.requests.clear();
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 87u);
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks, BitFieldsAnswerTheirOwnValue)
{
    // The unit 0xA1B2C3D4 holds a 3-bit field at bit 4 (value 5) and a 1-bit field at bit 31.
    const std::uint32_t unit = 0xA1B2C3D4;
    // The offset word sent in each field reply, set per case.
    std::uint32_t word = 0;
    back.answer = [&](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) {
            std::memcpy(reply, &unit, memRequest(r).length);
            return memRequest(r).length;
        }
        trelvo::JtFieldReply a{0xFFFFF80001000120ULL, 4, word};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    struct Case {
        std::uint32_t word;     // the offset word of the reply
        std::uint64_t value;    // what both forms answer
        std::uint16_t position, width;  // the bits both forms tell the extension
    };
    // 0xD4 >> 4 & 7 = 5 and bit 31 of 0xA1B2C3D4 is 1. Width 32 gives the whole unit. A word of 0
    // gives the unit with position and width 0. Bits 60 + 8 = 68 do not fit 64, so the field is
    // taken as no bit field.
    const Case cases[] = {
        {trelvo::fieldBitsWord(4, 3), 5, 4, 3},
        {trelvo::fieldBitsWord(31, 1), 1, 31, 1},
        {trelvo::fieldBitsWord(0, 32), unit, 0, 32},
        {0, unit, 0, 0},                              // an instance that sends no bits: the unit as before
        {trelvo::fieldBitsWord(60, 8), unit, 0, 0},   // bits beyond 64 are no bit field
    };
    for (const Case& c : cases) {
        word = c.word;
        // The data form and the short form are checked against the same value.
        for (std::uint32_t options : {0x1028u, 0x8u}) {
            std::uint32_t data = 0xEEEEEEEE;
            extapi::FieldInfo field{};
            field.fName = "flags";
            field.fOptions = options;
            field.pBuffer = &data;
            field.BufferSize = sizeof data;
            extapi::SymDumpParam param{};
            param.size = extapi::kSymDumpParamSize;
            param.sName = "CA_CAQE_FLAGS";
            param.addr = 0xFFFFF80001000100ULL;
            param.nFields = 1;
            param.Fields = &field;
            trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param);
            if (options == 0x1028) {
                EXPECT_EQ(data, c.value) << std::hex << c.word;
            } else {
                EXPECT_EQ(field.address, c.value) << std::hex << c.word;
            }
            // Where the field lies, so that the extension can read it itself the next time.
            EXPECT_EQ(field.size, 4u);
            EXPECT_EQ(field.FieldOffset, 0x20u);
            EXPECT_EQ(field.BitPosition, c.position) << std::hex << c.word;
            EXPECT_EQ(field.BitSize, c.width) << std::hex << c.word;
        }
    }
}

TEST_F(Callbacks, FieldDataNeverOverrunsTheBuffer)
{
    // The field is 64 bytes of 0xEE. The buffer allows only 8 bytes, followed by 4 guard bytes.
    std::vector<std::uint8_t> bigField(64, 0xEE);
    back.answer = [&](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) {
            std::memcpy(reply, bigField.data(), memRequest(r).length);
            return memRequest(r).length;
        }
        trelvo::JtFieldReply a{0x5000, 64, 0};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    std::uint8_t buffer[8 + 4] = {};
    extapi::FieldInfo field{};
    field.fName = "name";
    field.fOptions = 0x1028;
    field.pBuffer = buffer;
    field.BufferSize = 8;
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    param.sName = "ADM_DATA";
    param.nFields = 1;
    param.Fields = &field;
    trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param);
    // The copy stops at BufferSize: byte 7 is filled, byte 8 keeps its 0, and the field's size
    // still reports 64.
    EXPECT_EQ(buffer[7], 0xEE);
    EXPECT_EQ(buffer[8], 0);
    EXPECT_EQ(field.size, 64u);  // so the extension sees that its buffer was too small
}

TEST_F(Callbacks, UnreadableFieldIsAFailure)
{
    // The field is found, but the memory behind it cannot be read: the extension must not take
    // its cleared buffer as the field's value.
    back.answer = [](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        // Every memory read returns nothing, while the field lookup succeeds.
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) return 0;
        trelvo::JtFieldReply a{0xFFFFF80001000120ULL, 4, 0};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    for (std::uint32_t options : {0x1028u, 0x8u}) {
        std::uint32_t data = 0;
        extapi::FieldInfo field{};
        field.fName = "flags";
        field.fOptions = options;
        field.pBuffer = &data;
        field.BufferSize = sizeof data;
        // Preset, so the short form shows the address member cleared to 0.
        field.address = 0x1234;
        extapi::SymDumpParam param{};
        param.size = extapi::kSymDumpParamSize;
        param.sName = "ADM_DATA";
        param.addr = 0xFFFFF80001000100ULL;
        param.nFields = 1;
        param.Fields = &field;
        // Both forms return 30 when the field's memory cannot be read.
        EXPECT_EQ(trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 30u) << options;
        if (options == 0x8u) {
            EXPECT_EQ(field.address, 0u);
        }
    }
}

TEST_F(Callbacks, RecordWithoutFieldsIsTheShortFieldRecordForm)
{
    // The field reply reports 16 bytes; memory reads return the full length.
    back.answer = [](const Request& r, std::uint8_t*) {
        return r.code == jtrace::IOCTL_JTRACE_READ_MEMORY ? memRequest(r).length : 16u;
    };
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    param.sName = "ADM_DATA";
    param.addr = 0x1000;
    // With no field list, the request is sent as the short-field form (fieldCount 0, options 8),
    // followed by a read at param.addr.
    EXPECT_EQ(trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 0u);
    ASSERT_EQ(back.requests.size(), 2u);
    trelvo::JtFieldRequest f = fieldRequest(back.requests[0]);
    EXPECT_EQ(f.fieldCount, 0u);
    EXPECT_EQ(f.fieldOptions, 8u);
    EXPECT_STREQ(f.typeName, "ADM_DATA");
    // The record is opened: its first byte is read.
    EXPECT_EQ(back.requests[1].code, jtrace::IOCTL_JTRACE_READ_MEMORY);
    EXPECT_EQ(memRequest(back.requests[1]).address, 0x1000u);
}

// One field request of the extension over a 4-byte buffer: options 0 is the record form (no
// field).
struct FieldCall {
    // The 4-byte buffer that the field request fills.
    std::uint32_t data = 0;
    extapi::FieldInfo field{};
    extapi::SymDumpParam param{};

    // Options of 0 build the record form, with no field list. Any other value sends one field.
    FieldCall(const char* type, const char* name, std::uint32_t options, std::uint64_t address,
              std::uint32_t dumpOptions = 0)
    {
        field.fName = name;
        field.fOptions = options;
        field.pBuffer = &data;
        field.BufferSize = sizeof data;
        param.size = extapi::kSymDumpParamSize;
        param.sName = type;
        param.Options = dumpOptions;
        param.addr = address;
        param.nFields = options ? 1 : 0;
        param.Fields = options ? &field : nullptr;
    }
    // Copying is deleted because field.pBuffer and param.Fields point into this object; a copy
    // would still point at the original.
    FieldCall(const FieldCall&) = delete;
    FieldCall& operator=(const FieldCall&) = delete;
    std::uint32_t send() { return trelvo::JtIoctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param); }
};

// Every form fails when the device sends no reply (type, field or a member of the path unknown),
// when a name does not fit its request field, and when the record or field cannot be read; the
// fields of the extension's request keep what a failure may leave.
TEST_F(Callbacks, FieldRequestFailuresAreFailures)
{
    // Switch off the field reply and the memory reads, case by case.
    bool replies = true;
    bool readable = true;
    back.answer = [&](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) {
            if (!readable) return 0;
            std::memset(reply, 0x5A, memRequest(r).length);
            return memRequest(r).length;
        }
        if (!replies) return 0;
        trelvo::JtFieldReply a{0xFFFFF80001000120ULL, 4, 0x20};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    // Names of 63 characters are accepted; 64 characters are refused before any request is sent.
    const std::string name63(63, 'n'), name64(64, 'n');
    struct Case {
        const char* what;
        std::uint32_t options;  // 0: the record form (no field)
        const char* type;
        const char* field;
        bool replies;
        bool readable;
        std::uint32_t result;
        std::size_t requests;  // sent to the device, reads included
    };
    // No reply returns 6 after one request. A name that is too long returns 2 with no request.
    // Unreadable memory returns 30 after the lookup and the read.
    const Case cases[] = {
        {"offset, no reply", 0x1008, "ADM_DATA", "nosuch", false, true, 6, 1},
        {"data, no reply", 0x1028, "ADM_DATA", "nosuch", false, true, 6, 1},
        {"short field, no reply", 0x8, "ADM_DATA", "a.nosuch", false, true, 6, 1},
        {"record, no reply", 0, "NO_SUCH_TYPE", "", false, true, 6, 1},
        {"copy without address, no reply", 0x20, "ADM_DATA", "x", false, true, 6, 1},
        {"type name of 64", 0x1008, name64.c_str(), "x", true, true, 2, 0},
        {"field name of 64", 0x1028, "ADM_DATA", name64.c_str(), true, true, 2, 0},
        {"names of 63", 0x1008, name63.c_str(), name63.c_str(), true, true, 0, 1},
        {"record unreadable", 0, "ADM_DATA", "", true, false, 30, 2},
        {"record readable", 0, "ADM_DATA", "", true, true, 0, 2},
        {"data unreadable", 0x1028, "ADM_DATA", "x", true, false, 30, 2},
    };
    for (const Case& c : cases) {
        replies = c.replies;
        readable = c.readable;
        back.requests.clear();
        FieldCall call(c.type, c.field, c.options, 0xFFFFF80001000100ULL);
        EXPECT_EQ(call.send(), c.result) << c.what;
        EXPECT_EQ(back.requests.size(), c.requests) << c.what;
        // After any failure, the field's address and the data buffer stay 0.
        if (c.result != 0) {
            EXPECT_EQ(call.field.address, 0u) << c.what;
            EXPECT_EQ(call.data, 0u) << c.what;
        }
    }
}

TEST_F(Callbacks, PhysicalRecordsAreReadFromPhysicalMemory)
{
    // Memory reads are filled with 0x11; the field reply places the field at 0x2010.
    back.answer = [](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (r.code == jtrace::IOCTL_JTRACE_READ_MEMORY) {
            std::memset(reply, 0x11, memRequest(r).length);
            return memRequest(r).length;
        }
        trelvo::JtFieldReply a{0x2010, 4, 0};
        std::memcpy(reply, &a, sizeof a);
        return sizeof a;
    };
    for (std::uint32_t options : {0u, 0x1028u, 0x8u}) {
        for (std::uint32_t space : {trelvo::kSpaceVirtual, trelvo::kSpacePhysical}) {
            back.requests.clear();
            // DBG_DUMP_READ_PHYSICAL in the dump options sends the follow-up read to physical
            // space, in the record, data and short forms alike.
            const std::uint32_t physical = space == trelvo::kSpacePhysical ? extapi::DBG_DUMP_READ_PHYSICAL : 0;
            FieldCall call("ADM_DATA", "flags", options, 0x2000, extapi::DBG_DUMP_NO_PRINT | physical);
            EXPECT_EQ(call.send(), 0u) << options;
            ASSERT_EQ(back.requests.size(), 2u) << options;
            EXPECT_EQ(memRequest(back.requests[1]).space, space) << options;
        }
    }
}

}  // namespace
