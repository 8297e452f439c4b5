// The stand-in second extension: loads, takes either table form, answers both commands.
#include "extapi/extapi.h"
#include "msfmt/msfmt.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <dlfcn.h>
#include <string>

namespace {

// Collects every piece of text the extension prints through the Output callback. Each check clears
// it first, so only one command's text is compared.
std::string printed;

// Fits the printf-style Output slot of both table forms. It appends the formatted text instead of
// writing it out, so the test can compare it exactly.
void output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printed += msfmt::vformatString(format, args);
    va_end(args);
}

TEST(Pellix, AnswersBothCommandsInEitherTableForm) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved references fails
    // here, with dlerror's reason, instead of at its first call.
    void* library = ::dlopen(PELLIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // The one exported init is looked up twice and called once with each table form, because the
    // library must accept either.
    auto init32 = reinterpret_cast<extapi::DllInit32>(::dlsym(library, "WinDbgExtensionDllInit"));
    auto init64 = reinterpret_cast<extapi::DllInit64>(::dlsym(library, "WinDbgExtensionDllInit"));
    auto devstack = reinterpret_cast<extapi::Command32>(::dlsym(library, "devstack"));
    auto features = reinterpret_cast<extapi::Command64>(::dlsym(library, "features"));
    ASSERT_TRUE(init32 && devstack && features);

    // Value-initialised, so every slot but Output stays null and the command must answer using
    // Output alone.
    extapi::Apis32 table32{};
    table32.Output = output;
    init32(&table32, 15, 0xBABE);
    // Cleared after init so anything init prints is not counted against the command's answer.
    printed.clear();
    devstack(nullptr, nullptr, 0, 0, "");
    EXPECT_EQ(printed, "devstack: not available here (pellix stand-in)\n");

    extapi::Apis64 table64{};
    table64.Output = output;
    init64(&table64, 15, 0xBABE);
    printed.clear();
    // The argument text differs from the devstack call, yet the answer stays the same.
    features(nullptr, nullptr, 0, 0, "anything");
    EXPECT_EQ(printed, "features: not available here (pellix stand-in)\n");
    ::dlclose(library);
}

}  // namespace
