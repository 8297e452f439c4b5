// The driver's side of the device requests, over an image.
#include "jtrace/device.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using namespace jtrace;

// The load bases the image records for its two drivers; the tests look them up by name.
constexpr std::uint64_t kVeridador = 0xfffff80001000000ull;
constexpr std::uint64_t kTcpip = 0xfffff80002000000ull;

std::string buildImage(const TempDir& d)
{
    ImageBuilder b;
    std::vector<std::uint8_t> bytes(0x100);
    // Each virtual byte at 0x1000 + i holds i, so a read shows where it came from: reading 16
    // bytes at 0x10f0 gives 0xf0 to 0xff.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    b.addBytes(kSpaceVirtual, 0x1000, bytes);
    // The physical and I/O spaces get short runs of their own fill bytes: 16 of 0x11 at 0x1000 and
    // 4 of 0x22 at 0x60.
    b.addBytes(kSpacePhysical, 0x1000, std::vector<std::uint8_t>(0x10, 0x11));
    b.addBytes(kSpaceIo, 0x60, std::vector<std::uint8_t>(4, 0x22));
    b.addDriver("/opt/drivers/VeriDador.sys", kVeridador);
    b.addDriver("/opt/drivers/tcpip.sys", kTcpip);
    std::string path = d.file("device.img"), error;
    EXPECT_TRUE(b.write(path, &error)) << error;
    return path;
}

std::vector<std::uint8_t> memRequest(std::uint32_t space, std::uint64_t address, std::uint32_t length,
                                     const std::vector<std::uint8_t>& data = {})
{
    // Copies the request header byte for byte as the driver reads it, with any data to write right
    // after it.
    JtraceMemRequest r{space, 0, address, length, 0};
    std::vector<std::uint8_t> v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

std::vector<std::uint8_t> name64(const char* name)
{
    // The buffer is zero-filled to kLoadBaseNameSize so a shorter name ends in a NUL; a name must
    // be shorter than that.
    std::vector<std::uint8_t> v(kLoadBaseNameSize, 0);
    std::memcpy(v.data(), name, std::strlen(name));
    return v;
}

class DeviceRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = buildImage(dir);
        std::string error;
        device = Device::open(DeviceSettings{path, false}, &error);
        ASSERT_TRUE(device) << error;
    }
    int send(std::uint32_t code, const std::vector<std::uint8_t>& in, std::size_t capacity)
    {
        // The 0xEE fill shows which reply bytes the device left alone. Every case expects returned
        // to be set, to 0 on failure.
        reply.assign(capacity, 0xEE);
        return device->request(code, in.data(), in.size(), reply.data(), reply.size(), &returned);
    }
    TempDir dir;
    std::string path;
    std::unique_ptr<Device> device;
    std::vector<std::uint8_t> reply;
    std::size_t returned = 99;
};

TEST_F(DeviceRequests, RequestsOfAReadOnlyImage)
{
    std::vector<std::uint8_t> shortRequest = memRequest(kSpaceVirtual, 0x1000, 4);
    // One byte short of the header, with no data, so the driver must refuse it.
    shortRequest.pop_back();
    std::vector<std::uint8_t> noNul(kLoadBaseNameSize, 'A');
    struct Case {
        const char* what;
        std::uint32_t code;
        std::vector<std::uint8_t> in;
        std::size_t capacity;
        int status;
        std::size_t returned;
    };
    // A read must fit the reply room whole, so 16 bytes fail in 8. Spaces 0 and 3 are outside the
    // accepted ones. A read at 0x10fe of 4 runs past 0x10ff and fails with EFAULT rather than a
    // short read. An unknown name still succeeds with 8 bytes, and an expression request is
    // refused with ENOTTY like an unknown code.
    const Case cases[] = {
        {"read", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceVirtual, 0x1000, 16), 16, 0, 16},
        {"read of nothing", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceVirtual, 0x9000, 0), 0, 0, 0},
        {"reply room too small", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceVirtual, 0x1000, 16), 8, EINVAL, 0},
        {"request cut short", IOCTL_JTRACE_READ_MEMORY, shortRequest, 4, EINVAL, 0},
        {"space 0", IOCTL_JTRACE_READ_MEMORY, memRequest(0, 0x1000, 4), 4, EINVAL, 0},
        {"space 3", IOCTL_JTRACE_READ_MEMORY, memRequest(3, 0x1000, 4), 4, EINVAL, 0},
        {"unmapped", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceVirtual, 0x10fe, 4), 4, EFAULT, 0},
        {"physical", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpacePhysical, 0x1000, 16), 16, 0, 16},
        {"I/O space", IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceIo, 0x60, 4), 4, 0, 4},
        {"write refused", IOCTL_JTRACE_WRITE_MEMORY, memRequest(kSpaceVirtual, 0x1000, 1, {9}), 4, EROFS, 0},
        {"load base", IOCTL_JTRACE_GET_LOAD_BASE, name64("VERIDADOR"), 8, 0, 8},
        {"load base unknown", IOCTL_JTRACE_GET_LOAD_BASE, name64("NT"), 8, 0, 8},
        {"name without NUL", IOCTL_JTRACE_GET_LOAD_BASE, noNul, 8, EINVAL, 0},
        {"load base room", IOCTL_JTRACE_GET_LOAD_BASE, name64("tcpip"), 4, EINVAL, 0},
        {"expression is the host's", IOCTL_JTRACE_GET_EXPRESSION, name64("x"), 8, ENOTTY, 0},
        {"unknown code", 0x73240, {}, 8, ENOTTY, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(c.code, c.in, c.capacity), c.status) << c.what;
        EXPECT_EQ(returned, c.returned) << c.what;
    }
}

TEST_F(DeviceRequests, AnswersCarryTheData)
{
    ASSERT_EQ(send(IOCTL_JTRACE_READ_MEMORY, memRequest(kSpaceVirtual, 0x10f0, 16), 16), 0);
    // By the image's layout, byte 0x10f0 + i holds 0xf0 + i.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(reply[i], 0xf0 + i);
    struct Case {
        const char* name;
        std::uint64_t base;
    };
    // Both spellings of VERIDADOR find the same base, so case does not matter. Unknown and empty
    // names give kNoLoadBase with status 0.
    const Case bases[] = {{"VERIDADOR", kVeridador}, {"veridador", kVeridador}, {"TCPIP", kTcpip}, {"NT", kNoLoadBase}, {"", kNoLoadBase}};
    for (const Case& c : bases) {
        ASSERT_EQ(send(IOCTL_JTRACE_GET_LOAD_BASE, name64(c.name), 8), 0) << c.name;
        std::uint64_t base = 0;
        std::memcpy(&base, reply.data(), 8);
        EXPECT_EQ(base, c.base) << c.name;
    }
}

TEST_F(DeviceRequests, WritesOfAWritableImage)
{
    std::string error;
    auto rw = Device::open(DeviceSettings{path, true}, &error);
    ASSERT_TRUE(rw) << error;
    // The host sends the request and receives the reply in one buffer.
    std::vector<std::uint8_t> buf = memRequest(kSpaceVirtual, 0x1010, 3, {7, 8, 9});
    std::size_t n = 0;
    ASSERT_EQ(rw->request(IOCTL_JTRACE_WRITE_MEMORY, buf.data(), buf.size(), buf.data(), buf.size(), &n), 0);
    // The reply is a 4-byte count of the bytes written, placed at the start of the buffer over the
    // request.
    EXPECT_EQ(n, 4u);
    std::uint32_t written = 0;
    std::memcpy(&written, buf.data(), 4);
    EXPECT_EQ(written, 3u);
    std::uint8_t back[3];
    ASSERT_TRUE(rw->read(kSpaceVirtual, 0x1010, back, 3));
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[2], 9);

    // The older write codes write the space the request names.
    buf = memRequest(kSpacePhysical, 0x1000, 1, {0x5a});
    ASSERT_EQ(rw->request(IOCTL_JTRACE_WRITE_PHYSICAL, buf.data(), buf.size(), buf.data(), buf.size(), &n), 0);
    ASSERT_TRUE(rw->read(kSpacePhysical, 0x1000, back, 1));
    EXPECT_EQ(back[0], 0x5a);

    // The request claims 8 bytes but carries only 2, so it is refused with EINVAL.
    std::vector<std::uint8_t> missingData = memRequest(kSpaceVirtual, 0x1000, 8, {1, 2});
    EXPECT_EQ(rw->request(IOCTL_JTRACE_WRITE_MEMORY, missingData.data(), missingData.size(), back, 4, &n), EINVAL);
    // 0x10ff plus 2 runs past the mapped range. After the EFAULT, 0x10ff must still hold its
    // original 0xff, so nothing was written in part.
    std::vector<std::uint8_t> outside = memRequest(kSpaceVirtual, 0x10ff, 2, {1, 2});
    EXPECT_EQ(rw->request(IOCTL_JTRACE_WRITE_MEMORY, outside.data(), outside.size(), back, 4, &n), EFAULT);
    ASSERT_TRUE(rw->read(kSpaceVirtual, 0x10ff, back, 1));
    EXPECT_EQ(back[0], 0xff);
}

TEST_F(DeviceRequests, TheImageComesFromTheSettings)
{
    // Device::open without arguments uses the settings stored here. driverList gives the drivers
    // in the order the image added them.
    setDeviceSettings(DeviceSettings{path, false});
    std::string error;
    EXPECT_TRUE(Device::open(&error)) << error;
    std::vector<Driver> drivers;
    ASSERT_TRUE(driverList(&drivers, &error)) << error;
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_EQ(drivers[1].path, "/opt/drivers/tcpip.sys");
    EXPECT_EQ(drivers[1].loadBase, kTcpip);

    // With empty settings the image path comes from the environment variable. Without the variable
    // it falls back to kDefaultImagePath, read-only.
    setDeviceSettings(DeviceSettings{});
    ::setenv(kImagePathVariable, path.c_str(), 1);
    EXPECT_EQ(deviceSettings().imagePath, path);
    EXPECT_TRUE(Device::open(&error)) << error;
    ::unsetenv(kImagePathVariable);
    EXPECT_EQ(deviceSettings().imagePath, kDefaultImagePath);
    EXPECT_FALSE(deviceSettings().writable);
}

}  // namespace
