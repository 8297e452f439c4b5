// The help records of the data-movement views: the same in the newer 32-bit-target flavours and
// the 64-bit-target flavour.
#include "framework/flavour_sets.h"
#include "framework/help.h"

namespace brendl {
namespace {

// Shared by all three records below, so the help for the three commands is listed in exactly the
// same flavours.
constexpr FlavourSet kDmViews = flavourSet({Flavour::n1, Flavour::n2, Flavour::t64});

// Each record pairs one command's text with its flavour set. The text starts with a usage line,
// followed by indented description lines, and supplies its own line ends.
const HelpRecord kHelp[] = {
    {"!ntfe_dmrq [address] [-a|-i]\n   Display information on the NTFE_LU_DM_REQUEST.\n"
     "   Running command with no address input will\n   prompt the function to list all active\n"
     "   NTFE_LU_DM_REQUEST in ntfe_lu_dmrq_active_list.\n   Options:\n"
     "       -a  display information for assigned\n           DRAVEL_DM_ARG structures\n"
     "       -i  display information for assigned\n           DM IRP structures\n",
     kDmViews},
    {"!ntfe_dmarg [address] [-i]\n   Display information on the DRAVEL_DM_ARG.\n"
     "   Use '-i' flag to display information for\n   assigned DM IRP. Running command with no\n"
     "   address input will prompt the function to\n   list all active DRAVEL_DM_ARG in \n"
     "   ntfe_lu_dm_arg_ready_Q\n",
     kDmViews},
    {"!ntfe_dmirp [address]\n   Display information on the DM IRP. Running command with no\n"
     "   address input will prompt the function to list all IRPs in\n   ntfe_lu_dm_irp_wait_Q.\n",
     kDmViews},
};
// A namespace-scope object, so it is built during static initialization, after kHelp above it in
// this file.
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
