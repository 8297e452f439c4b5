// The trace device over an image of the fixture modules: symbol and type requests answered
// from the symbol files, memory requests through the image, the cache window.
#include "callbacks.h"
#include "devices.h"
#include "guard.h"
#include "startup.h"
#include "support.h"
#include "target/symbol_eval.h"
#include "target/type_records.h"
#include "trace_device.h"

#include "jtrace/device.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using hosttest::TempDir;

// One case of the window check: the space and address given, and the space and address expected
// back.
struct Translation {
    std::uint32_t space;
    std::uint64_t address;
    std::uint32_t wantSpace;
    std::uint64_t wantAddress;
};

// Sets a known window by hand and marks it initialised, so checkDravelExtMem translates without
// asking the target. TearDown clears it again.
class CacheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window runs from 0x10000000 to 0x1000FFFF inclusive, with offset 0x30000000. So
        // 0x10000000 maps to physical 0x40000000, which is where the fixture image puts
        // kWindowPhysical.
        trelvo::CacheMemVA = 0x10000000;
        trelvo::CacheMemVAEnd = 0x1000FFFF;
        trelvo::phyAddrOffset = 0x30000000;
        trelvo::checkDravelExtMem_initted = true;
    }
    void TearDown() override { trelvo::resetCacheWindow(); }
    void expect(const Translation& t)
    {
        // checkDravelExtMem takes the space by pointer and may change it, so a copy is passed and
        // compared afterwards.
        std::uint32_t space = t.space;
        EXPECT_EQ(trelvo::checkDravelExtMem(nullptr, &space, t.address), t.wantAddress)
            << std::hex << t.space << " " << t.address;
        EXPECT_EQ(space, t.wantSpace) << std::hex << t.space << " " << t.address;
    }
};

TEST_F(CacheWindow, AddressesInsideTheWindowBecomePhysical)
{
    const Translation cases[] = {
        {1, 0x10000000, 2, 0x40000000},            // the first address
        {1, 0x1000FFFF, 2, 0x4000FFFF},            // the last address, inclusive
        {1, 0x10010000, 1, 0x10010000},            // one past it
        {1, 0x0FFFFFFF, 1, 0x0FFFFFFF},            // one before it
        {0, 0x10000010, 2, 0x40000010},            // a request without space is virtual
        {0, 0x80000000, 1, 0x80000000},            // kernel addresses stay virtual
        {0, 0xFFFFF80001000000ULL, 1, 0xFFFFF80001000000ULL},
        {1, 0x110000010ULL, 1, 0x110000010ULL},    // above 4 GB
        {2, 0x10000010, 2, 0x10000010},            // physical is never translated
        {4, 0x10000010, 4, 0x10000010},            // nor I/O space
        {3, 0x10000010, 3, 0x10000010},            // nor anything with the physical bit
        {5, 0x10000010, 5, 0x10000010},            // or the I/O bit
    };
    for (const Translation& t : cases) expect(t);
}

TEST_F(CacheWindow, CarryPastFourGigabytesCountsOnce)
{
    // 0x10000000 + 0xF8000000 = 0x108000000: the sum passes four gigabytes, and the carry into bit
    // 32 appears just once in the expected address.
    trelvo::phyAddrOffset = 0xF8000000;
    expect({1, 0x10000000, 2, 0x108000000ULL});
}

TEST_F(CacheWindow, UnknownWindowTranslatesNothing)
{
    trelvo::resetCacheWindow();
    // No symbol files known: the window cannot be read, and is asked for again next time.
    expect({1, 0x10000000, 1, 0x10000000});
    EXPECT_FALSE(trelvo::checkDravelExtMem_initted);
}

// Each test opens the fixture image as the trace device through the program's own calls and wires
// it into cons_intf[0]. TearDown resets every global that SetUp or the tests change, so later
// tests see the defaults.
class TraceDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry::setPath(dir.file("registry.ini"));
        image = hosttest::buildFixtureImage(dir);
        // Opened read-only; writes need openImage(true).
        openImage(false);
        // As the local role does before its loop starts.
        ASSERT_EQ(trelvo::JtGetSymbolValue_drivers(), 1);
        trelvo::invokeType = 'l';
    }
    void TearDown() override
    {
        if (back.traceDevice) trelvo::closeJtraceDevice(&back);
        trelvo::cons_p = nullptr;
        trelvo::JtGetSymbolValue_cleanup();
        trelvo::resetCacheWindow();
        trelvo::invokeType = 0;
        trelvo::Jt_writeEnabled = false;
        jtrace::setDeviceSettings({});
        registry::setPath("");
        console::setControlHandler(nullptr);
    }
    void openImage(bool writable)
    {
        // The current device is closed first, so openImage can be called again within a test.
        if (back.traceDevice) trelvo::closeJtraceDevice(&back);
        jtrace::setDeviceSettings({image, writable});
        // initDevIntf fills back for the jtrace device, and open must succeed. Only then is back
        // attached to cons_intf[0] and made current through cons_p; the extension callbacks are
        // set up last.
        ASSERT_TRUE(trelvo::initDevIntf(&trelvo::cons_intf[0], trelvo::kJtraceDevice, &back));
        ASSERT_TRUE(back.open(&back));
        trelvo::cons_intf[0].back = &back;
        trelvo::cons_p = &trelvo::cons_intf[0];
        trelvo::JtWinDbgExtensionDllInit();
    }
    // Sends one request through the back end's sendRcv with standard output captured into printed,
    // and returns the count of reply bytes.
    std::uint32_t request(std::uint32_t code, const void* data, std::uint32_t length, void* reply,
                          std::uint32_t capacity, std::string* printed)
    {
        ::testing::internal::CaptureStdout();
        std::uint32_t n = back.sendRcv(&back, code, data, length, reply, capacity);
        *printed = ::testing::internal::GetCapturedStdout();
        return n;
    }
    // Sends the expression as a null-terminated string. A resolved symbol answers with exactly 8
    // bytes holding its address; otherwise the result is 0.
    std::uint64_t symbol(const char* text)
    {
        std::uint64_t value = 0;
        std::string printed;
        EXPECT_EQ(request(jtrace::IOCTL_JTRACE_GET_EXPRESSION, text, std::strlen(text) + 1, &value, 8, &printed), 8u)
            << text;
        return value;
    }
    TempDir dir;
    std::string image;
    trelvo::DevIntf back{};
};

TEST_F(TraceDevice, SymbolsResolveToTheirPlaceInTheTarget)
{
    std::uint64_t yields = symbol("VERIDADOR!Monitor_Yields");
    // The symbol lies within the first megabyte after the veridador module's base.
    EXPECT_GE(yields, hosttest::kVeridadorBase);
    EXPECT_LT(yields, hosttest::kVeridadorBase + 0x100000);
    // The module name also matches in lower case, and a leading '&' gives the same address.
    EXPECT_EQ(symbol("&veridador!Monitor_Yields"), yields);
    std::uint32_t words[2] = {};
    EXPECT_TRUE(trelvo::JtReadMemory(yields, words, sizeof words, nullptr));
    // The fixture module stores these two words at the symbol.
    EXPECT_EQ(words[0], 0x1234ABCDu);
    EXPECT_EQ(words[1], 42u);

    std::uint64_t value = 0;
    std::string printed;
    // 23 is the length of "VERIDADOR!nothing_here" plus its terminating null. An unknown symbol
    // gives no reply bytes and prints nothing.
    EXPECT_EQ(request(jtrace::IOCTL_JTRACE_GET_EXPRESSION, "VERIDADOR!nothing_here", 23, &value, 8, &printed), 0u);
    EXPECT_EQ(printed, "");
    // The failure flag is cleared first, so takeSymbolLookupFailure can only report this lookup.
    trelvo::symbolLookupFailed = false;
    EXPECT_EQ(trelvo::JtGetExpression("VERIDADOR!nothing_here"), 0u);
    EXPECT_TRUE(trelvo::takeSymbolLookupFailure());
}

TEST_F(TraceDevice, CacheWindowIsReadFromTheTarget)
{
    std::uint8_t bytes[4] = {};
    // The window is not set by hand here. The first read inside it makes the host read the window
    // from the target, which gives the same bounds and offset as the CacheWindow tests.
    EXPECT_TRUE(trelvo::JtReadMemory(0x10000010, bytes, 4, nullptr));
    EXPECT_TRUE(trelvo::checkDravelExtMem_initted);
    EXPECT_EQ(trelvo::CacheMemVA, 0x10000000u);
    EXPECT_EQ(trelvo::CacheMemVAEnd, 0x1000FFFFu);
    EXPECT_EQ(trelvo::phyAddrOffset, 0x30000000u);
    // 0x10000010 translates to physical 0x40000010, which is offset 0x10 in the window region.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], hosttest::windowByte(0x10 + i));
    // Every piece of a longer read is translated.
    std::vector<std::uint8_t> large(5000);
    EXPECT_TRUE(trelvo::JtReadMemory(0x10000000, large.data(), 5000, nullptr));
    // Index 4999 is the last byte of the 5000-byte read.
    EXPECT_EQ(large[4999], hosttest::windowByte(4999));
}

TEST_F(TraceDevice, TypeAndFieldQuestionsThroughTheCallbacks)
{
    std::uint32_t pointer64 = 0;
    // The IG_IS_PTR64 request returns 1 and reports 64-bit pointers.
    EXPECT_EQ(trelvo::ExtensionApis.Ioctl(extapi::IG_IS_PTR64, &pointer64, sizeof pointer64), 1u);
    EXPECT_EQ(pointer64, 1u);
    EXPECT_EQ(trelvo::GetTypeSize("ADM_DATA"), 32u);

    extapi::FieldInfo field{};
    field.fName = "raid_group_tabl";
    // With the offset options, the call returns 0 and stores the field's offset, 16, in address.
    field.fOptions = extapi::kFieldOffsetOptions;
    extapi::SymDumpParam param{};
    param.size = extapi::kSymDumpParamSize;
    param.sName = "ADM_DATA";
    param.nFields = 1;
    param.Fields = &field;
    EXPECT_EQ(trelvo::ExtensionApis.Ioctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 0u);
    EXPECT_EQ(field.address, 16u);

    // The field's data, read at the record's address.
    std::uint64_t record = symbol("VERIDADOR!adm_data");
    std::uint32_t signature = 0;
    extapi::FieldInfo data{};
    data.fName = "signature";
    // With the data options and param.addr set to the record, the field's bytes are copied into
    // pBuffer.
    data.fOptions = extapi::kFieldDataOptions;
    data.pBuffer = &signature;
    data.BufferSize = sizeof signature;
    param.addr = record;
    param.Fields = &data;
    EXPECT_EQ(trelvo::ExtensionApis.Ioctl(extapi::IG_DUMP_SYMBOL_INFO, &param, sizeof param), 0u);
    // This is the signature value stored in the fixture's record.
    EXPECT_EQ(signature, 0x41444D31u);
}

TEST_F(TraceDevice, OlderReadCodesReadPhysicalMemory)
{
    for (std::uint32_t code : {jtrace::IOCTL_JTRACE_READ_PHYSICAL, jtrace::IOCTL_JTRACE_READ_IO_SPACE}) {
        // Both codes take a 4-byte physical address and answer with as many bytes as the reply
        // holds. kRawPhysical + 2 gives rawByte(2) through rawByte(5).
        std::uint32_t address = hosttest::kRawPhysical + 2;
        std::uint8_t reply[4] = {};
        std::string printed;
        EXPECT_EQ(request(code, &address, sizeof address, reply, sizeof reply, &printed), 4u);
        EXPECT_EQ(reply[0], hosttest::rawByte(2));
        EXPECT_EQ(reply[3], hosttest::rawByte(5));
    }
}

TEST_F(TraceDevice, OnlyTheDefinedRequestsAreServed)
{
    std::uint8_t data[24] = {}, reply[16] = {};
    std::string printed;
    // A code the device does not define gets no reply bytes, and the output is an error line
    // followed by the system's error text.
    EXPECT_EQ(request(0x73240, data, sizeof data, reply, sizeof reply, &printed), 0u);
    EXPECT_EQ(printed, "Trelvo -- error from request to jtrace.sys\nInappropriate ioctl for device\n");
}

TEST_F(TraceDevice, WritesOnlyInTheLocalRoles)
{
    std::uint64_t panic = symbol("VERIDADOR!ntfePanic");
    // A write request is the 24-byte memory request header followed by its data, here four bytes
    // holding 1, for 28 bytes in all.
    jtrace::JtraceMemRequest header{1, 0, panic, 4, 0};
    std::uint8_t requestBytes[28];
    std::memcpy(requestBytes, &header, sizeof header);
    const std::uint32_t one = 1;
    std::memcpy(requestBytes + 24, &one, 4);
    std::uint32_t reply = 0;
    std::string printed;

    char address[32];
    std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(panic));
    // The device's failure line, with the address in hex, comes first; the host's own error lines
    // follow.
    const std::string failed = std::string("sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_MEMORY,  failed address ") +
                               address + " \n";
    // In a server role, writes are refused with permission denied.
    trelvo::invokeType = 's';
    EXPECT_EQ(request(jtrace::IOCTL_JTRACE_WRITE_MEMORY, requestBytes, 28, &reply, 4, &printed), 0u);
    EXPECT_EQ(printed, failed + "Permission denied\nTrelvo -- error from request to jtrace.sys\nPermission denied\n");

    // In a local role, the request reaches the image, but the image was opened read-only.
    trelvo::invokeType = 'L';
    EXPECT_EQ(request(jtrace::IOCTL_JTRACE_WRITE_MEMORY, requestBytes, 28, &reply, 4, &printed), 0u);
    EXPECT_EQ(printed,
              failed + "Read-only file system\nTrelvo -- error from request to jtrace.sys\nRead-only file system\n");

    // Writes succeed only after the image is reopened writable and Jt_writeEnabled is set. Reading
    // back then shows the new value.
    openImage(true);
    trelvo::Jt_writeEnabled = true;
    std::uint32_t written = 0;
    EXPECT_TRUE(trelvo::JtWriteMemory(panic, &one, 4, &written));
    EXPECT_EQ(written, 4u);
    std::uint32_t now = 0;
    EXPECT_TRUE(trelvo::JtReadMemory(panic, &now, 4, nullptr));
    EXPECT_EQ(now, 1u);
}

TEST_F(TraceDevice, OpeningGivesUpAfterTheSetAttempts)
{
    trelvo::closeJtraceDevice(&back);
    jtrace::setDeviceSettings({dir.file("gone.img"), false});
    // The retry settings are saved and restored around the attempt, so other tests keep the
    // defaults.
    trelvo::JtraceOpenRetry saved = trelvo::jtraceOpenRetry;
    trelvo::jtraceOpenRetry = {2, 1};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(trelvo::openJtraceDevice(&back));
    std::string printed = ::testing::internal::GetCapturedStdout();
    trelvo::jtraceOpenRetry = saved;
    // rfind at position 0 checks that the printed text starts with this message.
    EXPECT_EQ(printed.rfind("Trelvo -- could not open the Jtrace device: ", 0), 0u) << printed;
    // A failed open leaves no device behind.
    EXPECT_EQ(back.traceDevice, nullptr);
}

}  // namespace
