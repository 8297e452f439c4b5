// A plain C extension built without unwind tables: a throw through its frames would end the
// host. The callbacks answer with failure instead, and the host says what failed.
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hosttest::TempDir;

struct Step {
    std::string line;
    std::string printed;  // everything the command prints before the next prompt
};

TEST(CallbackBoundary, ACExtensionGetsFailureAnswersAndTheHostGoesOn)
{
    const std::string lookupFailed = "Trelvo -- Drivers not loaded or Symbol files incorrect\n";
    const std::vector<Step> steps = {
        {std::string("!load ") + TEST_EXTENSION_C, ""},
        // Two unknown names in one command: 0 for both, and the host's message once.
        {"!lookup", "unknown 0, again 0, known found\n" + lookupFailed},
        {"!unsupported",
         "?duvazizar-E-unsupported extension API: JtDisasm\n"
         "?duvazizar-E-unsupported extension API: JtGetThreadContext\n"
         "?duvazizar-E-unsupported extension API: JtSetThreadContext\n"
         "?duvazizar-E-unsupported extension API: JtStacktrace\n"
         "TRELVO -- unsupported extension API: IG_KD_CONTEXT\n"
         "?duvazizar-E-unexpected Ioctl code -- 99\n"
         "?duvazizar-E-logic error -- Ioctl code -- 99\n"
         "answers 0 0 0 0 0 0\n"},
        // The host's own commands report an unknown name their own way.
        {"? VERIDADOR!no_such_symbol", "Trelvo -- symbol not found 'VERIDADOR!no_such_symbol'\n"},
        {"!lookup", "unknown 0, again 0, known found\n" + lookupFailed},
    };
    std::string input;
    for (const Step& s : steps) input += s.line + "\n";
    input += "q\n";

    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, input);
    ASSERT_EQ(r.status, 0) << r.out;

    std::vector<std::string> printed;  // what follows each prompt
    std::size_t at = r.out.find("> ");
    while (at != std::string::npos) {
        std::size_t next = r.out.find("> ", at + 2);
        printed.push_back(r.out.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
        at = next;
    }
    ASSERT_EQ(printed.size(), steps.size() + 1) << r.out;
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(printed[i], steps[i].printed) << steps[i].line;
    EXPECT_EQ(printed.back(), "Trelvo -- Exiting...\n");
}

}  // namespace
