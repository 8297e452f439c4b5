/*
 * Builds a throwaway target machine for each test. The constructor makes a scratch folder under
 * the system temp directory and points the process-wide registry at a file in it. It then selects
 * an empty device image and clears the symbol cache. The destructor undoes each of these before
 * deleting the folder. setDrivers writes a new numbered image on every call and points the device
 * settings at it, so later device opens, including read32's, see the latest driver list. Because
 * the registry path and device settings are global, two live TargetEnv objects would overwrite
 * each other's.
 */
#include "target_env.h"

#include "target/symbol_eval.h"

#include "jtrace/device.h"
#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"
#include "registry/registry.h"

#include <cstdlib>

namespace targettest {

// One entry per fixture build, in Arch's field order: folder, pointer size in bytes, load base,
// then the ADM_DATA size and the offsets of middle.inner.value and next.
const Arch kArches[2] = {
    {"x64", 8, 0xfffff80001200000ull, 88, 20, 80},
    {"x86", 4, 0x80a00000ull, 80, 16, 76},
};

void PrintTo(const Arch& a, std::ostream* os) { *os << a.folder; }

TargetEnv::TargetEnv()
{
    std::string t = (std::filesystem::temp_directory_path() / "target-test-XXXXXX").string();
    // mkdtemp fills in the six X characters of the buffer in place, so dir_ gets the name of the
    // folder it created.
    dir_ = ::mkdtemp(t.data());
    registry::setPath(file("registry.ini"));
    // An image with no drivers, so the device settings name an image from the start even if the
    // test never calls setDrivers.
    setDrivers({});
    trelvo::JtGetSymbolValue_cleanup();
}

TargetEnv::~TargetEnv()
{
    // Settings are reset before the folder goes, because the registry file and every image live
    // inside it.
    trelvo::JtGetSymbolValue_cleanup();
    registry::setPath("");
    jtrace::setDeviceSettings(jtrace::DeviceSettings{});
    std::filesystem::remove_all(dir_);
}

std::string TargetEnv::moduleFolder(const Arch& arch) { return std::string(FIXTURE_DIR) + "/" + arch.folder; }

std::string TargetEnv::link(const std::string& target, const std::string& name) const
{
    // create_symlink throws if name already exists in the scratch folder.
    std::filesystem::create_symlink(target, dir_ / name);
    return file(name);
}

void TargetEnv::setSearchPath(const std::string& path) const
{
    EXPECT_EQ(registry::writeValue(trelvo::kSearchPathKey, trelvo::kSearchPathValue, path), 0);
}

void TargetEnv::setDrivers(const std::vector<std::pair<std::string, std::uint64_t>>& drivers)
{
    jtrace::ImageBuilder b;
    for (const auto& [path, base] : drivers) {
        b.addDriver(path, base);
        jtrace::PeModule m;
        std::string error;
        // A module that fails to map still appears in the driver list, only without bytes at its
        // base.
        if (jtrace::mapPeModule(path, base, &m, &error)) b.addBytes(jtrace::kSpaceVirtual, base, m.memory);
    }
    // A new file each time: the device maps the image it opens.
    image_ = file("device" + std::to_string(images_++) + ".img");
    std::string error;
    // ASSERT_TRUE returns from setDrivers on failure, leaving the previously selected image in the
    // device settings.
    ASSERT_TRUE(b.write(image_, &error)) << error;
    jtrace::setDeviceSettings(jtrace::DeviceSettings{image_, false});
}

void TargetEnv::setFixtureDriver(const Arch& arch)
{
    setDrivers({{moduleFolder(arch) + "/veridador.sys", arch.loadBase}});
}

std::uint32_t TargetEnv::read32(std::uint64_t address) const
{
    std::string error;
    // A device opened per call reads whichever image setDrivers selected last. Four bytes are
    // read, and 0 comes back when the open or the read fails.
    auto device = jtrace::Device::open(&error);
    std::uint32_t value = 0;
    EXPECT_TRUE(device && device->read(jtrace::kSpaceVirtual, address, &value, sizeof value))
        << error << " at 0x" << std::hex << address;
    return value;
}

}  // namespace targettest
