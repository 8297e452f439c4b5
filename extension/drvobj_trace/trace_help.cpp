// The help records of jtrace and jtail: the same switches in every flavour, the rings each
// flavour's trace driver names.
#include "framework/flavour_sets.h"
#include "framework/help.h"

namespace brendl::trace {
namespace {

// The -r choice lists spliced into the usage lines; the 64-bit list adds envpoll, xors, xor and
// mlu, the names the name tables give rings 9 to 12 only for the 64-bit flavour.
#define RINGS32 " [-r{std|start|io|user|traffic|eventlog|hcfg|hport|psm|all}]"
#define RINGS64 " [-r{std|start|io|user|traffic|eventlog|hcfg|hport|psm|envpoll|xors|xor|mlu|all}]"

// The switch lines both commands have, in their order.
#define SWITCHES_H_TO_R \
    "  -h -- display this message\n"                                                                              \
    "  -i -- caseless regex compares\n"                                                                           \
    "  -I -- cased regex compares\n"                                                                              \
    "  -l -- display ring label\n"                                                                                \
    "  -n -- show slot numbers of entries\n"                                                                      \
    "  -P -- suppress display of process thread number\n"                                                         \
    "  -C -- show CPU number\n"                                                                                   \
    "  -q -- quiet mode (only timestamp and message)\n"                                                           \
    "  -r -- ring to display, defaults to std\n"
// The switches are split in two so that jtail can put its -s line between -r and -t and keep the
// help in letter order.
#define SWITCHES_T_TO_X \
    "  -t -- show 40-bits (10 hex bytes) of 64-bit timestamp\n"                                                   \
    "  -T -- show clock time\n"                                                                                   \
    "  -v -- skip entries that match regular expression\n"                                                        \
    "  -x -- filter using regular expressions\n"

// Adjacent string literals join at compile time, so each help record is one string; the rings text
// begins the second usage line, before " [LAST [SHOW]]".
#define JTRACE_HELP(rings)                                                                                        \
    "!jtrace [-0] [-4] [-a] [-h] [-i] [-I] [-n] [-P] [-C] [-t] [-v] [-x]\n" rings " [LAST [SHOW]]\n"              \
    "  -0 -- start with slot 0\n"                                                                                 \
    "  -4 -- show 4 hex arguments before string\n"                                                                \
    "  -a -- show all in ring buffer\n"                                                                           \
    "  -A -- use altbuf instead of curbuf\n"                                                                      \
    SWITCHES_H_TO_R                                                                                               \
    SWITCHES_T_TO_X                                                                                               \
    "  Go back LAST events in specified ring buffer, printing SHOW lines\n"                                       \
    "  SHOW defaults to LAST, which defaults to 64 lines\n\n"

// jtail's text shares both switch blocks and adds -c and -s; its usage puts the ring choice
// between the -c and -s switches.
#define JTAIL_HELP(rings)                                                                                         \
    "!jtail [-0] [-4] [-a] [-h] [-i] [-n] [-t] [-v] [-x] [-I] [-P] [-C] [-T]\n"                                   \
    " [-c COUNT" rings " [-s uSEC]\n"                                                                             \
    "  -0 -- start with slot 0\n"                                                                                 \
    "  -4 -- show 4 hex arguments before string\n"                                                                \
    "  -a -- show all in ring buffer\n"                                                                           \
    "  -c -- number of existing records to display before new records\n"                                          \
    SWITCHES_H_TO_R                                                                                               \
    "  -s -- sleep time between retries in milliseconds\n"                                                        \
    SWITCHES_T_TO_X                                                                                               \
    "  Go back COUNT events in specified ring buffer, printing COUNT lines\n"                                     \
    "  then continue printing new events as they are posted.\n"                                                  \
    "  When no new entries are found, wait uSEC before looking again\n"                                           \
    "  COUNT defaults to 64, uSEC to 500 milliseconds (1/2 second)\n\n"

// A set holding only the 64-bit flavour; the 32-bit records use kTarget32Flavours from
// flavour_sets.
constexpr FlavourSet kTrace64 = flavourSet({Flavour::t64});

// Each record pairs a text with the flavours it is for, so the two jtrace records and the two
// jtail records differ only in their ring lists.
const HelpRecord kHelp[] = {
    {JTRACE_HELP(RINGS32), kTarget32Flavours},
    {JTRACE_HELP(RINGS64), kTrace64},
    {JTAIL_HELP(RINGS32), kTarget32Flavours},
    {JTAIL_HELP(RINGS64), kTrace64},
};
// A namespace-scope object, so HelpRegistration's constructor runs during static initialisation,
// before any command runs; the macros are undefined after use.
const HelpRegistration registerHelp(kHelp);

#undef JTAIL_HELP
#undef JTRACE_HELP
#undef RINGS64
#undef RINGS32
#undef SWITCHES_T_TO_X
#undef SWITCHES_H_TO_R

}  // namespace
}  // namespace brendl::trace
