// The help record of !ca_trace: the same three lines in every flavour.
#include "framework/help.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_trace [-t] COUNT [CAQE]\n  Display COUNT CA_TRACE events for LUN or search for CAQE\n"
     "  -t = show 40-bits (10 hex bytes) of 64-bit timestamp\n"},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
