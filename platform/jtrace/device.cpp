/*
 * Serves the trace driver's device requests from a target image. A Device owns one opened Image
 * and forwards reads and writes to it, while request decodes a raw request buffer, checks its
 * sizes and space, and shapes the reply. Which image is opened, and whether it is writable, comes
 * from process-wide settings kept under one mutex: a choice made by setDeviceSettings, else the
 * JTRACE_IMAGE variable, else the default path.
 */
#include "jtrace/device.h"

#include "jtrace/image_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace jtrace {
namespace {

// Process-wide settings shared by all threads; each read and write of these three holds
// settingsMutex.
std::mutex settingsMutex;
bool settingsChosen = false;
DeviceSettings chosen;

// The module part of a driver's file path: its file name up to the first ".".
std::string moduleOf(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "/drivers/foo.bar.sys" this gives "foo"; a file name starting with "." gives an empty
    // module.
    return file.substr(0, file.find('.'));
}

}  // namespace

DeviceSettings deviceSettings()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (settingsChosen) return chosen;
    const char* env = std::getenv(kImagePathVariable);
    DeviceSettings s;
    // Without an explicit choice the image is read-only and the variable is read again on each
    // call; an empty variable counts as unset.
    s.imagePath = env && *env ? env : kDefaultImagePath;
    return s;
}

void setDeviceSettings(const DeviceSettings& settings)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    chosen = settings;
    // An empty path clears the choice, so the stored writable flag is then ignored as well.
    settingsChosen = !settings.imagePath.empty();
}

std::unique_ptr<Device> Device::open(std::string* error) { return open(deviceSettings(), error); }

std::unique_ptr<Device> Device::open(const DeviceSettings& settings, std::string* error)
{
    auto image = Image::open(settings.imagePath, settings.writable, error);
    if (!image) return nullptr;
    std::unique_ptr<Device> d(new Device);
    d->image_ = std::move(image);
    return d;
}

bool Device::read(std::uint32_t space, std::uint64_t address, void* buffer, std::size_t length) const
{
    return image_->read(space, address, buffer, length);
}

bool Device::write(std::uint32_t space, std::uint64_t address, const void* data, std::size_t length)
{
    return image_->write(space, address, data, length);
}

std::uint64_t Device::loadBase(const std::string& module) const
{
    for (const Driver& d : image_->drivers()) {
        std::string m = moduleOf(d.path);
        // Entries with an empty module are skipped so that an empty name never matches one; the
        // first match in list order wins.
        if (!m.empty() && strcasecmp(m.c_str(), module.c_str()) == 0) return d.loadBase;
    }
    return kNoLoadBase;
}

int Device::request(std::uint32_t code, const void* in, std::size_t inLength, void* out, std::size_t outCapacity,
                    std::size_t* returned)
{
    *returned = 0;
    switch (code) {
    case IOCTL_JTRACE_READ_MEMORY: {
        JtraceMemRequest r;
        if (inLength < sizeof r) return EINVAL;
        std::memcpy(&r, in, sizeof r);
        // The read goes straight into out, so its length must fit the reply capacity.
        if (r.length > outCapacity || !knownSpace(r.space)) return EINVAL;
        if (!read(r.space, r.address, out, r.length)) return EFAULT;
        *returned = r.length;
        return 0;
    }
    case IOCTL_JTRACE_WRITE_MEMORY:
    case IOCTL_JTRACE_WRITE_PHYSICAL:
    case IOCTL_JTRACE_WRITE_IO_SPACE: {
        JtraceMemRequest r;
        if (inLength < sizeof r) return EINVAL;
        std::memcpy(&r, in, sizeof r);
        // The data follows the record, so its length must fit in what is left of in; all three
        // write codes take the space from the record, not from the code.
        if (r.length > inLength - sizeof r || outCapacity < sizeof(std::uint32_t) || !knownSpace(r.space))
            return EINVAL;
        if (!image_->writable()) return EROFS;
        if (!write(r.space, r.address, static_cast<const std::uint8_t*>(in) + sizeof r, r.length)) return EFAULT;
        // The reply may overwrite the request: it is written last.
        std::uint32_t written = r.length;
        std::memcpy(out, &written, sizeof written);
        *returned = sizeof written;
        return 0;
    }
    case IOCTL_JTRACE_GET_LOAD_BASE: {
        if (outCapacity < sizeof(std::uint64_t)) return EINVAL;
        const char* name = static_cast<const char*>(in);
        std::size_t n = strnlen(name, std::min(inLength, kLoadBaseNameSize));
        // With inLength 10 holding "abc" and a zero, n is 3 and passes; 64 bytes with no zero
        // among them give n == 64 and are refused.
        if (n == std::min(inLength, kLoadBaseNameSize)) return EINVAL;  // no NUL within the name buffer
        std::uint64_t base = loadBase(std::string(name, n));
        std::memcpy(out, &base, sizeof base);
        *returned = sizeof base;
        return 0;
    }
    }
    // Any other code, among them the physical and I/O-space reads, gets ENOTTY.
    return ENOTTY;
}

bool driverList(std::vector<Driver>* drivers, std::string* error)
{
    // Opens the image anew, read-only, on each call, from whatever path the settings name at that
    // moment.
    auto image = Image::open(deviceSettings().imagePath, false, error);
    if (!image) return false;
    *drivers = image->drivers();
    return true;
}

}  // namespace jtrace
