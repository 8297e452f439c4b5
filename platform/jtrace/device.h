// The trace driver's device over a target image: what the driver answers of the device
// requests (memory of the three spaces, the module load base) and the machine's driver list.
// Where the image comes from, and whether writes may change it, are settings of this layer.
#pragma once

#include "jtrace/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jtrace {

// Device request codes (device type 7, buffered transfer, any access; functions 0xC88 up).
enum RequestCode : std::uint32_t {
    IOCTL_JTRACE_GET_EXPRESSION = 0x73220,
    IOCTL_JTRACE_READ_MEMORY = 0x73224,
    IOCTL_JTRACE_WRITE_MEMORY = 0x7322C,
    IOCTL_JTRACE_READ_PHYSICAL = 0x73230,
    IOCTL_JTRACE_WRITE_PHYSICAL = 0x73234,
    IOCTL_JTRACE_READ_IO_SPACE = 0x73238,
    IOCTL_JTRACE_WRITE_IO_SPACE = 0x7323C,
    IOCTL_JTRACE_GET_SYMBOL_TYPE = 0x7324C,
    IOCTL_JTRACE_GET_TYPE_SIZE = 0x73250,
    IOCTL_JTRACE_DUMP_SYMBOL_INFO = 0x73254,
    IOCTL_JTRACE_GET_LOAD_BASE = 0x73258,
};

// The memory request record; a write carries its data right behind it.
struct JtraceMemRequest {
    std::uint32_t space;  // kSpaceVirtual, kSpacePhysical or kSpaceIo
    std::uint32_t reserved0;
    std::uint64_t address;
    std::uint32_t length;
    std::uint32_t reserved1;
};
static_assert(sizeof(JtraceMemRequest) == 24);

// Size of the module-name buffer of IOCTL_JTRACE_GET_LOAD_BASE.
constexpr std::size_t kLoadBaseNameSize = 64;
// The load-base answer for a module that is not loaded.
constexpr std::uint64_t kNoLoadBase = ~std::uint64_t(0);

struct DeviceSettings {
    std::string imagePath;  // the target image
    bool writable = false;  // writes change the image only when set
};

// Image path when nothing else is set: $JTRACE_IMAGE, else this file.
constexpr const char* kDefaultImagePath = "/var/lib/tessan/jtrace.img";
constexpr const char* kImagePathVariable = "JTRACE_IMAGE";

DeviceSettings deviceSettings();
// An empty image path returns to the environment or default choice.
void setDeviceSettings(const DeviceSettings& settings);

// One open handle of the device. Requests on one handle come from one thread at a time;
// each thread that serves requests opens its own.
class Device {
public:
    // Null with a message when the image cannot be opened.
    static std::unique_ptr<Device> open(std::string* error);
    static std::unique_ptr<Device> open(const DeviceSettings& settings, std::string* error);

    // The driver's handling of one device request. Returns 0 with the reply's byte count in
    // *returned, or an errno value with *returned 0: ENOTTY for a code the driver does not
    // serve, EINVAL for a malformed request, EFAULT for memory outside the image, EROFS for a
    // write to an image that is not writable. Request and reply may be the same buffer.
    int request(std::uint32_t code, const void* in, std::size_t inLength, void* out, std::size_t outCapacity,
                std::size_t* returned);

    bool read(std::uint32_t space, std::uint64_t address, void* buffer, std::size_t length) const;
    bool write(std::uint32_t space, std::uint64_t address, const void* data, std::size_t length);
    // Load base of the module (file name up to its first ".", letter case ignored), or kNoLoadBase.
    std::uint64_t loadBase(const std::string& module) const;
    const std::vector<Driver>& drivers() const { return image_->drivers(); }
    const Image& image() const { return *image_; }

private:
    std::unique_ptr<Image> image_;
};

// The machine's list of loaded drivers, read from the image that the settings name.
bool driverList(std::vector<Driver>* drivers, std::string* error);

}  // namespace jtrace
