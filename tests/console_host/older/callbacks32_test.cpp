// The older build's callbacks in-process, over a back device that records every request: the
// request forms of this build, its symbol text, its write gate and its Ioctl answers.
#include "older/older_build.h"

#include "callbacks.h"
#include "fake_back.h"
#include "guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using hosttest::FakeBack;
using hosttest::Request;
namespace older = trelvo::older;

// Request codes the fake back device must record for expression lookups, memory reads and memory
// writes; each test compares a recorded Request::code against one of them.
constexpr std::uint32_t kGetExpression = 0x73220;
constexpr std::uint32_t kReadMemory = 0x73224;
constexpr std::uint32_t kWriteMemory = 0x7322C;

class Callbacks32 : public ::testing::Test {
protected:
    // The host build is installed before JtWinDbgExtensionDllInit so that older::ExtensionApis is
    // filled for this build; the write gate then starts closed unless a test opens it.
    void SetUp() override
    {
        trelvo::setHostBuild(&older::olderBuild());
        trelvo::JtWinDbgExtensionDllInit();
        trelvo::Jt_writeEnabled = false;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: it closes the gate, clears the build and runs init again,
        // so a later test does not inherit the older build or an open gate.
        trelvo::Jt_writeEnabled = false;
        trelvo::setHostBuild(nullptr);
        trelvo::JtWinDbgExtensionDllInit();
    }
    // Reads a 32-bit word in host byte order from a recorded request's bytes; for example,
    // word(data, 12) of a read header gives 3000. The tests ASSERT the data size first, because at
    // + 4 must not pass the end.
    static std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at)
    {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return w;
    }
    FakeBack back;
};

// GetSymbol needs no request. Its text is the address as eight zero-padded upper-case hex digits
// in angle brackets (0xAbCd12 gives "<00ABCD12>"), and the displacement is always set to
// 0xDEADBEEF.
TEST_F(Callbacks32, SymbolTextIsTheAddressInEightDigits)
{
    const struct {
        std::uint32_t address;
        const char* text;
    } cases[] = {{0x401000, "<00401000>"}, {0, "<00000000>"}, {0xFFFFFFFF, "<FFFFFFFF>"}, {0xAbCd12, "<00ABCD12>"}};
    for (const auto& c : cases) {
        char buffer[16];
        // Filling with 'z' shows how far the call wrote: "<00401000>" is ten characters with its
        // NUL at index 10, so index 11 must stay 'z'.
        std::memset(buffer, 'z', sizeof buffer);
        std::uint32_t displacement = 0;
        older::ExtensionApis.GetSymbol(c.address, buffer, &displacement);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(buffer[11], 'z') << "nothing written behind the NUL";
        EXPECT_EQ(displacement, 0xDEADBEEFu);
    }
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks32, ExpressionIsAFourByteRequestAndAnUnknownOneIsZero)
{
    // Only the exact name gets a 4-byte value; any other name gets a reply of length 0, which
    // GetExpression turns into 0.
    back.answer = [](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        if (std::string(reinterpret_cast<const char*>(r.data.data())) != "VERIDADOR!adm_data") return 0;
        std::uint32_t value = 0xF7A02000;
        std::memcpy(reply, &value, 4);
        return 4;
    };
    EXPECT_EQ(older::ExtensionApis.GetExpression("VERIDADOR!adm_data"), 0xF7A02000u);
    std::uint32_t unknown = 1;
    // The unknown lookup runs under runGuarded. A return of 0 shows that no break ended it, and
    // the stored 0 shows the old value 1 was overwritten.
    EXPECT_EQ(trelvo::runGuarded([](void* v) { *static_cast<std::uint32_t*>(v) =
                                                   older::ExtensionApis.GetExpression("NOSUCH!thing"); },
                                 &unknown),
              0u);
    EXPECT_EQ(unknown, 0u);
    ASSERT_EQ(back.requests.size(), 2u);
    EXPECT_EQ(back.requests[0].code, kGetExpression);
    // The request data is the name with its terminating NUL, and the reply capacity is 4, the size
    // of a 32-bit value.
    EXPECT_EQ(back.requests[0].data, (std::vector<std::uint8_t>{'V', 'E', 'R', 'I', 'D', 'A', 'D', 'O', 'R', '!', 'a',
                                                               'd', 'm', '_', 'd', 'a', 't', 'a', 0}));
    EXPECT_EQ(back.requests[0].capacity, 4u);

    // An answer of another length (a newer server's 8 bytes) is no value either.
    back.answer = [](const Request&, std::uint8_t* reply) -> std::uint32_t {
        // Four bytes are filled but the reported length is 8; only a length of exactly 4 counts,
        // so the result is 0.
        std::memset(reply, 0x11, 4);
        return 8;
    };
    EXPECT_EQ(older::ExtensionApis.GetExpression("VERIDADOR!adm_data"), 0u);
}

TEST_F(Callbacks32, ALongReadIsOneRequestWithTheSixteenByteHeader)
{
    back.answer = [](const Request& r, std::uint8_t* reply) -> std::uint32_t {
        std::memset(reply, 0x5A, r.capacity);
        return r.capacity;
    };
    std::vector<std::uint8_t> buffer(3000);
    std::uint32_t count = 0;
    // The 3000-byte read goes out as one request, not in pieces, and it returns 1 with the whole
    // count.
    EXPECT_EQ(older::ExtensionApis.ReadProcessMemory(0x80401000, buffer.data(), 3000, &count), 1u);
    EXPECT_EQ(count, 3000u);
    EXPECT_EQ(buffer[2999], 0x5A);
    ASSERT_EQ(back.requests.size(), 1u);
    const Request& r = back.requests[0];
    EXPECT_EQ(r.code, kReadMemory);
    EXPECT_EQ(r.capacity, 3000u);
    // The header is four words: 1, the address, 0 and the length. Nothing else is sent, because
    // the read data comes back in the reply.
    ASSERT_EQ(r.data.size(), 16u);
    EXPECT_EQ(word(r.data, 0), 1u);
    EXPECT_EQ(word(r.data, 4), 0x80401000u);
    EXPECT_EQ(word(r.data, 8), 0u);
    EXPECT_EQ(word(r.data, 12), 3000u);

    // A short answer is a failed read with its count.
    back.answer = [](const Request&, std::uint8_t*) -> std::uint32_t { return 10; };
    // With 10 of 20 bytes answered, the read returns 0, but count still reports the 10 bytes that
    // arrived.
    EXPECT_EQ(older::ExtensionApis.ReadProcessMemory(0x80401000, buffer.data(), 20, &count), 0u);
    EXPECT_EQ(count, 10u);
}

TEST_F(Callbacks32, WritesCarryTheirDataBehindTheHeaderAndCountFour)
{
    // The gate is opened by hand; without this the write would break before sending, as the gate
    // test below shows.
    trelvo::Jt_writeEnabled = true;
    back.answer = [](const Request&, std::uint8_t* reply) -> std::uint32_t {
        std::uint32_t written = 100;
        std::memcpy(reply, &written, 4);
        return 4;
    };
    std::vector<std::uint8_t> data(100, 0xC3);
    std::uint32_t count = 0;
    EXPECT_EQ(older::ExtensionApis.WriteProcessMemory(0x80401000, data.data(), 100, &count), 1u);
    // The reported count is 4, the length of the reply word, and not the 100 that the reply
    // carries.
    EXPECT_EQ(count, 4u);
    ASSERT_EQ(back.requests.size(), 1u);
    EXPECT_EQ(back.requests[0].code, kWriteMemory);
    EXPECT_EQ(back.requests[0].capacity, 4u);
    // 116 is the 16-byte header plus the 100 data bytes; the length is at offset 12 and the data
    // starts at offset 16.
    ASSERT_EQ(back.requests[0].data.size(), 116u);
    EXPECT_EQ(word(back.requests[0].data, 12), 100u);
    EXPECT_EQ(back.requests[0].data[16], 0xC3);

    std::vector<std::uint8_t> big(2049);
    // 2049 is one byte over the 2048 limit: the call returns 0 and the request count stays at the
    // single earlier write.
    EXPECT_EQ(older::ExtensionApis.WriteProcessMemory(0x80401000, big.data(), 2049, &count), 0u);
    EXPECT_EQ(back.requests.size(), 1u) << "nothing sent for more than 2048 bytes";
}

TEST_F(Callbacks32, TheWriteGateEndsTheCommandBeforeAnythingIsSent)
{
    std::uint32_t value = 7;
    bool after = false;
    // Call passes two pointers through runGuarded's single void* argument, because the lambda has
    // no captures.
    struct Call {
        std::uint32_t* value;
        bool* after;
    } call{&value, &after};
    testing::internal::CaptureStdout();
    std::uint32_t code = trelvo::runGuarded(
        [](void* c) {
            auto* call = static_cast<Call*>(c);
            older::ExtensionApis.WriteProcessMemory(0x80401000, call->value, 4, nullptr);
            *call->after = true;
        },
        &call);
    // The closed gate prints its line, and runGuarded reports kBreakpointException. The line after
    // the write never runs, so the break ends the whole command.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trelvo -- Write not enabled\n");
    EXPECT_EQ(code, trelvo::kBreakpointException);
    EXPECT_FALSE(after);
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks32, IoctlCodesOfNewerHostsAreUnexpectedAndEndTheCommand)
{
    // Each of these codes, including 0, is treated as unexpected and ends the command with the
    // breakpoint code.
    for (std::uint16_t code : {19, 22, 27, 0, 129}) {
        testing::internal::CaptureStdout();
        std::uint16_t request = code;
        std::uint32_t ended = trelvo::runGuarded(
            [](void* c) {
                std::uint32_t record[4] = {};
                older::ExtensionApis.Ioctl(*static_cast<std::uint16_t*>(c), record, sizeof record);
            },
            &request);
        EXPECT_EQ(ended, trelvo::kBreakpointException) << code;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "?duvazizar-E-unexpected Ioctl code -- " + std::to_string(code) + "\n");
    }
    // Outside a command the break returns: the logic-error line and the unsupported answer.
    testing::internal::CaptureStdout();
    std::uint32_t record[4] = {};
    // Without runGuarded the break returns to Ioctl, which then prints a second, logic-error line
    // and answers 0xDEADBEEF.
    EXPECT_EQ(older::ExtensionApis.Ioctl(19, record, sizeof record), 0xDEADBEEFu);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "?duvazizar-E-unexpected Ioctl code -- 19\n?duvazizar-E-logic error -- Ioctl code -- 19\n");
    EXPECT_TRUE(back.requests.empty());
}

TEST_F(Callbacks32, UnsupportedIoctlRequestsNameThemselves)
{
    const struct {
        std::uint16_t code;
        const char* name;
    } cases[] = {{1, "IG_KD_CONTEXT"}, {13, "(IG_WRITE_MSR"}, {14, "GET_DEBUGGER_DATA"}, {128, "IG_GET_TEB_ADDRESS"}};
    // The gate is open so the check is about the code alone; names are compared exactly, including
    // the leading parenthesis of "(IG_WRITE_MSR".
    trelvo::Jt_writeEnabled = true;
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        std::uint16_t code = c.code;
        trelvo::runGuarded(
            [](void* request) {
                std::uint32_t record[4] = {};
                older::ExtensionApis.Ioctl(*static_cast<std::uint16_t*>(request), record, sizeof record);
            },
            &code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("TRELVO -- unsupported extension API: ") + c.name + "\n");
    }
}

TEST(TcpPortValue, OnlyDecimalPortsAreTaken)
{
    const struct {
        const char* text;
        int port;
    } cases[] = {{"13456", 13456}, {"1", 1},    {"65535", 65535}, {"abc", -1}, {"0", -1},    {"70000", -1},
                 {"65536", -1},    {"", -1},    {"+5", -1},       {"5 ", -1},  {"0x10", -1}, {"-1", -1}};
    // parseTcpPort takes only plain decimal 1 to 65535; zero, 65536, an empty string, a sign,
    // trailing space or hex all give -1.
    for (const auto& c : cases) EXPECT_EQ(older::parseTcpPort(c.text), c.port) << c.text;
}

}  // namespace
