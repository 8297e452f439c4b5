// Loading the extension over the fake host's 32-bit table form.
#include "extension_kit.h"

extern "C" void WinDbgExtensionDllInit(extapi::Apis32* table, std::uint16_t majorVersion, std::uint16_t minorVersion);

namespace testkit {

std::string loadWith(const extapi::Apis32& table) { return detail::loadThrough(WinDbgExtensionDllInit, table); }

std::string load() { return loadWith(fakeHost().table32()); }

// The order n1, o1, n2, o2 is the order in which forEachTarget32Flavour visits the flavours.
const brendl::Profile* const kTarget32Profiles[4] = {&brendl::flavours::n1, &brendl::flavours::o1,
                                                     &brendl::flavours::n2, &brendl::flavours::o2};

void forEachTarget32Flavour(const std::function<void(const brendl::Profile&)>& fn) {
    for (const brendl::Profile* profile : kTarget32Profiles) {
        // The trace names the flavour, so a failure inside fn reports which profile was in force.
        SCOPED_TRACE(profile->name);
        brendl::useProfile(profile);
        fn(*profile);
    }
    // useProfile(nullptr) returns to the library's own profile after the last flavour.
    brendl::useProfile(nullptr);
}

std::string runUnder(const brendl::Profile& profile, std::string_view command, std::string_view args) {
    // The profile stays in force only for this one run, CheckVersion included.
    brendl::useProfile(&profile);
    std::string shown = run(command, args);
    // The library's own profile is restored before the output is returned.
    brendl::useProfile(nullptr);
    return shown;
}

}  // namespace testkit
