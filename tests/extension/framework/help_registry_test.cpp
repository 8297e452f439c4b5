// How families' records join the help table: order, continuation records, flavours. Its own
// executable, since the records it registers would change every other !help expectation.
#include "extension_kit.h"
#include "framework/help.h"
#include "framework/profile.h"
#include "help_records.h"

#include <set>
#include <string>
#include <vector>

namespace {

using brendl::Flavour;
using brendl::flavourBit;
using testkit::ExtensionTest;
using namespace helptext;

// The second and third records do not start with "!", so they are continuation records that stay
// behind "!tflags" in their declared order and never get a table position of their own.
const brendl::HelpRecord kTraceFamily[] = {
    {"!tflags [-s flags]\n  Show or set the trace flags\n"},
    {"  -s  set the flags given\n"},
    {"Flags:\n  io, cache\n"},
    {"!jnewest [count]\n  Show the newest trace entries\n"},
};
// The two "!zzz" records share one name but have disjoint flavour sets, so only one is visible
// under any profile. "!gone" is hidden only under n2. The mask is kAllFlavours with n2 cleared,
// and the result is cast back because the & expression has a wider type than FlavourSet.
const brendl::HelpRecord kOtherFamily[] = {
    {"!aaa\n  First by name\n"},
    {"!zzz <one form>\n  First platform\n", static_cast<brendl::FlavourSet>(brendl::kAllFlavours & ~flavourBit(Flavour::n2))},
    {"!zzz <other form>\n  Second platform\n", flavourBit(Flavour::n2)},
    {"!gone\n  Not in the second platform\n", static_cast<brendl::FlavourSet>(brendl::kAllFlavours & ~flavourBit(Flavour::n2))},
};
// Both registrations are namespace-scope objects, so the two families join the table when the
// executable initialises and not inside any test.
const brendl::HelpRegistration registerTrace(kTraceFamily);
const brendl::HelpRegistration registerOther(kOtherFamily);

// These three records are named because they appear both in kKnown and in the expected outputs
// below.
const std::string trc = "!tflags [-s flags]\n  Show or set the trace flags\n";
const std::string trcSwitch = "  -s  set the flags given\n";
const std::string trcFlags = "Flags:\n  io, cache\n";

// Every record this executable can recognise; knownRecords drops anything outside this set, so
// other families registered in the same table cannot change the expected text.
const std::set<std::string> kKnown = {help,
                                      autodiospace,
                                      autowiospace,
                                      diospace,
                                      dphysical,
                                      redirect,
                                      setpanic,
                                      what,
                                      wiospace,
                                      wphysical,
                                      trc,
                                      trcSwitch,
                                      trcFlags,
                                      "!aaa\n  First by name\n",
                                      "!gone\n  Not in the second platform\n",
                                      "!jnewest [count]\n  Show the newest trace entries\n",
                                      "!zzz <one form>\n  First platform\n",
                                      "!zzz <other form>\n  Second platform\n"};

TEST_F(ExtensionTest, RecordsJoinByNameWithContinuationsBehindTheirCommand) {
    // "!help" stays first and the other commands join by name, so "!aaa" lands before
    // "!autodiospace". The tflags continuations follow it before "!what". Under the starting
    // profile only "!zzz <one form>" is shown, and "!gone" is present.
    std::string want = shown(help) + shown("!aaa\n  First by name\n") + shown(autodiospace) + shown(autowiospace) +
                       shown(diospace) + shown(dphysical) + shown("!gone\n  Not in the second platform\n") +
                       shown("!jnewest [count]\n  Show the newest trace entries\n") + shown(redirect) + shown(setpanic) +
                       shown(trc) + shown(trcSwitch) + shown(trcFlags) + shown(what) + shown(wiospace) +
                       shown(wphysical) + shown("!zzz <one form>\n  First platform\n");
    EXPECT_EQ(knownRecords(testkit::run("help"), kKnown), want);
}

TEST_F(ExtensionTest, ContinuationRecordsAreNeitherListedNorFoundByName) {
    std::string fault;
    // "-s" and "Flags:" are passed as known names so that the check would catch them if they were
    // listed; the expected list leaves them out.
    EXPECT_EQ(listedNames(testkit::run("help", "-l"),
                          {"help", "aaa", "autodiospace", "autowiospace", "diospace", "dphysical", "gone", "jnewest",
                           "redirect", "setpanic", "tflags", "what", "wiospace", "wphysical", "zzz", "-s", "Flags:"},
                          &fault),
              (std::vector<std::string>{"help", "aaa", "autodiospace", "autowiospace", "diospace", "dphysical", "gone",
                                        "jnewest", "redirect", "setpanic", "tflags", "what", "wiospace", "wphysical",
                                        "zzz"}));
    EXPECT_EQ(fault, "");
    // A continuation record cannot be found by name, so an exact lookup of its first word prints
    // nothing.
    EXPECT_EQ(testkit::run("help", "Flags:"), "");
    // A name lookup prints the command's own record only, without the continuation records that
    // follow it in the table.
    EXPECT_EQ(testkit::run("help", "tflags"), shown(trc));
    // A prefix search looks at every record from its second character on.
    EXPECT_EQ(testkit::run("help", "lags*"), shown(trcFlags));
}

// Switching the profile changes which of two same-named records a lookup finds. Under n2 the other
// form of "!zzz" is shown and "!gone" disappears; under o2 the first form is back.
TEST_F(ExtensionTest, EachFlavourShowsItsOwnRecords) {
    brendl::useProfile(&brendl::flavours::n2);
    EXPECT_EQ(testkit::run("help", "zzz"), shown("!zzz <other form>\n  Second platform\n"));
    EXPECT_EQ(testkit::run("help", "gone"), "");
    brendl::useProfile(&brendl::flavours::o2);
    EXPECT_EQ(testkit::run("help", "zzz"), shown("!zzz <one form>\n  First platform\n"));
}

}  // namespace
