// The help records of the non-volatile write-record and remap views: the same in every flavour.
#include "framework/help.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!nv_active \n   print out all active write record lists\n"},
    {"!nv_stats \n   print out stats on the write record lists\n"},
    {"!remap_database\n   Display the remap thread database.\n   -V - Display entire remap request list\n"},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
